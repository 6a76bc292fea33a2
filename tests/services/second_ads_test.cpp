/*
 * Drives an ad network adapter through its static calls and compares the callbacks, recorded as
 * short strings, with expected lists. A test sets outcome and delay on the fixture's ads object,
 * then moves time on; an answer reaches the listener only after ads has released it and the main
 * queue has drained. Tests that need a running network call start() first, which also empties the
 * record. Tables that share the fixture's listener clear its events between cases.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/services/second_ads.h"
#include "tests/services/ad_test_support.h"

namespace sr::test {
namespace {

using Events = std::vector<std::string>;

// Plays the adapter's three listener roles and writes down what it hears.
class Listener : public SecondInitListener, public SecondLoadListener, public SecondShowListener {
 public:
  explicit Listener(std::thread::id main) : main_(main) {}
  // Withdraws from the adapter before the memory goes, because a callback for this object may
  // still be waiting in the main queue.
  ~Listener() override { SecondAds::forgetListener(this); }

  void onInitializationComplete() override { add("init ok"); }
  void onInitializationFailed(SecondInitError e, const std::string& m) override {
    add(std::string("init failed ") + errorName(e) + " " + m);
  }
  void onUnitLoaded(const std::string& unit) override { add("loaded " + unit); }
  void onUnitFailedToLoad(const std::string& unit, SecondLoadError e, const std::string&) override {
    add("load failed " + unit + " " + errorName(e));
  }
  void onShowFailure(const std::string& unit, SecondShowError e, const std::string&) override {
    add("show failed " + unit + " " + errorName(e));
  }
  void onShowStart(const std::string& unit) override { add("start " + unit); }
  void onShowClick(const std::string& unit) override { add("click " + unit); }
  void onShowComplete(const std::string& unit, ShowCompletionState s) override {
    add("complete " + unit + " " + completionName(s));
  }

  Events events;
  // Goes false at the first callback heard on another thread and stays false, even when events is
  // cleared.
  bool allOnMain = true;

 private:
  void add(std::string e) {
    allOnMain = allOnMain && std::this_thread::get_id() == main_;
    events.push_back(std::move(e));
  }
  std::thread::id main_;
};

class SecondAdsTest : public AdLoop {
 protected:
  // Runs one frame because the result of a startup comes no earlier than that, then drops "init
  // ok" so a test sees only its own callbacks.
  void start(const std::string& gameId = "1234567") {
    SecondAds::initialize(gameId, true, &listener);
    frame();
    listener.events.clear();
  }
  // Built after the AdLoop base, which supplies mainThread, and destroyed before it, so
  // forgetListener runs while the base's members still exist.
  Listener listener{mainThread};
};

TEST_F(SecondAdsTest, StartsWithItsGameIdentifierAndTestFlag) {
  SecondAds::initialize("1234567", true, &listener);
  EXPECT_FALSE(SecondAds::isInitialized());
  frame();
  EXPECT_TRUE(SecondAds::isInitialized());
  EXPECT_EQ(listener.events, (Events{"init ok"}));
  EXPECT_EQ(ads.second().gameId(), "1234567");
  EXPECT_TRUE(ads.second().testMode());
}

// A failed startup reports itself first and then fails the load that was waiting for it. Each case
// builds its own queue and services, so one failure leaves nothing behind for the next.
TEST_F(SecondAdsTest, StartupFailures) {
  struct Case {
    std::string gameId;
    bool behaviourOk;
    std::string expected;
  };
  const Case cases[] = {
      {"", true, "init failed INVALID_ARGUMENT"},
      {"12a4567", true, "init failed INVALID_ARGUMENT"},
      {"1234567", false, "init failed INTERNAL_ERROR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gameId);
    MainQueue q;
    AdServices local(q);
    local.behaviour().setStartup(AdNetworkId::Second, c.behaviourOk, 0);
    Listener l(mainThread);
    local.second().initialize(c.gameId, false, &l);
    local.second().load("rewardedVideo", &l);
    local.tick(0.1);
    q.drain();
    local.tick(0.2);
    q.drain();
    ASSERT_EQ(l.events.size(), 2u);
    // rfind with position 0 matches only at the start, so this is a prefix test; the message
    // follows the error name and is not compared.
    EXPECT_EQ(l.events[0].rfind(c.expected, 0), 0u) << l.events[0];
    EXPECT_EQ(l.events[1], "load failed rewardedVideo INITIALIZE_FAILED");
    EXPECT_FALSE(local.second().isInitialized());
    // The cast picks one of the listener roles that l inherits. Both roles used here are withdrawn
    // before l goes, and l goes before local does.
    local.second().forget(static_cast<SecondInitListener*>(&l));
    local.second().forget(static_cast<SecondLoadListener*>(&l));
  }
}

// Each answer is due 1.0 after its load: nothing may be heard at 0.9, and the result must be there
// at 1.1. For Empty and Silent the listener still hears nothing then.
TEST_F(SecondAdsTest, EachLoadOutcomeOfEachFormat) {
  start();
  struct Case {
    LoadOutcome outcome;
    std::string suffix;  // "" = nothing arrives
  };
  const Case cases[] = {{LoadOutcome::Ok, "loaded"},
                        {LoadOutcome::NoFill, "load failed NO_FILL"},
                        {LoadOutcome::Error, "load failed INTERNAL_ERROR"},
                        {LoadOutcome::Empty, ""},
                        {LoadOutcome::Silent, ""}};
  const std::pair<AdFormat, std::string> units[] = {
      {AdFormat::Rewarded, "rewardedVideo"}, {AdFormat::Interstitial, "video"}, {AdFormat::Banner, "banner"}};
  for (const auto& [format, unit] : units) {
    for (const auto& c : cases) {
      SCOPED_TRACE(unit + " " + loadOutcomeName(c.outcome));
      ads.setLoadBehaviour(AdNetworkId::Second, format, c.outcome, 1.0);
      listener.events.clear();
      SecondAds::load(unit, &listener);
      advance(0.9);
      EXPECT_TRUE(listener.events.empty());
      advance(0.2);
      if (c.suffix.empty()) {
        EXPECT_TRUE(listener.events.empty());
      } else {
        // Puts the unit name between the two parts of a failure: "load failed" is 11 characters,
        // so for the unit video "load failed NO_FILL" becomes "load failed video NO_FILL".
        std::string expected =
            c.suffix == "loaded" ? "loaded " + unit : c.suffix.substr(0, 11) + " " + unit + c.suffix.substr(11);
        EXPECT_EQ(listener.events, (Events{expected}));
      }
    }
  }
  EXPECT_TRUE(listener.allOnMain);
}

TEST_F(SecondAdsTest, CallbacksWaitForTheMainQueue) {
  start();
  SecondAds::load("rewardedVideo", &listener);
  ads.tick(1.0);  // released, but not yet drained
  EXPECT_TRUE(listener.events.empty());
  queue.drain();
  EXPECT_EQ(listener.events, (Events{"loaded rewardedVideo"}));
  EXPECT_TRUE(listener.allOnMain);
}

// Startup takes 2.0 here. At 1.0 neither callback has come; at 2.6 the startup is over, the
// waiting load has had 0.6 to finish, and the two arrive in that order.
TEST_F(SecondAdsTest, LoadsAskedForBeforeStartupWaitForIt) {
  ads.behaviour().setStartup(AdNetworkId::Second, true, 2.0);
  SecondAds::initialize("1234567", false, &listener);
  SecondAds::load("rewardedVideo", &listener);
  advance(1.0);
  EXPECT_TRUE(listener.events.empty());
  advance(1.6);
  EXPECT_EQ(listener.events, (Events{"init ok", "loaded rewardedVideo"}));
}

TEST_F(SecondAdsTest, ShowsThatCompleteSkipOrFail) {
  start();
  struct Case {
    std::string unit;
    ShowOutcome outcome;
    Events events;
    // Shows counted since mark(), 1 or 0; it also tells whether a full-screen ad is expected.
    int shown;
  };
  const Case cases[] = {
      {"rewardedVideo", ShowOutcome::Completed, {"start rewardedVideo", "complete rewardedVideo COMPLETED"}, 1},
      {"rewardedVideo", ShowOutcome::Skipped, {"start rewardedVideo", "complete rewardedVideo SKIPPED"}, 1},
      {"rewardedVideo", ShowOutcome::Indeterminate, {"start rewardedVideo", "complete rewardedVideo UNKNOWN"}, 1},
      {"rewardedVideo", ShowOutcome::Failed, {"show failed rewardedVideo VIDEO_PLAYER_ERROR"}, 0},
      {"video", ShowOutcome::Completed, {"start video", "complete video COMPLETED"}, 1},
      {"video", ShowOutcome::Failed, {"show failed video VIDEO_PLAYER_ERROR"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit + " " + showOutcomeName(c.outcome));
    AdFormat format = c.unit == "video" ? AdFormat::Interstitial : AdFormat::Rewarded;
    ads.setShowBehaviour(AdNetworkId::Second, format, c.outcome, 2.0);
    SecondAds::load(c.unit, &listener);
    advance(0.6);
    listener.events.clear();
    // Counting starts afresh here; the rewarded cases share one format, and their shows would
    // otherwise add up.
    ads.mark();
    SecondAds::show(c.unit, &listener);
    EXPECT_EQ(ads.shownCount(AdNetworkId::Second, format), c.shown);
    // Holds for the failed cases too: an attempt to show spends the load whether or not an ad
    // appears.
    EXPECT_FALSE(ads.second().unitLoaded(c.unit)) << "a show uses the load up";
    advance(1.9);
    if (c.shown) {
      EXPECT_EQ(listener.events, (Events{c.events[0]}));
      ASSERT_TRUE(ads.display().fullScreen());
      EXPECT_EQ(ads.display().fullScreen()->network, AdNetworkId::Second);
    }
    advance(0.2);
    EXPECT_EQ(listener.events, c.events);
    EXPECT_FALSE(ads.display().fullScreen());
  }
}

TEST_F(SecondAdsTest, ShowWithoutALoadOrBeforeStartupFails) {
  SecondAds::show("rewardedVideo", &listener);
  frame();
  EXPECT_EQ(listener.events, (Events{"show failed rewardedVideo NOT_INITIALIZED"}));
  start();
  SecondAds::show("rewardedVideo", &listener);
  frame();
  EXPECT_EQ(listener.events, (Events{"show failed rewardedVideo NOT_READY"}));
  // Loaded once, shown once: the second show has nothing left.
  SecondAds::load("rewardedVideo", &listener);
  advance(0.6);
  listener.events.clear();
  SecondAds::show("rewardedVideo", &listener);
  advance(5.1);
  SecondAds::show("rewardedVideo", &listener);
  frame();
  EXPECT_EQ(listener.events.back(), "show failed rewardedVideo NOT_READY");
}

TEST_F(SecondAdsTest, ClosingEarlyCompletesAsSkipped) {
  start();
  SecondAds::load("rewardedVideo", &listener);
  advance(0.6);
  listener.events.clear();
  SecondAds::show("rewardedVideo", &listener);
  advance(1.0);
  ads.display().close();
  // Runs well past the close, to catch a second completion for the same show.
  advance(6.0);
  EXPECT_EQ(listener.events, (Events{"start rewardedVideo", "complete rewardedVideo SKIPPED"}));
}

// Frees the listener between release and delivery. Nothing is left to inspect afterwards, so the
// test passes by getting through drain without touching the freed object.
TEST_F(SecondAdsTest, AForgottenListenerHearsNothingMore) {
  start();
  auto gone = std::make_unique<Listener>(mainThread);
  SecondAds::load("rewardedVideo", gone.get());
  ads.tick(now + 1.0);  // the callback is in the main queue now
  gone.reset();         // forgets itself
  queue.drain();        // must not reach freed memory
  SUCCEED();
}

// The banner needs no load call from the test; showBanner alone has it on screen within 0.6.
TEST_F(SecondAdsTest, BannerAtItsPosition) {
  start();
  SecondAds::setBannerPosition(BannerPosition::TopCenter);
  SecondAds::showBanner("banner");
  advance(0.6);
  auto drawn = ads.display().banners();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].network, AdNetworkId::Second);
  EXPECT_EQ(drawn[0].anchor, ScreenAnchor::TopCenter);
  EXPECT_EQ(drawn[0].width, 320);
  EXPECT_EQ(drawn[0].height, 50);
  EXPECT_EQ(ads.shownCount(AdNetworkId::Second, AdFormat::Banner), 1);
  // Moves the banner already on screen at once, with no tick in between; hideBanner takes effect
  // just as directly.
  SecondAds::setBannerPosition(BannerPosition::BottomRight);
  EXPECT_EQ(ads.display().banners()[0].anchor, ScreenAnchor::BottomRight);
  SecondAds::hideBanner();
  EXPECT_TRUE(ads.display().banners().empty());
}

// Unlike a load, a banner asked for too early is dropped with a log line and not kept until
// startup.
TEST_F(SecondAdsTest, BannerBeforeStartupIsRefused) {
  LogCapture log;
  SecondAds::showBanner("banner");
  advance(1.0);
  EXPECT_TRUE(ads.display().banners().empty());
  EXPECT_TRUE(log.contains("House ads (second): banner banner asked for before the network started; ignored"));
}

// Unit names have a built-in format, and an entry in secondUnits for the same name takes
// precedence over it.
TEST(SecondAdsNames, UnitNamesMapToFormats) {
  AdBehaviourTable t;
  EXPECT_EQ(t.secondUnitFormat("rewardedVideo"), AdFormat::Rewarded);
  EXPECT_EQ(t.secondUnitFormat("Banner_Android"), AdFormat::Banner);
  EXPECT_EQ(t.secondUnitFormat("Interstitial_Android"), AdFormat::Interstitial);
  t.secondUnits["rewardedVideo"] = AdFormat::Interstitial;
  EXPECT_EQ(t.secondUnitFormat("rewardedVideo"), AdFormat::Interstitial);
}

}  // namespace
}  // namespace sr::test
