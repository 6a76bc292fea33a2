/*
 * Orbits a target with two layers of state: input changes targetx, targety and targetdistance,
 * while x, y and distance follow them and place the camera. onFirstFrame takes the starting angles
 * from the object's rotation, and onLateUpdate does the rest. The field of view keys work even
 * without a target.
 */
#include "game/visuals/CameraOrbit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace sr::game {

namespace {
constexpr float kStep = 0.02f;
constexpr float kFovStep = 0.3f;  // degrees per frame while a keypad key is held
}  // namespace

void CameraOrbit::bind(Binder<CameraOrbit>& b) {
  b.field("target", &CameraOrbit::target)
      .field("targetdistance", &CameraOrbit::targetdistance)
      .field("xSpeed", &CameraOrbit::xSpeed)
      .field("ySpeed", &CameraOrbit::ySpeed)
      .field("yMinLimit", &CameraOrbit::yMinLimit)
      .field("yMaxLimit", &CameraOrbit::yMaxLimit)
      .field("distanceMin", &CameraOrbit::distanceMin)
      .field("distanceMax", &CameraOrbit::distanceMax)
      .field("ScrollSensativity", &CameraOrbit::ScrollSensativity)
      .readOnly("rigidbody", &CameraOrbit::rigidbody)
      .readOnly("x", &CameraOrbit::x)
      .readOnly("y", &CameraOrbit::y)
      .readOnly("targetx", &CameraOrbit::targetx)
      .readOnly("targety", &CameraOrbit::targety)
      .readOnly("distance", &CameraOrbit::distance);
}

// Wraps by one turn at most, then applies the limits: with -20 and 80, an angle of 370 becomes 10
// and 100 becomes 80.
float CameraOrbit::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  if (angle < min) return min;
  if (angle > max) return max;
  return angle;
}

float CameraOrbit::easeAngle(float current, float targetAngle) {
  float d = targetAngle - current;
  // From 350 to 10 the difference of -340 wraps to 20, so the result is 350.2; from 10 to 350 it
  // wraps to 340, becomes -20, and gives 9.8.
  d = std::clamp(d - 360.0f * std::floor(d / 360.0f), 0.0f, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return current + d * 0.01f;
}

void CameraOrbit::onFirstFrame() {
  Vec3 euler = object().eulerAngles();
  // The letters cross over: x holds the angle about the y axis and y the one about the x axis, the
  // order in which quatFromEuler gets them below.
  x = euler.y;
  y = euler.x;
  rigidbody.reset(getComponent<RigidBody>());
  if (RigidBody* body = rigidbody.tryGet()) body->freezeRotation = true;
}

void CameraOrbit::onLateUpdate() {
  const Input& in = world().input();
  SceneObject& self = object();
  if (SceneObject* t = target.tryGet()) {
    if (in.getMouseButton(0)) {
      // At the default xSpeed one unit of mouse travel turns 12 * distance / (distance + 2)
      // degrees: about 8.6 at distance 5 and 11.8 at 100.
      targetx += in.getAxis("Mouse X") * xSpeed * distance * kStep * 5.0f / (distance + 2.0f);
      targety -= in.getAxis("Mouse Y") * ySpeed * kStep;
    }
    targety = ClampAngle(targety, yMinLimit, yMaxLimit);
    x = easeAngle(x, targetx);
    y = easeAngle(y, targety);
    Quat orbit = quatFromEuler(Vec3(y, x, 0.0f));
    targetdistance -= in.getAxis("Mouse ScrollWheel") * ScrollSensativity;
    // With the default limits the starting 5 is raised to 20 at the first update, and distance
    // then eases outwards from 5.
    if (targetdistance < distanceMin) targetdistance = distanceMin;
    else if (targetdistance > distanceMax) targetdistance = distanceMax;
    distance += (targetdistance - distance) * 0.01f;
    self.setRotation(orbit);
    // Stepping back along the orbit's own z axis keeps the target straight ahead of the camera.
    self.setPosition(t->position() + orbit * Vec3(0.0f, 0.0f, -distance));
  }
  if (auto* camera = getComponent<Camera>()) {
    if (in.getKey(Key::KeypadPlus)) camera->fieldOfView += kFovStep;
    if (in.getKey(Key::KeypadMinus)) camera->fieldOfView -= kFovStep;
  }
}

}  // namespace sr::game
