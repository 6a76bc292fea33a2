// The façade's placement policy: which network serves each interstitial
// request in each state of the two networks, and what is reloaded after.
#include <gtest/gtest.h>

#include <tuple>

#include "ads_fixture.h"

namespace sr::test {
namespace {

using game::AdsHandler;

// Checks which network serves an interstitial request by running four requests against three
// primary and two second-network states, 24 cases in all, and comparing the result with the table
// in expected(). A case fixes the load outcomes first, then loads the scene, lets the networks
// answer, makes the request and counts shows and reloads. The AdsFacade tests after it cover
// behaviour that depends on time or on earlier calls: delayed reloads and shows, banner switching,
// the app-open dialog and a second façade.
enum class Net { Ready, NotReady, Failing };
const char* netName(Net n) { return n == Net::Ready ? "ready" : n == Net::NotReady ? "notready" : "failing"; }
// GoogleTest finds this overload by argument-dependent lookup and prints the state's name in
// failure messages instead of raw bytes.
void PrintTo(Net n, std::ostream* os) { *os << netName(n); }

// The request is held as a pointer to member, so one test body can make different calls on
// whichever façade the scene has produced.
struct Request {
  const char* name;
  void (AdsHandler::*call)();
};
// The suite picks entries by index through Range(0, 4), so a fifth entry would stay untested until
// that range grows with it.
const Request kRequests[] = {
    {"AdmobThenVantix", &AdsHandler::AdmobThenVantix},
    {"VantixInterstitial", &AdsHandler::VantixInterstitial},
    {"admobonly", &AdsHandler::admobonly},
    {"ShowLevelFailedAd", &AdsHandler::ShowLevelFailedAd},
};

struct Expected {
  int primaryShows;
  int secondShows;
  bool reloadScheduled;  // PreloadAdmobInterstitial pending
  bool secondReloaded;   // the second network's units asked for again
};

// NotReady and Failing both give false here, so the table demands the same placement whether a
// load has failed or has not been answered. For example, AdmobThenVantix with a failing primary
// and a ready second network gives {0, 1, false, false}.
Expected expected(const std::string& request, Net primary, Net second) {
  bool p = primary == Net::Ready;
  bool s = second == Net::Ready;
  if (request == "admobonly") return {p ? 1 : 0, 0, p, false};
  // This request never uses the primary, even a ready one. With the second network unready it
  // shows nothing and asks for that network's units again: {0, 0, false, true}.
  if (request == "ShowLevelFailedAd") return {0, s ? 1 : 0, false, !s};
  // Primary first, whatever the name says; the second network only when the primary has nothing.
  if (p) return {1, 0, true, false};
  // Reached when the primary is not ready, for AdmobThenVantix and VantixInterstitial alike.
  // Neither network is reloaded, even if nothing could be shown.
  return {0, s ? 1 : 0, false, false};
}

void setNetwork(AdsWorld& w, AdNetworkId network, Net state) {
  LoadOutcome outcome = state == Net::Ready      ? LoadOutcome::Ok
                        : state == Net::NotReady ? LoadOutcome::Silent
                                                 : LoadOutcome::Error;
  w.load(network, AdFormat::Interstitial, outcome);
  // The second network's banner gets the same outcome as its interstitial, so one Net value
  // describes both units.
  if (network == AdNetworkId::Second) w.load(network, AdFormat::Banner, outcome);
}

// The parameters are the index into kRequests, the primary's state and the second network's state,
// in the order Combine() supplies them.
class Placement : public AdsWorld, public ::testing::WithParamInterface<std::tuple<int, Net, Net>> {};

TEST_P(Placement, EachRequestInEachNetworkState) {
  const Request& request = kRequests[std::get<0>(GetParam())];
  Net primary = std::get<1>(GetParam());
  Net second = std::get<2>(GetParam());
  // The outcomes are set before the scene loads, so that the first loads already meet them.
  setNetwork(*this, AdNetworkId::Primary, primary);
  setNetwork(*this, AdNetworkId::Second, second);
  loadAdsScene();
  distinctSecondUnits();
  advance(2.0);  // both networks started and answered their first loads
  // These are assertions because the expectations below mean nothing if the networks did not reach
  // the states the case is named after.
  ASSERT_EQ(admob()->IsInterstitialLoaded(), primary == Net::Ready);
  ASSERT_EQ(vantix()->isAdLoaded, second == Net::Ready);

  // The first loads have already logged this line, so the request is judged by the increase, not
  // by the total.
  int reloadsBefore = logCount("Loading Ad: video");
  (handler()->*request.call)();
  // Read straight after the call, while the delayed reload is still pending; once it has run,
  // nothing would be left to see here.
  bool reload = handler()->isInvoking("PreloadAdmobInterstitial");
  int reloads = logCount("Loading Ad: video") - reloadsBefore;
  // Shows are counted a few frames after the request, which gives them time to start.
  frames(3);

  Expected want = expected(request.name, primary, second);
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::Interstitial), want.primaryShows);
  EXPECT_EQ(shown(AdNetworkId::Second, AdFormat::Interstitial), want.secondShows);
  EXPECT_EQ(reload, want.reloadScheduled);
  // Whether a reload happened is what counts; one request may log the line for more than one unit.
  EXPECT_EQ(reloads > 0, want.secondReloaded);
  // The façade itself says nothing; only the adapters log.
  EXPECT_FALSE(logged("Interstitial ad is not ready yet."));
}

