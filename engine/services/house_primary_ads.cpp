/*
 * Simulates an ad network inside the process: start-up, loads, shows and clicks are answered as a
 * behaviour table says, and the ads appear on a display object. Requests put timed work into the
 * core's queue, tick runs what has come due, and that work hands events to deliver, which passes
 * them to one worker thread or to the main queue. So nothing is answered until tick is called, and
 * a handler does not run inside the request that caused it. Each ad keeps its state under its own
 * lock, while the core's two locks cover the shared state and the worker's jobs.
 */
#include "engine/services/house_primary_ads.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>

#include "engine/core/log.h"
#include "engine/services/timed_queue.h"

namespace sr {

using namespace house_ads;

namespace {

AdError makeError(int code, std::string message) { return AdError{code, kDomain, std::move(message)}; }

// The switch names each position; the return after it catches a value from outside the enum and
// places it at the top centre.
ScreenAnchor anchorOf(AdPosition position) {
  switch (position) {
    case AdPosition::Top: return ScreenAnchor::TopCenter;
    case AdPosition::Bottom: return ScreenAnchor::BottomCenter;
    case AdPosition::TopLeft: return ScreenAnchor::TopLeft;
    case AdPosition::TopRight: return ScreenAnchor::TopRight;
    case AdPosition::BottomLeft: return ScreenAnchor::BottomLeft;
    case AdPosition::BottomRight: return ScreenAnchor::BottomRight;
    case AdPosition::Center: return ScreenAnchor::Center;
  }
  return ScreenAnchor::TopCenter;
}

// What a paid event reports for each format, in micros of USD.
AdValue paidValue(AdFormat format) {
  // A micro is a millionth, so 15000 for an interstitial means 0.015 USD. A format without a case
  // would report 0.
  std::int64_t micros = 0;
  switch (format) {
    case AdFormat::Banner: micros = 800; break;
    case AdFormat::Interstitial: micros = 15000; break;
    case AdFormat::Rewarded: micros = 25000; break;
    case AdFormat::AppOpen: micros = 9000; break;
  }
  return AdValue{AdValue::Precision::Estimated, micros, "USD"};
}

std::string keywordsText(const AdRequest& request) {
  std::string out;
  // The comma depends on the text so far being non-empty: "a", "b" gives "a,b", an empty list
  // gives "", and an empty first keyword leaves no leading comma.
  for (const auto& k : request.keywords) out += (out.empty() ? "" : ",") + k;
  return out;
}

}  // namespace

// Shared by the network and every ad it made; ads hold it weakly, so an ad
// that outlives its network does nothing.
struct HousePrimaryAds::Core {
  // A reference the core does not own: the queue must outlive the network.
  MainQueue& mainQueue;
  std::shared_ptr<AdBehaviour> behaviour;
  std::shared_ptr<AdDisplay> display;

  // Guards the shared state from timed down to banners. An ad takes its own mutex_ first and this
  // one second, as startShow does when it schedules; taking them the other way round could
  // deadlock. It is not recursive, so schedule, cancel, newId, currentTime and deliver must be
  // called without it.
  mutable std::mutex mutex;
  TimedQueue timed;
  double now = 0;
  bool initialized = false;
  bool initializing = false;
  std::vector<std::function<void(const InitializationStatus&)>> initWaiters;
  RequestConfiguration config;
  bool pauseOnBackground = false;
  bool eventsOnMainLoop = false;
  bool waitForDelivery = true;
  std::map<int, std::function<void(AppState)>> appStateHandlers;
  // Grows with each subscription and is not reused, so an old id cannot remove a newer handler.
  int nextSubscription = 1;
  // One counter serves ads, show tokens, banner draw ids and banner responses. newId adds one
  // before returning, so the first id is 1 and 0 is free to mean "no show" in showToken_.
  std::uint64_t nextAdId = 0;
  std::vector<std::pair<std::uint64_t, std::weak_ptr<BannerView>>> banners;  // by draw id

  // The worker: runs deliveries in order.
  std::mutex workMutex;
  std::condition_variable workReady;
  std::condition_variable workDone;
  std::deque<std::function<void()>> jobs;
  // Running totals rather than the current length: queued counts jobs given to the worker, done
  // those it has finished. tick compares the two to know when its own events are through.
  std::uint64_t queued = 0;
  std::uint64_t done = 0;
  bool stopping = false;
  bool warnedSlow = false;
  std::thread worker;

