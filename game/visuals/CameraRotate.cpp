/*
 * Keeps a camera on an orbit whose rotation and distance each have a desired and a current value.
 * Init takes them from the object's placement; onLateUpdate then changes the desired values from
 * input, moves the current ones part of the way and derives the position from the result. The
 * position is recomputed in each late update, so a move made elsewhere does not last.
 */
#include "game/visuals/CameraRotate.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace sr::game {

namespace {
constexpr float kStep = 0.02f;  // stands in for the frame time in every rate
}

void CameraRotate::bind(Binder<CameraRotate>& b) {
  b.field("targetObject", &CameraRotate::targetObject)
      .field("targetOffset", &CameraRotate::targetOffset)
      .field("averageDistance", &CameraRotate::averageDistance)
      .field("maxDistance", &CameraRotate::maxDistance)
      .field("minDistance", &CameraRotate::minDistance)
      .field("xSpeed", &CameraRotate::xSpeed)
      .field("ySpeed", &CameraRotate::ySpeed)
      .field("yMinLimit", &CameraRotate::yMinLimit)
      .field("yMaxLimit", &CameraRotate::yMaxLimit)
      .field("zoomSpeed", &CameraRotate::zoomSpeed)
      .field("zoomDampening", &CameraRotate::zoomDampening)
      .field("rotateOnOff", &CameraRotate::rotateOnOff)
      .readOnly("xDeg", &CameraRotate::xDeg)
      .readOnly("yDeg", &CameraRotate::yDeg)
      .readOnly("currentDistance", &CameraRotate::currentDistance)
      .readOnly("desiredDistance", &CameraRotate::desiredDistance)
      .readOnly("currentRotation", &CameraRotate::currentRotation)
      .readOnly("desiredRotation", &CameraRotate::desiredRotation)
      .readOnly("rotation", &CameraRotate::rotation)
      .readOnly("position", &CameraRotate::position)
      .readOnly("idleTimer", &CameraRotate::idleTimer)
      .readOnly("idleSmooth", &CameraRotate::idleSmooth);
  b.op("Init", &CameraRotate::Init);
}

Quat nlerp(const Quat& from, const Quat& to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // A quaternion and its negative describe the same rotation, so flipping the sign on a negative
  // dot product selects the shorter arc.
  Quat end = glm::dot(from, to) < 0.0f ? -to : to;
  Quat q = from * (1.0f - t) + end * t;
  float len = glm::length(q);
  // Guards the division: a blend of almost no length cannot be normalised, and the end rotation is
  // returned instead.
  return len > 1e-8f ? q / len : to;
}

// Takes off or adds one turn at most before limiting: with -80 and 80, an angle of 365 becomes 5
// and 90 becomes 80.
float CameraRotate::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  if (angle < min) return min;
  if (angle > max) return max;
  return angle;
}

float CameraRotate::unsignedAngle(const Vec3& a, const Vec3& b) {
  // Dividing by both lengths leaves the pure cosine, whatever the size of the vectors. A vector of
  // no length answers 0, and the clamp below keeps rounding from pushing the cosine past 1, where
  // acos has no result.
  float root = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (root < 1e-15f) return 0.0f;
  return std::acos(std::clamp(glm::dot(a, b) / root, -1.0f, 1.0f)) * 57.29578f;
}

void CameraRotate::Init() {
  SceneObject& self = object();
  // Init runs more than once, so a target is made only while none is set. It is placed
  // averageDistance straight ahead, which leaves the camera at its starting distance.
  if (!targetObject) {
    SceneObject* target = world().createObject("Cam Target");
    target->setPosition(self.position() + self.forward() * averageDistance);
    targetObject.reset(target);
  }
  currentDistance = averageDistance;
  desiredDistance = averageDistance;
  position = self.position();
  rotation = self.rotation();
  currentRotation = rotation;
  desiredRotation = rotation;
  xDeg = unsignedAngle(Vec3(1, 0, 0), self.right());
  yDeg = unsignedAngle(Vec3(0, 1, 0), self.up());
  // Only the field is set here; the object itself is moved in onLateUpdate.
  position = targetObject->position() - (rotation * Vec3(0, 0, 1) * currentDistance + targetOffset);
}

void CameraRotate::onEnabled() { Init(); }
void CameraRotate::onFirstFrame() { Init(); }

void CameraRotate::onLateUpdate() {
  const Input& in = world().input();
  SceneObject& self = object();
  // The zoom drag is tested first, and while it is held neither the rotation nor the idle timer
  // advances.
  if (in.getMouseButton(2) && in.getKey(Key::LeftAlt) && in.getKey(Key::LeftControl)) {
    // At a desired distance of 5 and zoomSpeed 40, one unit of mouse travel changes it by 0.5.
    desiredDistance -=
        in.getAxis("Mouse Y") * kStep * static_cast<float>(zoomSpeed) * 0.125f * std::abs(desiredDistance);
  } else if (in.getMouseButton(0)) {
    xDeg += in.getAxis("Mouse X") * xSpeed * kStep;
    yDeg -= in.getAxis("Mouse Y") * ySpeed * kStep;
    yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
    desiredRotation = quatFromEuler(Vec3(yDeg, xDeg, 0.0f));
    currentRotation = self.rotation();
    // With zoomDampening at 5 a frame covers 10 % of the remaining turn; the branch without a drag
    // uses twice that.
    rotation = nlerp(currentRotation, desiredRotation, zoomDampening * kStep);
    self.setRotation(rotation);
    idleTimer = 0.0f;
    idleSmooth = 0.0f;
  } else {
    idleTimer += kStep;
    // The timer gains 0.02 a frame, so a rotateOnOff of 1 is passed after about 50 frames without
    // a drag.
    if (idleTimer > rotateOnOff && rotateOnOff > 0.0f) {
      // The ramp feeds on itself: the first step is 0.0001, later ones grow with idleSmooth. At
      // its limit of 1 an xSpeed of 200 turns the camera 0.2 degrees a frame.
      idleSmooth = std::clamp(idleSmooth + (idleSmooth + kStep) * 0.005f, 0.0f, 1.0f);
      xDeg += xSpeed * 0.001f * idleSmooth;
    }
    yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
    desiredRotation = quatFromEuler(Vec3(yDeg, xDeg, 0.0f));
    currentRotation = self.rotation();
    rotation = nlerp(currentRotation, desiredRotation, 2.0f * zoomDampening * kStep);
    self.setRotation(rotation);
  }

  desiredDistance -=
      in.getAxis("Mouse ScrollWheel") * kStep * static_cast<float>(zoomSpeed) * std::abs(desiredDistance);
  // The limits come after both zoom inputs and before the easing, so currentDistance heads only
  // for a permitted distance.
  if (desiredDistance < minDistance) desiredDistance = minDistance;
  else if (desiredDistance > maxDistance) desiredDistance = maxDistance;
  currentDistance += (desiredDistance - currentDistance) * std::clamp(zoomDampening * kStep, 0.0f, 1.0f);
  Vec3 target = targetObject ? targetObject->position() : self.position();
  position = target - (rotation * Vec3(0, 0, 1) * currentDistance + targetOffset);
  self.setPosition(position);
}

}  // namespace sr::game
