#pragma once
// The primary ad network, as the game's adapter sees it: start-up with a
// request configuration, banners at a screen position, interstitial,
// rewarded video and app-open ads, full-screen and paid events, an ad
// inspector, an app-state notifier and a main-loop executor.
//
// Threading: every event and callback may arrive on a thread of the network's
// own, never the main loop (unless setRaiseAdEventsOnMainLoop(true)). Whatever
// touches scene objects has to be handed over with
// AdEventExecutor::runOnMainLoop. All calls are thread-safe.
//
// The game reaches the installed network through the static entry points
// (PrimaryAds, BannerView::create, InterstitialAd::load, ...). Without an
// installed network they log one error line and answer nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "engine/core/enum.h"

namespace sr {

// The child-directed treatment tag; Unspecified is the network's -1.
enum class ChildDirectedTag : int { Unspecified = -1, NotChildDirected = 0, ChildDirected = 1 };

struct RequestConfiguration {
  std::vector<std::string> testDeviceIds;
  ChildDirectedTag tagForChildDirectedTreatment = ChildDirectedTag::Unspecified;
};

struct AdRequest {
  std::vector<std::string> keywords;
};

struct AdError {
  int code = 0;
  std::string domain;
  std::string message;
  // "Code: 3, Domain: ..., Message: No fill."
  std::string text() const;
};

// A paid event's value: `value` in micros of `currencyCode`.
struct AdValue {
  enum class Precision { Unknown, Estimated, PublisherProvided, Precise };
  Precision precision = Precision::Unknown;
  std::int64_t value = 0;
  std::string currencyCode;
};

struct Reward {
  std::string type;
  double amount = 0;
  // "Reward(type: coins, amount: 10)"
  std::string text() const;
};

struct ResponseInfo {
  std::string responseId;
  std::string adSourceName;
  std::string adUnitId;
  std::string text() const;
};

struct InitializationStatus {
  bool ready = false;
  std::string description;
};

struct AdSize {
  int width = 320;
  int height = 50;
  bool operator==(const AdSize&) const = default;
};
inline constexpr AdSize kBannerSize{320, 50};
inline constexpr AdSize kLargeBannerSize{320, 100};
inline constexpr AdSize kMediumRectangleSize{300, 250};
inline constexpr AdSize kFullBannerSize{468, 60};
inline constexpr AdSize kLeaderboardSize{728, 90};

// Top and Bottom are centred horizontally.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

SR_ENUM(AppState, Background, Foreground);
const char* appStateName(AppState state);  // "Background" / "Foreground"

struct BannerEvents {
  std::function<void()> loaded;
  std::function<void(const AdError&)> failedToLoad;
  std::function<void()> fullScreenOpened;  // the player opened the banner's landing page
  std::function<void()> fullScreenClosed;
  std::function<void()> impression;
  std::function<void()> clicked;
  std::function<void(const AdValue&)> paid;
};

class BannerView {
 public:
  virtual ~BannerView() = default;
  // A banner for `adUnitId`, `size` points at `position`; nothing is on
  // screen until it has loaded. Answers null without an installed network.
  static std::shared_ptr<BannerView> create(const std::string& adUnitId, AdSize size, AdPosition position);

