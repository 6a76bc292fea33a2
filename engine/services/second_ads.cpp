/*
 * Keeps the process-wide pointer to the second ad network, forwards the static calls to it and
 * turns its enums into their upper-case names. The pointer is copied under a mutex and used after
 * the lock is released, so a listener called from within a forwarded call may call back in.
 * Install comes before everything else: without a network, the forwarding calls log one line and
 * their listener hears nothing, neither success nor failure.
 */
#include "engine/services/second_ads.h"

#include <mutex>

#include "engine/core/log.h"

namespace sr {
namespace {

// The mutex covers swapping and copying the pointer, not the network's own work.
struct Installed {
  std::mutex mutex;
  std::shared_ptr<SecondAdNetwork> network;
};

// The local static is created at the first call, so no initialisation order between source files
// matters.
Installed& installed() {
  static Installed slot;
  return slot;
}

// Returns an owning copy, which keeps the network alive until the forwarded call has returned.
std::shared_ptr<SecondAdNetwork> require(const char* call) {
  auto net = SecondAds::network();
  if (!net) Log::error(std::string("Second ad network is not installed; ") + call + " ignored");
  return net;
}

}  // namespace

// The switch has no default, so a compiler can warn when a new enumerator lacks a name; the return
// below it catches values outside the enum.
const char* errorName(SecondInitError error) {
  switch (error) {
    case SecondInitError::InternalError: return "INTERNAL_ERROR";
    case SecondInitError::InvalidArgument: return "INVALID_ARGUMENT";
    case SecondInitError::AdBlockerDetected: return "AD_BLOCKER_DETECTED";
  }
  return "INTERNAL_ERROR";
}

const char* errorName(SecondLoadError error) {
  switch (error) {
    case SecondLoadError::InitializeFailed: return "INITIALIZE_FAILED";
    case SecondLoadError::InternalError: return "INTERNAL_ERROR";
    case SecondLoadError::InvalidArgument: return "INVALID_ARGUMENT";
    case SecondLoadError::NoFill: return "NO_FILL";
    case SecondLoadError::Timeout: return "TIMEOUT";
  }
  return "INTERNAL_ERROR";
}

const char* errorName(SecondShowError error) {
  switch (error) {
    case SecondShowError::NotInitialized: return "NOT_INITIALIZED";
    case SecondShowError::NotReady: return "NOT_READY";
    case SecondShowError::VideoPlayerError: return "VIDEO_PLAYER_ERROR";
    case SecondShowError::InvalidArgument: return "INVALID_ARGUMENT";
    case SecondShowError::NoConnection: return "NO_CONNECTION";
    case SecondShowError::AlreadyShowing: return "ALREADY_SHOWING";
    case SecondShowError::InternalError: return "INTERNAL_ERROR";
  }
  return "INTERNAL_ERROR";
}

// Indeterminate is the one state whose text differs from its enumerator: it becomes "UNKNOWN",
// which is also the fallback.
const char* completionName(ShowCompletionState state) {
  switch (state) {
    case ShowCompletionState::Skipped: return "SKIPPED";
    case ShowCompletionState::Completed: return "COMPLETED";
    case ShowCompletionState::Indeterminate: return "UNKNOWN";
  }
  return "UNKNOWN";
}

void SecondAds::install(std::shared_ptr<SecondAdNetwork> network) {
  auto& slot = installed();
  std::lock_guard lock(slot.mutex);
  slot.network = std::move(network);
}

// Drops only the slot's reference; a caller still holding a copy from network() keeps the object
// alive.
void SecondAds::uninstall() { install(nullptr); }

std::shared_ptr<SecondAdNetwork> SecondAds::network() {
  auto& slot = installed();
  std::lock_guard lock(slot.mutex);
  return slot.network;
}

// The listener travels as a raw pointer and nothing here owns it, so its owner has to call
// forgetListener() before it is destroyed.
void SecondAds::initialize(const std::string& gameId, bool testMode, SecondInitListener* listener) {
  if (auto net = require("initialize")) net->initialize(gameId, testMode, listener);
}

// Uses network() instead of require(): a missing network simply counts as not started, and polling
// this does not fill the log.
bool SecondAds::isInitialized() {
  auto net = network();
  return net && net->isInitialized();
}

void SecondAds::load(const std::string& unit, SecondLoadListener* listener) {
  if (auto net = require("load")) net->load(unit, listener);
}

void SecondAds::show(const std::string& unit, SecondShowListener* listener) {
  if (auto net = require("show")) net->show(unit, listener);
}

void SecondAds::setBannerPosition(BannerPosition position) {
  if (auto net = require("setBannerPosition")) net->setBannerPosition(position);
}

void SecondAds::showBanner(const std::string& unit) {
  if (auto net = require("showBanner")) net->showBanner(unit);
}

void SecondAds::hideBanner() {
  if (auto net = require("hideBanner")) net->hideBanner();
}

}  // namespace sr
