#pragma once
// The second ad network adapter: starts the network with the running
// platform's game identifier, loads its banner, interstitial and rewarded
// units, keeps one loaded flag for the rewarded unit and one for the rest,
// and shows a unit on request. The network calls back on the main loop.
#include <string>

#include "engine/core/reflect.h"
#include "engine/services/second_ads.h"
#include "game/core/singletons.h"

namespace sr::game {

class VantixAds : public PersistentSingleton<VantixAds>,
                  public SecondInitListener,
                  public SecondLoadListener,
                  public SecondShowListener {
 public:
  std::string VantixAdId;  // the game identifier in use, chosen at start-up
  bool isTestMode = true;
  std::string _androidAdUnitId;  // the network's game identifiers (7 digits)
  std::string _iOSAdUnitId;
  // Unit names in use, copied at start-up from the settings below.
  std::string _BanneradUnitId;
  std::string _InterstitaladUnitId;
  std::string rewarded_AdUnitID;
  std::string _RewardedAndroidAdUnitId = "rewardedVideo";
  std::string _InterstitialAndroidAdUnitId = "rewardedVideo";
  std::string _BannerAndroidAdUnitId = "rewardedVideo";
  sr::BannerPosition BannerPosition = sr::BannerPosition::TopLeft;
  bool isAdLoaded = false;          // a unit other than the rewarded one has loaded
  bool isRewardedAdLoaded = false;  // the rewarded unit has loaded

  void LoadAd();
  void LoadVantixInterstitialAd();
  bool IsVantixinterstitalAvailable();
  void ShowVantixInterstitial();
  bool VantixRewardedAdReady();
  void ShowVantixRewardedAd();
  void VantixBannerAad();

  // Network callbacks.
  void onInitializationComplete() override;
  void onInitializationFailed(SecondInitError error, const std::string& message) override;
  void onUnitLoaded(const std::string& unit) override;
  void onUnitFailedToLoad(const std::string& unit, SecondLoadError error, const std::string& message) override;
  void onShowFailure(const std::string& unit, SecondShowError error, const std::string& message) override;
  void onShowStart(const std::string& unit) override;
  void onShowClick(const std::string& unit) override;
  void onShowComplete(const std::string& unit, ShowCompletionState state) override;

  void onFirstFrame() override;
  void onDestroyed() override;

  static void bind(Binder<VantixAds>& b) {
    b.field("VantixAdId", &VantixAds::VantixAdId)
        .field("isTestMode", &VantixAds::isTestMode)
        .field("_androidAdUnitId", &VantixAds::_androidAdUnitId)
        .field("_iOSAdUnitId", &VantixAds::_iOSAdUnitId)
        .field("_BanneradUnitId", &VantixAds::_BanneradUnitId)
        .field("_InterstitaladUnitId", &VantixAds::_InterstitaladUnitId)
        .field("rewarded_AdUnitID", &VantixAds::rewarded_AdUnitID)
        .field("_RewardedAndroidAdUnitId", &VantixAds::_RewardedAndroidAdUnitId)
        .field("_InterstitialAndroidAdUnitId", &VantixAds::_InterstitialAndroidAdUnitId)
        .field("_BannerAndroidAdUnitId", &VantixAds::_BannerAndroidAdUnitId)
        .field("BannerPosition", &VantixAds::BannerPosition)
        .field("isAdLoaded", &VantixAds::isAdLoaded)
        .field("isRewardedAdLoaded", &VantixAds::isRewardedAdLoaded)
        .readOnly("rewardedShowsOpen", &VantixAds::rewardedShowsOpen_)
        .readOnly("interstitialShowsOpen", &VantixAds::interstitialShowsOpen_);
    b.op("LoadAd", &VantixAds::LoadAd)
        .op("LoadVantixInterstitialAd", &VantixAds::LoadVantixInterstitialAd)
        .op("IsVantixinterstitalAvailable", &VantixAds::IsVantixinterstitalAvailable)
        .op("ShowVantixInterstitial", &VantixAds::ShowVantixInterstitial)
        .op("VantixRewardedAdReady", &VantixAds::VantixRewardedAdReady)
        .op("ShowVantixRewardedAd", &VantixAds::ShowVantixRewardedAd)
        .op("VantixBannerAad", &VantixAds::VantixBannerAad);
  }

 private:
  Sequence bannerWhenReady();
  // Shows asked for and not yet ended: a completion pays only for a rewarded
  // show this adapter started, once.
  int rewardedShowsOpen_ = 0;
  int interstitialShowsOpen_ = 0;
  bool startedUp_ = false;
};

}  // namespace sr::game
