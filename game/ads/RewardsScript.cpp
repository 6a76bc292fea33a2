#include "game/ads/RewardsScript.h"

#include "game/core/coins.h"
#include "game/core/prefs_keys.h"

namespace sr::game {

void RewardsScript::GiveReward() {
  // A payout is one change, whatever it comes to hold.
  PrefBatch payout;
  addCoins(kRewardCoins);
}

void RewardsScript::GiveReward_Vantix() { GiveReward(); }

}  // namespace sr::game
