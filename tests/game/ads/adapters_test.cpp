// The two network adapters: start-up, loads and their failures, the texts
// they report, and events of the primary network's own thread reaching the
// game only on the main loop.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ads_fixture.h"
#include "game/ads/AdvirtismentTimer.h"
#include "game/gameplay/GameController.h"

namespace sr::test {
namespace {

using game::AdmobAds;

using PrimaryAdapter = AdsWorld;
using SecondAdapter = AdsWorld;

TEST_F(PrimaryAdapter, StartsWithItsRequestConfigurationThenLoadsEachFullScreenFormat) {
  loadAdsScene();
  frames(1);
  // The configuration is read after a single frame, before the start-up has reported completion,
  // because it has to be in place when the network starts.
  RequestConfiguration config = ads->primary().requestConfiguration();
  ASSERT_EQ(config.testDeviceIds.size(), 2u);
  EXPECT_EQ(config.testDeviceIds[0], "SIMULATOR");
  EXPECT_EQ(config.testDeviceIds[1], admob()->testDeviceId);
  EXPECT_EQ(config.tagForChildDirectedTreatment, ChildDirectedTag::Unspecified);
  EXPECT_TRUE(ads->primary().pauseAppOnBackground());
  frames(2);
  EXPECT_TRUE(logged("Initialization complete."));
  EXPECT_EQ(admob()->statusText->text, "Requesting Rewarded ad.");
  const char* order[] = {"Requesting App Open ad.", "Requesting Interstitial ad.", "Requesting Rewarded ad."};
  std::size_t at = 0;
  // Finds the three requests in this order with any other lines between them. The test of at < 3
  // comes first so that order[3] is not read once all have been found.
  for (const auto& line : lines) {
    if (at < 3 && line.text == order[at]) ++at;
  }
  EXPECT_EQ(at, 3u);
  EXPECT_FALSE(logged("Requesting Banner ad."));  // banners load on request only
  EXPECT_TRUE(
      logged("House ads: loading interstitial for sirenroute/primary/interstitial (keywords: vantix-admob-sample)"));
  advance(1.0);
  EXPECT_TRUE(admob()->IsInterstitialLoaded());
  EXPECT_TRUE(admob()->isRewardedAdLoaded());
  EXPECT_TRUE(admob()->IsAppOpenAdAvailable());
}

TEST_F(PrimaryAdapter, TestModeUsesThePublishedTestUnitsForTheWholeRun) {
  loadAdsScene();
  // Set before the frames in which the adapter starts, since the loads made at start-up already
  // have to use the replaced units. The log line checked at the end shows that the new id reached
  // the network and not just the fields.
  admob()->isTestAdsEnabled = true;
  frames(3);
  EXPECT_EQ(admob()->BannerID, AdmobAds::kTestBannerId);
  EXPECT_EQ(admob()->LargeBannerID, AdmobAds::kTestBannerId);
  EXPECT_EQ(admob()->IOSBannerID, AdmobAds::kTestBannerId);
  EXPECT_EQ(admob()->AndroidInterstitalID, AdmobAds::kTestInterstitialId);
  EXPECT_EQ(admob()->IOSRewardedVideoID, AdmobAds::kTestRewardedId);
  EXPECT_EQ(admob()->AndroidRewarededInterstitalID, AdmobAds::kTestRewardedInterstitialId);
  EXPECT_EQ(admob()->IOSAppOpenID, AdmobAds::kTestAppOpenId);
  EXPECT_TRUE(logged(
      "House ads: loading interstitial for ca-app-pub-3940256099942544/1033173712 (keywords: vantix-admob-sample)"));
}

struct LoadCase {
  const char* name;
  LoadOutcome outcome;
  const char* line;  // what the interstitial load writes
};

// GoogleTest finds this function by argument-dependent lookup and uses it to print the parameter.
// Without it, a failure would show the struct as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class PrimaryLoad : public AdsWorld, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(PrimaryLoad, AFailedLoadIsLoggedAndLeavesNothingShowable) {
  // The outcome has to be set before the scene loads, because the adapter requests its
  // interstitial by itself during start-up.
  load(AdNetworkId::Primary, AdFormat::Interstitial, GetParam().outcome);
  loadAdsScene();
  advance(1.5);
  EXPECT_TRUE(logged(GetParam().line));
  EXPECT_FALSE(admob()->IsInterstitialLoaded());
  admob()->ShowInterstitialAd();
  EXPECT_TRUE(logged("Interstitial ad is not ready yet."));
  // Neither the failure nor the attempt to show causes another request. The second adapter behaves
  // differently: it asks again after a failed interstitial load.
  EXPECT_EQ(logCount("Requesting Interstitial ad."), 1);  // no retry
}

// The first two outcomes bring an error whose code and message are logged. The third brings
// neither an ad nor an error, so it gets a text of its own. The function at the end turns each
// name into the test's suffix, which GoogleTest requires to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Failures, PrimaryLoad,
    ::testing::Values(
        LoadCase{"nofill", LoadOutcome::NoFill,
                 "Interstitial ad failed to load an ad with error : Code: 3, Domain: house.ads, Message: No fill."},
        LoadCase{
            "error", LoadOutcome::Error,
            "Interstitial ad failed to load an ad with error : Code: 0, Domain: house.ads, Message: Internal error."},
        LoadCase{"empty", LoadOutcome::Empty,
                 "Unexpected error: Interstitial load event fired with null ad and null error."}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PrimaryAdapter, AReloadFollowedAtOnceByAShowFindsNothing) {
  loadAdsScene();
  advance(1.0);
  // The new request gives up the interstitial that was already loaded, straight away and not when
  // the replacement arrives. A show in between therefore finds nothing, and it isn't remembered
  // either: the new ad is loaded a second later but stays unshown.
  admob()->RequestAndLoadInterstitialAd();
  admob()->ShowInterstitialAd();
  advance(1.0);
  EXPECT_TRUE(logged("Interstitial ad is not ready yet."));
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::Interstitial), 0);
  EXPECT_TRUE(admob()->IsInterstitialLoaded());
}