  Core(MainQueue& q, std::shared_ptr<AdBehaviour> b, std::shared_ptr<AdDisplay> d)
      : mainQueue(q), behaviour(std::move(b)), display(std::move(d)) {
    // Started in the constructor body, when the locks, conditions and flags that runWorker uses
    // have already been constructed.
    worker = std::thread([this] { runWorker(); });
  }

  // Ends the worker without running what is still queued: jobs are dropped and later ones are
  // refused by deliver. A handler already running is waited for, so the network's destructor can
  // block for as long as that handler takes.
  void stop() {
    {
      std::lock_guard lock(workMutex);
      stopping = true;
      jobs.clear();
    }
    workReady.notify_all();
    // Dropped from inside one of its own handlers: the thread cannot wait for itself.
    if (worker.joinable()) {
      if (worker.get_id() == std::this_thread::get_id()) worker.detach();
      else worker.join();
    }
  }

  void runWorker() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(workMutex);
        // The predicate is checked before sleeping and after each wake, so a job queued before the
        // wait began is not missed and a spurious wake does no harm.
        workReady.wait(lock, [&] { return stopping || !jobs.empty(); });
        if (stopping) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Runs with workMutex released, so a slow handler does not stop tick from queueing more
      // events.
      runGuarded(job);
      job = nullptr;  // captured handlers die here, on this thread, before done counts
      {
        std::lock_guard lock(workMutex);
        ++done;
      }
      workDone.notify_all();
    }
  }

  // An exception leaving a thread's function would end the whole program, so a throwing handler
  // costs one log line and the jobs behind it still run. Events sent through the main queue get
  // the same protection.
  static void runGuarded(const std::function<void()>& job) {
    try {
      job();
    } catch (const std::exception& e) {
      Log::error(std::string("Primary ad network: an event handler threw: ") + e.what());
    } catch (...) {
      Log::error("Primary ad network: an event handler threw");
    }
  }

  double currentTime() const {
    std::lock_guard lock(mutex);
    return now;
  }

  // Counts the delay from the core's own time, not the wall clock: with now at 10.0 and a delay of
  // 1.5 the work is due at 11.5. A delay of 0 still waits for tick, which keeps callbacks out of
  // the caller's stack. The returned id is what cancel takes.
  TimedQueue::Id schedule(double delay, std::function<void()> apply) {
    std::lock_guard lock(mutex);
    return timed.add(now + delay, std::move(apply));
  }

  void cancel(TimedQueue::Id id) {
    std::lock_guard lock(mutex);
    timed.cancel(id);
  }

  std::uint64_t newId() {
    std::lock_guard lock(mutex);
    return ++nextAdId;
  }

  // Hands an event to whoever delivers events. Called from tick's work only.
  void deliver(std::function<void()> job) {
    bool onMain = false;
    {
      std::lock_guard lock(mutex);
      // Read afresh for each event, so a change of setting applies from the next event on. It is
      // copied out because the lock must not be held while posting.
      onMain = eventsOnMainLoop;
    }
    if (onMain) {
      // These events are not counted in queued, so tick does not wait for them; a tick on the main
      // loop would otherwise wait for work that only the main loop can do.
      mainQueue.post([job = std::move(job)] { runGuarded(job); });
      return;
    }
    {
      std::lock_guard lock(workMutex);
      if (stopping) return;
      jobs.push_back(std::move(job));
      ++queued;
    }
    workReady.notify_one();
  }

  void tick(double t) {
    display->setNow(t);
    // Due work calls newId, schedule and deliver, which lock mutex themselves, so it has to run
    // with mutex released; that is why the mutex is passed along.
    runDueWork(timed, now, mutex, t);
    bool wait = false;
    {
      std::lock_guard lock(mutex);
      wait = waitForDelivery;
    }
    if (!wait) return;
    std::unique_lock lock(workMutex);
    // A fixed mark taken after the due work ran. With queued at 5 and done at 3 the wait ends when
    // done reaches 5, and jobs added meanwhile do not prolong it.
    std::uint64_t target = queued;
    // A handler that blocks on the main loop would hang us; give up after a while.
    if (!workDone.wait_for(lock, std::chrono::seconds(2), [&] { return done >= target || stopping; }) && !warnedSlow) {
      // Silences only the warning. A later tick still waits up to 2 s if its events are not
      // through.
      warnedSlow = true;
      lock.unlock();
      Log::warning("Primary ad network: event handlers are taking longer than 2 s; not waiting for them");
    }
  }

  // Builds the response id from the number, so id 7 gives "house-7". A full-screen ad uses its own
  // id here, a banner takes a new one for each successful load.
  ResponseInfo responseFor(std::uint64_t id, const std::string& unit) {
    return ResponseInfo{"house-" + std::to_string(id), "House ads", unit};
  }
};

