#pragma once
// A simple orbit camera: dragging moves target angles (the horizontal rate
// grows with the distance), scrolling moves a target distance, and the camera
// eases 1 % of the way towards both every frame. Keypad plus and minus
// widen and narrow the field of view of the camera on the same object.
#include "engine/core/reflect.h"
#include "engine/physics/collider.h"

namespace sr::game {

class CameraOrbit : public Component {
 public:
  Ref<SceneObject> target;  // without it the camera does not orbit
  float targetdistance = 5.0f;
  float xSpeed = 120.0f;
  float ySpeed = 120.0f;
  float yMinLimit = -20.0f;
  float yMaxLimit = 80.0f;
  float distanceMin = 20.0f;
  float distanceMax = 100.0f;
  float ScrollSensativity = 30.0f;

  static float ClampAngle(float angle, float min, float max);
  // current moved 1 % of the way to target along the shorter arc.
  static float easeAngle(float current, float target);

  void onFirstFrame() override;
  void onLateUpdate() override;

  static void bind(Binder<CameraOrbit>& b);

 private:
  Ref<RigidBody> rigidbody;
  float x = 0.0f;
  float y = 0.0f;
  float targetx = 0.0f;
  float targety = 0.0f;
  float distance = 5.0f;
};

}  // namespace sr::game