TEST_F(PrimaryAdapter, ReportsAShowsEventsWithTheirTexts) {
  loadAdsScene();
  advance(1.0);
  // Drops the lines of the start-up, so that the counts below belong to this one show.
  lines.clear();
  admob()->ShowInterstitialAd();
  // Long enough for the ad to run and close by itself. A show takes about five seconds here, so a
  // shorter wait would miss the closing text.
  advance(6.0);
  // The text of the paid event breaks off after the value, so the helper has to accept it as part
  // of a longer line. Each event must appear exactly once, which would also reveal a handler that
  // had been attached twice.
  for (const char* text :
       {"Interstitial ad opening.", "Interstitial ad recorded an impression.",
        "Interstitial ad received a paid event. (currency: USD, value: 15000", "Interstitial ad closed."}) {
    EXPECT_EQ(logCount(text), 1) << text;
  }
  EXPECT_EQ(admob()->statusText->text, "Interstitial ad closed.");
  // A used interstitial cannot be shown again.
  admob()->ShowInterstitialAd();
  EXPECT_TRUE(logged("Interstitial ad is not ready yet."));
}

TEST_F(PrimaryAdapter, AnAppOpenAdExpiresAfterFourHours) {
  auto now = std::chrono::system_clock::now();
  // The clock reads the local variable by reference, so moving "now" moves the adapter's time
  // without running any frames. It stands still during the load, which makes the ad's age exactly
  // what is added afterwards.
  AdmobAds::setLocalClock([&] { return now; });
  loadAdsScene();
  advance(1.0);
  EXPECT_TRUE(admob()->IsAppOpenAdAvailable());
  // The two steps straddle the limit: the ad is 3 h 59 min 59 s old at the first check and 4 h 1 s
  // at the second.
  now += std::chrono::hours(4) - std::chrono::seconds(1);
  EXPECT_TRUE(admob()->IfIsAppOpenAdAvailable());
  now += std::chrono::seconds(2);
  EXPECT_FALSE(admob()->IsAppOpenAdAvailable());
  admob()->ShowAppOpenAd();
  frames(2);
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::AppOpen), 0);
}

