#include "engine/scenario/autodrive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <queue>
#include <unordered_map>

namespace sr::scenario {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kLineSpacing = 1.0f;  // m between the lines a wide sweep casts

// Drops the height: from here on a Vec2's y holds the world's z.
Vec2 flat(const Vec3& v) { return Vec2(v.x, v.z); }

Vec2 unitOr(const Vec2& v, const Vec2& fallback) {
  float l = glm::length(v);
  return l > 1e-5f ? v / l : fallback;
}

// Speed that still makes a turn of this many radians, from cruise on a straight down to the slowest.
float speedFor(float angle, float fullTurn, const AutodriveTuning& t) {
  // With a full turn of 60 degrees, an angle of 30 gives k = 0.5, a speed midway between slowest
  // and cruise; from 60 degrees on it stays at slowest.
  float k = std::clamp(1.0f - angle / fullTurn, 0.0f, 1.0f);
  return t.slowest + (t.cruise - t.slowest) * k;
}

std::string metres(float m) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f m", static_cast<double>(m));
  return buf;
}

}  // namespace

// Height is ignored, so a target on a bridge overhead counts as reached from below.
bool Autodriver::reached(const VehiclePose& pose, const Vec3& target) const {
  return glm::length(flat(target - pose.position)) <= t_.reach;
}

// Call this when the target changes, or the old one's time and reversals count against the new
// one. A closest_ of -1 means no distance has been measured yet. gaveUp_ is left alone.
void Autodriver::nextTarget() {
  mode_ = Mode::Forward;
  modeTime_ = stuckTime_ = targetTime_ = 0.0;
  closest_ = -1.0f;
  reversals_ = 0;
}

