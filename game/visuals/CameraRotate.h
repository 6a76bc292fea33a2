#pragma once
// Orbit camera around a target point: drag to turn (eased), scroll or
// Alt+Control+middle-drag to zoom (eased, proportional to the distance), and
// a slow auto-rotation that ramps up once nobody has dragged for a while.
// Every rate advances a fixed 0.02 per frame, whatever the frame time.
#include "engine/core/reflect.h"

namespace sr::game {

class CameraRotate : public Component {
 public:
  Ref<SceneObject> targetObject;  // the point orbited; made ("Cam Target") when missing
  Vec3 targetOffset{0.0f};
  float averageDistance = 5.0f;
  float maxDistance = 20.0f;
  float minDistance = 0.6f;
  float xSpeed = 200.0f;
  float ySpeed = 200.0f;
  std::int32_t yMinLimit = -80;
  std::int32_t yMaxLimit = 80;
  std::int32_t zoomSpeed = 40;
  float zoomDampening = 5.0f;
  float rotateOnOff = 1.0f;  // idle time before auto-rotation; 0 or less: none

  // Re-reads the orbit from the camera's placement (on activation and before the first frame).
  void Init();
  static float ClampAngle(float angle, float min, float max);
  // Unsigned angle between two vectors in degrees, 0..180.
  static float unsignedAngle(const Vec3& a, const Vec3& b);

  void onEnabled() override;
  void onFirstFrame() override;
  void onLateUpdate() override;

  static void bind(Binder<CameraRotate>& b);

 private:
  float xDeg = 0.0f;
  float yDeg = 0.0f;
  float currentDistance = 0.0f;
  float desiredDistance = 0.0f;
  Quat currentRotation{1, 0, 0, 0};
  Quat desiredRotation{1, 0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 position{0.0f};
  float idleTimer = 0.0f;
  float idleSmooth = 0.0f;
};

// Normalised linear interpolation along the shorter arc, t clamped to 0..1.
Quat nlerp(const Quat& from, const Quat& to, float t);

}  // namespace sr::game