// Going to the background is logged and shows nothing; coming back is what shows the ad. Both
// changes are followed by a few frames, since their effects are checked after the main loop has
// run.
TEST_F(PrimaryAdapter, AppStateForegroundShowsTheAppOpenAd) {
  loadAdsScene();
  advance(1.0);
  admob()->OnAppStateChanged(AppState::Background);
  frames(2);
  EXPECT_TRUE(logged("App State is Background"));
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::AppOpen), 0);
  admob()->OnAppStateChanged(AppState::Foreground);
  frames(2);
  EXPECT_TRUE(logged("App State is Foreground"));
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::AppOpen), 1);
}

TEST_F(PrimaryAdapter, AFailedStartUpIsReportedAsAFailure) {
  // Set before the scene loads because the adapter starts the network as soon as its scene runs. A
  // failed start-up must leave the completion text unwritten and must not lead to a loaded ad.
  ads->behaviour().setStartup(AdNetworkId::Primary, false, 0.0);
  loadAdsScene();
  advance(1.0);
  EXPECT_FALSE(logged("Initialization complete."));
  EXPECT_TRUE(logged("Initialization failed: Start-up failed: the house network is switched off."));
  EXPECT_FALSE(admob()->IsInterstitialLoaded());
}

TEST_F(PrimaryAdapter, AdInspectorReportsWhetherItOpened) {
  // The start-up is stretched to 5 s, so the first attempt to open the inspector falls before it
  // is done and the second one after it. Both attempts write "Open ad Inspector.", so only the
  // line that follows tells them apart.
  ads->behaviour().setStartup(AdNetworkId::Primary, true, 5.0);
  loadAdsScene();
  frames(1);
  admob()->OpenAdInspector();
  frames(2);
  EXPECT_TRUE(logged("Open ad Inspector."));
  bool refused = false;
  // Compared by its beginning, because the reason given by the network follows the colon.
  for (const auto& line : lines)
    refused = refused || line.text.rfind("ad Inspector failed to open with error: ", 0) == 0;
  EXPECT_TRUE(refused);  // not started yet
  advance(5.0);
  admob()->OpenAdInspector();
  frames(2);
  EXPECT_TRUE(logged("Ad Inspector opened successfully."));
  EXPECT_EQ(admob()->statusText->text, "Ad Inspector opened successfully.");
  EXPECT_TRUE(ads->display().inspector().has_value());
}

// Frames over real seconds, whatever the time scale (a dialog's 0.001 once read 38,376 fps).
TEST_F(PrimaryAdapter, FrameRateMeter) {
  loadAdsScene();
  EXPECT_FALSE(admob()->showFpsMeter) << "the shipped managers leave frame rates to the F3 readout";
  frames(1);
  EXPECT_FALSE(admob()->fpsMeter->object().activeSelf());
  admob()->showFpsMeter = true;
  // The meter has to divide by the real length of a frame. At scale 0.001 a game-time reading
  // would be a thousand times too high, and at 0 it would divide by zero. With real time, 1/60 s
  // gives 60 fps in all four passes.
  for (double scale : {1.0, 0.001, 0.01, 0.0}) {
    world.setTimeScale(scale);
    advance(2.0);
    EXPECT_TRUE(admob()->fpsMeter->object().activeSelf());
    EXPECT_EQ(admob()->fpsMeter->text, "60 fps") << "time scale " << scale;
    EXPECT_NEAR(admob()->deltaTime, 1.0 / 60.0, 1e-3);
  }
  admob()->showFpsMeter = false;
  frames(1);
  EXPECT_FALSE(admob()->fpsMeter->object().activeSelf());
}

// Status messages are log lines; the shipped managers keep their label off screen.
TEST_F(PrimaryAdapter, StatusMessagesStayOffScreen) {
  loadAdsScene();
  advance(2.0);
  // The reference is tested before it is followed, since the checks below go through it. Keeping
  // the label off screen must not stop its text from being updated, as other tests read the last
  // status there.
  ASSERT_NE(admob()->statusText.tryGet(), nullptr);
  EXPECT_FALSE(admob()->statusText->object().activeInHierarchy());
  EXPECT_EQ(admob()->statusText->text, "Requesting Rewarded ad.");
}

