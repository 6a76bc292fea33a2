#include "game/ads/RewardsScript.h"

#include "game/core/prefs_keys.h"

namespace sr::game {

void RewardsScript::GiveReward() {
  // A payout is one change, whatever it comes to hold.
  PrefBatch payout;
  keys::TotalCoins.set(keys::TotalCoins.get() + kRewardCoins);
}

void RewardsScript::GiveReward_Vantix() { GiveReward(); }

}  // namespace sr::game
