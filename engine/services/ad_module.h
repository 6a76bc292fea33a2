#pragma once
// Plugs the simulated ad networks into the frame: at step 1, right after the
// clocks, they release what is due at this real time, so the main queue
// drain of step 2 runs the hand-overs in the same frame.
#include <memory>

#include "engine/core/world.h"
#include "engine/services/ad_services.h"

namespace sr {

class AdServicesModule final : public EngineModule {
 public:
  AdServicesModule(World& world, std::shared_ptr<AdServices> ads) : world_(world), ads_(std::move(ads)) {}
  void frameStart() override { ads_->tick(world_.clock().realTime); }
  void appPaused(bool paused) override { ads_->notifyAppState(paused ? AppState::Background : AppState::Foreground); }
  AdServices& ads() { return *ads_; }

 private:
  World& world_;
  std::shared_ptr<AdServices> ads_;
};

}  // namespace sr
