#pragma once
// The lanes traffic drives on, made from a map's roads when the scene starts:
// two lanes a road, one each way, a quarter of the road's width right of its
// middle line (traffic keeps to the right). Where an open road's end meets
// another road there is a junction: turns join the two, and the road that
// ends there gives way to the one it meets. An open end that meets nothing is
// a turning place: a U-turn joins its two lanes.
//
// Plain data, no scene: the traffic component reads it, the tests build it
// from hand-made road lines.
#include <cstdint>
#include <random>
#include <vector>

#include "game/gameplay/BackOnTheRoad.h"

namespace sr::game {

struct LanePose {
  Vec3 point{0.0f};
  Vec3 direction{0, 0, 1};  // level, the way traffic goes
  Vec3 right{1, 0, 0};      // level, towards the verge
};

struct LaneGraph {
  // A way off a lane: at `at` metres along it a car may (or, at the lane's end, must) go on
  // along `lane` from `entry` metres.
  struct Exit {
    float at = 0.0f;
    int lane = -1;
    float entry = 0.0f;
    bool forced = false;  // always taken: a turn back before a closed stretch
  };
  struct Lane {
    std::vector<Vec3> points;
    std::vector<float> along;  // metres from the first point to each point
    float length = 0.0f;
    bool loop = false;       // a closed road's lane: it runs on round
    bool turn = false;       // a short curve through a junction or a turning place
    bool givesWay = false;   // a turn onto a road with the right of way: wait at its start
    int road = -1;           // the road it follows (a turn: the road it leaves)
    int junction = -1;       // a turn through a junction: which one
    float verge = 0.0f;      // metres right of the lane's middle where a car stands clear of it
    float speed = 1.0f;      // of the traffic's cruising speed (turns are slower)
    std::vector<Exit> exits;  // by `at`
  };
  struct Junction {
    Vec3 point{0.0f};  // where the roads meet, on the main road's middle line
    int minorRoad = -1, mainRoad = -1;
  };
  std::vector<Lane> lanes;
  std::vector<Junction> junctions;

  // The pose `s` metres along a lane (wrapping round a loop, clamped otherwise); the
  // direction is taken over a few metres, so corners of the line turn smoothly.
  LanePose at(int lane, float s) const;
  // Metres along a lane nearest to p (across the ground), and the lane nearest to p of
  // those not turns (-1 without lanes).
  float nearestAlong(int lane, const Vec3& p) const;
  int nearestLane(const Vec3& p, const Vec3& heading) const;
  // Total length of the lanes that are not turns.
  float roadLaneLength() const;
};

struct LaneGraphSettings {
  float carHalfWidth = 0.95f;    // what the verge offset leaves room for
  float junctionReach = 4.0f;    // an open end this far past a road's edge still meets it
  float endTrim = 3.0f;          // a turning place's U-turn begins this far before the road's end
};

// Lanes, junctions and turns of a map's roads.
LaneGraph buildLaneGraph(const std::vector<RoadLine>& roads, const LaneGraphSettings& settings = {});

// A U-turn from `lane` at `at` metres along it onto the road's other lane, taken by every car that
// passes there (the road ahead is closed). The new turn's index, or -1 where the road has no other lane.
int addTurnBack(LaneGraph& graph, int lane, float at);

// Which way a car takes at the exits it passes between `from` and `to` metres along its lane
// (wrapping on a loop): the index into lane.exits, or -1 to stay on the lane. A forced exit is
// always taken; at the lane's end one of its end exits is; an optional turn is taken one time in `turnOdds`.
int chooseExit(const LaneGraph::Lane& lane, float from, float to, std::mt19937_64& rng, int turnOdds = 3);

}  // namespace sr::game
