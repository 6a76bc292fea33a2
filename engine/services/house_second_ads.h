#pragma once
// Our own second ad network: "house ads" on the main loop. It answers loads
// and ends shows as the AdBehaviour table says, puts its banner and
// full-screen cards into the AdDisplay, and posts every listener callback to
// the main queue from tick(), so they run at the frame's queue step.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/main_queue.h"
#include "engine/services/ad_behaviour.h"
#include "engine/services/ad_display.h"
#include "engine/services/second_ads.h"
#include "engine/services/timed_queue.h"

namespace sr {

class HouseSecondAds final : public SecondAdNetwork, public std::enable_shared_from_this<HouseSecondAds> {
 public:
  HouseSecondAds(MainQueue& mainQueue, std::shared_ptr<AdBehaviour> behaviour, std::shared_ptr<AdDisplay> display);
  ~HouseSecondAds() override;
  HouseSecondAds(const HouseSecondAds&) = delete;
  HouseSecondAds& operator=(const HouseSecondAds&) = delete;

  // Main loop, once a frame, before the main queue drains.
  void tick(double realTimeNow);

  void initialize(const std::string& gameId, bool testMode, SecondInitListener* listener) override;
  bool isInitialized() const override;
  void load(const std::string& unit, SecondLoadListener* listener) override;
  void show(const std::string& unit, SecondShowListener* listener) override;
  void setBannerPosition(BannerPosition position) override;
  void showBanner(const std::string& unit) override;
  void hideBanner() override;
  void forget(const SecondInitListener* listener) override;
  void forget(const SecondLoadListener* listener) override;
  void forget(const SecondShowListener* listener) override;

  // What the network was started with, for logs and tests.
  std::string gameId() const;
  bool testMode() const;
  BannerPosition bannerPosition() const;
  bool unitLoaded(const std::string& unit) const;

 private:
  using Alive = std::shared_ptr<bool>;
  enum class StartState { NotStarted, Starting, Started, Failed };

  Alive aliveFor(const void* listener, std::map<const void*, Alive>& table);
  void forgetIn(const void* listener, std::map<const void*, Alive>& table);
  void post(Alive alive, std::function<void()> call);
  void schedule(double delay, std::function<void()> apply);
  void beginLoad(const std::string& unit, SecondLoadListener* listener, const Alive& alive);
  void finishShow(std::uint64_t token, const std::string& unit, SecondShowListener* listener, const Alive& alive,
                  ShowCompletionState state);

  MainQueue& mainQueue_;
  std::shared_ptr<AdBehaviour> behaviour_;
  std::shared_ptr<AdDisplay> display_;

  mutable std::mutex mutex_;
  TimedQueue timed_;
  double now_ = 0;
  StartState start_ = StartState::NotStarted;
  std::string gameId_;
  bool testMode_ = false;
  std::string startFailure_;
  struct WaitingLoad {
    std::string unit;
    SecondLoadListener* listener;
    Alive alive;
  };
  std::vector<WaitingLoad> waitingLoads_;
  std::vector<std::pair<SecondInitListener*, Alive>> initWaiters_;
  std::map<std::string, bool> loaded_;
  BannerPosition bannerPosition_ = BannerPosition::BottomCenter;
  std::string bannerUnit_;
  bool bannerVisible_ = false;
  std::uint64_t nextToken_ = 0;
  std::map<const void*, Alive> initAlive_, loadAlive_, showAlive_;
};

}  // namespace sr
