#pragma once
// Moves the garage camera along a list of stops, one stop further on each
// press: 1, 2, ... the last, then 1 again (stop 0 is only the opening position).
#include <cstdint>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace sr::game {

class GarageCameraMovement : public Component {
 public:
  std::vector<Ref<SceneObject>> CameraCarPositions;  // the stops; at least two
  Ref<SceneObject> CameraPosition;                   // what moves: the camera or its carrier
  float speed = 1.0f;                                // distance units per second of game time

  void ChangeCameraPositiontoNextVehicle();
  void ChangeCameraPositiontoPreviousVehicle() {}

  void onFirstFrame() override;
  void onUpdate() override;

  static void bind(Binder<GarageCameraMovement>& b) {
    b.field("CameraCarPositions", &GarageCameraMovement::CameraCarPositions)
        .field("CameraPosition", &GarageCameraMovement::CameraPosition)
        .field("speed", &GarageCameraMovement::speed)
        .readOnly("startTime", &GarageCameraMovement::startTime)
        .readOnly("journeyLength", &GarageCameraMovement::journeyLength)
        .readOnly("NextPosition", &GarageCameraMovement::NextPosition)
        .readOnly("PreviousPosition", &GarageCameraMovement::PreviousPosition)
        .readOnly("distCovered", &GarageCameraMovement::distCovered)
        .readOnly("fracJourney", &GarageCameraMovement::fracJourney)
        .readOnly("MakeMovement", &GarageCameraMovement::MakeMovement)
        .readOnly("travelTarget", &GarageCameraMovement::travelTarget);
    b.op("ChangeCameraPositiontoNextVehicle", &GarageCameraMovement::ChangeCameraPositiontoNextVehicle)
        .op("ChangeCameraPositiontoPreviousVehicle", &GarageCameraMovement::ChangeCameraPositiontoPreviousVehicle);
  }

 private:
  float startTime = 0.0f;      // game time of the last press
  float journeyLength = 0.0f;  // from the camera to the target at the press
  std::int32_t NextPosition = 1;
  std::int32_t PreviousPosition = 0;
  float distCovered = 0.0f;
  float fracJourney = 0.0f;
  bool MakeMovement = false;      // a travel is in progress
  Ref<SceneObject> travelTarget;  // the stop chosen at the press
};

}  // namespace sr::game
