#pragma once
// Orbits the garage camera around the vehicle on display: drag to spin (the
// spin carries on and fades after the finger lifts), pitch within limits,
// scroll to zoom, and a line of sight that pulls the camera in front of
// whatever stands between it and the vehicle.
#include <cstdint>

#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace sr::game {

class DragMouseOrbitDefault : public Component {
 public:
  Ref<SceneObject> target;  // the vehicle orbited; nothing happens while it is empty
  float distance = 5.0f;
  float xSpeed = 120.0f;  // horizontal drag sensitivity
  float ySpeed = 120.0f;  // vertical drag sensitivity
  float yMinLimit = -20.0f;
  float yMaxLimit = 80.0f;
  float distanceMin = 0.5f;
  float distanceMax = 15.0f;
  float smoothTime = 2.0f;     // damping rate of the spin, per second
  std::int32_t Layermask = 0;  // layers whose colliders block the line of sight (bit n: layer n)

  // Targets the object tagged "PlayerCar" (left empty when there is none).
  void FindGarageVehicle();
  // Wraps an angle once into -360..360, then limits it to min..max.
  static float ClampAngle(float angle, float min, float max);

  void onFirstFrame() override;
  void onLateUpdate() override;

  static void bind(Binder<DragMouseOrbitDefault>& b) {
    b.field("target", &DragMouseOrbitDefault::target)
        .field("distance", &DragMouseOrbitDefault::distance)
        .field("xSpeed", &DragMouseOrbitDefault::xSpeed)
        .field("ySpeed", &DragMouseOrbitDefault::ySpeed)
        .field("yMinLimit", &DragMouseOrbitDefault::yMinLimit)
        .field("yMaxLimit", &DragMouseOrbitDefault::yMaxLimit)
        .field("distanceMin", &DragMouseOrbitDefault::distanceMin)
        .field("distanceMax", &DragMouseOrbitDefault::distanceMax)
        .field("smoothTime", &DragMouseOrbitDefault::smoothTime)
        .field("Layermask", &DragMouseOrbitDefault::Layermask)
        .readOnly("rotationYAxis", &DragMouseOrbitDefault::rotationYAxis)
        .readOnly("rotationXAxis", &DragMouseOrbitDefault::rotationXAxis)
        .readOnly("velocityX", &DragMouseOrbitDefault::velocityX)
        .readOnly("velocityY", &DragMouseOrbitDefault::velocityY)
        .readOnly("dragging", &DragMouseOrbitDefault::dragging);
    b.op("FindGarageVehicle", &DragMouseOrbitDefault::FindGarageVehicle);
  }

 private:
  float rotationYAxis = 0.0f;  // yaw, degrees
  float rotationXAxis = 0.0f;  // pitch, degrees
  float velocityX = 0.0f;      // yaw change per frame
  float velocityY = 0.0f;      // pitch change per frame
  bool dragging = false;       // a drag that began outside any selected element
};

}  // namespace sr::game
