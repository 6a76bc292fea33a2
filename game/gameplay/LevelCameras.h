#pragma once
// The level's cameras besides the driving one: the intro shots a level opens
// on, and the level-end set placed where the level says.
#include <vector>

#include "engine/core/reflect.h"

namespace sr::game {
struct LevelInfo;
}

namespace sr::game::level_cameras {

// Seconds of the intro: each shot after the first is faded to and held, then
// the last fade hands over to the drive.
inline constexpr double kFadeIn = 2.0;
inline constexpr double kHold = 2.0;

// Puts `camera` where `shot` stands, looking its way; nothing without either.
void frame(SceneObject* camera, const Ref<SceneObject>& shot);

// The shots the intro cuts to after the one it opens on.
std::vector<Ref<SceneObject>> laterShots(const LevelInfo& level);

// True when the level opens on an intro shot (it has shots and the scene an intro camera).
bool hasIntro(const LevelInfo& level, const Ref<SceneObject>& camera);

// Moves the level-end set to the level's cinematic pose, when both are given.
void placeEndSet(SceneObject* set, const LevelInfo* level);

}  // namespace sr::game::level_cameras
