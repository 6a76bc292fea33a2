/*
 * Turns held on-screen controls into the named analogs that the vehicle and character code reads.
 * On each update DrivingControls shows the steering group that fits the setting, gathers the
 * pressed DriveButtons and the SteeringWheel beneath it, and publishes throttle, reverse, steering
 * and handbrake together, while OnScreenJoystick publishes its two axes by itself. Held state and
 * pointer positions come from the Selectable on the same object, looked up through controlOn. Both
 * publishers send zeros when disabled, so that no input outlasts its control.
 */
#include "engine/physics/drive_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/vehicle.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"

namespace sr {

namespace {

// A control that is missing or not interactable gives nullptr, so callers treat both as not held.
const Selectable* controlOn(const Component& c) {
  const Selectable* s = c.getComponent<Selectable>();
  return s && s->isInteractable() ? s : nullptr;
}

void publish(World& w, float throttle, float reverse, float steer, float arrows, float handbrake) {
  Input& in = w.input();
  in.setAnalog("ScreenThrottle", throttle);
  in.setAnalog("ScreenReverse", reverse);
  in.setAnalog("ScreenSteer", steer);
  in.setAnalog("ScreenArrowSteer", arrows);
  in.setAnalog("ScreenHandbrake", handbrake);
}

}  // namespace

bool DriveButton::pressed() const {
  const Selectable* s = controlOn(*this);
  return isActiveAndEnabled() && s && s->held();
}

void DriveButton::bind(Binder<DriveButton>& b) { b.field("action", &DriveButton::action); }

// --- steering wheel ---

bool SteeringWheel::held() const {
  const Selectable* s = controlOn(*this);
  return s && s->held();
}

void SteeringWheel::onDisabled() {
  angle_ = 0.0f;
  dragging_ = false;
  if (objectPtr()) object().setLocalRotation(Quat(1, 0, 0, 0));
}

void SteeringWheel::onUpdate() {
  const Selectable* s = controlOn(*this);
  if (s && s->held()) {
    Vec2 centre = ui::screenRect(object()).center();
    Vec2 v = s->pointerPosition() - centre;
    // A drag's first frame measures from where the press began, so movement between the press and
    // this update still turns the wheel.
    if (!dragging_) {
      dragging_ = true;
      last_ = s->pressPosition() - centre;
    }
    // Near the hub the direction means nothing; wait for the finger to move out.
    if (glm::length(v) > 4.0f && glm::length(last_) > 4.0f) {
      // With y up, a finger going from (10, 0) to (0, -10) gives cross -100 and dot 0, so atan2
      // yields -90 degrees and turn is +90. Adding up small turns lets the wheel pass 180 degrees,
      // which a single absolute angle could not express.
      float cross = last_.x * v.y - last_.y * v.x;
      float dot = glm::dot(last_, v);
      float turn = -glm::degrees(std::atan2(cross, dot));  // clockwise on screen is positive
      angle_ = std::clamp(angle_ + turn, -maxAngle, maxAngle);
      last_ = v;
    } else if (glm::length(last_) <= 4.0f) {
      last_ = v;
    }
  } else {
    dragging_ = false;
    // At 720 degrees per second a frame of 1/60 s gives 12 degrees; the limit at 0 below keeps the
    // wheel from swinging past the middle.
    float back = std::max(returnSpeed, 0.0f) * static_cast<float>(world().clock().unscaledDelta);
    angle_ = angle_ > 0 ? std::max(angle_ - back, 0.0f) : std::min(angle_ + back, 0.0f);
  }
  object().setLocalRotation(glm::angleAxis(-glm::radians(angle_), Vec3(0, 0, 1)));
}

void SteeringWheel::bind(Binder<SteeringWheel>& b) {
  b.field("maxAngle", &SteeringWheel::maxAngle).field("returnSpeed", &SteeringWheel::returnSpeed);
}

// --- the canvas ---

void DrivingControls::onUpdate() {
  bool wheel = DrivingSettings::instance().useSteeringWheel;
  // Switching groups before the buttons are read matters: pressed() wants an active object, so
  // arrows hidden here no longer count in this frame.
  if (SceneObject* g = steeringWheelGroup.tryGet(); g && g->activeSelf() != wheel) g->setActive(wheel);
  if (SceneObject* g = arrowSteeringGroup.tryGet(); g && g->activeSelf() == wheel) g->setActive(!wheel);

  float throttle = 0, reverse = 0, left = 0, right = 0, handbrake = 0;
  for (DriveButton* b : object().getComponentsInChildren<DriveButton>()) {
    if (!b->pressed()) continue;
    switch (b->action) {
      case DriveAction::Throttle: throttle = 1; break;
      case DriveAction::Reverse: reverse = 1; break;
      case DriveAction::SteerLeft: left = 1; break;
      case DriveAction::SteerRight: right = 1; break;
      case DriveAction::Handbrake: handbrake = 1; break;
    }
  }
  // The wheel is analogue; the arrows are pressed like keys, and the vehicle ramps them as it does keys.
  float steer = 0.0f, arrows = 0.0f;
  if (wheel) {
    if (SteeringWheel* w = object().getComponentInChildren<SteeringWheel>())
      steer = std::clamp(w->steer(), -1.0f, 1.0f);
  } else {
    // Both arrows held cancel out to 0.
    arrows = right - left;
  }
  publish(world(), throttle, reverse, steer, arrows, handbrake);
}

void DrivingControls::onDisabled() {
  if (objectPtr() && objectPtr()->world()) publish(world(), 0, 0, 0, 0, 0);
}

void DrivingControls::bind(Binder<DrivingControls>& b) {
  b.field("steeringWheelGroup", &DrivingControls::steeringWheelGroup);
  b.field("arrowSteeringGroup", &DrivingControls::arrowSteeringGroup);
}

// --- joystick ---

void OnScreenJoystick::onUpdate() {
  const Selectable* s = controlOn(*this);
  value_ = Vec2(0.0f);
  if (s && s->held() && radius > 0) {
    Vec2 d = (s->pointerPosition() - ui::screenRect(object()).center()) / radius;
    // Only offsets beyond the rim are shortened: with radius 80, an offset of (80, 80) becomes
    // about (0.71, 0.71), while (40, 0) stays (0.5, 0).
    if (glm::length(d) > 1.0f) d = glm::normalize(d);
    value_ = d;
  }
  world().input().setAnalog("ScreenMoveX", value_.x);
  world().input().setAnalog("ScreenMoveY", value_.y);
  if (SceneObject* k = knob.tryGet()) {
    if (auto* rt = k->getComponent<RectTransform>()) {
      float scale = 1.0f;
      if (Canvas* c = rt->canvas()) scale = std::max(c->scaleFor(ui::screenSize(&world())), 1e-3f);
      // The radius is in screen pixels but the anchored position is in canvas units: at scale 2,
      // full deflection of 80 pixels moves the knob 40 units.
      rt->anchoredPosition = value_ * radius / scale;
    }
  }
}

void OnScreenJoystick::onDisabled() {
  value_ = Vec2(0.0f);
  if (objectPtr() && objectPtr()->world()) {
    world().input().setAnalog("ScreenMoveX", 0.0f);
    world().input().setAnalog("ScreenMoveY", 0.0f);
  }
}

void OnScreenJoystick::bind(Binder<OnScreenJoystick>& b) {
  b.field("radius", &OnScreenJoystick::radius).field("knob", &OnScreenJoystick::knob);
}

void registerDriveControlTypes(Registry& r) {
  r.defineEnum<DriveAction>();
  r.add<DriveButton>("DriveButton");
  r.add<SteeringWheel>("SteeringWheel");
  r.add<DrivingControls>("DrivingControls");
  r.add<OnScreenJoystick>("OnScreenJoystick");
}

}  // namespace sr
