// Rewarded videos: the coins a completed video pays through the façade's
// callback, from either network, and what a skipped or failed one pays.
#include <gtest/gtest.h>

#include <thread>

#include "ads_fixture.h"
#include "engine/core/reflect.h"
#include "game/ads/RewardsScript.h"

namespace sr::test {
namespace {

using game::AdCallback;
using game::RewardsScript;

// Stands in for the garage: stores its reward operation, as the offer does.
class RewardProbe : public Component {
 public:
  int paid = 0;
  void Pay() {
    ++paid;
    RewardsScript::Instance()->GiveReward();
  }
  static void bind(Binder<RewardProbe>& b) { b.field("paid", &RewardProbe::paid).op("Pay", &RewardProbe::Pay); }
};

struct Rewards : AdsWorld {
  Rewards() {
    Registry::instance().registerModule("ads_tests_rewards", [](Registry& r) { r.add<RewardProbe>("RewardProbe"); });
  }
  RewardProbe* probe = nullptr;
  // sharedUnitNames: the second network's units all carry its default name.
  void offer(bool sharedUnitNames = false) {
    loadAdsScene(R"({"name": "Garage", "components": [{"type": "RewardProbe"}]})");
    probe = world.find<RewardProbe>(true);
    ASSERT_NE(probe, nullptr);
    if (sharedUnitNames) {
      vantix()->_InterstitialAndroidAdUnitId = vantix()->_RewardedAndroidAdUnitId;
      vantix()->_BannerAndroidAdUnitId = vantix()->_RewardedAndroidAdUnitId;
    }
    advance(2.0);
    handler()->AsssignandGiveReward(AdCallback::of(probe, &RewardProbe::Pay, "Pay"));
  }
};

struct Case {
  const char* name;
  AdNetworkId network;
  ShowOutcome outcome;
  int coins;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RewardedShow : public Rewards, public ::testing::WithParamInterface<Case> {};

TEST_P(RewardedShow, PaysOnlyForAVideoWatchedToTheEnd) {
  const Case& c = GetParam();
  show(c.network, AdFormat::Rewarded, c.outcome, 2.0);
  offer();
  if (c.network == AdNetworkId::Primary) {
    ASSERT_TRUE(admob()->isRewardedAdLoaded());
    handler()->ShowRewardedVideo_Applovin();
  } else {
    ASSERT_TRUE(vantix()->VantixRewardedAdReady());
    handler()->ShowRewardedVideo_Vantix();
  }
  advance(4.0);
  EXPECT_EQ(shown(c.network, AdFormat::Rewarded), c.outcome == ShowOutcome::Failed ? 0 : 1);
  EXPECT_EQ(coins(), c.coins);
  EXPECT_EQ(probe->paid, c.coins / 500);
  // The callback stays stored after it has run.
  EXPECT_EQ(readPath(*handler(), "RewardedAdCompleteCalback").text(), "RewardProbe.Pay");
  if (c.network == AdNetworkId::Second) {
    // Its flag is never cleared by a show; only a completed one reloads the unit.
    EXPECT_TRUE(vantix()->isRewardedAdLoaded);
    EXPECT_EQ(ads->second().unitLoaded("rewardedVideo"), c.coins > 0);
    EXPECT_EQ(logged("Vantix Ads Rewarded Ad Completed"), c.coins > 0);
  } else {
    // Loaded once per run: after its show the primary network has no video.
    EXPECT_FALSE(admob()->isRewardedAdLoaded());
  }
}

INSTANTIATE_TEST_SUITE_P(BothNetworks, RewardedShow,
                         ::testing::Values(Case{"primary_completed", AdNetworkId::Primary, ShowOutcome::Completed, 500},
                                           Case{"primary_skipped", AdNetworkId::Primary, ShowOutcome::Skipped, 0},
                                           Case{"primary_failed", AdNetworkId::Primary, ShowOutcome::Failed, 0},
                                           Case{"second_completed", AdNetworkId::Second, ShowOutcome::Completed, 500},
                                           Case{"second_skipped", AdNetworkId::Second, ShowOutcome::Skipped, 0},
                                           Case{"second_indeterminate", AdNetworkId::Second, ShowOutcome::Indeterminate,
                                                0},
                                           Case{"second_failed", AdNetworkId::Second, ShowOutcome::Failed, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

// The primary network is preferred; once its one video is used, the second serves.
TEST_F(Rewards, VantixRewardedAdPrefersThePrimaryThenFallsBack) {
  offer();
  handler()->VantixRewardedAd();
  advance(7.0);
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::Rewarded), 1);
  EXPECT_EQ(coins(), 500);
  handler()->VantixRewardedAd();
  advance(7.0);
  EXPECT_EQ(shown(AdNetworkId::Second, AdFormat::Rewarded), 1);
  EXPECT_EQ(coins(), 1000);
}

TEST_F(Rewards, NothingStoredPaysNothing) {
  loadAdsScene();
  advance(2.0);
  EXPECT_EQ(readPath(*handler(), "RewardedAdCompleteCalback").text(), "none");
  handler()->VantixRewardedAd();
  advance(7.0);
  EXPECT_EQ(shown(AdNetworkId::Primary, AdFormat::Rewarded), 1);
  EXPECT_EQ(coins(), 0);
}

// The garage may be gone when the reward arrives: nothing reaches it.
TEST_F(Rewards, ARewardAfterItsScreenHasGoneReachesNothing) {
  offer();
  handler()->ShowRewardedVideo_Vantix();
  world.destroy(&probe->object());
  probe = nullptr;
  advance(7.0);
  EXPECT_EQ(coins(), 0);
  EXPECT_EQ(readPath(*handler(), "RewardedAdCompleteCalback").text(), "gone");
  EXPECT_TRUE(logged("Vantix Ads Rewarded Ad Completed"));
}

// A network reporting one completion twice, or a completion of a show the
// game never asked for, pays once.
TEST_F(Rewards, ARepeatedCompletionPaysOnce) {
  offer();
  handler()->ShowRewardedVideo_Vantix();
  advance(7.0);
  ASSERT_EQ(coins(), 500);
  vantix()->onShowComplete("rewardedVideo", ShowCompletionState::Completed);
  EXPECT_EQ(coins(), 500);
  EXPECT_EQ(logCount("Vantix Ads Rewarded Ad Completed"), 1);
}

// With every unit named alike, an interstitial show of the second network
// completes under the rewarded name: it reloads and pays nothing.
TEST_F(Rewards, ACompletedInterstitialNeverPays) {
  offer(true);
  vantix()->isAdLoaded = true;
  handler()->ShowLevelFailedAd();
  advance(7.0);
  EXPECT_EQ(shown(AdNetworkId::Second, AdFormat::Rewarded) + shown(AdNetworkId::Second, AdFormat::Interstitial), 1);
  EXPECT_EQ(coins(), 0);
  EXPECT_FALSE(logged("Vantix Ads Rewarded Ad Completed"));
}

// A rewarded video whose network reports the reward twice, from a thread of its own.
class TwiceRewarded : public RewardedAd {
 public:
  void setEvents(FullScreenEvents) override {}
  bool canShowAd() const override { return !shown_; }
  void destroy() override {}
  bool isDestroyed() const override { return false; }
  std::string adUnitId() const override { return "twice"; }
  std::optional<ResponseInfo> responseInfo() const override { return std::nullopt; }
  void show(std::function<void(const Reward&)> onReward) override {
    shown_ = true;
    std::thread network([onReward] {
      onReward(Reward{"coins", 10});
      onReward(Reward{"coins", 10});
    });
    network.join();
  }

 private:
  bool shown_ = false;
};

TEST_F(Rewards, APrimaryRewardReportedTwicePaysOnceOnTheMainLoop) {
  offer();
  admob()->rewardedAd = std::make_shared<TwiceRewarded>();
  handler()->ShowRewardedVideo_Applovin();
  EXPECT_EQ(coins(), 0);  // nothing is paid on the network's thread
  EXPECT_EQ(logCount("Reward(type: coins, amount: 10)hello World Rewarded Ad!"), 2);
  frames(1);
  EXPECT_EQ(coins(), 500);
  EXPECT_EQ(probe->paid, 1);
  EXPECT_TRUE(logged("Rewarded ad: a second reward for the same video was ignored"));
}

TEST(RewardsScriptTest, GiveRewardAddsFiveHundredToTheStoredTotal) {
  registerEverythingForGameTests();
  MemoryPrefStore prefs;
  Prefs::Scope scope{prefs};
  World world;
  RewardsScript* payer = RewardsScript::Instance();
  ASSERT_NE(payer, nullptr);
  EXPECT_EQ(RewardsScript::Instance(), payer);
  world.content().addScene("Elsewhere", R"({"format": 1, "scene": "Elsewhere", "objects": []})");
  ASSERT_TRUE(world.loadSceneNow("Elsewhere"));
  EXPECT_EQ(RewardsScript::Instance(), payer);  // it survived the load
  payer->GiveReward();
  EXPECT_EQ(game::keys::TotalCoins.get(), 500);
  payer->GiveReward_Vantix();
  EXPECT_EQ(game::keys::TotalCoins.get(), 1000);
}

}  // namespace
}  // namespace sr::test