DriveCommand Autodriver::step(const VehiclePose& pose, const Vec3& target, const std::optional<Vec3>& after, double dt,
                              bool waitAhead) {
  // Giving up is final for step: each later call answers with full brake.
  if (gaveUp_) return {0.0f, 0.0f, 1.0f};
  // An intro, a cinematic or the end of the level: the game has the wheel, nothing counts.
  if (pose.held) {
    stuckTime_ = 0.0;
    return {};
  }
  targetTime_ += dt;
  modeTime_ += dt;

  Vec2 fwd = unitOr(flat(pose.forward), Vec2(0.0f, 1.0f));
  // The fallback is forward turned a quarter to the right: forward (0, 1) gives right (1, 0).
  Vec2 rt = unitOr(flat(pose.right), Vec2(fwd.y, -fwd.x));
  Vec2 to = flat(target - pose.position);
  float d = glm::length(to);
  float x = glm::dot(to, rt);   // to the right
  float z = glm::dot(to, fwd);  // ahead
  if (closest_ < 0.0f || d < closest_) closest_ = d;

  // targetTime_ also runs while reversing and while waiting for something ahead, so those count
  // towards this limit.
  if (targetTime_ > t_.targetSeconds) {
    gaveUp_ = "not reached within " + std::to_string(static_cast<int>(t_.targetSeconds)) + " s: " + metres(d) +
              " away, " + metres(closest_) + " at the closest, " + std::to_string(reversals_) + " reversals";
    return {0.0f, 0.0f, 1.0f};
  }

  DriveCommand cmd;
  float side = x >= 0.0f ? 1.0f : -1.0f;
  if (mode_ == Mode::Reverse) {
    // Opposite lock while backing up swings the nose towards the target.
    cmd.steer = -side;
    // Pushes backwards up to 3.5 and then coasts, which keeps the reversing speed low.
    cmd.throttle = pose.speed > -3.5f ? -0.8f : 0.0f;
    bool blocked = std::abs(pose.speed) < t_.stuckSpeed && modeTime_ > t_.stuckSeconds;
    // Inside the turning circle the target needs room: back up until it is out of it.
    Vec2 centre(side * t_.turnRadius, 0.0f);
    // At full lock the vehicle circles a point turnRadius to its side and cannot reach what lies
    // inside that circle. With a radius of 6, a target 4 right and 1 ahead is about 2.2 from the
    // centre, so backing up goes on.
    bool reachable = glm::length(Vec2(x, z) - centre) > t_.turnRadius * 1.05f;
    if (modeTime_ > t_.reverseSeconds || blocked || (reachable && modeTime_ > 0.6 && z > 0.0f)) {
      mode_ = Mode::Forward;
      modeTime_ = stuckTime_ = 0.0;
    }
    return cmd;
  }

  float alpha = std::atan2(x, z);  // radians, positive to the right
  Vec2 centre(side * t_.turnRadius, 0.0f);
  // Reversing starts inside 0.9 of the radius and ends outside 1.05 of it; the gap keeps the mode
  // from flickering at the edge.
  bool insideTurn = glm::length(Vec2(x, z) - centre) < t_.turnRadius * 0.9f && d > t_.reach;
  // Full lock is reached at half a radian, about 29 degrees off the nose.
  cmd.steer = std::clamp(alpha * 2.0f, -1.0f, 1.0f);

  float want = speedFor(std::abs(alpha), kPi / 3.0f, t_);
  if (after) {
    Vec2 next = flat(*after - target);
    if (glm::length(next) > 1e-3f && d > 1e-3f) {
      float turn = std::acos(std::clamp(glm::dot(unitOr(next, fwd), to / d), -1.0f, 1.0f));
      float corner = speedFor(turn, kPi * 0.55f, t_);
      float room = std::max(0.0f, d - t_.reach);
      // The highest speed that can still brake to the corner speed in the room left, from v² =
      // corner² + 2 · decel · room. Corner 3, decel 4 and room 5 allow the square root of 49,
      // which is 7.
      want = std::min(want, std::sqrt(corner * corner + 2.0f * t_.decel * room));
    }
  }

  // Too close to the side to make the turn: slow down, then back up below.
  if (insideTurn) want = 1.0f;
  if (waitAhead) {
    // Standing still for something ahead must not count as being stuck, or the vehicle would start
    // to back up.
    stuckTime_ = 0.0;
    return {0.0f, cmd.steer, 1.0f};
  }
  // An error of 1 gives throttle 0.75 and one of -2 gives brake 0.5. Between -1 and 0 a light
  // throttle holds the speed, so the pedals do not alternate.
  float err = want - pose.speed;
  if (pose.speed < -0.5f) {
    cmd.throttle = 1.0f;  // positive throttle brakes a vehicle rolling backwards
  } else if (err > 0.0f) {
    cmd.throttle = std::clamp(0.35f + 0.4f * err, 0.0f, 1.0f);
  } else if (err < -1.0f) {
    cmd.brake = std::clamp(-err * 0.25f, 0.0f, 1.0f);
  } else {
    cmd.throttle = 0.15f;
  }

  bool pushing = cmd.throttle > 0.3f && std::abs(pose.speed) < t_.stuckSpeed;
  stuckTime_ = pushing ? stuckTime_ + dt : 0.0;
  bool stuck = stuckTime_ > t_.stuckSeconds;
  if (stuck || (insideTurn && std::abs(pose.speed) < 3.0f)) {
    // With maxReversals at 3, three reversals are made and the fourth attempt gives up. This call
    // still returns the forward command; backing up begins with the next step.
    if (++reversals_ > t_.maxReversals) {
      gaveUp_ = std::string(stuck ? "stuck" : "cannot turn in") + " " + metres(d) + " from it after " +
                std::to_string(t_.maxReversals) + " reversals";
      return {0.0f, 0.0f, 1.0f};
    }
    mode_ = Mode::Reverse;
    modeTime_ = stuckTime_ = 0.0;
  }
  return cmd;
}