// Records where the adapter's hooks run.
class ThreadProbe : public Component {
 public:
  int calls = 0;
  std::thread::id thread;
  void Heard() {
    ++calls;
    thread = std::this_thread::get_id();
  }
  static void bind(Binder<ThreadProbe>& b) { b.field("calls", &ThreadProbe::calls).op("Heard", &ThreadProbe::Heard); }
};

TEST_F(PrimaryAdapter, EventsFromTheNetworksThreadReachTheGameOnTheMainLoop) {
  // Has to come before the scene is loaded: the scene names this type, and a type that isn't
  // registered is reported as unknown.
  Registry::instance().registerModule("ads_tests_threads", [](Registry& r) { r.add<ThreadProbe>("ThreadProbe"); });
  loadAdsScene(R"({"name": "Probe", "components": [{"type": "ThreadProbe"}]})");
  auto* probe = world.find<ThreadProbe>(true);
  Binding heard;
  heard.target.reset(&probe->object());
  heard.operation = "Heard";
  // Assigning a list replaces whatever was bound to the event, so the probe is the one listener
  // left on each.
  admob()->OnAdLoadedEvent = {heard};
  admob()->OnAdClosedEvent = {heard};
  advance(0.5);
  admob()->RequestBannerAd();
  advance(1.0);
  admob()->ShowInterstitialAd();
  advance(6.0);
  // Two calls in all, for a run that requests a banner and then shows an interstitial until it
  // closes. A higher count would mean an event was delivered twice.
  EXPECT_EQ(probe->calls, 2);
  EXPECT_EQ(probe->thread, std::this_thread::get_id());
  // Gives the check before it its meaning: the network really works on another thread, so the
  // calls must have been handed over to the main one.
  EXPECT_NE(ads->primary().workerThreadId(), std::this_thread::get_id());
  EXPECT_EQ(admob()->statusText->text, "Interstitial ad closed.");
}

// An adapter gone before its network answers: the answer reaches nothing.
TEST_F(PrimaryAdapter, AnAnswerAfterTheAdapterHasGoneReachesNothing) {
  // The answer takes 2 s, while the adapter is destroyed after about half a second. The 3 s that
  // follow let the answer arrive when there is nobody left to receive it.
  load(AdNetworkId::Primary, AdFormat::Interstitial, LoadOutcome::Ok, 2.0);
  loadAdsScene();
  advance(0.5);
  world.destroy(&admob()->object());
  frames(1);
  ASSERT_EQ(admob(), nullptr);
  advance(3.0);
  // The network's thread still writes its line; nothing after it runs, nothing fails.
  bool answered = false;
  for (const auto& line : lines) {
    answered = answered || line.text.rfind("Interstitial ad loaded with response : ", 0) == 0;
    // Checks the whole run and not just the late answer, so an error raised by a callback into the
    // destroyed adapter would show up here.
    EXPECT_NE(line.level, LogLevel::Error) << line.text;
  }
  EXPECT_TRUE(answered);
}

// The level controller's pacing timer: stopped while a primary interstitial
// shows, restarted when it closes. The controller is kept disabled so that
// no level starts around it.
TEST_F(PrimaryAdapter, AnInterstitialStopsThePacingTimerWhileItShows) {
  loadAdsScene(R"({"name": "Level", "components": [{"type": "GameController", "enabled": false}]})");
  // The controller is reached through its static instance, which is set even though the component
  // is disabled. The adapter needs it in order to find the timer.
  game::GameController* level = game::GameController::Instance.tryGet();
  ASSERT_NE(level, nullptr);
  advance(1.0);
  level->advirtismentTimer = game::AdvirtismentTimer(60.0f);
  level->advirtismentTimer.Start();
  admob()->ShowInterstitialAd();
  advance(1.0);
  EXPECT_FALSE(level->advirtismentTimer.isRunning);
  EXPECT_TRUE(logged("Avertisment timer has stopped!"));
  advance(5.0);
  EXPECT_TRUE(level->advirtismentTimer.isRunning);
  EXPECT_TRUE(logged("Avertisment timer has started!"));
  // The timer was first started at about 1 s, and the ad opened in the same moment. The ad closes
  // about 5 s later, so a start time above 5.5 s can come only from the restart at the close.
  EXPECT_GT(level->advirtismentTimer.startTime, 5.5f);  // restarted at the close, not at the opening
  // Without a level controller the adapter leaves the timer alone.
  world.destroyImmediate(&level->object());
  lines.clear();
  // The first interstitial has been used up, so another has to be loaded before the second show.
  admob()->RequestAndLoadInterstitialAd();
  advance(1.0);
  admob()->ShowInterstitialAd();
  advance(6.0);
  EXPECT_TRUE(logged("Interstitial ad closed."));
  EXPECT_FALSE(logged("Avertisment timer has started!"));
}