namespace {

using Core = HousePrimaryAds::Core;

// --- full-screen ads --------------------------------------------------------

template <class Interface>
class HouseFullScreen : public Interface, public std::enable_shared_from_this<HouseFullScreen<Interface>> {
 public:
  // The ad must be owned by a shared_ptr, as loadFullScreen makes it, because showing and failing
  // call shared_from_this to keep the ad alive until its events are out.
  HouseFullScreen(std::weak_ptr<Core> core, AdFormat format, std::uint64_t id, std::string unit, ResponseInfo info)
      : core_(std::move(core)), format_(format), id_(id), unit_(std::move(unit)), info_(std::move(info)) {}

  // Handlers are looked up when an event is delivered, not when it is queued, so a new set also
  // receives events already on their way.
  void setEvents(FullScreenEvents events) override {
    std::lock_guard lock(mutex_);
    events_ = std::move(events);
  }
  bool canShowAd() const override {
    std::lock_guard lock(mutex_);
    return !shown_ && !destroyed_ && !core_.expired();
  }
  // May be called more than once; the first call does the work. Pending ids and the token are
  // taken out under the lock and used after it, so mutex_ is not held during calls into the core
  // and display. Events already queued find destroyed_ set and stay silent.
  void destroy() override {
    std::uint64_t token = 0;
    std::vector<TimedQueue::Id> pending;
    {
      std::lock_guard lock(mutex_);
      if (destroyed_) return;
      destroyed_ = true;
      token = showToken_;
      pending.swap(pending_);
      events_ = {};
      onReward_ = nullptr;
    }
    if (auto core = core_.lock()) {
      for (auto id : pending) core->cancel(id);
      if (token) core->display->endFullScreen(token);
    }
  }
  bool isDestroyed() const override {
    std::lock_guard lock(mutex_);
    return destroyed_;
  }
  // Needs no lock: unit_ and info_ do not change after construction.
  std::string adUnitId() const override { return unit_; }
  std::optional<ResponseInfo> responseInfo() const override { return info_; }

 protected:
  // Starts a show; onReward is for rewarded videos only.
  void startShow(std::function<void(const Reward&)> onReward) {
    // With the network gone there is nobody to deliver an event, so the show ends here without
    // even a failure.
    auto core = core_.lock();
    if (!core) return;
    auto self = this->shared_from_this();
    std::unique_lock lock(mutex_);
    if (destroyed_) {
      // failLater takes mutex_ itself to record its id, so the lock has to be released before each
      // call to it.
      lock.unlock();
      failLater(core, makeError(kAdDestroyed, "The ad has been destroyed."));
      return;
    }
    if (shown_) {
      lock.unlock();
      failLater(core, makeError(kAdReused, "The ad has already been shown."));
      return;
    }
    FormatBehaviour b = core->behaviour->get(AdNetworkId::Primary, format_);
    double now = core->currentTime();
    if (b.show == ShowOutcome::Failed) {
      shown_ = true;  // a failed show uses the ad up, as a real one does
      lock.unlock();
      Log::info(std::string("House ads: ") + adFormatName(format_) + " " + unit_ + " failed to show");
      // The failure arrives after the same delay a show would have lasted.
      failLater(core, makeError(kInternalError, "The ad failed to show."), b.showAfter);
      return;
    }
    std::uint64_t token = core->newId();
    FullScreenDraw card;
    card.network = AdNetworkId::Primary;
    card.format = format_;
    card.title = "Advertisement";
    card.adUnitId = unit_;
    card.rewarded = format_ == AdFormat::Rewarded;
    // The display gets a weak pointer, so its close callback does not keep the ad alive by itself.
    // closedEarly locks mutex_, which is held here, so the callback must not run before
    // beginFullScreen has returned.
    std::weak_ptr<HouseFullScreen> weak = self;
    // The card's end time and the finish work below use the same delay: at 20 s with showAfter 5,
    // both fall at 25 s.
    if (!core->display->beginFullScreen(card, now + b.showAfter, token, [weak] {
          if (auto ad = weak.lock()) ad->closedEarly();
        })) {
      lock.unlock();
      // shown_ is still false on this path, so the ad is not used up and can be shown once the
      // other one has gone.
      failLater(core, makeError(kAlreadyShowing, "Another full-screen ad is already showing."));
      return;
    }
    shown_ = true;
    showToken_ = token;
    onReward_ = std::move(onReward);
    core->display->countShown(AdNetworkId::Primary, format_);
    Log::info(std::string("House ads: showing ") + adFormatName(format_) + " " + unit_);
    Core* c = core.get();
    // The work holds the ad strongly, so the game may drop its pointer during the show. It holds
    // the core as a plain pointer, because a shared_ptr inside the core's own queue would keep the
    // core alive through itself.
    pending_.push_back(core->schedule(0, [c, self] { self->sendOpening(*c); }));
    ShowOutcome outcome = b.show;
    pending_.push_back(core->schedule(b.showAfter, [c, self, outcome] { self->finish(*c, outcome); }));
  }

