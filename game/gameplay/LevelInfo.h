#pragma once
// One level's record in the level controller's scene data. Level index i uses
// the same record in every environment; only the vehicle start pose and the
// level root differ by environment (the controller's per-environment lists).
#include <string>
#include <vector>
#include "engine/core/enum.h"

#include "engine/core/reflect.h"

namespace sr::game {

SR_ENUM(PLAYER_VEHICLE, TRUCK, CAR1, CAR2, CAR3, CAR4);

struct LevelInfo {
  Ref<SceneObject> vehiclePosition;   // start pose in the big village map (and any unknown environment)
  Ref<SceneObject> CharacterPositon;  // start pose on foot
  std::string ObjectiveText;
  float levelTime = 0.0f;                         // seconds; extra-time gates grow it during play
  Ref<SceneObject> parentLevelObject;             // level root in the big village map
  bool IsCharStartheGame = false;                 // the level begins on foot
  std::vector<Ref<SceneObject>> CameraPositions;  // intro camera shots
  Ref<SceneObject> LevelEndCinematicPosition;
  std::vector<Ref<SceneObject>> objectsToEnable;   // activated at set-up
  std::vector<Ref<SceneObject>> objectsToDisable;  // deactivated when the player gets in
  bool isDifferentVehiclesInLevels = false;
  PLAYER_VEHICLE currentLevelPlayerVehicle = PLAYER_VEHICLE::TRUCK;

  static void bind(Binder<LevelInfo>& b) {
    b.field("vehiclePosition", &LevelInfo::vehiclePosition)
        .field("CharacterPositon", &LevelInfo::CharacterPositon)
        .field("ObjectiveText", &LevelInfo::ObjectiveText)
        .field("levelTime", &LevelInfo::levelTime)
        .field("parentLevelObject", &LevelInfo::parentLevelObject)
        .field("IsCharStartheGame", &LevelInfo::IsCharStartheGame)
        .field("CameraPositions", &LevelInfo::CameraPositions)
        .field("LevelEndCinematicPosition", &LevelInfo::LevelEndCinematicPosition)
        .field("objectsToEnable", &LevelInfo::objectsToEnable)
        .field("objectsToDisable", &LevelInfo::objectsToDisable)
        .field("isDifferentVehiclesInLevels", &LevelInfo::isDifferentVehiclesInLevels)
        .field("currentLevelPlayerVehicle", &LevelInfo::currentLevelPlayerVehicle);
  }
};

}  // namespace sr::game
