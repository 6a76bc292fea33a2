#pragma once
// The on-screen driving controls of the vehicle package ("VCX Car Controls C"
// in the scenes) and the on-foot joystick. They read the user interface's
// controls (a Button or any Selectable on the same object: its held state and
// the holding pointer) and publish what they mean as the "Screen..." analogs
// that VehicleController and CharacterController read (see vehicle.h).
//
//   VCX Car Controls C          DrivingControls (steeringWheelGroup, arrowSteeringGroup)
//     Gas                       Button + DriveButton{action: Throttle}
//     Brake                     Button + DriveButton{action: Reverse}
//     ArrowSteering/Left|Right  Button + DriveButton{action: SteerLeft|SteerRight}
//     WheelSteering/Wheel       Image + Button + SteeringWheel
//
// Which of the two steering groups is shown follows DrivingSettings::useSteeringWheel.
#include "engine/core/enum.h"
#include "engine/core/reflect.h"

namespace sr {

SR_ENUM(DriveAction, Throttle, Reverse, SteerLeft, SteerRight, Handbrake);

// Press and hold: its action is on while the control on this object is held.
class DriveButton : public Component {
 public:
  DriveAction action = DriveAction::Throttle;
  bool pressed() const;
  static void bind(Binder<DriveButton>& b);
};

// Drag around its centre to turn it; released, it turns back to the middle.
// Its object turns with it (rotation about z, as the interface draws it), so
// its RectTransform wants a centred pivot.
class SteeringWheel : public Component {
 public:
  float maxAngle = 360.0f;     // degrees of wheel for a full lock either way
  float returnSpeed = 720.0f;  // degrees per second back to the middle when let go

  float angle() const { return angle_; }                                   // degrees, positive clockwise (right)
  float steer() const { return maxAngle > 0 ? angle_ / maxAngle : 0.0f; }  // -1..1
  bool held() const;

  void onDisabled() override;
  void onUpdate() override;
  static void bind(Binder<SteeringWheel>& b);

 private:
  float angle_ = 0.0f;
  bool dragging_ = false;
  Vec2 last_{0.0f};
};

// On the driving canvas: gathers its controls every frame and publishes
// "ScreenThrottle", "ScreenReverse", "ScreenSteer" (the wheel),
// "ScreenArrowSteer" (the arrows), "ScreenHandbrake"; all go to 0 when the
// canvas is hidden.
class DrivingControls : public Component {
 public:
  Ref<SceneObject> steeringWheelGroup;  // shown when steering with the wheel
  Ref<SceneObject> arrowSteeringGroup;  // shown when steering with the arrows

  void onUpdate() override;
  void onDisabled() override;
  static void bind(Binder<DrivingControls>& b);
};

// The on-foot joystick: the held pointer's offset from the centre, over
// radius, gives "ScreenMoveX" (turn) and "ScreenMoveY" (walk), each -1..1.
// knob, when set, is moved to show it (its RectTransform's anchored position).
class OnScreenJoystick : public Component {
 public:
  float radius = 80.0f;  // screen pixels for full deflection
  Ref<SceneObject> knob;

  Vec2 value() const { return value_; }
  void onUpdate() override;
  void onDisabled() override;
  static void bind(Binder<OnScreenJoystick>& b);

 private:
  Vec2 value_{0.0f};
};

void registerDriveControlTypes(Registry& r);

}  // namespace sr