INSTANTIATE_TEST_SUITE_P(AllStates, Placement,
                         ::testing::Combine(::testing::Range(0, 4),
                                            ::testing::Values(Net::Ready, Net::NotReady, Net::Failing),
                                            ::testing::Values(Net::Ready, Net::NotReady)),
                         [](const auto& param) {
                           // Gives names such as admobonly_primary_ready_second_notready.
                           // GoogleTest requires unique names of letters, digits and underscores,
                           // which is why netName() writes "notready" without a separator.
                           return std::string(kRequests[std::get<0>(param.param)].name) + "_primary_" +
                                  netName(std::get<1>(param.param)) + "_second_" + netName(std::get<2>(param.param));
                         });

using AdsFacade = AdsWorld;

// A primary show reloads 1.2 s of game time later: stretched by a slowed game.
TEST_F(AdsFacade, InterstitialReloadRunsOnScaledGameTime) {
  loadAdsScene();
  advance(1.0);
  ASSERT_TRUE(admob()->IsInterstitialLoaded());
  world.setTimeScale(0.5);
  int requests = logCount("Requesting Interstitial ad.");
  handler()->AdmobThenVantix();
  // At half speed 2.3 s are 1.15 s of game time, short of the 1.2 s delay; the further 0.2 s bring
  // it to 1.25 s and the request goes out.
  advance(2.3);
  EXPECT_EQ(logCount("Requesting Interstitial ad."), requests);
  advance(0.2);
  EXPECT_EQ(logCount("Requesting Interstitial ad."), requests + 1);
  // The showing interstitial is let finish: its close still arrives.
  advance(4.0);
  EXPECT_TRUE(logged("Interstitial ad closed."));
  advance(1.0);
  EXPECT_TRUE(admob()->IsInterstitialLoaded());
}

TEST_F(AdsFacade, InvokedAdmobOnlyShowsOneSecondLater) {
  loadAdsScene();
  advance(1.0);
  handler()->InvokedAdmobOnly();
  // The two checks bracket the delay: no show after 0.9 s, one after 1.1 s.
  advance(0.9);
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::Interstitial), 0);
  advance(0.2);
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::Interstitial), 1);
}

// Each request replaces the banner it asks for and hides the other one.
TEST_F(AdsFacade, BannersSwitchBetweenTopAndLarge) {
  loadAdsScene();
  advance(0.5);
  handler()->ShowBannerOnTop();
  advance(1.0);
  EXPECT_EQ(readPath(*admob(), "bannerView").text(), "visible");
  handler()->ShowLargeBanner();
  advance(1.0);
  EXPECT_EQ(readPath(*admob(), "bannerView").text(), "hidden");
  EXPECT_EQ(readPath(*admob(), "LargebannerView").text(), "visible");
  EXPECT_EQ(admob()->LargebannerView->size(), kMediumRectangleSize);
  EXPECT_EQ(admob()->LargebannerView->position(), AdPosition::TopRight);
  // Holding the old view keeps it alive after the façade has replaced it, so its destruction can
  // still be checked.
  auto firstTop = admob()->bannerView;
  handler()->ShowBannerOnTop();
  advance(1.0);
  EXPECT_TRUE(firstTop->isDestroyed());
  EXPECT_EQ(readPath(*admob(), "bannerView").text(), "visible");
  EXPECT_EQ(readPath(*admob(), "LargebannerView").text(), "hidden");
  EXPECT_EQ(admob()->bannerView->position(), AdPosition::Top);
  // The display lists one banner although the large view still exists, because that view is
  // hidden.
  EXPECT_EQ(ads->display().banners().size(), 1u);
  // Top, large and top again make three requests: returning to the top banner loads a new one
  // instead of uncovering the hidden one.
  EXPECT_EQ(logCount("Requesting Banner ad."), 3);
}