 private:
  void failLater(const std::shared_ptr<Core>& core, const AdError& error, double delay = 0) {
    auto self = this->shared_from_this();
    Core* c = core.get();
    auto id = core->schedule(delay, [c, self, error] {
      c->deliver([self, error] {
        // The handler is copied under the lock and called without it, so it can call destroy or
        // setEvents on the same ad without deadlocking. The other events follow the same pattern.
        std::function<void(const AdError&)> handler;
        {
          std::lock_guard lock(self->mutex_);
          if (!self->destroyed_) handler = self->events_.failedToShow;
        }
        if (handler) handler(error);
      });
    });
    std::lock_guard lock(mutex_);
    // Recorded so that destroy can cancel a failure that has not come due.
    pending_.push_back(id);
  }

  // The show ran its time.
  void finish(Core& core, ShowOutcome outcome) {
    std::uint64_t token = 0;
    {
      std::lock_guard lock(mutex_);
      token = showToken_;
    }
    // The token names this one show, so a late finish cannot end another ad's card.
    if (!token || !core.display->endFullScreen(token)) return;  // closed early or destroyed
    auto self = this->shared_from_this();
    // The reward is queued before closed, so the game has granted it by the time it hears that the
    // ad is gone. Other outcomes and formats get closed alone.
    if (outcome == ShowOutcome::Completed && format_ == AdFormat::Rewarded) {
      Reward reward;
      {
        // Type and amount are read when the show ends, so a table changed during the show decides
        // the reward.
        auto table = core.behaviour->snapshot();
        reward = Reward{table.rewardType, table.rewardAmount};
      }
      core.deliver([self, reward] {
        std::function<void(const Reward&)> handler;
        {
          std::lock_guard lock(self->mutex_);
          if (!self->destroyed_) handler = self->onReward_;
        }
        if (handler) handler(reward);
      });
    }
    core.deliver([self] { self->fire(&FullScreenEvents::closed); });
  }

  // The player pressed close before the end: no reward, just closed.
  void closedEarly() {
    auto core = core_.lock();
    if (!core) return;
    std::vector<TimedQueue::Id> pending;
    {
      std::lock_guard lock(mutex_);
      if (destroyed_) return;
      pending.swap(pending_);
    }
    // Cancels the planned finish, and the opening too if it is still waiting; without this the
    // normal end would still come due for a card that has gone.
    for (auto id : pending) core->cancel(id);
    auto self = this->shared_from_this();
    Core* c = core.get();
    // This id is not put in pending_, so a destroy in between does not cancel it; the events then
    // find destroyed_ set and do nothing.
    core->schedule(0, [c, self] {
      // Closed before the opening went out: it still goes out first.
      self->sendOpening(*c);
      c->deliver([self] { self->fire(&FullScreenEvents::closed); });
    });
  }

  void sendOpening(Core& core) {
    {
      std::lock_guard lock(mutex_);
      // Both the normal start and an early close come through here, and the flag lets opened,
      // impression and paid go out once per ad, in that order.
      if (openingSent_) return;
      openingSent_ = true;
    }
    auto self = this->shared_from_this();
    core.deliver([self] { self->fire(&FullScreenEvents::opened); });
    core.deliver([self] { self->fire(&FullScreenEvents::impression); });
    AdValue value = paidValue(format_);
    core.deliver([self, value] { self->firePaid(value); });
  }

  // Takes a pointer to the member, so one function serves each event without arguments; paid
  // carries a value and needs firePaid.
  void fire(std::function<void()> FullScreenEvents::*which) {
    std::function<void()> handler;
    {
      std::lock_guard lock(mutex_);
      if (!destroyed_) handler = events_.*which;
    }
    if (handler) handler();
  }

  void firePaid(const AdValue& value) {
    std::function<void(const AdValue&)> handler;
    {
      std::lock_guard lock(mutex_);
      if (!destroyed_) handler = events_.paid;
    }
    if (handler) handler(value);
  }

