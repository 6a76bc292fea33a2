/*
 * Builds a network of directed lanes from road centre lines and answers position queries on it.
 * Each road gives two lanes, and turns at junctions and dead ends are added behind them as short
 * lanes of their own, joined by exits that hold a distance on the lane left and one on the lane
 * entered. Positions are given as a lane index and a distance along that lane, which `at` turns
 * into a pose and nearestAlong finds from a point. chooseExit decides where a car leaves a lane
 * and relies on road lanes keeping their exits sorted by distance.
 */
#include "game/gameplay/LaneGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sr::game {

namespace {

constexpr float kTurnIn = 9.0f;      // metres along the main road a turn begins before (or ends after) the junction
constexpr float kTurnSpeed = 0.55f;  // of the cruising speed through a turn
constexpr float kUTurnSpeed = 0.35f;

// Drops the height; the y of the result is the world's z.
Vec2 flat(const Vec3& v) { return Vec2(v.x, v.z); }

// Flattens and normalizes; a vector with no ground part becomes +z, so callers get a unit
// direction in any case.
Vec3 level(Vec3 v) {
  v.y = 0.0f;
  float l = glm::length(v);
  return l > 1e-5f ? v / l : Vec3(0, 0, 1);
}

// The driver's right, looking along dir (facing +z, right is +x).
Vec3 rightOf(const Vec3& dir) { return Vec3(dir.z, 0.0f, -dir.x); }

// Fills the running distance at each point, ground plane only, so slopes add nothing: (0,0,0),
// (3,5,4), (3,5,10) gives 0, 5, 11. Must run once the points are final, since `at` and
// nearestAlong index `along` in step with `points`.
void measure(LaneGraph::Lane& lane) {
  lane.along.assign(lane.points.size(), 0.0f);
  float total = 0.0f;
  for (std::size_t i = 1; i < lane.points.size(); ++i) {
    total += glm::length(flat(lane.points[i] - lane.points[i - 1]));
    lane.along[i] = total;
  }
  lane.length = total;
}

// The road's line moved `offset` metres to the right of the way its points run, corners mitred.
std::vector<Vec3> offsetLine(const std::vector<Vec3>& pts, float offset, bool closed) {
  std::vector<Vec3> out;
  const std::size_t n = pts.size();
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // A closed line is taken to repeat its first point at the end, so the neighbour across the
    // seam is the last but one here and the second point below.
    Vec3 prev = i > 0 ? pts[i - 1] : (closed ? pts[n - 2] : pts[i]);
    Vec3 next = i + 1 < n ? pts[i + 1] : (closed ? pts[1] : pts[i]);
    Vec3 in = level(pts[i] - prev), outDir = level(next - pts[i]);
    // An open end has a single segment, whose direction serves for both sides.
    if (i == 0 && !closed) in = outDir;
    if (i + 1 == n && !closed) outDir = in;
    Vec3 side = level(rightOf(in) + rightOf(outDir));
    // The shift grows at corners so the lane keeps its distance from both segments: at a right
    // angle c is 0.707 and an offset of 2 m becomes 2.83 m. The floor of 0.3 limits the spike of a
    // hairpin to 3.3 times the offset.
    float c = std::max(0.3f, glm::dot(side, rightOf(outDir)));
    out.push_back(pts[i] + side * (offset / c));
  }
  return out;
}

// A curve from a leaving a going along da to b arriving along db.
std::vector<Vec3> curve(const Vec3& a, const Vec3& da, const Vec3& b, const Vec3& db, float pull) {
  std::vector<Vec3> out;
  // Control points of a cubic Bezier: `pull` metres out along the departure and back along the
  // arrival, so the curve joins both lanes without a kink. A larger pull swings wider.
  Vec3 c1 = a + da * pull, c2 = b - db * pull;
  constexpr int kSteps = 10;
  // Eleven points with both ends included, so the turn starts and finishes exactly on its lanes.
  for (int i = 0; i <= kSteps; ++i) {
    float t = static_cast<float>(i) / kSteps, u = 1.0f - t;
    out.push_back(a * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + b * (t * t * t));
  }
  return out;
}

