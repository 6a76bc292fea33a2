// The lanes traffic drives on: two a road on the right of its middle line,
// junctions where an open road's end meets another road (the ending road
// gives way), turning places where it meets nothing, and the choice of way
// at each exit.
#include <gtest/gtest.h>

#include <random>

#include "game/gameplay/LaneGraph.h"

namespace sr::test {
namespace {

using game::LaneGraph;
using game::RoadLine;

// A square loop of 200 m a side (12 m wide) and a 10 m wide side road from its south side up to
// the middle, as the village has them.
std::vector<RoadLine> village() {
  RoadLine loop;
  loop.points = {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}, {-100, 0, -100}};
  loop.width = 12;
  loop.closed = true;
  RoadLine side;
  side.points = {{0, 0, -16}, {0, 0, -100}};
  side.width = 10;
  return {loop, side};
}

int turns(const LaneGraph& g) {
  int n = 0;
  for (const auto& l : g.lanes) n += l.turn;
  return n;
}

TEST(LaneGraph, TwoLanesARoadOnTheRightOfItsMiddle) {
  LaneGraph g = game::buildLaneGraph(village());
  ASSERT_GE(g.lanes.size(), 4u);
  // Along the loop's south side (+x), the right is -z: its lane runs 3 m (a quarter of 12) south.
  game::LanePose east = g.at(0, 100.0f);
  EXPECT_NEAR(east.point.z, -103.0f, 1e-3f);
  EXPECT_NEAR(east.direction.x, 1.0f, 1e-3f);
  game::LanePose west = g.at(1, g.nearestAlong(1, {0, 0, -100}));
  EXPECT_NEAR(west.point.z, -97.0f, 1e-3f);
  EXPECT_NEAR(west.direction.x, -1.0f, 1e-3f);
  EXPECT_TRUE(g.lanes[0].loop && g.lanes[1].loop);
  // A loop's lane wraps round; mitred corners keep it 3 m inside and outside the square.
  EXPECT_NEAR(g.lanes[0].length, 4 * 206.0f, 1.0f);
  EXPECT_NEAR(g.lanes[1].length, 4 * 194.0f, 1.0f);
  EXPECT_NEAR(g.at(0, g.lanes[0].length + 100.0f).point.x, east.point.x, 1e-2f);
  // Room to the verge: half the road, less the lane's offset and a car's half width and a margin.
  EXPECT_NEAR(g.lanes[0].verge, 6.0f - 3.0f - 0.95f - 0.15f, 1e-4f);
  EXPECT_NEAR(g.lanes[2].verge, 5.0f - 2.5f - 0.95f - 0.15f, 1e-4f);
}

TEST(LaneGraph, AnEndMeetingARoadIsAJunctionWhereItGivesWay) {
  LaneGraph g = game::buildLaneGraph(village());
  ASSERT_EQ(g.junctions.size(), 1u);
  EXPECT_EQ(g.junctions[0].minorRoad, 1);
  EXPECT_EQ(g.junctions[0].mainRoad, 0);
  EXPECT_NEAR(glm::length(g.junctions[0].point - Vec3(0, 0, -100)), 0.0f, 1e-3f);
  // The side road's lane towards the loop (its points' way, lane 2) stops at the loop's edge and
  // turns both ways onto it, giving way; both loop lanes may turn off into lane 3.
  const auto& in = g.lanes[2];
  ASSERT_EQ(in.exits.size(), 2u);
  for (const auto& x : in.exits) {
    EXPECT_NEAR(x.at, in.exits.front().at, 1e-4f);
    const auto& turn = g.lanes[static_cast<std::size_t>(x.lane)];
    EXPECT_TRUE(turn.turn && turn.givesWay);
    ASSERT_EQ(turn.exits.size(), 1u);
    int onto = turn.exits[0].lane;
    EXPECT_TRUE(onto == 0 || onto == 1);
    // The turn ends where the loop lane goes on from.
    EXPECT_LT(glm::length(g.at(onto, turn.exits[0].entry).point - turn.points.back()), 0.05f);
  }
  game::LanePose stop = g.at(2, in.exits.front().at);
  EXPECT_NEAR(stop.point.z, -100.0f + 7.0f, 0.05f);  // the loop's half width and a metre short of its middle
  for (int loopLane : {0, 1}) {
    int off = 0;
    for (const auto& x : g.lanes[static_cast<std::size_t>(loopLane)].exits) {
      const auto& turn = g.lanes[static_cast<std::size_t>(x.lane)];
      EXPECT_FALSE(turn.givesWay);
      off += turn.exits.at(0).lane == 3;
    }
    EXPECT_EQ(off, 1) << loopLane;
  }
}

TEST(LaneGraph, AnEndMeetingNothingTurnsRound) {
  LaneGraph g = game::buildLaneGraph(village());
  // The side road's north end: lane 3 (arriving there) U-turns into lane 2.
  const auto& arriving = g.lanes[3];
  ASSERT_EQ(arriving.exits.size(), 1u);
  const auto& uturn = g.lanes[static_cast<std::size_t>(arriving.exits[0].lane)];
  EXPECT_TRUE(uturn.turn);
  EXPECT_FALSE(uturn.givesWay);
  EXPECT_EQ(uturn.exits.at(0).lane, 2);
  // It stays on the road: within the strip's half width of the middle line and short of its end.
  for (const Vec3& p : uturn.points) {
    EXPECT_LE(std::abs(p.x), 5.0f);
    EXPECT_LE(p.z, -16.0f + 0.01f);
  }
  EXPECT_EQ(turns(g), 1 + 4);  // the turning place, and two turns each way at the junction
}

TEST(LaneGraph, RoadsThatMeetNothingHaveNoJunctions) {
  auto roads = village();
  roads[1].points = {{0, 0, -16}, {0, 0, -60}};  // ends 40 m short of the loop
  LaneGraph g = game::buildLaneGraph(roads);
  EXPECT_TRUE(g.junctions.empty());
  EXPECT_EQ(turns(g), 2);  // a turning place at each end
  EXPECT_TRUE(g.lanes[0].exits.empty());
  EXPECT_TRUE(game::buildLaneGraph({}).lanes.empty());
}

TEST(LaneGraph, TheWayOnAtEachExit) {
  LaneGraph g = game::buildLaneGraph(village());
  std::mt19937_64 rng(1);
  const auto& in = g.lanes[2];
  float stop = in.exits.front().at;
  // Short of the end nothing is taken; passing it, one of the two turns always is.
  EXPECT_EQ(game::chooseExit(in, 0.0f, stop - 0.1f, rng), -1);
  int left = 0, right = 0;
  for (int i = 0; i < 200; ++i) {
    int k = game::chooseExit(in, stop - 0.1f, stop + 0.2f, rng);
    ASSERT_GE(k, 0);
    (k == 0 ? left : right)++;
  }
  EXPECT_GT(left, 50);
  EXPECT_GT(right, 50);
  // A loop lane's turn-off is taken now and then, never forced, and found across the wrap.
  const auto& loop = g.lanes[0];
  ASSERT_EQ(loop.exits.size(), 1u);
  float at = loop.exits[0].at;
  int taken = 0;
  for (int i = 0; i < 300; ++i) taken += game::chooseExit(loop, at - 0.2f, at + 0.2f, rng) == 0;
  EXPECT_GT(taken, 50);
  EXPECT_LT(taken, 200);
  EXPECT_EQ(game::chooseExit(loop, at - 0.2f, at + 0.2f, rng, 0), -1);
  LaneGraph::Lane wrap = loop;
  wrap.exits = {{1.0f, 2, 0.0f}};
  int acrossStart = 0;
  for (int i = 0; i < 30; ++i) acrossStart += game::chooseExit(wrap, wrap.length - 0.5f, 1.5f, rng, 1) == 0;
  EXPECT_EQ(acrossStart, 30);
}

}  // namespace
}  // namespace sr::test