  std::weak_ptr<Core> core_;
  AdFormat format_;
  std::uint64_t id_;
  std::string unit_;
  ResponseInfo info_;
  mutable std::mutex mutex_;
  FullScreenEvents events_;
  std::function<void(const Reward&)> onReward_;
  bool shown_ = false;
  bool openingSent_ = false;
  bool destroyed_ = false;
  std::uint64_t showToken_ = 0;
  std::vector<TimedQueue::Id> pending_;
};

class HouseInterstitial final : public HouseFullScreen<InterstitialAd> {
 public:
  using HouseFullScreen::HouseFullScreen;
  // No reward handler is needed: finish hands out a reward for the rewarded format alone.
  void show() override { startShow(nullptr); }
};

class HouseRewarded final : public HouseFullScreen<RewardedAd> {
 public:
  using HouseFullScreen::HouseFullScreen;
  void show(std::function<void(const Reward&)> onReward) override { startShow(std::move(onReward)); }
};

class HouseAppOpen final : public HouseFullScreen<AppOpenAd> {
 public:
  using HouseFullScreen::HouseFullScreen;
  void show() override { startShow(nullptr); }
};

// --- banners ----------------------------------------------------------------

class HouseBanner final : public BannerView, public std::enable_shared_from_this<HouseBanner> {
 public:
  // Like the full-screen ads it must be owned by a shared_ptr. The id is also the key under which
  // the display keeps the banner, so it stays the same across reloads.
  HouseBanner(std::weak_ptr<Core> core, std::uint64_t id, std::string unit, AdSize size, AdPosition position)
      : core_(std::move(core)), id_(id), unit_(std::move(unit)), size_(size), position_(position) {}

  void setEvents(BannerEvents events) override {
    std::lock_guard lock(mutex_);
    events_ = std::move(events);
  }

  // Can be called again for a reload; each successful answer replaces the response info and sends
  // loaded once more.
  void loadAd(const AdRequest& request) override {
    auto core = core_.lock();
    if (!core) return;
    {
      std::lock_guard lock(mutex_);
      if (destroyed_) return;
    }
    FormatBehaviour b = core->behaviour->get(AdNetworkId::Primary, AdFormat::Banner);
    Log::info("House ads: loading banner " + std::to_string(size_.width) + "x" + std::to_string(size_.height) +
              " for " + unit_ + " (keywords: " + keywordsText(request) + ")");
    // A banner has no "neither" answer: an empty answer is no answer.
    if (b.load == LoadOutcome::Silent || b.load == LoadOutcome::Empty) return;
    auto self = shared_from_this();
    Core* c = core.get();
    LoadOutcome outcome = b.load;
    core->schedule(b.loadAfter, [c, self, outcome] { self->loadAnswered(*c, outcome); });
  }

  // Before the first load this only clears the hidden wish, and loadAnswered then puts the banner
  // up. Calling it on a visible banner changes nothing.
  void show() override {
    auto core = core_.lock();
    if (!core) return;
    std::lock_guard lock(mutex_);
    if (destroyed_) return;
    hidden_ = false;
    if (loaded_ && !visible_) putOnScreen(*core);
  }

  // Also works before a load: the answer then sends loaded but leaves the banner off the screen
  // until show is called.
  void hide() override {
    auto core = core_.lock();
    std::lock_guard lock(mutex_);
    hidden_ = true;
    if (visible_ && core) core->display->removeBanner(AdNetworkId::Primary, id_);
    visible_ = false;
  }

  // visible_ is cleared along with the draw, so a later hide does not remove it a second time, and
  // answers still under way stop at destroyed_.
  void destroy() override {
    auto core = core_.lock();
    std::lock_guard lock(mutex_);
    if (destroyed_) return;
    destroyed_ = true;
    events_ = {};
    if (visible_ && core) core->display->removeBanner(AdNetworkId::Primary, id_);
    visible_ = false;
  }

  bool isDestroyed() const override {
    std::lock_guard lock(mutex_);
    return destroyed_;
  }
  bool isVisible() const override {
    std::lock_guard lock(mutex_);
    return visible_;
  }
  std::string adUnitId() const override { return unit_; }
  AdSize size() const override { return size_; }
  AdPosition position() const override { return position_; }
  std::optional<ResponseInfo> responseInfo() const override {
    std::lock_guard lock(mutex_);
    return info_;
  }
  std::uint64_t drawId() const { return id_; }

