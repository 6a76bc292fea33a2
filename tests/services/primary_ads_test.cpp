/*
 * Drives the simulated primary ad network through loads, shows, banners, start-up and teardown,
 * using ticked time instead of real delays. A test sets an outcome and a delay, starts a load,
 * advances time, and then reads the result that the callback stored from the network's worker
 * thread. Shows and banners follow the same path: their events go into a Recorder in order, while
 * the display is checked directly for what is on screen. Events have to be attached before the
 * show or load whose events a test wants to see. Results written by the worker are read through a
 * mutex, an atomic or the Recorder.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "engine/core/log.h"
#include "engine/services/primary_ads.h"
#include "tests/services/ad_test_support.h"

namespace sr::test {
namespace {

using Events = std::vector<std::string>;

// One load of a full-screen format; answers what the callback reported.
struct LoadResult {
  // Kept apart from gotAd and error because a callback may bring neither an ad nor an error.
  // Without this flag, such an empty answer would look the same as no answer at all.
  bool answered = false;
  bool gotAd = false;
  std::optional<AdError> error;
  std::shared_ptr<FullScreenAd> ad;
  // Stays at the default id, which belongs to no running thread, until the callback fills it in.
  std::thread::id thread;
};

// Held by shared_ptr in both the test and the callback, so a late answer still has somewhere to
// write after the test has dropped its own copy. The mutex is needed because the callback normally
// runs on the worker.
struct Loaded {
  std::mutex mutex;
  LoadResult result;
};

// Starts a load and returns at once with an unanswered result. The caller advances time and then
// reads it through snapshot. The three typed callbacks pass into one recorder that holds the ad as
// its base type.
std::shared_ptr<Loaded> loadFormat(AdFormat format, const std::string& unit = "unit-1") {
  auto out = std::make_shared<Loaded>();
  auto record = [out](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
    std::lock_guard lock(out->mutex);
    // Braced initialisers are evaluated from left to right, so the null test on ad happens before
    // ad is moved from. Swapping the two would make gotAd false for good ads.
    out->result = {true, ad != nullptr, std::move(error), std::move(ad), std::this_thread::get_id()};
  };
  AdRequest request{{"house-keyword"}};
  switch (format) {
    case AdFormat::Interstitial:
      InterstitialAd::load(unit, request, [record](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) {
        record(std::move(ad), std::move(e));
      });
      break;
    case AdFormat::Rewarded:
      RewardedAd::load(unit, request, [record](std::shared_ptr<RewardedAd> ad, std::optional<AdError> e) {
        record(std::move(ad), std::move(e));
      });
      break;
    case AdFormat::AppOpen:
      AppOpenAd::load(unit, request, [record](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> e) {
        record(std::move(ad), std::move(e));
      });
      break;
    // Banners load through BannerView, so nothing is requested here and the returned result stays
    // unanswered.
    case AdFormat::Banner: break;
  }
  return out;
}

// Copies the whole result under the lock, so a test can look at several fields without seeing a
// half-written answer.
LoadResult snapshot(const std::shared_ptr<Loaded>& l) {
  std::lock_guard lock(l->mutex);
  return l->result;
}

// The handlers hold a reference to the recorder, so it must outlive any event the ad can still
// send. Details are folded into the text: an AdValue of 15000 in USD becomes paid:USD:15000, which
// lets one list comparison check both order and values.
FullScreenEvents recordingEvents(Recorder& rec) {
  FullScreenEvents e;
  e.opened = [&rec] { rec.add("opened"); };
  e.closed = [&rec] { rec.add("closed"); };
  e.failedToShow = [&rec](const AdError& err) { rec.add("failed:" + std::to_string(err.code)); };
  e.impression = [&rec] { rec.add("impression"); };
  e.clicked = [&rec] { rec.add("clicked"); };
  e.paid = [&rec](const AdValue& v) { rec.add("paid:" + v.currencyCode + ":" + std::to_string(v.value)); };
  return e;
}

// The casts are unchecked, so format has to be the one the ad was loaded with, and one of the
// three full-screen formats. A rewarded ad takes its reward handler as an argument to show, which
// is why the reward is recorded here and not in recordingEvents.
void showAd(const std::shared_ptr<FullScreenAd>& ad, AdFormat format, Recorder& rec) {
  if (format == AdFormat::Rewarded) {
    std::static_pointer_cast<RewardedAd>(ad)->show([&rec](const Reward& r) { rec.add("reward:" + r.text()); });
  } else if (format == AdFormat::Interstitial) {
    std::static_pointer_cast<InterstitialAd>(ad)->show();
  } else {
    std::static_pointer_cast<AppOpenAd>(ad)->show();
  }
}

class PrimaryAdsTest : public AdLoop {
 protected:
  // 0.6 seconds is just past the default half-second load. The check is an EXPECT because an
  // ASSERT cannot be used in a function that returns a value, so on failure callers get a null
  // pointer.
  std::shared_ptr<FullScreenAd> loadedAd(AdFormat format) {
    auto l = loadFormat(format);
    advance(0.6);
    auto r = snapshot(l);
    EXPECT_TRUE(r.gotAd) << adFormatName(format);
    return r.ad;
  }
};

const AdFormat kFullScreen[] = {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen};

// --- loads ------------------------------------------------------------------

struct LoadCase {
  // For the three outcomes without an error code, answers and ad tell the cases apart: Ok brings
  // an ad, Empty answers with nothing, and Silent never calls back.
  LoadOutcome outcome;
  bool answers;
  bool ad;
  std::optional<int> errorCode;
};

TEST_F(PrimaryAdsTest, EachLoadOutcomeOfEachFullScreenFormat) {
  const LoadCase cases[] = {
      {LoadOutcome::Ok, true, true, std::nullopt},
      {LoadOutcome::NoFill, true, false, house_ads::kNoFill},
      {LoadOutcome::Error, true, false, house_ads::kInternalError},
      {LoadOutcome::Empty, true, false, std::nullopt},
      {LoadOutcome::Silent, false, false, std::nullopt},
  };
  for (AdFormat format : kFullScreen) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(adFormatName(format)) + " " + loadOutcomeName(c.outcome));
      // With a delay of 1.0 the checks fall on either side of it, at 0.9 and at 1.1 seconds. For
      // Silent the second check still expects no answer.
      ads.setLoadBehaviour(AdNetworkId::Primary, format, c.outcome, 1.0);
      auto l = loadFormat(format);
      advance(0.9);
      EXPECT_FALSE(snapshot(l).answered) << "answered before its time";
      advance(0.2);
      auto r = snapshot(l);
      EXPECT_EQ(r.answered, c.answers);
      EXPECT_EQ(r.gotAd, c.ad);
      EXPECT_EQ(r.error.has_value(), c.errorCode.has_value());
      // Both sides are tested before being dereferenced, since a mismatch in the line above is
      // reported without stopping the test.
      if (r.error && c.errorCode) {
        EXPECT_EQ(r.error->code, *c.errorCode);
      }
      if (r.ad) {
        EXPECT_TRUE(r.ad->canShowAd());
        EXPECT_EQ(r.ad->adUnitId(), "unit-1");
        ASSERT_TRUE(r.ad->responseInfo());
        EXPECT_NE(r.ad->responseInfo()->text().find("unit-1"), std::string::npos);
      }
    }
  }
}

TEST_F(PrimaryAdsTest, DefaultLoadFillsAfterHalfASecondOfTickedTime) {
  auto l = loadFormat(AdFormat::Interstitial);
  // 0.45 lies below the default delay, and the next step brings the total to 0.55, just above it.
  advance(0.45);
  EXPECT_FALSE(snapshot(l).answered);
  advance(0.1);
  EXPECT_TRUE(snapshot(l).gotAd);
}

TEST_F(PrimaryAdsTest, NothingArrivesWithoutTicks) {
  auto l = loadFormat(AdFormat::Interstitial);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // wall time must not matter
  // Running the main queue as well rules out an answer that was merely waiting there to be
  // delivered.
  queue.drain();
  EXPECT_FALSE(snapshot(l).answered);
}

// --- threads ----------------------------------------------------------------

TEST_F(PrimaryAdsTest, EventsArriveOnTheNetworksThreadAndTheExecutorRunsOnTheMainLoop) {
  // Atomic because the network's callback may run on the worker while this thread reads the
  // values.
  std::atomic<bool> ranOnMain{false};
  std::atomic<std::thread::id> callbackThread{};
  InterstitialAd::load("u", {}, [&](std::shared_ptr<InterstitialAd>, std::optional<AdError>) {
    callbackThread = std::this_thread::get_id();
    AdEventExecutor::runOnMainLoop([&] { ranOnMain = std::this_thread::get_id() == mainThread; });
  });
  advance(0.6);
  // A default id would also differ from the main thread, so this line first makes sure that the
  // callback ran at all.
  EXPECT_NE(callbackThread.load(), std::thread::id{});
  EXPECT_NE(callbackThread.load(), mainThread);
  EXPECT_EQ(callbackThread.load(), ads.primary().workerThreadId());
  // The callback posts its task from the worker, so another frame gives the main loop a turn to
  // run it before the check.
  frame();
  EXPECT_TRUE(ranOnMain);
}

TEST_F(PrimaryAdsTest, StartupCompletionAndFullScreenEventsAllComeFromTheWorker) {
  Recorder rec;
  PrimaryAds::initialize([&](const InitializationStatus& s) { rec.add(s.ready ? "ready" : "not ready"); });
  auto ad = loadedAd(AdFormat::Interstitial);
  ad->setEvents(recordingEvents(rec));
  showAd(ad, AdFormat::Interstitial, rec);
  advance(5.1);
  // Without this check, an empty recording would let the loop below pass without comparing a
  // single thread.
  ASSERT_FALSE(rec.events().empty());
  for (auto id : rec.threads()) EXPECT_EQ(id, ads.primary().workerThreadId());
}

TEST_F(PrimaryAdsTest, RaisingEventsOnTheMainLoopMovesThemThere) {
  // Set before the load starts, so the answer that would otherwise come on the worker is delivered
  // on the main thread.
  PrimaryAds::setRaiseAdEventsOnMainLoop(true);
  auto l = loadFormat(AdFormat::Rewarded);
  advance(0.6);
  EXPECT_EQ(snapshot(l).thread, mainThread);
}

TEST_F(PrimaryAdsTest, AThrowingHandlerIsLoggedAndTheWorkerGoesOn) {
  LogCapture log;
  // The exception has to be caught on the worker, since one that leaves a std::thread's function
  // ends the process. The second load shows that the same network still answers afterwards.
  InterstitialAd::load("u", {}, [](auto, auto) { throw std::runtime_error("boom"); });
  advance(0.6);
  EXPECT_TRUE(log.contains("Primary ad network: an event handler threw: boom"));
  auto l = loadFormat(AdFormat::Interstitial);
  advance(0.6);
  EXPECT_TRUE(snapshot(l).gotAd);
}

// --- shows ------------------------------------------------------------------

struct ShowCase {
  AdFormat format;
  ShowOutcome outcome;
  // The complete sequence in the order expected, compared as a whole once the show is over.
  Events events;
  // Used both as the expected count and as a flag for whether a card should be on screen.
  int shown;
};

// The reward comes after paid and before closed, and only for Completed. Skipped and Indeterminate
// rewarded shows still count as shown and still report the paid value, but grant nothing. A failed
// show sends its one failure event and counts as not shown.
TEST_F(PrimaryAdsTest, ShowsThatCompleteSkipOrFail) {
  const std::string reward = "reward:Reward(type: coins, amount: 10)";
  const ShowCase cases[] = {
      {AdFormat::Interstitial, ShowOutcome::Completed, {"opened", "impression", "paid:USD:15000", "closed"}, 1},
      {AdFormat::Interstitial, ShowOutcome::Skipped, {"opened", "impression", "paid:USD:15000", "closed"}, 1},
      {AdFormat::Interstitial, ShowOutcome::Failed, {"failed:0"}, 0},
      {AdFormat::Rewarded, ShowOutcome::Completed, {"opened", "impression", "paid:USD:25000", reward, "closed"}, 1},
      {AdFormat::Rewarded, ShowOutcome::Skipped, {"opened", "impression", "paid:USD:25000", "closed"}, 1},
      {AdFormat::Rewarded, ShowOutcome::Indeterminate, {"opened", "impression", "paid:USD:25000", "closed"}, 1},
      {AdFormat::Rewarded, ShowOutcome::Failed, {"failed:0"}, 0},
      {AdFormat::AppOpen, ShowOutcome::Completed, {"opened", "impression", "paid:USD:9000", "closed"}, 1},
      {AdFormat::AppOpen, ShowOutcome::Failed, {"failed:0"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(adFormatName(c.format)) + " " + showOutcomeName(c.outcome));
    ads.setShowBehaviour(AdNetworkId::Primary, c.format, c.outcome, 3.0);
    auto ad = loadedAd(c.format);
    ASSERT_TRUE(ad);
    Recorder rec;
    ad->setEvents(recordingEvents(rec));
    // Makes the shown count start afresh for this case. The expected value is 1 for Completed and
    // again for Skipped, which a running total would not give.
    ads.mark();
    showAd(ad, c.format, rec);
    // Checked straight after the call, before time moves: even a show that is set to fail uses its
    // ad up.
    EXPECT_FALSE(ad->canShowAd()) << "an ad shows once";
    EXPECT_EQ(ads.shownCount(AdNetworkId::Primary, c.format), c.shown);
    EXPECT_EQ(ads.display().fullScreen().has_value(), c.shown == 1);
    // The show lasts 3.0 seconds, so about 0.1 is left on the card. The small tolerance below
    // allows for time advancing in steps.
    advance(2.9);
    if (c.shown) {
      // Indexing the first three events is valid because each case with a card lists at least
      // four.
      EXPECT_EQ(rec.events(), (Events{c.events[0], c.events[1], c.events[2]})) << "only the opening so far";
      auto card = ads.display().fullScreen();
      ASSERT_TRUE(card);
      EXPECT_EQ(card->title, "Advertisement");
      EXPECT_NEAR(card->secondsLeft, 0.1, 0.02);
    } else {
      // A failure also waits out the configured 3.0 seconds, so nothing has been reported at 2.9.
      EXPECT_TRUE(rec.events().empty());
    }
    advance(0.2);
    // By 3.1 seconds the ending has been sent too, and the card has to be gone whichever way the
    // show went.
    EXPECT_EQ(rec.events(), c.events);
    EXPECT_FALSE(ads.display().fullScreen().has_value());
  }
}

TEST_F(PrimaryAdsTest, ClosingARewardedVideoEarlyPaysNothing) {
  auto ad = std::static_pointer_cast<RewardedAd>(loadedAd(AdFormat::Rewarded));
  Recorder rec;
  ad->setEvents(recordingEvents(rec));
  ad->show([&](const Reward&) { rec.add("reward"); });
  advance(1.0);
  auto card = ads.display().fullScreen();
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->rewarded);
  EXPECT_EQ(card->closeLabel, "Close (no reward)");
  // Closing removes the card at once, while the closed event reaches the recorder later. The 6
  // seconds that follow show that neither a late reward nor a second close arrives.
  ads.display().close();
  EXPECT_FALSE(ads.display().fullScreen());
  advance(6.0);
  EXPECT_EQ(rec.events(), (Events{"opened", "impression", "paid:USD:25000", "closed"}));
}

TEST_F(PrimaryAdsTest, ClosedBeforeTheOpeningWentOutStillOpensThenCloses) {
  auto ad = loadedAd(AdFormat::Interstitial);
  Recorder rec;
  ad->setEvents(recordingEvents(rec));
  showAd(ad, AdFormat::Interstitial, rec);
  // No time has passed since the show, so the opening events are still to be delivered. They must
  // go out ahead of the close, or a game that pauses on opened and resumes on closed would see the
  // pair reversed.
  ads.display().close();
  advance(0.1);
  EXPECT_EQ(rec.events(), (Events{"opened", "impression", "paid:USD:15000", "closed"}));
}

TEST_F(PrimaryAdsTest, ShowingTwiceOrAfterDestroyFails) {
  auto ad = loadedAd(AdFormat::Interstitial);
  Recorder rec;
  ad->setEvents(recordingEvents(rec));
  showAd(ad, AdFormat::Interstitial, rec);
  advance(5.1);
  // Drops the events of the first show, so the comparison below sees the refusal alone.
  rec.clear();
  showAd(ad, AdFormat::Interstitial, rec);
  advance(0.1);
  EXPECT_EQ(rec.events(), (Events{"failed:" + std::to_string(house_ads::kAdReused)}));

  auto other = loadedAd(AdFormat::Interstitial);
  Recorder rec2;
  other->setEvents(recordingEvents(rec2));
  // Destroying an ad silences its events altogether, so the show that follows does not even report
  // a failure. This differs from showing a used ad, which answers with kAdReused.
  other->destroy();
  EXPECT_FALSE(other->canShowAd());
  EXPECT_TRUE(other->isDestroyed());
  showAd(other, AdFormat::Interstitial, rec2);
  advance(0.1);
  EXPECT_TRUE(rec2.events().empty()) << "a destroyed ad sends nothing";
  // One show was counted in the whole test: neither the repeat nor the show after destroy adds to
  // it.
  EXPECT_EQ(ads.shownCount(AdNetworkId::Primary, AdFormat::Interstitial), 1);
}

TEST_F(PrimaryAdsTest, DestroyWhileShowingTakesTheCardDownSilently) {
  auto ad = loadedAd(AdFormat::AppOpen);
  Recorder rec;
  ad->setEvents(recordingEvents(rec));
  showAd(ad, AdFormat::AppOpen, rec);
  advance(0.1);
  // By now the opening, the impression and the paid value have gone out. Destroy removes the card
  // and cancels the pending close, so the count stays at three.
  ad->destroy();
  EXPECT_FALSE(ads.display().fullScreen());
  advance(6);
  EXPECT_EQ(rec.events().size(), 3u) << "opening only, no close after destroy";
}

TEST_F(PrimaryAdsTest, OneFullScreenAdAtATime) {
  // Both ads are loaded before either is shown, so the refusal below comes from the occupied
  // screen and not from a missing ad.
  auto first = loadedAd(AdFormat::Interstitial);
  auto second = loadedAd(AdFormat::Rewarded);
  Recorder rec1, rec2;
  first->setEvents(recordingEvents(rec1));
  second->setEvents(recordingEvents(rec2));
  showAd(first, AdFormat::Interstitial, rec1);
  showAd(second, AdFormat::Rewarded, rec2);
  advance(0.1);
  EXPECT_EQ(rec2.events(), (Events{"failed:" + std::to_string(house_ads::kAlreadyShowing)}));
  // Unlike a show that was set to fail, one refused because the screen was taken leaves the ad
  // usable, so it can be shown later.
  EXPECT_TRUE(second->canShowAd()) << "a show that never started does not use the ad up";
}

// --- banners ----------------------------------------------------------------

BannerEvents recordingBanner(Recorder& rec) {
  BannerEvents e;
  e.loaded = [&rec] { rec.add("loaded"); };
  // Records the message where the full-screen recorder takes the code, and paid leaves out the
  // currency. Expected texts therefore differ between the two, for instance failed:No fill. here
  // and failed:0 there.
  e.failedToLoad = [&rec](const AdError& err) { rec.add("failed:" + err.message); };
  e.fullScreenOpened = [&rec] { rec.add("opened"); };
  e.fullScreenClosed = [&rec] { rec.add("closed"); };
  e.impression = [&rec] { rec.add("impression"); };
  e.clicked = [&rec] { rec.add("clicked"); };
  e.paid = [&rec](const AdValue& v) { rec.add("paid:" + std::to_string(v.value)); };
  return e;
}

TEST_F(PrimaryAdsTest, BannerAppearsWhenLoadedWithItsSizeAndPosition) {
  struct Case {
    AdSize size;
    AdPosition position;
    ScreenAnchor anchor;
  };
  // Pairs each requested position with the anchor that the display should report. Top has no side
  // in its name and maps to TopCenter.
  const Case cases[] = {{kBannerSize, AdPosition::Top, ScreenAnchor::TopCenter},
                        {kMediumRectangleSize, AdPosition::TopRight, ScreenAnchor::TopRight},
                        {kBannerSize, AdPosition::BottomLeft, ScreenAnchor::BottomLeft}};
  for (const auto& c : cases) {
    auto banner = BannerView::create("banner-unit", c.size, c.position);
    Recorder rec;
    banner->setEvents(recordingBanner(rec));
    ads.mark();
    // A banner needs no separate show call: once loaded it appears by itself, and its impression
    // and paid value follow in the same delivery.
    banner->loadAd(AdRequest{{"kw"}});
    EXPECT_TRUE(ads.display().banners().empty()) << "nothing on screen before the load";
    advance(0.6);
    auto drawn = ads.display().banners();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].width, c.size.width);
    EXPECT_EQ(drawn[0].height, c.size.height);
    EXPECT_EQ(drawn[0].anchor, c.anchor);
    EXPECT_EQ(drawn[0].adUnitId, "banner-unit");
    EXPECT_EQ(drawn[0].label, "Advertisement");
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(rec.events(), (Events{"loaded", "impression", "paid:800"}));
    EXPECT_EQ(ads.shownCount(AdNetworkId::Primary, AdFormat::Banner), 1);
    // Takes the banner off the screen at once. The next round depends on this, since it begins by
    // expecting an empty display.
    banner->destroy();
    EXPECT_TRUE(ads.display().banners().empty());
  }
}

TEST_F(PrimaryAdsTest, BannerReplacedAndHidden) {
  auto top = BannerView::create("top", kBannerSize, AdPosition::Top);
  top->loadAd({});
  advance(0.6);
  // Replacing: the old one released, a new one requested.
  top->destroy();
  auto next = BannerView::create("top", kBannerSize, AdPosition::Top);
  next->loadAd({});
  // The replacement has the same unit name but starts empty: the old picture is gone and the new
  // one needs its own load.
  EXPECT_TRUE(ads.display().banners().empty());
  advance(0.6);
  EXPECT_EQ(ads.display().banners().size(), 1u);

  auto large = BannerView::create("large", kMediumRectangleSize, AdPosition::TopRight);
  large->loadAd({});
  advance(0.6);
  EXPECT_EQ(ads.display().banners().size(), 2u);
  // Hiding keeps the loaded ad, which is why show brings it back below without another load or any
  // time passing.
  next->hide();
  auto drawn = ads.display().banners();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].adUnitId, "large");
  EXPECT_FALSE(next->isVisible());
  next->show();
  EXPECT_EQ(ads.display().banners().size(), 2u);
}

TEST_F(PrimaryAdsTest, BannerHiddenBeforeItLoadsStaysHidden) {
  auto banner = BannerView::create("b", kBannerSize, AdPosition::Top);
  banner->loadAd({});
  // The hidden state is remembered through the load. The ad that then arrives is not drawn and
  // does not count as shown.
  banner->hide();
  advance(0.6);
  EXPECT_TRUE(ads.display().banners().empty());
  EXPECT_EQ(ads.shownCount(AdNetworkId::Primary, AdFormat::Banner), 0);
}

TEST_F(PrimaryAdsTest, BannerDestroyedBeforeItsLoadSendsNothing) {
  auto banner = BannerView::create("b", kBannerSize, AdPosition::Top);
  Recorder rec;
  banner->setEvents(recordingBanner(rec));
  banner->loadAd({});
  // The load is still under way, and its answer must not reach a destroyed view: neither loaded
  // nor failed is reported, and nothing is drawn.
  banner->destroy();
  advance(1.0);
  EXPECT_TRUE(rec.events().empty());
  EXPECT_TRUE(ads.display().banners().empty());
}

TEST_F(PrimaryAdsTest, BannerLoadFailuresAndClicks) {
  ads.setLoadBehaviour(AdNetworkId::Primary, AdFormat::Banner, LoadOutcome::NoFill, 0.2);
  auto banner = BannerView::create("b", kBannerSize, AdPosition::Top);
  Recorder rec;
  banner->setEvents(recordingBanner(rec));
  banner->loadAd({});
  advance(0.3);
  EXPECT_EQ(rec.events(), (Events{"failed:No fill."}));
  EXPECT_TRUE(ads.display().banners().empty());

  ads.setLoadBehaviour(AdNetworkId::Primary, AdFormat::Banner, LoadOutcome::Ok, 0.2);
  rec.clear();
  // The same view can load again after a failure, with its handlers still attached.
  banner->loadAd({});
  advance(0.3);
  ASSERT_EQ(ads.display().banners().size(), 1u);
  rec.clear();
  // The id comes from what is drawn at this moment, so a banner has to be on screen first. One
  // click reports three events, with the opened and closed pair arriving within the same frame.
  ads.primary().clickBanner(ads.display().banners()[0].id);
  frame();
  EXPECT_EQ(rec.events(), (Events{"clicked", "opened", "closed"}));
}

// --- start-up, inspector, app state -------------------------------------------

TEST_F(PrimaryAdsTest, StartupAndRequestConfiguration) {
  struct Case {
    bool ok;
    bool ready;
  };
  for (auto c : {Case{true, true}, Case{false, false}}) {
    // A separate instance per case starts uninitialised, so the second case cannot inherit a
    // successful start-up from the first.
    AdServices local(queue);
    local.behaviour().setStartup(AdNetworkId::Primary, c.ok, 1.0);
    std::atomic<int> answers{0};
    std::atomic<bool> ready{false};
    local.primary().setRequestConfiguration(
        {{"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}, ChildDirectedTag::Unspecified});
    local.primary().initialize([&](const InitializationStatus& s) {
      ready = s.ready;
      ++answers;
    });
    // 0.9 is short of the 1.0 second start-up, and the next tick brings the total to 1.9. The
    // count must then be exactly 1, for a failed start-up as well, because the callback reports
    // failure through ready and is not left out.
    local.tick(0.9);
    EXPECT_EQ(answers, 0);
    local.tick(1.0);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(ready, c.ready);
    EXPECT_EQ(local.primary().isInitialized(), c.ready);
    auto config = local.primary().requestConfiguration();
    EXPECT_EQ(config.testDeviceIds.size(), 2u);
    EXPECT_EQ(static_cast<int>(config.tagForChildDirectedTreatment), -1);
  }
}

TEST_F(PrimaryAdsTest, AdInspectorFailsBeforeStartupAndOpensAfter) {
  Recorder rec;
  // An absent error means that the inspector opened, so both results become text that can be
  // compared.
  auto done = [&](std::optional<AdError> e) { rec.add(e ? "error:" + e->message : "opened"); };
  PrimaryAds::openAdInspector(done);
  frame();
  ASSERT_EQ(rec.events().size(), 1u);
  EXPECT_NE(rec.events()[0].find("error:"), std::string::npos);
  EXPECT_FALSE(ads.display().inspector());

  // Start-up accepts a null callback. The frame after it lets start-up finish before the inspector
  // is asked for again.
  PrimaryAds::initialize(nullptr);
  frame();
  rec.clear();
  PrimaryAds::openAdInspector(done);
  frame();
  EXPECT_EQ(rec.events(), (Events{"opened"}));
  ASSERT_TRUE(ads.display().inspector());
  ads.display().close();
  EXPECT_FALSE(ads.display().inspector());
}

TEST_F(PrimaryAdsTest, AppStateNotifierReachesSubscribersOnTheWorker) {
  Recorder rec;
  int id = AppStateNotifier::subscribe([&](AppState s) { rec.add(appStateName(s)); });
  ads.notifyAppState(AppState::Background);
  ads.notifyAppState(AppState::Foreground);
  frame();
  EXPECT_EQ(rec.events(), (Events{"Background", "Foreground"}));
  EXPECT_NE(rec.threads()[0], mainThread);
  // The id returned by subscribe is what ends the subscription. The third change is then not
  // recorded, and the count stays at two.
  AppStateNotifier::unsubscribe(id);
  ads.notifyAppState(AppState::Background);
  frame();
  EXPECT_EQ(rec.events().size(), 2u);
}

TEST_F(PrimaryAdsTest, AnAdOutlivingItsNetworkDoesNothing) {
  std::shared_ptr<FullScreenAd> ad;
  {
    // The queue is declared before the services that refer to it, so it is destroyed after them.
    // The ad pointer lives outside the block and outlasts both.
    MainQueue q;
    AdServices local(q);
    local.primary().loadInterstitial("u", {}, [&](std::shared_ptr<InterstitialAd> a, auto) { ad = a; });
    local.tick(1.0);
  }
  ASSERT_TRUE(ad);
  // The ad object itself is still valid, but it reports that it cannot be shown, and show and
  // destroy have to cope with the network being gone.
  EXPECT_FALSE(ad->canShowAd());
  std::static_pointer_cast<InterstitialAd>(ad)->show();  // must not crash
  ad->destroy();
}

TEST(PrimaryAdsStatic, WithoutANetworkCallsAreLoggedAndIgnored) {
  PrimaryAds::uninstall();
  LogCapture log;
  bool called = false;
  // Without a network the callback is dropped and not called with an error, so code waiting for an
  // answer would wait forever. A banner request gives a null pointer instead, which callers must
  // test.
  InterstitialAd::load("u", {}, [&](auto, auto) { called = true; });
  EXPECT_EQ(BannerView::create("b", kBannerSize, AdPosition::Top), nullptr);
  EXPECT_FALSE(called);
  EXPECT_TRUE(log.contains("Primary ad network is not installed; interstitial load ignored"));
}

TEST(PrimaryAdTexts, ErrorRewardAndValueTexts) {
  EXPECT_EQ((AdError{3, "house.ads", "No fill."}.text()), "Code: 3, Domain: house.ads, Message: No fill.");
  EXPECT_EQ((Reward{"coins", 10}.text()), "Reward(type: coins, amount: 10)");
  // A whole amount is printed without a decimal point, as in the line above, while a fraction
  // keeps its digits.
  EXPECT_EQ((Reward{"gems", 2.5}.text()), "Reward(type: gems, amount: 2.5)");
  EXPECT_STREQ(appStateName(AppState::Background), "Background");
  EXPECT_STREQ(appStateName(AppState::Foreground), "Foreground");
}

}  // namespace
}  // namespace sr::test
