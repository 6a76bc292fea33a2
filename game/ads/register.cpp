/*
 * Makes the ads subsystem's enums and components known to the reflection registry, each component
 * under a text name equal to its class name, inside one module called "ads".
 */
#include "game/ads/register.h"

#include "game/ads/Adcountdown.h"
#include "game/ads/AdmobAds.h"
#include "game/ads/AdsHandler.h"
#include "game/ads/AdvirtismentTimer.h"
#include "game/ads/RewardsScript.h"
#include "game/ads/VantixAds.h"
#include "game/ads/showBannersonTopRightandBottomRight.h"

namespace sr::game {

void registerAdsComponents(Registry& registry) {
  registry.registerModule("ads", [](Registry& r) {
    // BannerPosition is also the type of a field that VantixAds binds.
    r.defineEnum<AppState>();
    r.defineEnum<BannerPosition>();
    r.add<AdvirtismentTimer>("AdvirtismentTimer");
    r.add<AdsHandler>("AdsHandler");
    r.add<Adcountdown>("Adcountdown");
    r.add<showBannersonTopRightandBottomRight>("showBannersonTopRightandBottomRight");
    r.add<RewardsScript>("RewardsScript");
    r.add<AdmobAds>("AdmobAds");
    r.add<VantixAds>("VantixAds");
  });
}

}  // namespace sr::game