  // Visibility is checked when the click's work comes due, so a banner hidden in between reports
  // nothing. The opened and closed events follow the click directly, without a page being drawn.
  void clicked(Core& core) {
    {
      std::lock_guard lock(mutex_);
      if (destroyed_ || !visible_) return;
    }
    auto self = shared_from_this();
    core.deliver([self] { self->fire(&BannerEvents::clicked); });
    core.deliver([self] { self->fire(&BannerEvents::fullScreenOpened); });
    core.deliver([self] { self->fire(&BannerEvents::fullScreenClosed); });
  }

 private:
  void loadAnswered(Core& core, LoadOutcome outcome) {
    auto self = shared_from_this();
    std::lock_guard lock(mutex_);
    if (destroyed_) return;
    if (outcome != LoadOutcome::Ok) {
      AdError error = outcome == LoadOutcome::NoFill ? makeError(kNoFill, "No fill.")
                                                     : makeError(kInternalError, "Internal error.");
      // deliver is called with mutex_ held, here and in putOnScreen, so it must only queue the
      // job: the job locks the same mutex when it runs.
      core.deliver([self, error] {
        std::function<void(const AdError&)> handler;
        {
          std::lock_guard l(self->mutex_);
          if (!self->destroyed_) handler = self->events_.failedToLoad;
        }
        if (handler) handler(error);
      });
      return;
    }
    loaded_ = true;
    info_ = core.responseFor(core.newId(), unit_);
    core.deliver([self] { self->fire(&BannerEvents::loaded); });
    if (!hidden_) {
      // Only a banner coming onto the screen counts as shown; a reload of a visible one redraws it
      // under the same id without a new impression or paid event.
      if (!visible_) putOnScreen(core);
      else core.display->putBanner(drawState());  // a reload keeps its place
    }
  }

  // Caller holds mutex_.
  void putOnScreen(Core& core) {
    visible_ = true;
    core.display->putBanner(drawState());
    core.display->countShown(AdNetworkId::Primary, AdFormat::Banner);
    auto self = shared_from_this();
    core.deliver([self] { self->fire(&BannerEvents::impression); });
    AdValue value = paidValue(AdFormat::Banner);
    core.deliver([self, value] {
      std::function<void(const AdValue&)> handler;
      {
        std::lock_guard l(self->mutex_);
        if (!self->destroyed_) handler = self->events_.paid;
      }
      if (handler) handler(value);
    });
  }

  BannerDraw drawState() const {
    return BannerDraw{id_,  AdNetworkId::Primary, anchorOf(position_), size_.width, size_.height, "Advertisement",
                      unit_};
  }

  void fire(std::function<void()> BannerEvents::*which) {
    std::function<void()> handler;
    {
      std::lock_guard lock(mutex_);
      if (!destroyed_) handler = events_.*which;
    }
    if (handler) handler();
  }

  std::weak_ptr<Core> core_;
  std::uint64_t id_;
  std::string unit_;
  AdSize size_;
  AdPosition position_;
  mutable std::mutex mutex_;
  BannerEvents events_;
  std::optional<ResponseInfo> info_;
  bool loaded_ = false;
  bool hidden_ = false;
  bool visible_ = false;
  bool destroyed_ = false;
};

// Answers a full-screen load as the behaviour table says.
template <class Ad, class Callback>
void loadFullScreen(const std::shared_ptr<Core>& core, AdFormat format, const std::string& unit,
                    const AdRequest& request, Callback done) {
  // The behaviour is read at the time of the request, so changing the table later does not alter
  // an answer already under way.
  FormatBehaviour b = core->behaviour->get(AdNetworkId::Primary, format);
  Log::info(std::string("House ads: loading ") + adFormatName(format) + " for " + unit +
            " (keywords: " + keywordsText(request) + ")");
  // Silent means that done is not called at all; Empty does call it, with neither an ad nor an
  // error.
  if (b.load == LoadOutcome::Silent) return;
  std::weak_ptr<Core> weak = core;
  Core* c = core.get();
  LoadOutcome outcome = b.load;
  core->schedule(b.loadAfter, [c, weak, format, unit, outcome, done = std::move(done)] {
    std::shared_ptr<Ad> ad;
    std::optional<AdError> error;
    switch (outcome) {
      case LoadOutcome::Ok: {
        auto id = c->newId();
        // The ad is made when the answer falls due and receives the core weakly. If the callback
        // does not keep the pointer, the ad goes away with the delivered job.
        ad = std::make_shared<Ad>(weak, format, id, unit, c->responseFor(id, unit));
        break;
      }
      case LoadOutcome::NoFill: error = makeError(kNoFill, "No fill."); break;
      case LoadOutcome::Error: error = makeError(kInternalError, "Internal error."); break;
      case LoadOutcome::Empty:
      case LoadOutcome::Silent: break;
    }
    if (!done) return;
    c->deliver([done, ad, error] { done(ad, error); });
  });
}

}  // namespace