bool walkerInTheWay(const VehiclePose& pose, const Walker& w, float accel) {
  Vec2 fwd = unitOr(flat(pose.forward), Vec2(0.0f, 1.0f));
  Vec2 side(-fwd.y, fwd.x);
  Vec2 rel = flat(w.position - pose.position), vel = flat(w.velocity);
  float along = glm::dot(rel, fwd), lat = glm::dot(rel, side),
        towards = -glm::dot(vel, side) * (lat < 0 ? -1.0f : 1.0f);
  float half = pose.length * 0.5f;
  if (along < -half - w.radius) return false;  // already behind
  float v = std::max(pose.speed, 0.0f);
  auto timeToCover = [&](float d) {
    if (d <= 0.0f) return 0.0f;
    return accel > 0.0f ? (-v + std::sqrt(v * v + 2.0f * accel * d)) / accel : d / std::max(v, 0.1f);
  };
  float lane = pose.width * 0.5f + w.radius + 0.5f;  // how far off the middle line it is out of the way
  float off = std::abs(lat) - lane;
  if (off <= 0.0f) return true;
  if (towards <= 0.05f) return false;  // standing, or walking away
  // It reaches the lane in off / towards seconds; the vehicle's tail clears its line in tClear.
  float tClear = timeToCover(along + w.radius + half + 1.0f);
  return off / towards < tClear + 1.0f;
}

Blocker blockedWide(const Vec3& a, const Vec3& b, float width, const BlockedFn& blocked) {
  Vec2 d = flat(b - a);
  float l = glm::length(d);
  if (l < 1e-4f) return Blocker::None;
  // Lines no more than a metre apart, the middle first: a rock or a drum never slips between them.
  Vec3 side = Vec3(-d.y, 0.0f, d.x) / l;
  int pairs = static_cast<int>(std::ceil(width * 0.5f / kLineSpacing));
  float step = pairs > 0 ? width * 0.5f / static_cast<float>(pairs) : 0.0f;
  Blocker worst = Blocker::None;
  for (int i = 0; i <= 2 * pairs; ++i) {
    int k = (i + 1) / 2 * (i % 2 ? 1 : -1);
    Vec3 off = side * (static_cast<float>(k) * step);
    Blocker b1 = blocked(a + off, b + off);
    if (b1 == Blocker::Solid) return b1;
    if (b1 == Blocker::Moving) worst = b1;
  }
  return worst;
}

namespace {
// What the planner steers round: only what stays; walkers are waited for.
bool solid(const Vec3& a, const Vec3& b, float width, const BlockedFn& blocked) {
  return blockedWide(a, b, width, blocked) == Blocker::Solid;
}
}  // namespace

