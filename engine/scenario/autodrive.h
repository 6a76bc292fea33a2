#pragma once
// The driver behind the scenario word `autodrive`: turns the vehicle's pose
// and speed into the same throttle, steer and brake a player would give, one
// frame at a time. It knows nothing of scenes; the runner hands it the
// current target and the one after, and moves it on when a target is reached.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace sr::scenario {

struct VehiclePose {
  Vec3 position{0.0f};
  Vec3 forward{0.0f, 0.0f, 1.0f};
  Vec3 right{1.0f, 0.0f, 0.0f};  // positive steer turns this way
  float speed = 0.0f;            // m/s along forward, negative when reversing
  bool held = false;             // the game holds it (no control, or a speed cap)
  float length = 4.5f;           // m, nose to tail
  float width = 2.0f;            // m
  float steering = 0.0f;         // the wheels' steering now, -1..1 of full lock (what a driver sees)
};

struct DriveCommand {
  float throttle = 0.0f;  // -1..1; negative reverses once stopped
  float steer = 0.0f;     // -1..1
  float brake = 0.0f;     // 0..1
};

struct AutodriveTuning {
  float cruise = 10.0f;       // m/s on a straight
  float slowest = 4.0f;       // m/s through the sharpest turn
  float decel = 3.5f;         // m/s² planned when slowing for a turn
  float turnRadius = 10.0f;   // m at full lock; closer to the side than this needs a reverse
  float reach = 2.5f;         // m (horizontal) that counts as having reached a target
  float stuckSpeed = 0.6f;    // m/s: slower than this under throttle is not moving
  float stuckSeconds = 1.2f;  // that long under throttle without moving means stuck
  float reverseSeconds = 1.8f;
  int maxReversals = 8;         // per target, before giving up
  double targetSeconds = 60.0;  // per target, before giving up
};

class Autodriver {
 public:
  explicit Autodriver(const AutodriveTuning& tuning = {}) : t_(tuning) {}

  // One frame toward target, slowing for the turn towards after (when given);
  // waitAhead: something that will move on is in the way, so stop and let it pass.
  DriveCommand step(const VehiclePose& pose, const Vec3& target, const std::optional<Vec3>& after, double dt,
                    bool waitAhead = false);
  // The current target was reached: the next one starts with fresh counters.
  void nextTarget();
  bool reached(const VehiclePose& pose, const Vec3& target) const;
  // Set once the current target is out of reach; says why.
  const std::optional<std::string>& gaveUp() const { return gaveUp_; }
  int reversals() const { return reversals_; }

 private:
  AutodriveTuning t_;
  enum class Mode { Forward, Reverse };
  Mode mode_ = Mode::Forward;
  double modeTime_ = 0.0;
  double stuckTime_ = 0.0;
  double targetTime_ = 0.0;
  float closest_ = -1.0f;
  int reversals_ = 0;
  std::optional<std::string> gaveUp_;
};

// Something that walks its own path (an animal): where it is and how it moves.
struct Walker {
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  float radius = 1.0f;
};

// Whether a walker stands in the vehicle's lane, or walks towards it and would reach it before the
// vehicle, going on from its speed now (and speeding up at `accel` m/s²), is past it. One in the lane
// or walking into it is a reason to stop short of it; one walking away, or far enough not to
// reach the lane in time, is not.
bool walkerInTheWay(const VehiclePose& pose, const Walker& walker, float accel = 1.2f);

// What stands first on the straight line between two points at driving height:
// nothing, something that stays (a wall, a dropped stone), or something that
// walks its own path and will move on (an animal).
enum class Blocker { None, Solid, Moving };
using BlockedFn = std::function<Blocker(const Vec3& from, const Vec3& to)>;

// The first blocker on the line and its two parallels at the sides of a vehicle `width` m wide.
Blocker blockedWide(const Vec3& a, const Vec3& b, float width, const BlockedFn& blocked);

// A way from `from` to `to` around what blocked() reports, for a vehicle
// `width` m wide: corner points on a grid of `cell` m, straightened wherever
// the line of sight allows, ending at `to`. Empty when there is no way within
// `margin` m around the two points.
std::vector<Vec3> planPath(const Vec3& from, const Vec3& to, const BlockedFn& blocked, float width = 4.0f,
                           float cell = 3.0f, float margin = 45.0f);

// Drops the corners of a planned way that the vehicle at pos has come near,
// once the next corner (or the end) is in clear sight from there.
void passCorners(std::vector<Vec3>& way, const Vec3& pos, const BlockedFn& blocked, float width = 4.0f);

}  // namespace sr::scenario