TEST_F(AdsFacade, AppOpenAdShowsAfterItsDialog) {
  loadAdsScene();
  advance(1.0);
  ASSERT_TRUE(admob()->IsAppOpenAdAvailable());
  handler()->ShowAppOpenAd();
  EXPECT_TRUE(handler()->AppopenAdDialog->activeInHierarchy());
  // The dialog closes between 0.85 s and 0.95 s, and the ad follows within two frames of that, so
  // the two never need to be checked in the same frame.
  advance(0.85);
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::AppOpen), 0);
  advance(0.1);
  EXPECT_FALSE(handler()->AppopenAdDialog->activeInHierarchy());
  frames(2);
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::AppOpen), 1);
  EXPECT_TRUE(admob()->isShowingAppOpenAd);
  // While it shows, a second request finds nothing available.
  handler()->ShowAppOpenAd();
  EXPECT_FALSE(handler()->AppopenAdDialog->activeSelf());
  advance(5.5);
  EXPECT_TRUE(logged("App Open ad dismissed."));
  EXPECT_FALSE(admob()->isShowingAppOpenAd);
  EXPECT_EQ(readPath(*admob(), "appOpenAd").text(), "none");
  // Loaded once per run: nothing to show again.
  handler()->ShowAppOpenAd();
  advance(1.0);
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::AppOpen), 1);
}

TEST_F(AdsFacade, AppOpenAdWithoutAnAdDoesNothingAndNeverRetries) {
  load(AdNetworkId::Primary, AdFormat::AppOpen, LoadOutcome::NoFill);
  loadAdsScene();
  advance(1.0);
  handler()->ShowAppOpenAd();
  EXPECT_FALSE(handler()->AppopenAdDialog->activeSelf());
  // With no delayed call pending, neither a show nor a retry can follow later.
  EXPECT_FALSE(handler()->isInvoking());
  EXPECT_TRUE(logged("App open ad failed to load an ad with error : Code: 3, Domain: house.ads, Message: No fill."));
}

TEST_F(AdsFacade, SecondFacadeIsRefusedAndTheFirstKeepsServing) {
  loadAdsScene(R"({"name": "Later", "components": [{"type": "AdsHandler"}]})");
  EXPECT_EQ(logCount("Already Instance defined"), 1);
  AdsHandler* first = handler();
  EXPECT_EQ(&first->object(), find("AdsManager"));
  EXPECT_TRUE(find("Later")->activeInHierarchy());
  // The managers survive a scene load; a scene bringing them again keeps the first ones.
  advance(1.0);
  // The ad object itself is kept for comparison: if the second scene's managers took over or
  // loaded again, the pointer would differ.
  auto held = admob()->interstitialAd;
  ASSERT_TRUE(held);
  // Clearing the log makes the counts below cover the second scene alone; the refusal of "Later"
  // would otherwise be counted too.
  lines.clear();
  world.content().addScene(
      "Again", R"({"format": 1, "scene": "Again", "objects": [{"name": "AdsManager", "template": "AdsManager"}]})");
  ASSERT_TRUE(world.loadSceneNow("Again"));
  frames(2);
  EXPECT_EQ(handler(), first);
  EXPECT_EQ(logCount("Already Instance defined"), 1);
  EXPECT_EQ(world.findAll<game::AdmobAds>(true).size(), 1u);
  EXPECT_EQ(admob()->interstitialAd, held);
  EXPECT_FALSE(logged("Requesting Interstitial ad."));
}

TEST_F(AdsFacade, KeepsTheScreenOn) {
  loadAdsScene();
  // Checked before the first frame, so the setting is seen to come from that frame and not from an
  // earlier test.
  EXPECT_NE(Device::sleepTimeout(), kSleepNever);
  frames(1);
  EXPECT_EQ(Device::sleepTimeout(), kSleepNever);
}

}  // namespace
}  // namespace sr::test
