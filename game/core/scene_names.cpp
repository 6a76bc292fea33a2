/*
 * Changes scene directly or through a loading scene, storing the target before that scene is
 * requested.
 */
#include "game/core/scene_names.h"

#include "engine/core/world.h"
#include "game/core/prefs_keys.h"

namespace sr::game::scenes {

void go(std::string_view name) { World::require().loadScene(name); }

void handOver(std::string_view target, std::string_view loading) {
  keys::SceneToLoad.set(target);
  go(loading);
}

}  // namespace sr::game::scenes
