#pragma once
// Our own primary ad network: "house ads" that never leave the machine. It
// answers loads and ends shows as the AdBehaviour table says, puts its
// banners and full-screen cards into the AdDisplay, and delivers every event
// and callback on a worker thread of its own (or through the main queue when
// asked to raise events on the main loop).
//
// Time is the engine's real time handed to tick(): a load asked for at real
// time t with "ok after 0.5" answers at the first tick at or after t + 0.5.
// tick() hands the due work to the worker and waits (briefly, bounded) until
// the worker has delivered it, so a headless run repeats frame for frame.
#include <memory>
#include <thread>

#include "engine/core/main_queue.h"
#include "engine/services/ad_behaviour.h"
#include "engine/services/ad_display.h"
#include "engine/services/primary_ads.h"

namespace sr {

class HousePrimaryAds final : public PrimaryAdNetwork {
 public:
  HousePrimaryAds(MainQueue& mainQueue, std::shared_ptr<AdBehaviour> behaviour, std::shared_ptr<AdDisplay> display);
  ~HousePrimaryAds() override;
  HousePrimaryAds(const HousePrimaryAds&) = delete;
  HousePrimaryAds& operator=(const HousePrimaryAds&) = delete;

  // Main loop, once a frame, before the main queue drains.
  void tick(double realTimeNow);
  // The app layer: the app went to the background or came back.
  void notifyAppState(AppState state);
  // The window: the player tapped the banner with this draw id.
  void clickBanner(std::uint64_t bannerId);
  // Off: tick() does not wait for the worker (a window may prefer that).
  void setWaitForDelivery(bool wait);
  std::thread::id workerThreadId() const;

  void initialize(std::function<void(const InitializationStatus&)> done) override;
  bool isInitialized() const override;
  void setRequestConfiguration(const RequestConfiguration& config) override;
  RequestConfiguration requestConfiguration() const override;
  void setPauseAppOnBackground(bool pause) override;
  bool pauseAppOnBackground() const override;
  void setRaiseAdEventsOnMainLoop(bool onMainLoop) override;
  void openAdInspector(std::function<void(std::optional<AdError>)> done) override;
  std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
  void loadInterstitial(const std::string& adUnitId, const AdRequest& request, InterstitialLoadCallback done) override;
  void loadRewarded(const std::string& adUnitId, const AdRequest& request, RewardedLoadCallback done) override;
  void loadAppOpen(const std::string& adUnitId, const AdRequest& request, AppOpenLoadCallback done) override;
  int subscribeAppState(std::function<void(AppState)> handler) override;
  void unsubscribeAppState(int id) override;
  void runOnMainLoop(std::function<void()> work) override;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

// Error codes of the house network (domain "house.ads").
namespace house_ads {
inline constexpr int kInternalError = 0;
inline constexpr int kInvalidRequest = 1;
inline constexpr int kNoFill = 3;
inline constexpr int kAdReused = 19;
inline constexpr int kAdDestroyed = 20;
inline constexpr int kAlreadyShowing = 21;
inline constexpr int kNotStarted = 22;
inline constexpr const char* kDomain = "house.ads";
}  // namespace house_ads

}  // namespace sr
