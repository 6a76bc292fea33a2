/*
 * Prepares the level buttons on the first frame: it collects them, stores their count, resets the
 * chosen level to 0 and then applies the locks. The button list must be filled before the locks
 * are applied, since that step walks it. The environment preference decides which selected-level
 * key is written and which unlock counter counts.
 */
#include "game/frontend/LevelManager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/ui/controls.h"
#include "game/core/prefs_keys.h"
#include "game/frontend/MyUtilityFunctionsHandler.h"

namespace CustomAdsPackage {

using namespace sr;
using namespace sr::game;

namespace {
// A hand-edited store may hold a negative counter; it reads as no progress.
int unlockCounter(const IntKey& key) {
  const int value = key.get();
  if (value >= 0) return value;
  Log::warning("Stored " + std::string(key.name) + " " + std::to_string(value) + " is below 0; read as " +
               std::to_string(key.fallback));
  return key.fallback;
}
}  // namespace

void LevelManager::onFirstFrame() {
  levelsArray = MyUtilityFunctionsHandler::GetAllChildSceneObjects(levelsParent, false);
  const auto n = static_cast<std::int32_t>(levelsArray.size());
  // The one button count goes to all three environments' totals, whichever is chosen.
  keys::TotalLevels.set(n);
  keys::TotalLevelsNew.set(n);
  keys::TotalTerrainLevelsNew.set(n);
  Log::info("totalLevels" + std::to_string(keys::TotalLevels.get()));
  Log::info("Total New Levels are" + std::to_string(keys::TotalLevelsNew.get()));
  Log::info("Total New Terrain Levels are" + std::to_string(keys::TotalTerrainLevelsNew.get()));
  selectLevel(0);
  manageLockInStart();
}

void LevelManager::selectLevel(int selectedLevel) {
  // An environment outside 0 to 2 has no key set, so nothing is stored.
  if (auto set = environmentKeys(keys::EnvironmentType.get())) set->selectedLevel.set(selectedLevel);
}

void LevelManager::manageLockInStart() {
  // Reading all three up front means a negative counter is reported even for an environment not
  // chosen.
  const int counters[] = {unlockCounter(keys::UnlockedLevelsCount), unlockCounter(keys::UnlockedLevelsCountNew),
                          unlockCounter(keys::UnlockedLevelsTerrainCountNew)};
  const int environment = keys::EnvironmentType.get();
  // Keeps the index within the three counters; otherwise the buttons stay as the scene set them.
  if (environment < 0 || environment > 2) return;
  const int c = counters[environment];
  for (std::size_t i = 0; i < levelsArray.size(); ++i) {
    SceneObject* button = levelsArray[i].tryGet();
    // Entries left empty by inactive children come last; nothing after them.
    if (!button) break;
    // The counter is the index of the last open level: 0 opens just the first button, 2 opens the
    // first three.
    if (static_cast<int>(i) > c) {
      // A button without its toggle must still not open a locked level.
      if (auto* toggle = button->getComponent<Toggle>()) {
        toggle->interactable = false;
      } else {
        Log::warning("Level button \"" + button->path() + "\" has no toggle to lock");
      }
    } else if (button->children().size() > 2) {
      button->child(2)->setActive(false);
    } else {
      Log::warning("Level button \"" + button->path() + "\" has no lock overlay (third child)");
    }
  }
}

}  // namespace CustomAdsPackage
