#pragma once
// Pays for watched rewarded videos: 500 coins on the stored total.
#include "engine/core/reflect.h"
#include "game/core/singletons.h"

namespace sr::game {

class RewardsScript : public PersistentSingleton<RewardsScript> {
 public:
  static constexpr int kRewardCoins = 500;

  void GiveReward();
  void GiveReward_Vantix();

  static void bind(Binder<RewardsScript>& b) {
    b.op("GiveReward", &RewardsScript::GiveReward).op("GiveReward_Vantix", &RewardsScript::GiveReward_Vantix);
  }

 private:
  // The primary network's video is loaded once per run (AdmobAds); nothing reloads it here.
  void PreLoadRewardedAd() {}
};

}  // namespace sr::game
