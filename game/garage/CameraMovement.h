#pragma once
// Glides the garage camera to the pose kept for the vehicle on display,
// following the garage controller's vehicle index.
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace sr::game {

class Carselection;

class CameraMovement : public Component {
 public:
  std::vector<Ref<SceneObject>> camPositions;  // one pose per vehicle index
  Ref<SceneObject> MainCam;                    // the camera that moves
  Ref<Carselection> vehicleController;         // its vehicleIndex picks the pose
  float speed = 0.0f;                          // glide rate per second

  // Within this distance of the pose the camera stops, turned or not.
  static constexpr float kArrived = 0.1f;

  void onUpdate() override;

  static void bind(Binder<CameraMovement>& b) {
    b.field("camPositions", &CameraMovement::camPositions)
        .field("MainCam", &CameraMovement::MainCam)
        .field("vehicleController", &CameraMovement::vehicleController)
        .field("speed", &CameraMovement::speed);
  }
};

}  // namespace sr::game
