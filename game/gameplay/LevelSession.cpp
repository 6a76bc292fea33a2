#include "game/gameplay/LevelSession.h"

#include <string>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "game/core/coins.h"
#include "game/core/prefs_keys.h"
#include "game/gameplay/BestTimes.h"
#include "game/gameplay/SceneRecords.h"

namespace sr::game::level_session {

int startLevel(int environment, bool knownEnvironment, const EnvironmentRecord* record, std::size_t levelCount) {
  int level = knownEnvironment ? environmentKeysOrTerrain(environment).selectedLevel.get() : 0;
  bool listed = level >= 0 && static_cast<std::size_t>(level) < levelCount && (!record || record->hasLevel(level));
  if (listed) return level;
  Log::warning("Stored level " + std::to_string(level) + " is not among the gameplay scene's " +
               std::to_string(levelCount) + " levels; the first one is played");
  return 0;
}

void storeCompletion(int environment, int level, bool freeMode) {
  // The best time, the coins and the unlock are one outcome, stored together
  // or not at all; nothing between them reads the store, so they go first.
  PrefBatch outcome;
  if (BestTimeTracker::Instance && !freeMode) BestTimeTracker::Instance->LevelFinished(environment, level);
  addCoins(kCompletionReward);
  EnvironmentKeys k = environmentKeysOrTerrain(environment);
  int unlocked = k.unlockCounter.get();
  if (unlocked == level) {
    int total = k.levelTotal.get();
    k.unlockCounter.set(unlocked + 1 <= total ? unlocked + 1 : unlocked);
  }
}

}  // namespace sr::game::level_session
