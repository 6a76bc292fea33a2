#pragma once
// The primary ad network adapter: starts the network with the game's request
// configuration, holds one ad of each format, shows them on request and
// reports every network event as a log line, a status text and, for some,
// an event hook of the scene data.
//
// The network delivers its events on a thread of its own. A handler writes
// its log line where it runs and hands everything else (labels, held ads,
// hooks, the pacing timer, the reward) to the main loop through the
// network's executor, with a weak handle to this adapter, so nothing reaches
// an adapter that has gone and no engine object is touched off the main loop.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/services/primary_ads.h"
#include "engine/ui/graphic.h"
#include "game/core/singletons.h"

namespace sr::game {

using LocalTime = std::chrono::system_clock::time_point;

class AdmobAds : public PersistentSingleton<AdmobAds> {
 public:
  // The network's published test identifiers: the defaults of the test-mode settings below.
  static constexpr const char* kTestBannerId = "ca-app-pub-3940256099942544/6300978111";
  static constexpr const char* kTestInterstitialId = "ca-app-pub-3940256099942544/1033173712";
  static constexpr const char* kTestRewardedId = "ca-app-pub-3940256099942544/5224354917";
  static constexpr const char* kTestRewardedInterstitialId = "ca-app-pub-3940256099942544/5354046379";
  static constexpr const char* kTestAppOpenId = "ca-app-pub-3940256099942544/3419835294";

  bool isTestAdsEnabled = false;
  // Ad-unit identifiers (scene data); every load uses these on every platform.
  std::string BannerID;
  std::string LargeBannerID;
  std::string AndroidInterstitalID;
  std::string AndroidRewardedVideoID;
  std::string AndroidRewarededInterstitalID;  // filled by test mode; nothing loads this format
  std::string AndroidAppOpenID;
  // The other platform's counterparts; test mode fills them, no load reads them.
  std::string IOSBannerID;
  std::string IOSInterstitalID;
  std::string IOSRewardedVideoID;
  std::string IOSRewarededInterstitalID;
  std::string IOSAppOpenID;
  // Request configuration (scene data): our test device, 32 upper-case hex digits, and the request keyword.
  std::string testDeviceId;
  std::string requestKeyword = "vantix-admob-sample";
  // What test mode puts in place of the identifiers above, for the whole run.
  std::string testBannerId = kTestBannerId;
  std::string testInterstitialId = kTestInterstitialId;
  std::string testRewardedId = kTestRewardedId;
  std::string testRewardedInterstitialId = kTestRewardedInterstitialId;
  std::string testAppOpenId = kTestAppOpenId;

  double APPOPEN_TIMEOUT = 4.0 * 60.0 * 60.0;  // seconds a loaded app-open ad stays usable
  LocalTime appOpenExpireTime{};
  std::shared_ptr<sr::AppOpenAd> appOpenAd;
  std::shared_ptr<BannerView> bannerView;
  std::shared_ptr<BannerView> LargebannerView;
  std::shared_ptr<InterstitialAd> interstitialAd;
  std::shared_ptr<RewardedAd> rewardedAd;
  std::shared_ptr<FullScreenAd> rewardedInterstitialAd;  // declared, never set
  float deltaTime = 0.0f;
  bool isShowingAppOpenAd = false;

  // Hooks the scene data listens to.
  std::vector<Binding> OnAdLoadedEvent;
  std::vector<Binding> OnAdFailedToLoadEvent;
  std::vector<Binding> OnAdOpeningEvent;
  std::vector<Binding> OnAdFailedToShowEvent;    // never raised
  std::vector<Binding> OnUserEarnedRewardEvent;  // never raised
  std::vector<Binding> OnAdClosedEvent;

  bool showFpsMeter = true;
  Ref<Text> fpsMeter;
  Ref<Text> statusText;

  // Banners.
  void RequestBannerAd();
  void RequestLargeBannerAd();
  void HideBannerAd();
  void HideLargeBannerAd();
  void DestroyBannerAd();
  void DestroyLargeBannerAd();

  // Interstitial.
  void RequestAndLoadInterstitialAd();
  bool IsInterstitialLoaded();
  void ShowInterstitialAd();
  void DestroyInterstitialAd();

  // Rewarded video.
  void RequestAndLoadRewardedAd();
  bool isRewardedAdLoaded();
  void ShowRewardedAd();

  // App-open ad.
  bool IsAppOpenAdAvailable();
  bool IfIsAppOpenAdAvailable();
  void RequestAndLoadAppOpenAd();
  void ShowAppOpenAd();
  void OnAppStateChanged(AppState state);

  void OpenAdInspector();
  // Logs `message` now and puts it on the status label on the main loop.
  void PrintStatus(const std::string& message);

  void onFirstFrame() override;
  void onUpdate() override;
  void onDestroyed() override;

  // Where "local time now" comes from; tests move it. Empty: the system clock.
  static void setLocalClock(std::function<LocalTime()> clock);
  static LocalTime localNow();

  static void bind(Binder<AdmobAds>& b);

 private:
  void startUp();
  void replaceBanner(std::shared_ptr<BannerView>& slot, const std::string& unit, AdSize size, AdPosition position);
  void attachInterstitialHandlers(const std::shared_ptr<InterstitialAd>& ad);
  void attachRewardedHandlers(const std::shared_ptr<RewardedAd>& ad);
  void attachAppOpenHandlers(const std::shared_ptr<sr::AppOpenAd>& ad);
  void raise(std::vector<Binding>& hook, const char* name);
  AdRequest freshRequest() const;
  void logIdentifiers() const;

  void releaseInterstitial();

  bool startedUp_ = false;
  // The interstitial on screen, until it closes (it may no longer be the held one).
  std::shared_ptr<InterstitialAd> showingInterstitial_;
  // Counts rewarded shows; a reward pays only for the show it belongs to, once.
  std::uint64_t rewardShow_ = 0;
  std::uint64_t rewardPaidFor_ = 0;
};

}  // namespace sr::game

namespace sr {
// Scenarios read a held ad as its state: "none", "ready", "used" or "released"
// (a banner: "none", "visible", "hidden" or "released").
template <class T>
requires(std::is_base_of_v<FullScreenAd, T> ||
         std::is_base_of_v<BannerView, T>) struct ValueTraits<std::shared_ptr<T>> {
  static TypeDesc desc() { return {Kind::Text}; }
  static Value to(const std::shared_ptr<T>& ad) {
    if (!ad) return "none";
    if (ad->isDestroyed()) return "released";
    if constexpr (std::is_base_of_v<BannerView, T>) return ad->isVisible() ? "visible" : "hidden";
    else return ad->canShowAd() ? "ready" : "used";
  }
  static std::string from(const Value&, std::shared_ptr<T>&) { return "an ad is held by code only"; }
};

// The local date and time as "YYYY-MM-DD HH:MM:SS", "none" before it is set.
template <>
struct ValueTraits<game::LocalTime> {
  static TypeDesc desc() { return {Kind::Text}; }
  static Value to(const game::LocalTime& t);
  static std::string from(const Value&, game::LocalTime&) { return "a time is set by code only"; }
};
}  // namespace sr
