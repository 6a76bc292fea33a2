// The free-mode countdown panel: "3", "2", "1", then the interstitial.
#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "game/ads/Adcountdown.h"

namespace sr::test {
namespace {

using Countdown = AdsWorld;

// Runs the countdown dialog in simulated time and checks its label, the moment it closes and the
// number of primary interstitials shown. A count starts with ActivatCountingPanel(); the ad is
// looked for one frame after the dialog has closed. The other tests disturb that course by closing
// the dialog early, slowing game time or leaving out scene references. Step times count from
// activation, so a loop pass advances by the difference: 1.3 - 0.1 = 1.2 s for the second step.
TEST_F(Countdown, CountsDownThenAsksForTheInterstitialAndCloses) {
  loadAdsScene();
  advance(1.0);
  handler()->ActivatCountingPanel();
  SceneObject* dialog = handler()->countdownDialog.get();
  Text* label = dialog->getComponent<game::Adcountdown>()->counting.get();
  struct Step {
    double at;  // seconds after activation
    const char* text;
  };
  double elapsed = 0;
  for (Step s : {Step{0.1, "3"}, Step{1.3, "2"}, Step{2.5, "1"}, Step{3.7, "1"}}) {
    advance(s.at - elapsed);
    elapsed = s.at;
    EXPECT_EQ(label->text, s.text) << "at " << s.at;
    EXPECT_TRUE(dialog->activeInHierarchy());
  }
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::Interstitial), 0);
  advance(0.2);
  EXPECT_FALSE(dialog->activeSelf());
  frames(1);
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::Interstitial), 1);
  // The next activation counts from 3 again.
  handler()->ActivatCountingPanel();
  EXPECT_EQ(label->text, "3");
}

TEST_F(Countdown, DeactivatingEndsTheCountWithoutAnAd) {
  loadAdsScene();
  advance(1.0);
  handler()->ActivatCountingPanel();
  advance(2.0);
  handler()->countdownDialog->setActive(false);
  // With the 2.0 s before it this makes 5.0 s, past the 3.9 s by which an undisturbed count has
  // closed, so a count still running would show its ad here.
  advance(3.0);
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::Interstitial), 0);
}

TEST_F(Countdown, APauseStretchesTheRestOfTheCount) {
  loadAdsScene();
  advance(1.0);
  handler()->ActivatCountingPanel();
  advance(1.3);
  world.setTimeScale(0.001);
  // Ten seconds at a scale of 0.001 add just 0.01 s of game time, too little to leave "2".
  advance(10.0);
  EXPECT_EQ(handler()->countdownDialog->getComponent<game::Adcountdown>()->counting->text, "2");
  world.setTimeScale(1.0);
  // The count now stands at 1.3 + 0.01 + 2.6 = 3.91 s of game time, just past its closing.
  advance(2.6);
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::Interstitial), 1);
}

// Scene data without the dialogs: the screens that ask go on, and a count
// without its panel still closes, so the next one starts again.
TEST_F(Countdown, MissingDialogsAreReportedAndSkipped) {
  ASSERT_TRUE(loadText("Bare", R"({"format": 1, "scene": "Bare", "objects": [
    {"name": "Ads", "components": [{"type": "AdsHandler", "countdownDialog": {"ref": "Dialog"}},
                                   {"type": "AdmobAds"}, {"type": "VantixAds"}]},
    {"name": "Dialog", "active": false, "components": [{"type": "Adcountdown"}]}]})"));
  advance(1.0);
  handler()->ShowAppOpenAd();
  EXPECT_TRUE(logged("AdsHandler: no AppopenAdDialog; the app-open ad comes without it"));
  advance(1.0);
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::AppOpen), 1);
  handler()->ActivatCountingPanel();
  advance(4.0);
  EXPECT_TRUE(logged("Adcountdown: no Countdown_panel; closing the dialog itself"));
  EXPECT_FALSE(find("Dialog")->activeSelf());
  handler()->countdownDialog.reset();
  handler()->ActivatCountingPanel();
  EXPECT_TRUE(logged("AdsHandler: no countdownDialog; the timed interstitial is skipped"));
}

}  // namespace
}  // namespace sr::test
