/*
 * Ties the two simulated networks to one behaviour table and one display, so a change made here
 * reaches both and their shows are counted in one place. install() makes them the targets of the
 * static ad calls, tick() moves them forward each frame, and the destructor undoes the
 * installation. The remaining methods forward to the table, the display or the primary network.
 */
#include "engine/services/ad_services.h"

#include "engine/core/log.h"

namespace sr {

// Members are built in declaration order, so the table and the display must stay declared before
// the networks that receive them.
AdServices::AdServices(MainQueue& mainQueue, AdBehaviourTable table)
    : behaviour_(std::make_shared<AdBehaviour>(std::move(table))),
      display_(std::make_shared<AdDisplay>()),
      primary_(std::make_shared<HousePrimaryAds>(mainQueue, behaviour_, display_)),
      second_(std::make_shared<HouseSecondAds>(mainQueue, behaviour_, display_)) {}

AdServices::~AdServices() {
  if (!installed_) return;
  // Each network is uninstalled only if it is still the current one, so one installed later by
  // someone else survives this object's end.
  if (PrimaryAds::network() == primary_) PrimaryAds::uninstall();
  if (SecondAds::network() == second_) SecondAds::uninstall();
}

void AdServices::loadSettings(const std::filesystem::path& dataDir) {
  // Starting from the live table, not a default one, lets keys absent from the file keep their
  // present values.
  AdBehaviourTable table = behaviour_->snapshot();
  for (const auto& problem : loadAdSettingsFile(dataDir / "ads.json", table)) Log::warning(problem);
  behaviour_->replace(std::move(table));
}

void AdServices::install() {
  PrimaryAds::install(primary_);
  SecondAds::install(second_);
  installed_ = true;
}

void AdServices::tick(double realTimeNow) {
  // The display clock moves first, so display time read while the networks tick is already this
  // frame's.
  display_->setNow(realTimeNow);
  primary_->tick(realTimeNow);
  second_->tick(realTimeNow);
}

void AdServices::notifyAppState(AppState state) { primary_->notifyAppState(state); }

void AdServices::setLoadBehaviour(AdNetworkId network, AdFormat format, LoadOutcome outcome, double afterSeconds) {
  behaviour_->setLoad(network, format, outcome, afterSeconds);
}

void AdServices::setShowBehaviour(AdNetworkId network, AdFormat format, ShowOutcome outcome, double afterSeconds) {
  behaviour_->setShow(network, format, outcome, afterSeconds);
}

int AdServices::shownCount(AdNetworkId network, AdFormat format) const { return display_->shownCount(network, format); }

void AdServices::mark() { display_->mark(); }

}  // namespace sr