// --- the network -------------------------------------------------------------

HousePrimaryAds::HousePrimaryAds(MainQueue& mainQueue, std::shared_ptr<AdBehaviour> behaviour,
                                 std::shared_ptr<AdDisplay> display)
    : core_(std::make_shared<Core>(mainQueue, behaviour ? std::move(behaviour) : std::make_shared<AdBehaviour>(),
                                   display ? std::move(display) : std::make_shared<AdDisplay>())) {}

// Joins the worker before the core is released, since the thread works on the core's members.
HousePrimaryAds::~HousePrimaryAds() { core_->stop(); }

void HousePrimaryAds::tick(double realTimeNow) { core_->tick(realTimeNow); }

void HousePrimaryAds::notifyAppState(AppState state) {
  Core* c = core_.get();
  core_->schedule(0, [c, state] {
    // The handlers are copied first because deliver locks the same mutex. The copy is made when
    // the work runs, so a handler subscribed before that tick is included, while one removed after
    // the copy can still get this event.
    std::vector<std::function<void(AppState)>> handlers;
    {
      std::lock_guard lock(c->mutex);
      for (auto& [id, h] : c->appStateHandlers) handlers.push_back(h);
    }
    for (auto& h : handlers) c->deliver([h, state] { h(state); });
  });
}

// An unknown id, or that of a banner already gone, is ignored.
void HousePrimaryAds::clickBanner(std::uint64_t bannerId) {
  std::shared_ptr<HouseBanner> banner;
  {
    std::lock_guard lock(core_->mutex);
    std::erase_if(core_->banners, [](const auto& entry) { return entry.second.expired(); });
    for (auto& [id, weak] : core_->banners) {
      // The cast is valid because createBanner alone fills this list, and it makes nothing but
      // HouseBanner.
      if (id == bannerId) banner = std::static_pointer_cast<HouseBanner>(weak.lock());
    }
  }
  if (!banner) return;
  Core* c = core_.get();
  core_->schedule(0, [c, banner] { banner->clicked(*c); });
}

// With false, tick returns as soon as events are queued; use it where a handler has to wait for
// the thread that calls tick.
void HousePrimaryAds::setWaitForDelivery(bool wait) {
  std::lock_guard lock(core_->mutex);
  core_->waitForDelivery = wait;
}

std::thread::id HousePrimaryAds::workerThreadId() const { return core_->worker.get_id(); }

// Calls made during start-up join the first one and are answered together: with a delay of 2 s,
// calls at 2 s and 3 s are both answered at 4 s.
void HousePrimaryAds::initialize(std::function<void(const InitializationStatus&)> done) {
  StartupBehaviour s = core_->behaviour->startup(AdNetworkId::Primary);
  Core* c = core_.get();
  {
    std::lock_guard lock(c->mutex);
    if (c->initialized) {
      // Already up: answer at once, as a second start-up call would.
      c->timed.add(c->now, [c, done] {
        if (done) c->deliver([done] { done(InitializationStatus{true, "Ready"}); });
      });
      return;
    }
    c->initWaiters.push_back(std::move(done));
    if (c->initializing) return;
    c->initializing = true;
  }
  Log::info("House ads: starting up");
  bool ok = s.ok;
  c->schedule(s.after, [c, ok] {
    std::vector<std::function<void(const InitializationStatus&)>> waiters;
    {
      std::lock_guard lock(c->mutex);
      c->initializing = false;
      // After a failure both flags are false, so the next call to initialize makes a fresh
      // attempt.
      c->initialized = ok;
      waiters.swap(c->initWaiters);
    }
    InitializationStatus status{ok, ok ? "Ready" : "Start-up failed: the house network is switched off."};
    for (auto& w : waiters) {
      if (w) c->deliver([w, status] { w(status); });
    }
  });
}

bool HousePrimaryAds::isInitialized() const {
  std::lock_guard lock(core_->mutex);
  return core_->initialized;
}

// The configuration is kept for reading back and for the inspector's device count; loads do not
// consult it.
void HousePrimaryAds::setRequestConfiguration(const RequestConfiguration& config) {
  std::string devices;
  for (const auto& d : config.testDeviceIds) devices += (devices.empty() ? "" : ",") + d;
  Log::info("House ads: request configuration: test devices [" + devices + "], child-directed " +
            std::to_string(static_cast<int>(config.tagForChildDirectedTreatment)));
  std::lock_guard lock(core_->mutex);
  core_->config = config;
}

