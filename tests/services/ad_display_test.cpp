/*
 * Drives an AdDisplay directly, without networks or a frame loop, so the tests set the time
 * themselves with setNow. It keeps three separate things: counts of shown ads, one full-screen
 * card at a time and a list of banners.
 */
#include <gtest/gtest.h>

#include "engine/services/ad_display.h"

namespace sr {
namespace {

TEST(AdDisplay, ShownCountsSinceTheLastMark) {
  AdDisplay d;
  d.countShown(AdNetworkId::Primary, AdFormat::Interstitial);
  d.countShown(AdNetworkId::Primary, AdFormat::Interstitial);
  d.countShown(AdNetworkId::Second, AdFormat::Interstitial);
  EXPECT_EQ(d.shownCount(AdNetworkId::Primary, AdFormat::Interstitial), 2);
  // A mark restarts shownCount but not shownTotal, which is why the total reaches 3 below.
  d.mark();
  EXPECT_EQ(d.shownCount(AdNetworkId::Primary, AdFormat::Interstitial), 0);
  d.countShown(AdNetworkId::Primary, AdFormat::Interstitial);
  EXPECT_EQ(d.shownCount(AdNetworkId::Primary, AdFormat::Interstitial), 1);
  EXPECT_EQ(d.shownTotal(AdNetworkId::Primary, AdFormat::Interstitial), 3);
  EXPECT_EQ(d.shownCount(AdNetworkId::Second, AdFormat::Rewarded), 0);
}

TEST(AdDisplay, CardCountsDownAndCloses) {
  AdDisplay d;
  d.setNow(10);
  FullScreenDraw card;
  card.title = "Advertisement";
  bool closed = false;
  // The card ends at time 15 and belongs to token 7, which endFullScreen must be given to take it
  // down.
  ASSERT_TRUE(d.beginFullScreen(card, 15, 7, [&] { closed = true; }));
  EXPECT_FALSE(d.beginFullScreen(card, 15, 8, nullptr)) << "one card at a time";
  d.setNow(11.5);
  auto shown = d.fullScreen();
  ASSERT_TRUE(shown);
  // 15 - 11.5 leaves 3.5 s, and the text rounds up to 4.
  EXPECT_DOUBLE_EQ(shown->secondsLeft, 3.5);
  EXPECT_EQ(shown->countdownText, "Closes in 4 s");
  EXPECT_EQ(shown->closeLabel, "Close");
  d.setNow(11);  // the clock never runs back
  EXPECT_DOUBLE_EQ(d.fullScreen()->secondsLeft, 3.5);
  EXPECT_FALSE(d.endFullScreen(8)) << "someone else's token";
  d.close();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(d.fullScreen());
  d.close();  // nothing up: nothing happens
}

TEST(AdDisplay, BannersAreKeyedByNetworkAndId) {
  AdDisplay d;
  d.putBanner({1, AdNetworkId::Primary, ScreenAnchor::TopCenter, 320, 50, "Advertisement", "a"});
  d.putBanner({1, AdNetworkId::Second, ScreenAnchor::BottomCenter, 320, 50, "Advertisement", "b"});
  // Same network and id as the first banner, so it replaces that one and the list stays at two.
  d.putBanner({1, AdNetworkId::Primary, ScreenAnchor::TopRight, 300, 250, "Advertisement", "c"});
  auto list = d.banners();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].adUnitId, "c");
  d.removeBanner(AdNetworkId::Primary, 1);
  ASSERT_EQ(d.banners().size(), 1u);
  EXPECT_EQ(d.banners()[0].network, AdNetworkId::Second);
}

}  // namespace
}  // namespace sr
