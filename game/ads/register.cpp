#include "game/ads/register.h"

namespace sr::game {

void registerAdsComponents(Registry& registry) {
  registry.registerModule("ads", [](Registry& r) {
    (void)r;
  });
}

}  // namespace sr::game
