// The guidance arrow's bearing and the best-time rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/prefs/pref_store.h"
#include "game/core/prefs_keys.h"
#include "game/gameplay/BestTimes.h"
#include "game/gameplay/Guidance.h"
#include "game/gameplay/Minimap.h"

namespace sr::game {
namespace {

struct BearingCase {
  const char* what;
  Vec3 position, forward, target;
  // Signed angle from the heading to the target: 0 is straight ahead and positive is to the right.
  // With +z ahead, +x is the right-hand side.
  float degrees;
};

TEST(GuidanceBearing, PointsAtTheTargetFromEachPose) {
  // Just the horizontal parts count. From (5,0,5) to (5,0,20) the offset is 15 along +z, which
  // lies left of a +x heading, hence -90. A target straight overhead has no horizontal direction
  // and gives 0.
  const BearingCase cases[] = {
      {"ahead", {0, 0, 0}, {0, 0, 1}, {0, 0, 50}, 0.0f},
      {"right", {0, 0, 0}, {0, 0, 1}, {30, 0, 0}, 90.0f},
      {"left", {0, 0, 0}, {0, 0, 1}, {-30, 0, 0}, -90.0f},
      {"behind", {0, 0, 0}, {0, 0, 1}, {0, 0, -5}, 180.0f},
      {"ahead right", {0, 0, 0}, {0, 0, 1}, {10, 0, 10}, 45.0f},
      {"heading east, target north", {5, 0, 5}, {1, 0, 0}, {5, 0, 20}, -90.0f},
      {"heading west, target north", {0, 0, 0}, {-1, 0, 0}, {0, 0, 20}, 90.0f},
      {"height ignored", {0, 0, 0}, {0, 0, 1}, {0, 40, 10}, 0.0f},
      {"pitched heading", {0, 0, 0}, {0, 0.6f, 0.8f}, {10, 0, 0}, 90.0f},
      {"target overhead", {3, 0, 3}, {0, 0, 1}, {3, 9, 3}, 0.0f},
  };
  for (const auto& c : cases) {
    float got = bearingToTarget(c.position, c.forward, c.target);
    // 180 and -180 are the same direction, so the sign is left open for a target behind.
    if (std::fabs(c.degrees) == 180.0f) EXPECT_NEAR(std::fabs(got), 180.0f, 1e-3f) << c.what;
    else EXPECT_NEAR(got, c.degrees, 1e-3f) << c.what;
  }
}

TEST(MinimapMarker, SitsWhereTheTargetIsAndStaysOnTheMap) {
  struct Case {
    const char* what;
    Vec3 target;
    Vec2 expected;
  };
  const Vec3 centre{100, 5, -50};
  // Offsets are divided by 70, with z becoming the map's y: 35 east gives 0.5. Far south-east is
  // (700, -350), or (10, -5) after dividing; both parts shrink by 0.9 / 10 to (0.9, -0.45), which
  // keeps the direction.
  const Case cases[] = {
      {"on the vehicle", {100, 0, -50}, {0, 0}},
      {"east, half way", {135, 0, -50}, {0.5f, 0}},
      {"north-west inside", {86, 40, -36}, {-0.2f, 0.2f}},
      {"far north: held at the edge", {100, 0, 650}, {0, 0.9f}},
      {"far south-east: along its direction", {800, 0, -400}, {0.9f, -0.45f}},
  };
  for (const auto& c : cases) {
    Vec2 got = mapPosition(centre, c.target, 70.0f, 0.9f);
    EXPECT_NEAR(got.x, c.expected.x, 1e-4f) << c.what;
    EXPECT_NEAR(got.y, c.expected.y, 1e-4f) << c.what;
  }
  // A map size of zero must not be divided by; the marker sits at the centre instead.
  EXPECT_EQ(mapPosition(centre, {500, 0, 0}, 0.0f, 0.9f), Vec2(0.0f)) << "no map size";
}

TEST(BestTimes, FormatsMinutesSecondsAndTenths) {
  // Tenths are cut off, not rounded, so 59.99 stays 0:59.9 and does not show as sixty seconds.
  // Negative and NaN times show as zero.
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0:00.0"},
      {14.16f, "0:14.1"},
      {59.99f, "0:59.9"},
      {60.0f, "1:00.0"},
      {125.55f, "2:05.5"},
      {-3.0f, "0:00.0"},
      {std::numeric_limits<float>::quiet_NaN(), "0:00.0"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(formatLapTime(seconds), text) << seconds;
}

struct BestTimeStore : ::testing::Test {
  MemoryPrefStore store;
  // Members are built in order and destroyed in reverse, so the scope has to follow the store it
  // points to.
  Prefs::Scope scope{store};
};

TEST_F(BestTimeStore, KeptOnlyWhenBeaten) {
  struct Step {
    float offered;
    bool kept;
    float bestAfter;
  };
  // The steps build on each other: each offer meets the best time left by the steps before it.
  const Step steps[] = {
      {42.0f, true, 42.0f},  // the first completion is always a best
      {50.0f, false, 42.0f},
      {42.0f, false, 42.0f},  // slower or equal: stays
      {41.5f, true, 41.5f},
      {0.0f, false, 41.5f},
      {-1.0f, false, 41.5f},  // no time at all is never a best
      {std::numeric_limits<float>::infinity(), false, 41.5f},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(offerBestTime(1, 3, s.offered), s.kept) << s.offered;
    EXPECT_FLOAT_EQ(storedBestTime(1, 3).value_or(-1.0f), s.bestAfter) << s.offered;
  }
  // Per environment and level: nothing else was written.
  EXPECT_FALSE(storedBestTime(0, 3));
  EXPECT_FALSE(storedBestTime(1, 2));
  // Times are saved under this name, environment first and then level; another format would leave
  // saved times unread.
  EXPECT_EQ(bestTimeKey(1, 3), "BestTime1_3");
}

TEST_F(BestTimeStore, ANonsenseStoredValueCountsAsNone) {
  store.setFloat(bestTimeKey(2, 0), -5.0f);
  EXPECT_FALSE(storedBestTime(2, 0));
  store.setString(bestTimeKey(2, 1), "fast");
  EXPECT_FALSE(storedBestTime(2, 1));
  // As a plain number -5 would beat 30, so the stored value has to be discarded before comparing.
  EXPECT_TRUE(offerBestTime(2, 0, 30.0f));
  EXPECT_FLOAT_EQ(*storedBestTime(2, 0), 30.0f);
}

}  // namespace
}  // namespace sr::game
