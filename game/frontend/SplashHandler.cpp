#include "game/frontend/SplashHandler.h"

#include "engine/core/world.h"
#include "game/core/prefs_keys.h"
#include "game/core/scene_names.h"

namespace sr::game {

void SplashHandler::onFirstFrame() { invoke("LoadScene", 1.0); }

void SplashHandler::LoadScene() {
  // The swap happens at the end of the frame, so the menu reads AppOpen = 1.
  scenes::go(scenes::MainMenu);
  keys::AppOpen.set(1);
}

}  // namespace sr::game
