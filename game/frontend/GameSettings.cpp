#include "game/frontend/GameSettings.h"

#include "engine/core/world.h"

namespace sr::game {

void GameSettings::onCreated() {
  // No search for earlier copies: the newest one simply takes over.
  Instance.reset(this);
  world().keepAcrossScenes(&object());
}

}  // namespace sr::game