// On a loop the second fmod brings negative distances into range: on 100 m, -9 becomes 91 and 100
// becomes 0. An open lane holds at its ends.
float wrapOn(const LaneGraph::Lane& lane, float s) {
  if (lane.loop && lane.length > 0.0f) return std::fmod(std::fmod(s, lane.length) + lane.length, lane.length);
  return std::clamp(s, 0.0f, lane.length);
}

// Appends a measured turn lane and returns its index. Giving way and the junction are left for the
// caller to set.
int addTurn(LaneGraph& g, std::vector<Vec3> pts, int road, float speed) {
  LaneGraph::Lane t;
  t.points = std::move(pts);
  t.turn = true;
  t.road = road;
  t.speed = speed;
  measure(t);
  g.lanes.push_back(std::move(t));
  return static_cast<int>(g.lanes.size()) - 1;
}

// `at` is a distance on the lane being left, `entry` one on the lane being joined.
void link(LaneGraph& g, int from, float at, int to, float entry) {
  g.lanes[static_cast<std::size_t>(from)].exits.push_back({at, to, entry});
}

}  // namespace

// An unknown index throws. An empty lane yields a default pose, and a lane without length yields
// its first point with the default direction.
LanePose LaneGraph::at(int laneIndex, float s) const {
  const Lane& lane = lanes.at(static_cast<std::size_t>(laneIndex));
  LanePose pose;
  if (lane.points.empty()) return pose;
  if (lane.points.size() == 1 || lane.length <= 0.0f) {
    pose.point = lane.points.front();
    return pose;
  }
  auto pointAt = [&](float d) {
    d = wrapOn(lane, d);
    // The first mark beyond d closes the segment, so the one before it opens it. At the very end
    // no mark is beyond d, and the min below falls back to the last segment.
    auto it = std::upper_bound(lane.along.begin(), lane.along.end(), d);
    std::size_t i = it == lane.along.begin() ? 0 : static_cast<std::size_t>(it - lane.along.begin()) - 1;
    i = std::min(i, lane.points.size() - 2);
    float len = lane.along[i + 1] - lane.along[i];
    float t = len > 1e-5f ? std::clamp((d - lane.along[i]) / len, 0.0f, 1.0f) : 0.0f;
    return lane.points[i] + (lane.points[i + 1] - lane.points[i]) * t;
  };
  pose.point = pointAt(s);
  // A short turn is smooth already; a road's corners are rounded over a few metres.
  float reach = lane.turn ? 0.5f : 2.5f;
  // A loop may run past its seam because pointAt wraps; an open lane is cut at its ends.
  float back = lane.loop ? s - reach : std::max(0.0f, s - reach);
  float ahead = lane.loop ? s + reach : std::min(lane.length, s + reach);
  // With s well past the end of an open lane both samples would fall on the last point and give no
  // direction, so the rear one is pulled back.
  if (ahead - back < 0.2f) back = std::max(0.0f, ahead - 0.2f);
  pose.direction = level(pointAt(ahead) - pointAt(back));
  pose.right = rightOf(pose.direction);
  return pose;
}

