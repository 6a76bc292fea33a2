#pragma once
// Both simulated ad networks with their shared behaviour table and display,
// as the app and the scenario runner use them.
//
//   AdServices ads(world.mainQueue());
//   ads.loadSettings(dataDir);          // <dataDir>/ads.json
//   applyAdFlag(...) on ads' table, or ads.behaviour().replace(table)
//   ads.install();                      // the game's static calls reach these
//   every frame, after the clocks advance and before the main queue drains:
//   ads.tick(Time::realTime());
#include <filesystem>
#include <memory>

#include "engine/core/main_queue.h"
#include "engine/services/ad_behaviour.h"
#include "engine/services/ad_display.h"
#include "engine/services/house_primary_ads.h"
#include "engine/services/house_second_ads.h"

namespace sr {

class AdServices {
 public:
  explicit AdServices(MainQueue& mainQueue, AdBehaviourTable table = {});
  ~AdServices();  // uninstalls itself if installed
  AdServices(const AdServices&) = delete;
  AdServices& operator=(const AdServices&) = delete;

  // Reads <dataDir>/ads.json over the current table; each problem is a warning line.
  void loadSettings(const std::filesystem::path& dataDir);
  // Makes these the networks that PrimaryAds / SecondAds reach.
  void install();

  // Main loop, once a frame: releases whatever is due at this real time.
  void tick(double realTimeNow);
  // The app went to the background / came back (primary network's notifier).
  void notifyAppState(AppState state);

  // Scenario `ads` words. A negative afterSeconds keeps the delay set before.
  void setLoadBehaviour(AdNetworkId network, AdFormat format, LoadOutcome outcome, double afterSeconds);
  void setShowBehaviour(AdNetworkId network, AdFormat format, ShowOutcome outcome, double afterSeconds);
  // Scenario `expect ad ... shown N` and `mark`.
  int shownCount(AdNetworkId network, AdFormat format) const;
  void mark();

  AdBehaviour& behaviour() { return *behaviour_; }
  AdDisplay& display() { return *display_; }
  HousePrimaryAds& primary() { return *primary_; }
  HouseSecondAds& second() { return *second_; }

 private:
  std::shared_ptr<AdBehaviour> behaviour_;
  std::shared_ptr<AdDisplay> display_;
  std::shared_ptr<HousePrimaryAds> primary_;
  std::shared_ptr<HouseSecondAds> second_;
  bool installed_ = false;
};

}  // namespace sr
