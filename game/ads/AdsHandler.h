#pragma once
// The ad façade, as far as the front end calls it. Placeholder until the ads
// developer lands the real one (game/ads is theirs): the operations below do
// nothing yet.
#include "engine/core/reflect.h"

namespace sr::game {

class AdsHandler : public Component {
 public:
  static inline Ref<AdsHandler> Instance;

  void ShowBannerOnTop() {}
  void ShowLargeBanner() {}
  void ShowAppOpenAd() {}
  void admobonly() {}
};

}  // namespace sr::game
