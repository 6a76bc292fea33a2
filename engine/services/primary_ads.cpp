/*
 * Keeps one process-wide pointer to the installed ad network and forwards the static entry points
 * to it. A forwarding call copies the shared pointer under the slot's mutex, lets the lock go and
 * then calls the network, so a callback run from inside that call can come back into these
 * functions. A network has to be installed first: until then require() logs the call's name and
 * the call is dropped, along with its completion callback. The text() helpers only build log
 * strings and touch no shared state.
 */
#include "engine/services/primary_ads.h"

#include <mutex>
#include <sstream>

#include "engine/core/log.h"

namespace sr {
namespace {

// The mutex guards the pointer alone; calls on the network itself run outside it.
struct Installed {
  std::mutex mutex;
  std::shared_ptr<PrimaryAdNetwork> network;
};

// Built on first use, which the language makes thread-safe, so an install during static start-up
// also finds a ready slot.
Installed& installed() {
  static Installed slot;
  return slot;
}

// The caller must keep the returned copy for the whole call: it holds the network alive if
// uninstall() runs meanwhile on another thread.
std::shared_ptr<PrimaryAdNetwork> require(const char* call) {
  auto net = PrimaryAds::network();
  if (!net) Log::error(std::string("Primary ad network is not installed; ") + call + " ignored");
  return net;
}

// Stream formatting drops trailing zeros, so 10.0 gives "10" where std::to_string would give
// "10.000000".
std::string number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

}  // namespace

std::string AdError::text() const {
  return "Code: " + std::to_string(code) + ", Domain: " + domain + ", Message: " + message;
}

std::string Reward::text() const { return "Reward(type: " + type + ", amount: " + number(amount) + ")"; }

std::string ResponseInfo::text() const {
  return "{ \"Response ID\": \"" + responseId + "\", \"Ad source\": \"" + adSourceName + "\", \"Ad unit\": \"" +
         adUnitId + "\" }";
}

const char* appStateName(AppState state) { return state == AppState::Background ? "Background" : "Foreground"; }

void PrimaryAds::install(std::shared_ptr<PrimaryAdNetwork> network) {
  auto& slot = installed();
  std::lock_guard lock(slot.mutex);
  slot.network = std::move(network);
}

// A call that already took its copy still finishes on the old network.
void PrimaryAds::uninstall() { install(nullptr); }

std::shared_ptr<PrimaryAdNetwork> PrimaryAds::network() {
  auto& slot = installed();
  std::lock_guard lock(slot.mutex);
  return slot.network;
}

void PrimaryAds::initialize(std::function<void(const InitializationStatus&)> done) {
  if (auto net = require("initialize")) net->initialize(std::move(done));
}

void PrimaryAds::setRequestConfiguration(const RequestConfiguration& config) {
  if (auto net = require("setRequestConfiguration")) net->setRequestConfiguration(config);
}

void PrimaryAds::setPauseAppOnBackground(bool pause) {
  if (auto net = require("setPauseAppOnBackground")) net->setPauseAppOnBackground(pause);
}

void PrimaryAds::setRaiseAdEventsOnMainLoop(bool onMainLoop) {
  if (auto net = require("setRaiseAdEventsOnMainLoop")) net->setRaiseAdEventsOnMainLoop(onMainLoop);
}

void PrimaryAds::openAdInspector(std::function<void(std::optional<AdError>)> done) {
  if (auto net = require("openAdInspector")) net->openAdInspector(std::move(done));
}

std::shared_ptr<BannerView> BannerView::create(const std::string& adUnitId, AdSize size, AdPosition position) {
  auto net = require("banner creation");
  return net ? net->createBanner(adUnitId, size, position) : nullptr;
}

void InterstitialAd::load(const std::string& adUnitId, const AdRequest& request, InterstitialLoadCallback done) {
  if (auto net = require("interstitial load")) net->loadInterstitial(adUnitId, request, std::move(done));
}

void RewardedAd::load(const std::string& adUnitId, const AdRequest& request, RewardedLoadCallback done) {
  if (auto net = require("rewarded load")) net->loadRewarded(adUnitId, request, std::move(done));
}

void AppOpenAd::load(const std::string& adUnitId, const AdRequest& request, AppOpenLoadCallback done) {
  if (auto net = require("app-open load")) net->loadAppOpen(adUnitId, request, std::move(done));
}

int AppStateNotifier::subscribe(std::function<void(AppState)> handler) {
  auto net = require("app-state subscription");
  return net ? net->subscribeAppState(std::move(handler)) : -1;
}

void AppStateNotifier::unsubscribe(int id) {
  // Asks network() rather than require(), so unsubscribing after uninstall() is silent.
  if (auto net = PrimaryAds::network()) net->unsubscribeAppState(id);
}

void AdEventExecutor::runOnMainLoop(std::function<void()> work) {
  // Without a network the work is discarded, not run on the calling thread.
  if (auto net = require("main-loop work")) net->runOnMainLoop(std::move(work));
}

}  // namespace sr
