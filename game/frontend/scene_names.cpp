/*
 * Stores the target scene before loading Loading, so it is there to read.
 */
#include "game/frontend/scene_names.h"

#include "engine/core/world.h"
#include "game/core/prefs_keys.h"

namespace sr::game::scenes {

void handOver(std::string_view target) {
  keys::SceneToLoad.set(target);
  World::require().loadScene(Loading);
}

}  // namespace sr::game::scenes