TEST_F(SecondAdapter, StartsWithThePlatformsGameIdAndLoadsItsUnits) {
  struct Platform {
    RuntimePlatform platform;
    const char* id;
  };
  // The desktop uses the same id as Android. Each pass configures the device before loading the
  // scene, because the adapter picks its id as it starts, and removes its adapter at the end so
  // that the next pass looks at a new one.
  for (Platform p : {Platform{RuntimePlatform::Android, "5184731"}, Platform{RuntimePlatform::IPhonePlayer, "5184730"},
                     Platform{RuntimePlatform::Desktop, "5184731"}}) {
    SCOPED_TRACE(runtimePlatformName(p.platform));
    DeviceSettings device;
    device.platform = p.platform;
    Device::configure(device);
    loadAdsScene();
    frames(1);
    EXPECT_EQ(vantix()->VantixAdId, p.id);
    EXPECT_TRUE(vantix()->isTestMode);
    EXPECT_EQ(vantix()->rewarded_AdUnitID, "rewardedVideo");
    world.destroyImmediate(&vantix()->object());
  }
  EXPECT_EQ(ads->second().gameId(), "5184731");  // the network keeps its first start-up
  EXPECT_TRUE(ads->second().testMode());
}

TEST_F(SecondAdapter, WithTheDefaultUnitsEveryLoadCountsAsTheRewardedOne) {
  loadAdsScene();
  // A newly made component supplies the defaults, so the test follows them if they change. The two
  // assertions then stop it if the units no longer share one id, which is what the rest depends
  // on.
  game::VantixAds defaults;
  vantix()->_InterstitialAndroidAdUnitId = defaults._InterstitialAndroidAdUnitId;
  vantix()->_BannerAndroidAdUnitId = defaults._BannerAndroidAdUnitId;
  ASSERT_EQ(vantix()->_RewardedAndroidAdUnitId, "rewardedVideo");
  ASSERT_EQ(defaults._InterstitialAndroidAdUnitId, "rewardedVideo");
  // The adapter waits a while before it loads: nothing has been requested after 0.6 s, so the ids
  // replaced above are the ones used.
  advance(0.6);
  EXPECT_FALSE(logged("Loading Ad: rewardedVideo"));
  advance(1.0);
  EXPECT_EQ(logCount("Loading Ad: rewardedVideo"), 2);
  EXPECT_EQ(ads->second().bannerPosition(), BannerPosition::TopCenter);
  EXPECT_TRUE(logged("Vantix ads Initialization Completed!"));
  // With one id for every unit, a finished load can't be told apart from a rewarded one. It sets
  // the rewarded flag and leaves isAdLoaded false, which is why the level-failed ad below is
  // refused.
  EXPECT_TRUE(vantix()->isRewardedAdLoaded);
  EXPECT_FALSE(vantix()->isAdLoaded);
  lines.clear();
  handler()->ShowLevelFailedAd();
  EXPECT_EQ(logCount("IsAd Loaded False"), 1);
  EXPECT_EQ(lines.front().level, LogLevel::Error);
  // The refused show asks for ads again, so two new loads follow the error line. They help a later
  // attempt; this one shows nothing, even after a second.
  EXPECT_EQ(logCount("Loading Ad: rewardedVideo"), 2);
  advance(1.0);
  EXPECT_EQ(shown(AdNetworkId::Second, AdFormat::Interstitial), 0);
}