// A* over a square grid. Returns just the target when the straight way is free, and an empty path
// when the search finds none.
std::vector<Vec3> planPath(const Vec3& from, const Vec3& to, const BlockedFn& blocked, float width, float cell,
                           float margin) {
  if (!solid(from, to, width, blocked)) return {to};
  // Grid cells counted from `from`, within the box around both ends.
  Vec2 lo = glm::min(flat(from), flat(to)) - Vec2(margin), hi = glm::max(flat(from), flat(to)) + Vec2(margin);
  // Rounded outwards so the box keeps its full margin: from 0 to 10 with margin 5 and cell 2 gives
  // columns -3 to 8, and w = 12.
  int minX = static_cast<int>(std::floor((lo.x - from.x) / cell)),
      maxX = static_cast<int>(std::ceil((hi.x - from.x) / cell));
  int minZ = static_cast<int>(std::floor((lo.y - from.z) / cell)),
      maxZ = static_cast<int>(std::ceil((hi.y - from.z) / cell));
  int w = maxX - minX + 1;
  // Unique only inside the box, so neighbours are tested against its bounds before they get a key.
  auto key = [&](int x, int z) { return (z - minZ) * w + (x - minX); };
  auto point = [&](int x, int z) {
    Vec2 p = flat(from) + Vec2(static_cast<float>(x), static_cast<float>(z)) * cell;
    // How far along the straight line the point lies, from 0 to 1; the height is blended by it so
    // that sight tests follow the slope between the ends.
    float k = glm::length(flat(to - from)) > 1e-3f
                  ? glm::clamp(glm::dot(p - flat(from), flat(to - from)) / glm::dot(flat(to - from), flat(to - from)),
                               0.0f, 1.0f)
                  : 0.0f;
    return Vec3(p.x, from.y + (to.y - from.y) * k, p.y);
  };
  int goalX = static_cast<int>(std::lround((to.x - from.x) / cell)),
      goalZ = static_cast<int>(std::lround((to.z - from.z) / cell));

  struct Open {
    float f;
    int x, z;
    // std::greater needs this to make the queue give the lowest estimate first.
    bool operator>(const Open& o) const { return f > o.f; }
  };
  std::priority_queue<Open, std::vector<Open>, std::greater<>> open;
  std::unordered_map<int, float> cost;
  std::unordered_map<int, int> cameFrom;
  // The straight distance never exceeds the cost of a grid route, so the first time the goal is
  // popped its route is the cheapest on the grid.
  auto h = [&](int x, int z) {
    return std::hypot(static_cast<float>(x - goalX), static_cast<float>(z - goalZ)) * cell;
  };
  cost[key(0, 0)] = 0.0f;
  open.push({h(0, 0), 0, 0});
  bool found = false;
  int expanded = 0;
  // The cap bounds the work when the goal is walled in; running into it counts as no path.
  while (!open.empty() && expanded < 20000) {
    Open cur = open.top();
    open.pop();
    int ck = key(cur.x, cur.z);
    float g = cost[ck];
    if (cur.f > g + h(cur.x, cur.z) + 1e-3f) continue;  // a stale entry
    ++expanded;
    if (cur.x == goalX && cur.z == goalZ) {
      found = true;
      break;
    }
    for (int dz = -1; dz <= 1; ++dz) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (!dx && !dz) continue;
        int nx = cur.x + dx, nz = cur.z + dz;
        if (nx < minX || nx > maxX || nz < minZ || nz > maxZ) continue;
        float ng = g + std::hypot(static_cast<float>(dx), static_cast<float>(dz)) * cell;
        int nk = key(nx, nz);
        auto it = cost.find(nk);
        // This cheap test comes before the sight test, which may call blocked three times.
        if (it != cost.end() && it->second <= ng) continue;
        if (solid(point(cur.x, cur.z), point(nx, nz), width, blocked)) continue;
        cost[nk] = ng;
        cameFrom[nk] = ck;
        open.push({ng + h(nx, nz), nx, nz});
      }
    }
  }
  if (!found) return {};

  std::vector<Vec3> cells;
  // Follows the links back from the goal and leaves the start out. The key is undone by remainder
  // and division: with w = 12 and minX = -3, a remainder of 3 is column 0.
  for (int k = key(goalX, goalZ); k != key(0, 0); k = cameFrom[k]) {
    cells.push_back(point(k % w + minX, k / w + minZ));
  }
  std::reverse(cells.begin(), cells.end());
  cells.back() = to;
  // Straighten: from each corner, on to the farthest point still in sight.
  std::vector<Vec3> path;
  Vec3 at = from;
  std::size_t i = 0;
  while (i < cells.size()) {
    // When nothing farther is in sight the next cell is taken, so i grows each round and the loop
    // ends.
    std::size_t far = i;
    for (std::size_t j = cells.size(); j-- > i + 1;) {
      if (!solid(at, cells[j], width, blocked)) {
        far = j;
        break;
      }
    }
    path.push_back(cells[far]);
    at = cells[far];
    i = far + 1;
  }
  return path;
}

// The last point is never removed, so a way that has points keeps its destination. Corners can go
// several at a time.
void passCorners(std::vector<Vec3>& way, const Vec3& pos, const BlockedFn& blocked, float width) {
  constexpr float kNear = 5.0f, kOn = 1.5f;  // m
  while (way.size() > 1) {
    float d = glm::length(flat(way.front() - pos));
    // Within 1.5 m a corner is passed whatever lies beyond. Between that and 5 m it is cut only if
    // the point after it can be reached straight from here.
    if (d < kOn || (d < kNear && !solid(pos, way[1], width, blocked))) {
      way.erase(way.begin());
    } else {
      break;
    }
  }
}

}  // namespace sr::scenario
