#pragma once
// A game world with both simulated ad networks installed as the app installs
// them, and the shipped ad managers (content/templates/AdsManager.json) in a
// scene of their own. Nothing has started until the first frame, so a test
// can change the managers' settings and the networks' answers first.
#include <memory>
#include <string>

#include "engine/services/ad_module.h"
#include "engine/services/ad_services.h"
#include "engine/services/device.h"
#include "game/ads/AdmobAds.h"
#include "game/ads/AdsHandler.h"
#include "game/ads/VantixAds.h"
#include "game/core/prefs_keys.h"
#include "game_fixture.h"

namespace sr::test {

struct AdsWorld : GameWorld {
  std::shared_ptr<AdServices> ads;

  AdsWorld() {
    Device::reset();
    game::AdmobAds::setLocalClock({});
    ads = std::make_shared<AdServices>(world.mainQueue());
    ads->install();
    world.addModule(std::make_shared<AdServicesModule>(world, ads));
  }
  ~AdsWorld() override {
    game::AdmobAds::setLocalClock({});
    Device::reset();
  }

  // The shipped managers plus `extraObjects` (JSON objects, comma-separated).
  void loadAdsScene(const std::string& extraObjects = "", const std::string& name = "AdsTest") {
    auto library = std::make_shared<SceneLibrary>();
    library->open(SR_CONTENT_DIR);
    world.setContent(library);
    std::string objects = R"({"name": "AdsManager", "template": "AdsManager"})";
    if (!extraObjects.empty()) objects += "," + extraObjects;
    ASSERT_TRUE(loadText(name, R"({"format": 1, "scene": ")" + name + R"(", "objects": [)" + objects + "]}"));
    ASSERT_NE(handler(), nullptr);
  }

  // The shipped unit names tell the interstitial apart from the rewarded video.
  void distinctSecondUnits() {
    ASSERT_EQ(vantix()->_InterstitialAndroidAdUnitId, "video");
    ASSERT_EQ(vantix()->_BannerAndroidAdUnitId, "banner");
  }

  game::AdsHandler* handler() const { return game::AdsHandler::Instance(); }
  game::AdmobAds* admob() const { return world.find<game::AdmobAds>(true); }
  game::VantixAds* vantix() const { return world.find<game::VantixAds>(true); }

  void load(AdNetworkId network, AdFormat format, LoadOutcome outcome, double after = 0.5) {
    ads->setLoadBehaviour(network, format, outcome, after);
  }
  void show(AdNetworkId network, AdFormat format, ShowOutcome outcome, double after = 1.0) {
    ads->setShowBehaviour(network, format, outcome, after);
  }
  int shown(AdNetworkId network, AdFormat format) const { return ads->display().shownTotal(network, format); }
  int coins() const { return game::keys::TotalCoins.get(); }
};

}  // namespace sr::test