// Projects the point onto each segment in the ground plane and returns the distance along the
// lane, not the gap to it. For a segment from (0,0) to (10,0) and a point at (4,3), t is 0.4 and
// the result 4 m past the segment's start. A lane with fewer than two points gives 0.
float LaneGraph::nearestAlong(int laneIndex, const Vec3& p) const {
  const Lane& lane = lanes.at(static_cast<std::size_t>(laneIndex));
  float best = std::numeric_limits<float>::max(), bestS = 0.0f;
  for (std::size_t i = 0; i + 1 < lane.points.size(); ++i) {
    Vec2 a = flat(lane.points[i]), ab = flat(lane.points[i + 1]) - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 1e-8f ? std::clamp(glm::dot(flat(p) - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    float d = glm::length(flat(p) - (a + ab * t));
    if (d < best) {
      best = d;
      bestS = lane.along[i] + (lane.along[i + 1] - lane.along[i]) * t;
    }
  }
  return bestS;
}

// Returns the road lane that best fits a place and a heading, or -1 when there is none. Turns are
// skipped, since they overlap the road lanes at junctions.
int LaneGraph::nearestLane(const Vec3& p, const Vec3& heading) const {
  int best = -1;
  float bestD = std::numeric_limits<float>::max();
  Vec3 h = level(heading);
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    if (lanes[i].turn) continue;
    LanePose q = at(static_cast<int>(i), nearestAlong(static_cast<int>(i), p));
    // A lane running against the heading is charged 6 m: at 1 m it scores 7 and loses to a
    // matching lane 4 m away, but still wins when nothing else is near.
    float d = glm::length(flat(q.point - p)) + (glm::dot(q.direction, h) < 0.0f ? 6.0f : 0.0f);
    if (d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// Counts both directions, so a straight 100 m road adds 200 m.
float LaneGraph::roadLaneLength() const {
  float total = 0.0f;
  for (const Lane& l : lanes) {
    if (!l.turn) total += l.length;
  }
  return total;
}

// Runs in a fixed order: all road lanes first, so lane 2r and 2r + 1 can be computed from a road's
// index, then the turns for each open end, then the sorting of exits.
LaneGraph buildLaneGraph(const std::vector<RoadLine>& roads, const LaneGraphSettings& settings) {
  LaneGraph g;
  // Each road's two lanes: [2r] the way its points run, [2r + 1] the other way.
  for (std::size_t r = 0; r < roads.size(); ++r) {
    const RoadLine& road = roads[r];
    // A quarter of the width is the middle of one half: 2 m on an 8 m road.
    const float offset = road.width * 0.25f;
    for (int way = 0; way < 2; ++way) {
      std::vector<Vec3> pts = road.points;
      // Reversing the points also flips which side is right, so the same positive offset puts this
      // lane on the opposite half.
      if (way == 1) std::reverse(pts.begin(), pts.end());
      LaneGraph::Lane lane;
      lane.points = pts.size() >= 2 ? offsetLine(pts, offset, road.closed) : pts;
      lane.loop = road.closed;
      lane.road = static_cast<int>(r);
      // Room left between the car's side and the road's edge. An 8 m road with a half width of 0.9
      // leaves 4 - 2 - 0.9 - 0.15 = 0.95 m; narrow roads give 0.
      lane.verge = std::max(0.0f, road.width * 0.5f - offset - settings.carHalfWidth - 0.15f);
      measure(lane);
      g.lanes.push_back(std::move(lane));
    }
  }
  // Taken before any turn is added; marks where the road lanes end for the sorting below.
  const std::size_t roadLanes = g.lanes.size();

  // Open ends: a junction where one meets another road, else a turning place.
  struct End {
    int road;
    bool last;  // the end at its last point
  };
  std::vector<End> ends;
  for (std::size_t r = 0; r < roads.size(); ++r) {
    if (roads[r].closed || roads[r].points.size() < 2) continue;
    ends.push_back({static_cast<int>(r), false});
    ends.push_back({static_cast<int>(r), true});
  }
  for (const End& e : ends) {
    const RoadLine& road = roads[static_cast<std::size_t>(e.road)];
    const Vec3 endPoint = e.last ? road.points.back() : road.points.front();
    // The lane that arrives at this end and the one that leaves it.
    const int in = 2 * e.road + (e.last ? 0 : 1), out = 2 * e.road + (e.last ? 1 : 0);
    LaneGraph::Lane& inLane = g.lanes[static_cast<std::size_t>(in)];
    // The nearest other road.
    int main = -1;
    RoadPoint meet;
    for (std::size_t m = 0; m < roads.size(); ++m) {
      if (static_cast<int>(m) == e.road) continue;
      // Searched one road at a time, so this end's own road can be left out and each road judged
      // by its own width.
      std::vector<RoadLine> one{roads[m]};
      auto p = nearestRoadPoint(one, endPoint);
      if (!p) continue;
      if (p->distance <= roads[m].width * 0.5f + settings.junctionReach && (main < 0 || p->distance < meet.distance)) {
        main = static_cast<int>(m);
        meet = *p;
        // The search saw a list of one, so the road's real index is put in here.
        meet.road = m;
      }
    }
    if (main < 0) {
      // A turning place: round from the arriving lane to the leaving one.
      float trim = std::min(settings.endTrim, inLane.length * 0.3f);
      float inEnd = inLane.length - trim;
      LanePose a = g.at(in, inEnd), b = g.at(out, trim);
      float across = glm::length(flat(b.point - a.point));
      // Lanes 4 m apart get a pull of 3 m, which swings the car about 2.25 m beyond the points
      // where it leaves and rejoins.
      int uturn = addTurn(g, curve(a.point, a.direction, b.point, b.direction, std::max(1.5f, across * 0.75f)), e.road,
                          kUTurnSpeed);
      link(g, in, inEnd, uturn, 0.0f);
      link(g, uturn, g.lanes[static_cast<std::size_t>(uturn)].length, out, trim);
      continue;
    }
    const RoadLine& mainRoad = roads[static_cast<std::size_t>(main)];
    const int junction = static_cast<int>(g.junctions.size());
    // Recorded ahead of the turns, which all carry this index.
    g.junctions.push_back({meet.point, e.road, main});
    // The minor road's lanes stop at the main road's edge.
    float edge = mainRoad.width * 0.5f + 1.0f;
    // With an 8 m main road the edge is 5 m: an end on its centre line stops 5 m short, an end 4.5
    // m away only 0.5 m. The upper limit keeps a short road from being trimmed away.
    float trim = std::clamp(edge - meet.distance, 0.5f, inLane.length * 0.4f);
    float stop = inLane.length - trim;
    LanePose a = g.at(in, stop);
    LanePose leave = g.at(out, trim);
    for (int way = 0; way < 2; ++way) {
      const int mainLane = 2 * main + way;
      // Measured along each main lane in its own direction, so adding kTurnIn means beyond the
      // junction for both ways of travel.
      float s = g.nearestAlong(mainLane, meet.point);
      const LaneGraph::Lane& ml = g.lanes[static_cast<std::size_t>(mainLane)];
      float onto = wrapOn(ml, s + kTurnIn), off = wrapOn(ml, s - kTurnIn);
      // Onto the main road, giving way.
      LanePose b = g.at(mainLane, onto);
      float d = glm::length(flat(b.point - a.point));
      int turnOn = addTurn(g, curve(a.point, a.direction, b.point, b.direction, d * 0.45f), e.road, kTurnSpeed);
      // Only the turn onto the main road gives way; the turn off it gets just the junction.
      g.lanes[static_cast<std::size_t>(turnOn)].givesWay = true;
      g.lanes[static_cast<std::size_t>(turnOn)].junction = junction;
      link(g, in, stop, turnOn, 0.0f);
      link(g, turnOn, g.lanes[static_cast<std::size_t>(turnOn)].length, mainLane, onto);
      // Off the main road into the minor one, where the main lane passes it.
      if (!ml.loop && (s - kTurnIn < 0.0f)) continue;
      LanePose c = g.at(mainLane, off);
      float d2 = glm::length(flat(leave.point - c.point));
      int turnOff = addTurn(g, curve(c.point, c.direction, leave.point, leave.direction, d2 * 0.45f), main, kTurnSpeed);
      g.lanes[static_cast<std::size_t>(turnOff)].junction = junction;
      link(g, mainLane, off, turnOff, 0.0f);
      link(g, turnOff, g.lanes[static_cast<std::size_t>(turnOff)].length, out, trim);
    }
  }
  // Turns were linked in the order of the road ends, not by distance. chooseExit takes the last
  // entry as the furthest, so the order matters. Turn lanes have a single exit and need no
  // sorting.
  for (std::size_t i = 0; i < roadLanes; ++i) {
    LaneGraph::Lane& l = g.lanes[i];
    std::sort(l.exits.begin(), l.exits.end(), [](const LaneGraph::Exit& x, const LaneGraph::Exit& y) {
      return x.at < y.at;
    });
  }
  return g;
}

// Adds a U-turn from a road lane at `at` to the lane of the same road that runs the other way, and
// returns the new lane's index. Gives -1 when the lane is itself a turn or its road has no second
// lane.
int addTurnBack(LaneGraph& g, int laneIndex, float at) {
  const LaneGraph::Lane& lane = g.lanes.at(static_cast<std::size_t>(laneIndex));
  if (lane.turn) return -1;
  int other = -1;
  for (std::size_t i = 0; i < g.lanes.size(); ++i) {
    if (static_cast<int>(i) != laneIndex && !g.lanes[i].turn && g.lanes[i].road == lane.road) other = static_cast<int>(i);
  }
  if (other < 0) return -1;
  at = wrapOn(lane, at);
  LanePose a = g.at(laneIndex, at);
  // Enters the other lane level with the point left, measured in that lane's own direction.
  float entry = g.nearestAlong(other, a.point);
  LanePose b = g.at(other, entry);
  float across = glm::length(flat(b.point - a.point));
  int uturn = addTurn(g, curve(a.point, a.direction, b.point, b.direction, std::max(1.5f, across * 0.75f)), lane.road,
                      kUTurnSpeed);
  link(g, uturn, g.lanes[static_cast<std::size_t>(uturn)].length, other, entry);
  // Looked up again because adding the turn may have moved the lanes in memory.
  LaneGraph::Lane& from = g.lanes[static_cast<std::size_t>(laneIndex)];
  LaneGraph::Exit x{at, uturn, 0.0f, true};
  // Inserted in place to keep the exits sorted, behind others at the same distance. Exit indices
  // beyond it shift by one.
  from.exits.insert(std::upper_bound(from.exits.begin(), from.exits.end(), x,
                                     [](const LaneGraph::Exit& p, const LaneGraph::Exit& q) { return p.at < q.at; }),
                    x);
  return uturn;
}

// Picks the exit taken while moving from `from` to `to`, as an index into lane.exits and not a
// lane number; -1 means stay on the lane. Exits are tried in order of distance, so an early one
// taken by chance comes before a later forced one. With turnOdds 4 each passed exit has one chance
// in four; 0 or less takes none by chance.
int chooseExit(const LaneGraph::Lane& lane, float from, float to, std::mt19937_64& rng, int turnOdds) {
  if (lane.exits.empty()) return -1;
  // The start is excluded and the end included, so steps that follow on from each other meet an
  // exit once. On a 100 m loop, moving from 98 to 3 passes exits at 99 and at 2.
  auto passed = [&](float at) {
    if (lane.loop && to < from) return at > from || at <= to;  // wrapped past the start
    return at > from && at <= to;
  };
  // An open lane goes no further than its last exits: one of those is taken.
  const float last = lane.exits.back().at;
  // Exits sharing the final distance, such as left and right at a junction, are gathered first so
  // that one is drawn among them all.
  std::vector<int> atEnd;
  for (std::size_t i = 0; i < lane.exits.size(); ++i) {
    const LaneGraph::Exit& x = lane.exits[i];
    if (!passed(x.at)) continue;
    if (x.forced) return static_cast<int>(i);
    if (!lane.loop && std::abs(x.at - last) < 1e-3f) {
      atEnd.push_back(static_cast<int>(i));
    } else if (turnOdds > 0 && rng() % static_cast<std::uint64_t>(turnOdds) == 0) {
      return static_cast<int>(i);
    }
  }
  if (atEnd.empty()) return -1;
  return atEnd[static_cast<std::size_t>(rng() % atEnd.size())];
}

}  // namespace sr::game