TEST_F(SecondAdapter, FlagsFollowLoadsAndFailures) {
  loadAdsScene();
  // Gives the units different ids, so that each result can be matched to the format it belongs to.
  // With the defaults, every load would count as the rewarded one.
  distinctSecondUnits();
  load(AdNetworkId::Second, AdFormat::Interstitial, LoadOutcome::NoFill);
  load(AdNetworkId::Second, AdFormat::Rewarded, LoadOutcome::NoFill);
  advance(2.5);
  // A failed interstitial load is asked again at once, every time.
  EXPECT_GE(logCount("Error loading Ad Unit: video - NO_FILL - No fill for unit video."), 2);
  // The banner and the interstitial share this flag. A loaded banner sets it although the
  // interstitial keeps failing, and it falls again once the banner load fails as well.
  EXPECT_TRUE(vantix()->isAdLoaded);  // the banner loaded
  EXPECT_FALSE(vantix()->isRewardedAdLoaded);
  load(AdNetworkId::Second, AdFormat::Banner, LoadOutcome::NoFill);
  vantix()->LoadAd();
  advance(1.0);
  EXPECT_FALSE(vantix()->isAdLoaded);
}

TEST_F(SecondAdapter, AShowFailureIsLoggedAndChangesNoFlag) {
  show(AdNetworkId::Second, AdFormat::Rewarded, ShowOutcome::Failed, 0.5);
  loadAdsScene();
  advance(2.0);
  vantix()->ShowVantixRewardedAd();
  advance(1.0);
  EXPECT_TRUE(logged("Showing Ad: rewardedVideo"));
  bool failureLogged = false;
  for (const auto& line : lines)
    failureLogged = failureLogged || line.text.rfind("Error showing Ad Unit rewardedVideo: ", 0) == 0;
  EXPECT_TRUE(failureLogged);
  // The ad still counts as loaded after the failed show, so the flag tells whether a load
  // succeeded and not whether a show will.
  EXPECT_TRUE(vantix()->isRewardedAdLoaded);
}

TEST_F(SecondAdapter, BannerWhenReadyWaitsForTheStartUp) {
  // The start-up takes 2 s and the banner is asked for in the first moments. One second later
  // nothing is on screen; after 3.5 s the request has been carried out by itself, exactly once.
  ads->behaviour().setStartup(AdNetworkId::Second, true, 2.0);
  loadAdsScene();
  frames(1);
  vantix()->VantixBannerAad();
  advance(1.0);
  EXPECT_TRUE(ads->display().banners().empty());
  advance(2.5);
  EXPECT_EQ(shown(AdNetworkId::Second, AdFormat::Banner), 1);
}

TEST(AdvirtismentTimerTest, CountsRealTimeWhateverTheTimeScale) {
  // The timer is given no clock. It reads the engine's real time, which the frames of this world
  // move forward.
  World world;
  game::AdvirtismentTimer timer(60.0f);
  EXPECT_FALSE(timer.IsRunning());
  EXPECT_FLOAT_EQ(timer.duration, 60.0f);
  timer.Start();
  EXPECT_TRUE(timer.IsRunning());
  world.setTimeScale(0.001);
  // 59 s in frames of 1/60 s, all at a time scale of 0.001. Counted in game time the timer would
  // have reached just 0.059 s.
  for (int i = 0; i < 59 * 60; ++i) world.frame(1.0 / 60.0);
  EXPECT_FALSE(timer.IsFinished());
  EXPECT_NEAR(timer.GetElapsedTime(), 59.0f, 1e-2f);
  // One frame more than a second, about 60.02 s in total, so rounding in the summed clock can't
  // leave the timer just short of its 60 s.
  for (int i = 0; i < 61; ++i) world.frame(1.0 / 60.0);
  EXPECT_TRUE(timer.IsFinished());
  timer.Stop();
  EXPECT_TRUE(timer.IsFinished());  // stopped, yet finished: callers test IsRunning first
  timer.Reset();
  EXPECT_FALSE(timer.IsRunning());  // Reset leaves the flag alone
  EXPECT_FALSE(timer.IsFinished());
  EXPECT_NEAR(timer.GetElapsedTime(), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace sr::test
