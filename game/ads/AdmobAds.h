#pragma once
// The primary ad network adapter, as far as the front end calls it.
// Placeholder until the ads developer lands the real one (game/ads is
// theirs): the operations below do nothing yet.
#include "game/core/singletons.h"

namespace sr::game {

class AdmobAds : public PersistentSingleton<AdmobAds> {
 public:
  void RequestAndLoadInterstitialAd() {}
  void ShowInterstitialAd() {}
};

}  // namespace sr::game