  // Handlers for later events; replaces earlier ones.
  virtual void setEvents(BannerEvents events) = 0;
  // Requests an ad; the banner appears as soon as it has loaded, unless hidden.
  virtual void loadAd(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  // Takes it off screen for good; no event arrives afterwards.
  virtual void destroy() = 0;
  virtual bool isDestroyed() const = 0;
  virtual bool isVisible() const = 0;
  virtual std::string adUnitId() const = 0;
  virtual AdSize size() const = 0;
  virtual AdPosition position() const = 0;
  virtual std::optional<ResponseInfo> responseInfo() const = 0;
};

struct FullScreenEvents {
  std::function<void()> opened;
  std::function<void()> closed;
  std::function<void(const AdError&)> failedToShow;
  std::function<void()> impression;
  std::function<void()> clicked;
  std::function<void(const AdValue&)> paid;
};

// What interstitial, rewarded and app-open ads share. An ad shows once; after
// its show, or after destroy(), canShowAd() answers false.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  virtual void setEvents(FullScreenEvents events) = 0;
  virtual bool canShowAd() const = 0;
  virtual void destroy() = 0;
  virtual bool isDestroyed() const = 0;
  virtual std::string adUnitId() const = 0;
  virtual std::optional<ResponseInfo> responseInfo() const = 0;
};

class InterstitialAd;
class RewardedAd;
class AppOpenAd;

// A load answers with an ad or an error; now and then, as real networks do,
// with neither.
using InterstitialLoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
using RewardedLoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;
using AppOpenLoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;

class InterstitialAd : public FullScreenAd {
 public:
  static void load(const std::string& adUnitId, const AdRequest& request, InterstitialLoadCallback done);
  virtual void show() = 0;
};

class RewardedAd : public FullScreenAd {
 public:
  static void load(const std::string& adUnitId, const AdRequest& request, RewardedLoadCallback done);
  // onReward runs only when the video was watched to the end, before closed.
  virtual void show(std::function<void(const Reward&)> onReward) = 0;
};

class AppOpenAd : public FullScreenAd {
 public:
  static void load(const std::string& adUnitId, const AdRequest& request, AppOpenLoadCallback done);
  virtual void show() = 0;
};

// The network itself; HousePrimaryAds is ours.
class PrimaryAdNetwork {
 public:
  virtual ~PrimaryAdNetwork() = default;
  virtual void initialize(std::function<void(const InitializationStatus&)> done) = 0;
  virtual bool isInitialized() const = 0;
  virtual void setRequestConfiguration(const RequestConfiguration& config) = 0;
  virtual RequestConfiguration requestConfiguration() const = 0;
  // Mobile-only: pause the app while it is in the background. Recorded.
  virtual void setPauseAppOnBackground(bool pause) = 0;
  virtual bool pauseAppOnBackground() const = 0;
  // Deliver ad events through the main-loop executor instead of the network's thread.
  virtual void setRaiseAdEventsOnMainLoop(bool onMainLoop) = 0;
  // done gets no error when the inspector opened.
  virtual void openAdInspector(std::function<void(std::optional<AdError>)> done) = 0;

  virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
  virtual void loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                InterstitialLoadCallback done) = 0;
  virtual void loadRewarded(const std::string& adUnitId, const AdRequest& request, RewardedLoadCallback done) = 0;
  virtual void loadAppOpen(const std::string& adUnitId, const AdRequest& request, AppOpenLoadCallback done) = 0;

  // App-state notifications (the app went to the background / came back).
  virtual int subscribeAppState(std::function<void(AppState)> handler) = 0;
  virtual void unsubscribeAppState(int id) = 0;
  // Runs `work` on the main loop, at its next drain of the main queue.
  virtual void runOnMainLoop(std::function<void()> work) = 0;
};

// Static entry points to the installed network.
class PrimaryAds {
 public:
  static void install(std::shared_ptr<PrimaryAdNetwork> network);
  static void uninstall();
  static std::shared_ptr<PrimaryAdNetwork> network();

  static void initialize(std::function<void(const InitializationStatus&)> done);
  static void setRequestConfiguration(const RequestConfiguration& config);
  static void setPauseAppOnBackground(bool pause);
  static void setRaiseAdEventsOnMainLoop(bool onMainLoop);
  static void openAdInspector(std::function<void(std::optional<AdError>)> done);
};

class AppStateNotifier {
 public:
  static int subscribe(std::function<void(AppState)> handler);  // -1 without a network
  static void unsubscribe(int id);
};

class AdEventExecutor {
 public:
  static void runOnMainLoop(std::function<void()> work);
};

}  // namespace sr
