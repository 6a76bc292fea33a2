/*
 * Runs the second ad network: starts it once, loads its units and matches its reports to the shows
 * requested here. Load callbacks set the flags that the readiness checks return. Each show method
 * raises a count of open shows, and the failure and completion callbacks lower it. A completed
 * show requests the next ad, and a rewarded one first runs the action stored in the façade.
 */
#include "game/ads/VantixAds.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/device.h"
#include "game/ads/AdsHandler.h"

namespace sr::game {
namespace {
constexpr double kFirstLoadDelay = 0.7;
constexpr double kBannerRetry = 0.5;
}  // namespace

void VantixAds::onFirstFrame() {
  // A copy in a scene loaded again is destroyed at the end of this frame; only the registered one starts.
  if (_instance.tryGet() != this || startedUp_) return;
  startedUp_ = true;
  VantixAdId = Device::platform() == RuntimePlatform::IPhonePlayer ? _iOSAdUnitId : _androidAdUnitId;
  Log::info("Vantix ads game identifier: " + VantixAdId + (isTestMode ? " (test mode)" : ""));
  SecondAds::initialize(VantixAdId, isTestMode, this);
  _BanneradUnitId = _BannerAndroidAdUnitId;
  _InterstitaladUnitId = _InterstitialAndroidAdUnitId;
  rewarded_AdUnitID = _RewardedAndroidAdUnitId;
  SecondAds::setBannerPosition(BannerPosition);
  // LoadAd reads the unit identifiers assigned above, so they must be set before this delay runs
  // out.
  invoke("LoadAd", kFirstLoadDelay);
}

// The network was given this object as its listener, so it is withdrawn before the object goes.
void VantixAds::onDestroyed() { SecondAds::forgetListener(this); }

void VantixAds::LoadAd() {
  Log::info("Loading Ad: " + _InterstitaladUnitId);
  Log::info("Loading Ad: " + rewarded_AdUnitID);
  SecondAds::load(_BanneradUnitId, this);
  SecondAds::setBannerPosition(sr::BannerPosition::TopCenter);
  SecondAds::load(_InterstitaladUnitId, this);
  SecondAds::load(rewarded_AdUnitID, this);
}

void VantixAds::LoadVantixInterstitialAd() { SecondAds::load(_InterstitaladUnitId, this); }

bool VantixAds::IsVantixinterstitalAvailable() {
  Log::error(std::string("IsAd Loaded ") + (isAdLoaded ? "True" : "False"));
  return isAdLoaded;
}

// The count goes up before the request, so a report delivered during the call already finds its
// show open.
void VantixAds::ShowVantixInterstitial() {
  Log::info("Showing Ad: " + _InterstitaladUnitId);
  ++interstitialShowsOpen_;
  SecondAds::show(_InterstitaladUnitId, this);
}

bool VantixAds::VantixRewardedAdReady() { return isRewardedAdLoaded; }

void VantixAds::ShowVantixRewardedAd() {
  Log::info("Showing Ad: " + rewarded_AdUnitID);
  ++rewardedShowsOpen_;
  SecondAds::show(rewarded_AdUnitID, this);
}

void VantixAds::VantixBannerAad() { startSequence(bannerWhenReady()); }

// Checks every half second until the network is initialized. If that never happens, the sequence
// keeps waiting and no banner appears.
Sequence VantixAds::bannerWhenReady() {
  while (!SecondAds::isInitialized()) co_await seconds(kBannerRetry);
  SecondAds::showBanner(_BanneradUnitId);
}

// --- network callbacks --------------------------------------------------------

void VantixAds::onInitializationComplete() { Log::info("Vantix ads Initialization Completed!"); }

void VantixAds::onInitializationFailed(SecondInitError error, const std::string& message) {
  Log::info(std::string(errorName(error)) + message);
}

void VantixAds::onUnitLoaded(const std::string& unit) {
  if (unit == rewarded_AdUnitID) isRewardedAdLoaded = true;
  else isAdLoaded = true;
}

void VantixAds::onUnitFailedToLoad(const std::string& unit, SecondLoadError error, const std::string& message) {
  Log::info("Error loading Ad Unit: " + unit + " - " + errorName(error) + " - " + message);
  if (unit == rewarded_AdUnitID) isRewardedAdLoaded = false;
  else if (unit == _InterstitaladUnitId) SecondAds::load(_InterstitaladUnitId, this);
  else isAdLoaded = false;
}

// Lowering the count keeps a later completion from being matched to a request that has already
// failed.
void VantixAds::onShowFailure(const std::string& unit, SecondShowError error, const std::string& message) {
  Log::info("Error showing Ad Unit " + unit + ": " + errorName(error) + " - " + message);
  // The failed request has ended; the flags stay as they were.
  if (unit == rewarded_AdUnitID && rewardedShowsOpen_ > 0) --rewardedShowsOpen_;
  else if (unit == _InterstitaladUnitId && interstitialShowsOpen_ > 0) --interstitialShowsOpen_;
}

void VantixAds::onShowStart(const std::string&) {}

void VantixAds::onShowClick(const std::string&) {}

// Say both units share one name and only an interstitial is open: the rewarded count is 0, so the
// second branch takes the report and nothing is paid. If one rewarded video is reported twice, the
// first report lowers the count from 1 to 0 and pays, and the second finds no open show and is
// only logged.
void VantixAds::onShowComplete(const std::string& unit, ShowCompletionState state) {
  const bool completed = state == ShowCompletionState::Completed;
  // Units may share a name (by default all three do): a completion belongs to
  // the show this adapter asked for, so an interstitial never pays and a
  // repeated report of one video pays once.
  if (unit == rewarded_AdUnitID && rewardedShowsOpen_ > 0) {
    // Lowered before the reward runs, so a report arriving meanwhile cannot claim the same show.
    --rewardedShowsOpen_;
    // A video that was not completed still closes its show, but pays nothing and requests no new
    // one here.
    if (!completed) return;
    Log::info("Vantix Ads Rewarded Ad Completed");
    if (AdsHandler* handler = AdsHandler::Instance()) {
      World::guarded(this, "rewarded video completed", [&] { handler->RunRewardCallback(); });
    }
    // Stands outside the façade check, so the next video is requested even when there was nobody
    // to pay the reward.
    SecondAds::load(rewarded_AdUnitID, this);
    return;
  }
  if (unit == _InterstitaladUnitId && interstitialShowsOpen_ > 0) {
    --interstitialShowsOpen_;
    if (completed) SecondAds::load(_InterstitaladUnitId, this);
    return;
  }
  if (completed) Log::warning("Vantix ads: a completed show of " + unit + " that this game did not start is ignored");
}

}  // namespace sr::game