RequestConfiguration HousePrimaryAds::requestConfiguration() const {
  std::lock_guard lock(core_->mutex);
  return core_->config;
}

// Only keeps the wish for pauseAppOnBackground to report; tick and the shows carry on whatever its
// value.
void HousePrimaryAds::setPauseAppOnBackground(bool pause) {
  std::lock_guard lock(core_->mutex);
  core_->pauseOnBackground = pause;
}

bool HousePrimaryAds::pauseAppOnBackground() const {
  std::lock_guard lock(core_->mutex);
  return core_->pauseOnBackground;
}

void HousePrimaryAds::setRaiseAdEventsOnMainLoop(bool onMainLoop) {
  std::lock_guard lock(core_->mutex);
  core_->eventsOnMainLoop = onMainLoop;
}

void HousePrimaryAds::openAdInspector(std::function<void(std::optional<AdError>)> done) {
  Core* c = core_.get();
  c->schedule(0, [c, done] {
    bool up = false;
    RequestConfiguration config;
    {
      std::lock_guard lock(c->mutex);
      // Checked when the work runs, so a start-up that finishes between the call and that tick
      // still lets the inspector open.
      up = c->initialized;
      config = c->config;
    }
    std::optional<AdError> error;
    if (!up) {
      error = makeError(kNotStarted, "The ad inspector cannot open before the network has started.");
    } else {
      InspectorDraw page;
      page.title = "Ad inspector (house ads)";
      auto table = c->behaviour->snapshot();
      // Walks the formats by number, which relies on their values running from 0 to kAdFormatCount
      // - 1 without gaps.
      for (int f = 0; f < kAdFormatCount; ++f) {
        auto format = static_cast<AdFormat>(f);
        const auto& b = table.at(AdNetworkId::Primary, format);
        page.lines.push_back(std::string(adFormatName(format)) + ": load " + loadOutcomeName(b.load) + " after " +
                             std::to_string(b.loadAfter) + " s, show " + showOutcomeName(b.show) + " after " +
                             std::to_string(b.showAfter) + " s");
      }
      page.lines.push_back("test devices: " + std::to_string(config.testDeviceIds.size()));
      c->display->setInspector(page);
    }
    if (done) c->deliver([done, error] { done(error); });
  });
}

std::shared_ptr<BannerView> HousePrimaryAds::createBanner(const std::string& adUnitId, AdSize size,
                                                          AdPosition position) {
  // Taken before the lock below, since newId locks the same mutex.
  auto id = core_->newId();
  auto banner = std::make_shared<HouseBanner>(core_, id, adUnitId, size, position);
  std::lock_guard lock(core_->mutex);
  std::erase_if(core_->banners, [](const auto& entry) { return entry.second.expired(); });
  // The list holds the banner weakly: the caller's pointer keeps it alive, and dead entries are
  // swept out here and in clickBanner.
  core_->banners.emplace_back(id, banner);
  return banner;
}

void HousePrimaryAds::loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                       InterstitialLoadCallback done) {
  loadFullScreen<HouseInterstitial>(core_, AdFormat::Interstitial, adUnitId, request, std::move(done));
}

void HousePrimaryAds::loadRewarded(const std::string& adUnitId, const AdRequest& request, RewardedLoadCallback done) {
  loadFullScreen<HouseRewarded>(core_, AdFormat::Rewarded, adUnitId, request, std::move(done));
}

void HousePrimaryAds::loadAppOpen(const std::string& adUnitId, const AdRequest& request, AppOpenLoadCallback done) {
  loadFullScreen<HouseAppOpen>(core_, AdFormat::AppOpen, adUnitId, request, std::move(done));
}

int HousePrimaryAds::subscribeAppState(std::function<void(AppState)> handler) {
  std::lock_guard lock(core_->mutex);
  int id = core_->nextSubscription++;
  core_->appStateHandlers[id] = std::move(handler);
  return id;
}

// An id that is unknown or already removed has no effect.
void HousePrimaryAds::unsubscribeAppState(int id) {
  std::lock_guard lock(core_->mutex);
  core_->appStateHandlers.erase(id);
}

// Goes straight to the main queue whatever the event setting is, and without the exception guard
// that events get.
void HousePrimaryAds::runOnMainLoop(std::function<void()> work) { core_->mainQueue.post(std::move(work)); }

}  // namespace sr
