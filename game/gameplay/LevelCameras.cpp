/*
 * Copies poses from a level's marker objects onto its cameras and end set, and picks out its intro
 * shots; a missing object means nothing moves.
 */
#include "game/gameplay/LevelCameras.h"

#include "engine/core/scene_object.h"
#include "game/gameplay/LevelInfo.h"

namespace sr::game::level_cameras {

void frame(SceneObject* camera, const Ref<SceneObject>& shot) {
  if (!camera || !shot) return;
  camera->setPosition(shot->position());
  camera->setEulerAngles(shot->eulerAngles());
}

std::vector<Ref<SceneObject>> laterShots(const LevelInfo& level) {
  // Keeps begin() + 1 off an empty list; shots A, B, C give B, C.
  if (level.CameraPositions.size() < 2) return {};
  return {level.CameraPositions.begin() + 1, level.CameraPositions.end()};
}

bool hasIntro(const LevelInfo& level, const Ref<SceneObject>& camera) {
  return !level.CameraPositions.empty() && static_cast<bool>(camera);
}

void placeEndSet(SceneObject* set, const LevelInfo* level) {
  if (set && level) frame(set, level->LevelEndCinematicPosition);
}

}  // namespace sr::game::level_cameras
