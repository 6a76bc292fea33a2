/*
 * Imitates an ad network from a behaviour table: start-up, loads, full-screen shows and one
 * banner. A request reads the table and puts a timed step into timed_; tick() runs the due steps,
 * which post the listener calls to the main queue, so no answer arrives inside the call that asked
 * for it. Start-up comes first, then a load, then a show, which uses up the loaded unit. State is
 * shared under mutex_, which schedule() takes itself, so callers release it first. Listener calls
 * carry a flag that forget() and the destructor clear.
 */
#include "engine/services/house_second_ads.h"

#include <algorithm>

#include "engine/core/log.h"

namespace sr {
namespace {

constexpr std::uint64_t kBannerDrawId = 1;

ScreenAnchor anchorOf(BannerPosition position) {
  switch (position) {
    case BannerPosition::TopLeft: return ScreenAnchor::TopLeft;
    case BannerPosition::TopCenter: return ScreenAnchor::TopCenter;
    case BannerPosition::TopRight: return ScreenAnchor::TopRight;
    case BannerPosition::BottomLeft: return ScreenAnchor::BottomLeft;
    case BannerPosition::BottomCenter: return ScreenAnchor::BottomCenter;
    case BannerPosition::BottomRight: return ScreenAnchor::BottomRight;
    case BannerPosition::Center: return ScreenAnchor::Center;
  }
  return ScreenAnchor::BottomCenter;
}

// "12345" passes, "12a" fails. The empty check is needed because all_of is true for an empty
// range.
bool validGameId(const std::string& id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// A null behaviour or display is replaced by a default object, so the other methods use both
// unchecked. The queue is a reference and must outlive this object.
HouseSecondAds::HouseSecondAds(MainQueue& mainQueue, std::shared_ptr<AdBehaviour> behaviour,
                               std::shared_ptr<AdDisplay> display)
    : mainQueue_(mainQueue),
      behaviour_(behaviour ? std::move(behaviour) : std::make_shared<AdBehaviour>()),
      display_(display ? std::move(display) : std::make_shared<AdDisplay>()) {}

HouseSecondAds::~HouseSecondAds() {
  // Callbacks still in the main queue must not reach anyone once we are gone.
  std::lock_guard lock(mutex_);
  for (auto* table : {&initAlive_, &loadAlive_, &showAlive_}) {
    for (auto& [ptr, alive] : *table) *alive = false;
  }
}

// Gives the flag shared by the calls meant for this listener; the caller holds mutex_. A null
// listener gets a flag that is already false, so post() drops its calls and the lambdas need no
// null check.
HouseSecondAds::Alive HouseSecondAds::aliveFor(const void* listener, std::map<const void*, Alive>& table) {
  if (!listener) return std::make_shared<bool>(false);
  auto& slot = table[listener];
  if (!slot) slot = std::make_shared<bool>(true);
  return slot;
}

// Clears the flag that calls under way still hold, then drops the entry, so a later listener at
// the same address gets a fresh one. Forget a listener before destroying it: the calls keep a raw
// pointer.
void HouseSecondAds::forgetIn(const void* listener, std::map<const void*, Alive>& table) {
  std::lock_guard lock(mutex_);
  auto it = table.find(listener);
  if (it == table.end()) return;
  *it->second = false;
  table.erase(it);
}

void HouseSecondAds::forget(const SecondInitListener* listener) { forgetIn(listener, initAlive_); }
void HouseSecondAds::forget(const SecondLoadListener* listener) { forgetIn(listener, loadAlive_); }
void HouseSecondAds::forget(const SecondShowListener* listener) { forgetIn(listener, showAlive_); }

// The flag is read when the queue runs the call, not when it is posted, so a listener forgotten in
// between is not called.
void HouseSecondAds::post(Alive alive, std::function<void()> call) {
  mainQueue_.post([alive = std::move(alive), call = std::move(call)] {
    if (*alive) call();
  });
}

// Takes mutex_, so a caller already holding it would deadlock. The delay counts from now_, not
// from a clock read here: now_ 10.0 and delay 0.5 make the step due at 10.5.
void HouseSecondAds::schedule(double delay, std::function<void()> apply) {
  std::lock_guard lock(mutex_);
  timed_.add(now_ + delay, std::move(apply));
}

// The display gets the new time first, because the due steps put up banners and end cards on it.
void HouseSecondAds::tick(double realTimeNow) {
  display_->setNow(realTimeNow);
  runDueWork(timed_, now_, mutex_, realTimeNow);
}

// The first call begins the start-up and sets the game id and test mode. Calls during it join the
// waiters; calls after it get the stored result again, and a failed start-up is not retried.
void HouseSecondAds::initialize(const std::string& gameId, bool testMode, SecondInitListener* listener) {
  StartupBehaviour s = behaviour_->startup(AdNetworkId::Second);
  std::unique_lock lock(mutex_);
  Alive alive = aliveFor(listener, initAlive_);
  if (start_ == StartState::Started || start_ == StartState::Failed) {
    bool started = start_ == StartState::Started;
    std::string failure = startFailure_;
    lock.unlock();
    schedule(0, [this, listener, alive, started, failure] {
      if (started) post(alive, [listener] { listener->onInitializationComplete(); });
      else
        post(alive, [listener, failure] { listener->onInitializationFailed(SecondInitError::InternalError, failure); });
    });
    return;
  }
  initWaiters_.emplace_back(listener, alive);
  if (start_ == StartState::Starting) return;
  start_ = StartState::Starting;
  gameId_ = gameId;
  testMode_ = testMode;
  lock.unlock();
  Log::info("House ads (second): starting up with game " + gameId + (testMode ? ", test mode" : ""));

  // An empty message means success from here on. A bad game id also waits s.after before it is
  // reported.
  SecondInitError kind = SecondInitError::InternalError;
  std::string message;
  if (!validGameId(gameId)) {
    kind = SecondInitError::InvalidArgument;
    message = "Game ID \"" + gameId + "\" is not a number.";
  } else if (!s.ok) {
    message = "Start-up failed: the house network is switched off.";
  }
  schedule(s.after, [this, kind, message] {
    std::vector<std::pair<SecondInitListener*, Alive>> waiters;
    std::vector<WaitingLoad> loads;
    {
      // State and lists change under one lock, so a load() arriving now is either in the list
      // already or sees the final state. The lists are worked off unlocked because beginLoad()
      // takes mutex_.
      std::lock_guard l(mutex_);
      start_ = message.empty() ? StartState::Started : StartState::Failed;
      startFailure_ = message;
      waiters.swap(initWaiters_);
      loads.swap(waitingLoads_);
    }
    for (auto& [who, whoAlive] : waiters) {
      if (message.empty()) post(whoAlive, [who = who] { who->onInitializationComplete(); });
      else post(whoAlive, [who = who, kind, message] { who->onInitializationFailed(kind, message); });
    }
    // Runs after a failed start-up too: beginLoad() then answers these loads with
    // InitializeFailed.
    for (auto& w : loads) beginLoad(w.unit, w.listener, w.alive);
  });
}

bool HouseSecondAds::isInitialized() const {
  std::lock_guard lock(mutex_);
  return start_ == StartState::Started;
}

void HouseSecondAds::load(const std::string& unit, SecondLoadListener* listener) {
  std::unique_lock lock(mutex_);
  Alive alive = aliveFor(listener, loadAlive_);
  if (start_ == StartState::Starting) {
    waitingLoads_.push_back({unit, listener, alive});
    return;
  }
  lock.unlock();
  beginLoad(unit, listener, alive);
}

void HouseSecondAds::beginLoad(const std::string& unit, SecondLoadListener* listener, const Alive& alive) {
  StartState state;
  std::string failure;
  {
    std::lock_guard lock(mutex_);
    state = start_;
    failure = startFailure_;
  }
  auto fail = [this, unit, listener, alive](SecondLoadError error, const std::string& message) {
    schedule(0, [this, unit, listener, alive, error, message] {
      post(alive, [unit, listener, error, message] { listener->onUnitFailedToLoad(unit, error, message); });
    });
  };
  if (state != StartState::Started) {
    fail(SecondLoadError::InitializeFailed,
         state == StartState::Failed ? "The network did not start: " + failure : "The network has not been started.");
    return;
  }
  if (unit.empty()) {
    fail(SecondLoadError::InvalidArgument, "The unit name is empty.");
    return;
  }
  AdFormat format = behaviour_->secondUnitFormat(unit);
  FormatBehaviour b = behaviour_->get(AdNetworkId::Second, format);
  Log::info(std::string("House ads (second): loading ") + adFormatName(format) + " unit " + unit);
  if (b.load == LoadOutcome::Silent || b.load == LoadOutcome::Empty) return;
  LoadOutcome outcome = b.load;
  schedule(b.loadAfter, [this, unit, listener, alive, outcome] {
    if (outcome == LoadOutcome::Ok) {
      {
        // Marked before the callback is posted, so a listener may call show() straight from
        // onUnitLoaded().
        std::lock_guard lock(mutex_);
        loaded_[unit] = true;
      }
      post(alive, [unit, listener] { listener->onUnitLoaded(unit); });
      return;
    }
    SecondLoadError error = outcome == LoadOutcome::NoFill ? SecondLoadError::NoFill : SecondLoadError::InternalError;
    std::string message = outcome == LoadOutcome::NoFill ? "No fill for unit " + unit + "." : "Internal error.";
    post(alive, [unit, listener, error, message] { listener->onUnitFailedToLoad(unit, error, message); });
  });
}

// The first check that fails picks the error: not started, not loaded, playback failure from the
// table, display busy. mutex_ is released before fail(), which schedules.
void HouseSecondAds::show(const std::string& unit, SecondShowListener* listener) {
  AdFormat format = behaviour_->secondUnitFormat(unit);
  FormatBehaviour b = behaviour_->get(AdNetworkId::Second, format);
  std::unique_lock lock(mutex_);
  Alive alive = aliveFor(listener, showAlive_);
  auto fail = [this, unit, listener, alive](SecondShowError error, const std::string& message, double delay) {
    schedule(delay, [this, unit, listener, alive, error, message] {
      post(alive, [unit, listener, error, message] { listener->onShowFailure(unit, error, message); });
    });
  };
  if (start_ != StartState::Started) {
    lock.unlock();
    fail(SecondShowError::NotInitialized, "The network has not started.", 0);
    return;
  }
  if (!loaded_[unit]) {
    lock.unlock();
    fail(SecondShowError::NotReady, "Unit " + unit + " is not ready; load it first.", 0);
    return;
  }
  if (b.show == ShowOutcome::Failed) {
    loaded_[unit] = false;
    lock.unlock();
    Log::info("House ads (second): unit " + unit + " failed to show");
    fail(SecondShowError::VideoPlayerError, "The video could not be played.", b.showAfter);
    return;
  }
  std::uint64_t token = ++nextToken_;
  // An absolute time for the display: now_ 12.0 and showAfter 5 give 17.0, matching the timed end
  // scheduled below.
  double endsAt = now_ + b.showAfter;
  FullScreenDraw card;
  card.network = AdNetworkId::Second;
  card.format = format;
  card.title = "Advertisement";
  card.adUnitId = unit;
  card.rewarded = format == AdFormat::Rewarded;
  // Weak, so the display's callback neither keeps this network alive nor reaches it after its end.
  // This needs the object to be owned by a shared_ptr; otherwise lock() gives null and closing the
  // card reports nothing.
  std::weak_ptr<HouseSecondAds> weak = weak_from_this();
  bool up = display_->beginFullScreen(card, endsAt, token, [weak, token, unit, listener, alive] {
    if (auto self = weak.lock())
      self->schedule(0, [s = self.get(), token, unit, listener, alive] {
        s->finishShow(token, unit, listener, alive, ShowCompletionState::Skipped);
      });
  });
  // The unit stays marked as loaded, so the show can be tried again once the other ad has ended.
  if (!up) {
    lock.unlock();
    fail(SecondShowError::AlreadyShowing, "Another ad is already showing.", 0);
    return;
  }
  loaded_[unit] = false;
  lock.unlock();
  display_->countShown(AdNetworkId::Second, format);
  Log::info("House ads (second): showing " + std::string(adFormatName(format)) + " unit " + unit);
  schedule(0, [this, unit, listener, alive] { post(alive, [unit, listener] { listener->onShowStart(unit); }); });
  ShowCompletionState state = b.show == ShowOutcome::Completed ? ShowCompletionState::Completed
                              : b.show == ShowOutcome::Skipped ? ShowCompletionState::Skipped
                                                               : ShowCompletionState::Indeterminate;
  schedule(b.showAfter, [this, token, unit, listener, alive, state] {
    // The end is reported here just when the display confirms it for this token; an early close
    // reports Skipped through the callback above.
    if (display_->endFullScreen(token)) finishShow(token, unit, listener, alive, state);
  });
}

void HouseSecondAds::finishShow(std::uint64_t, const std::string& unit, SecondShowListener* listener, const Alive& alive,
                                ShowCompletionState state) {
  post(alive, [unit, listener, state] { listener->onShowComplete(unit, state); });
}

// The position is kept even with no banner up, for the next showBanner(); a visible banner is put
// again under the same draw id.
void HouseSecondAds::setBannerPosition(BannerPosition position) {
  std::lock_guard lock(mutex_);
  bannerPosition_ = position;
  if (bannerVisible_) {
    display_->putBanner(
        BannerDraw{kBannerDrawId, AdNetworkId::Second, anchorOf(position), 320, 50, "Advertisement", bannerUnit_});
  }
}

void HouseSecondAds::showBanner(const std::string& unit) {
  {
    std::lock_guard lock(mutex_);
    if (start_ != StartState::Started) {
      Log::warning("House ads (second): banner " + unit + " asked for before the network started; ignored");
      return;
    }
  }
  FormatBehaviour b = behaviour_->get(AdNetworkId::Second, AdFormat::Banner);
  Log::info("House ads (second): loading banner unit " + unit);
  if (b.load == LoadOutcome::Silent || b.load == LoadOutcome::Empty) return;
  LoadOutcome outcome = b.load;
  schedule(b.loadAfter, [this, unit, outcome] {
    if (outcome != LoadOutcome::Ok) {
      Log::info("House ads (second): banner " + unit +
                " failed to load: " + (outcome == LoadOutcome::NoFill ? "no fill" : "internal error"));
      return;
    }
    std::lock_guard lock(mutex_);
    bool wasVisible = bannerVisible_;
    bannerVisible_ = true;
    bannerUnit_ = unit;
    display_->putBanner(
        BannerDraw{kBannerDrawId, AdNetworkId::Second, anchorOf(bannerPosition_), 320, 50, "Advertisement", unit});
    // Counted when the banner goes from hidden to visible; changing the unit of a visible one adds
    // nothing.
    if (!wasVisible) display_->countShown(AdNetworkId::Second, AdFormat::Banner);
  });
}

void HouseSecondAds::hideBanner() {
  std::lock_guard lock(mutex_);
  if (!bannerVisible_) return;
  bannerVisible_ = false;
  display_->removeBanner(AdNetworkId::Second, kBannerDrawId);
}

std::string HouseSecondAds::gameId() const {
  std::lock_guard lock(mutex_);
  return gameId_;
}

bool HouseSecondAds::testMode() const {
  std::lock_guard lock(mutex_);
  return testMode_;
}

BannerPosition HouseSecondAds::bannerPosition() const {
  std::lock_guard lock(mutex_);
  return bannerPosition_;
}

// Looks at the value as well as the key, because show() leaves false entries behind.
bool HouseSecondAds::unitLoaded(const std::string& unit) const {
  std::lock_guard lock(mutex_);
  auto it = loaded_.find(unit);
  return it != loaded_.end() && it->second;
}

}  // namespace sr
