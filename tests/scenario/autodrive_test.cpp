// The scenario word `autodrive`: its script errors, and the driver on a simple
// bicycle-model vehicle (turns, walls to plan round, a dead end).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/scene_file.h"
#include "engine/scenario/autodrive.h"
#include "engine/scenario/scenario.h"
#include "recorder.h"

namespace sr::test {
namespace {

using scenario::Blocker;

// Axis-aligned walls on the ground, seen from above: x, z from and to.
struct Wall {
  // The first corner must hold the smaller values: {-20, 20, 20, 24} spans x from -20 to 20 and z
  // from 20 to 24.
  float x0, z0, x1, z1;
  // The margin grows the wall on every side. Driving uses 1.3 to give the bus some width, sight
  // lines use 0. A point exactly on the grown edge counts as outside.
  bool inside(float x, float z, float margin) const {
    return x > x0 - margin && x < x1 + margin && z > z0 - margin && z < z1 + margin;
  }
};

// A kinematic bus: 6 m wheelbase, 32 degrees of lock, brakes and reverse as the engine's vehicle has them.
struct Bus {
  Vec3 pos{0.0f, 1.0f, 0.0f};
  float heading = 0.0f;  // radians from +z towards +x
  float v = 0.0f;
  std::vector<Wall> walls;
  int bumps = 0;

  // The third value points to the right of travel: heading 0 gives forward (0, 0, 1) and right (1,
  // 0, 0).
  scenario::VehiclePose pose() const {
    Vec3 f(std::sin(heading), 0.0f, std::cos(heading));
    return {pos, f, Vec3(f.z, 0.0f, -f.x), v, false};
  }
  void step(const scenario::DriveCommand& c, float dt) {
    float a = 0.0f;
    // Throttle against the direction of travel brakes at 8 until the bus has almost stopped, and
    // only then drives it the other way, at up to 3 forwards or 2 in reverse.
    if (c.throttle > 0.0f) a = v < -0.1f ? 8.0f : 3.0f * c.throttle;
    else if (c.throttle < 0.0f) a = v > 0.1f ? -8.0f : 2.0f * c.throttle;
    // The brake replaces whatever the throttle asked for and works against the current motion, so
    // it does nothing at a standstill.
    if (c.brake > 0.0f) a = v > 0.0f ? -8.0f * c.brake : (v < 0.0f ? 8.0f * c.brake : 0.0f);
    v = std::clamp(v + a * dt, -5.0f, 25.0f);
    // Turn rate is speed over wheelbase times the tangent of the wheel angle. Full lock is 0.56
    // radians, so the tightest circle has a radius of 6 / tan(0.56), about 9.6 m. In reverse v is
    // negative and the same steering swings the heading the other way.
    heading += v / 6.0f * std::tan(c.steer * 0.56f) * dt;
    Vec3 next = pos + Vec3(std::sin(heading), 0.0f, std::cos(heading)) * v * dt;
    for (const Wall& w : walls) {
      // A blocked step leaves the position alone and stops the bus, though the heading has already
      // turned. Each blocked step adds a bump, so pushing on against a wall can count many.
      if (w.inside(next.x, next.z, 1.3f)) {
        v = 0.0f;
        ++bumps;
        return;
      }
    }
    pos = next;
  }
  // What the game's line cast would say: a wall crossed by the segment (sampled every 0.25 m).
  Blocker blocked(const Vec3& a, const Vec3& b) const {
    float len = glm::length(b - a);
    // At least one interval, so that two equal points do not divide by zero. A 10 m segment gets
    // 40 intervals and 41 samples, both ends included.
    int n = std::max(1, static_cast<int>(len / 0.25f));
    for (int i = 0; i <= n; ++i) {
      Vec3 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(n));
      for (const Wall& w : walls) {
        if (w.inside(p.x, p.z, 0.0f)) return Blocker::Solid;
      }
    }
    return Blocker::None;
  }
};

// Drives through targets like the runner does; returns how many were reached.
int driveThrough(Bus& bus, const std::vector<Vec3>& targets, scenario::Autodriver& driver, double seconds, bool plan) {
  // Index of the current target, and so also the number already reached.
  std::size_t next = 0;
  std::vector<Vec3> way;
  bool planned = false;
  // The limit is simulated time: 60 seconds are 3600 frames, however fast the test runs.
  for (int frame = 0; frame < static_cast<int>(seconds * 60) && next < targets.size(); ++frame) {
    if (driver.reached(bus.pose(), targets[next])) {
      ++next;
      // The driver is told about each change of target, and clearing the flag makes the next frame
      // plan a new path from where the bus then is.
      driver.nextTarget();
      planned = false;
      continue;
    }
    if (plan && !planned) {
      // Planned once per target. An empty result leaves the bus aiming straight at the target.
      way = scenario::planPath(bus.pos, targets[next], [&](const Vec3& a, const Vec3& b) { return bus.blocked(a, b); });
      planned = true;
    }
    // Comes before the aim is chosen, so that corners already dealt with no longer steer the bus.
    scenario::passCorners(way, bus.pos, [&](const Vec3& a, const Vec3& b) { return bus.blocked(a, b); });
    // The last point of a path is the target itself, so corners remain only while there are two or
    // more. With corners c1 and c2 before the target, the aim is c1 and the point after it c2;
    // with one point left, the aim is the target and the next target, if there is one, comes after
    // it.
    Vec3 aim = way.size() > 1 ? way.front() : targets[next];
    std::optional<Vec3> after;
    if (way.size() > 1) after = way[1];
    else if (next + 1 < targets.size()) after = targets[next + 1];
    bus.step(driver.step(bus.pose(), aim, after, 1.0 / 60.0), 1.0f / 60.0f);
    if (driver.gaveUp()) break;
  }
  return static_cast<int>(next);
}

TEST(Autodriver, DrivesRoundCornersAndTurnsBackToTargetsBehind) {
  struct Case {
    const char* what;
    std::vector<Vec3> targets;
  };
  // The close target lies at x 6, z 2. The tightest right-hand circle is centred near x 9.6, z 0,
  // about 4 m from it and well inside the 9.6 m radius, so turning at full lock alone cannot get
  // there.
  const Case cases[] = {
      {"straight ahead", {{0, 1, 60}}},
      {"a right-angle corner", {{0, 1, 50}, {50, 1, 50}}},
      {"a hairpin", {{0, 1, 40}, {-12, 1, 40}, {-12, 1, 0}}},
      {"a target close beside it (inside the turning circle)", {{6, 1, 2}}},
      {"a target behind it", {{0, 1, -30}}},
  };
  for (const Case& c : cases) {
    // A fresh bus and driver for each case, so no speed, heading or reversal count carries over.
    Bus bus;
    scenario::Autodriver driver;
    EXPECT_EQ(driveThrough(bus, c.targets, driver, 60.0, false), static_cast<int>(c.targets.size())) << c.what;
    EXPECT_FALSE(driver.gaveUp()) << c.what << ": " << driver.gaveUp().value_or("");
  }
}

TEST(Autodriver, PlansRoundAWallBetweenItAndTheTarget) {
  Bus bus;
  // A wall 40 m wide straight across the line from the start to the target.
  bus.walls = {{-20, 20, 20, 24}};
  std::vector<Vec3> way =
      scenario::planPath(bus.pos, Vec3(0, 1, 50), [&](const Vec3& a, const Vec3& b) { return bus.blocked(a, b); });
  // The direct line is blocked, so the path needs at least one corner besides the target.
  ASSERT_GE(way.size(), 2u);
  EXPECT_EQ(way.back(), Vec3(0, 1, 50));
  scenario::Autodriver driver;
  EXPECT_EQ(driveThrough(bus, {{0, 1, 50}}, driver, 60.0, true), 1);
  // The planner only tests thin lines, yet the bus needs 1.3 m of clearance; no bumps means the
  // path keeps that distance too.
  EXPECT_EQ(bus.bumps, 0);
}

TEST(Autodriver, AWideSweepMissesNothingBetweenItsLines) {
  // A drum-sized post (1.2 m across) anywhere across the sweep is in the way, at every width the
  // planner uses; just outside it is not.
  const float widths[] = {3.2f, 4.0f, 8.0f};
  for (float width : widths) {
    for (float off = 0.0f; off <= width * 0.5f + 0.01f; off += 0.1f) {
      Bus bus;
      bus.walls = {{off - 0.6f, 19.4f, off + 0.6f, 20.6f}};
      EXPECT_EQ(scenario::blockedWide(Vec3(0, 1, 0), Vec3(0, 1, 40), width,
                                      [&](const Vec3& a, const Vec3& b) { return bus.blocked(a, b); }),
                Blocker::Solid)
          << "width " << width << ", post " << off << " m off the line";
    }
    Bus bus;
    bus.walls = {{width * 0.5f + 0.7f, 19.4f, width * 0.5f + 1.9f, 20.6f}};
    EXPECT_EQ(scenario::blockedWide(Vec3(0, 1, 0), Vec3(0, 1, 40), width,
                                    [&](const Vec3& a, const Vec3& b) { return bus.blocked(a, b); }),
              Blocker::None)
        << "width " << width;
  }
}

TEST(Autodriver, BacksOutWhenStuckAndGivesUpOnATargetItCannotReach) {
  // A box closed on every side round the target.
  Bus bus;
  // Four slabs enclose x from -10 to 10 and z from 32 to 48, with the target in the middle.
  bus.walls = {{-10, 30, 10, 32}, {-10, 48, 10, 50}, {-12, 30, -10, 50}, {10, 30, 12, 50}};
  scenario::Autodriver driver;
  // Driven without planning, so the bus runs straight into the near wall and has to use its
  // reversals.
  EXPECT_EQ(driveThrough(bus, {{0, 1, 40}}, driver, 120.0, false), 0);
  ASSERT_TRUE(driver.gaveUp());
  EXPECT_GT(bus.bumps, 0);
  EXPECT_NE(driver.gaveUp()->find("reversals"), std::string::npos) << *driver.gaveUp();
  // No way in: the planner says so instead of making one up.
  EXPECT_TRUE(scenario::planPath(bus.pos, Vec3(0, 1, 40), [&](const Vec3& a, const Vec3& b) {
                return bus.blocked(a, b);
              }).empty());
}

TEST(Autodriver, StopsForAWalkerAndHoldsStillWhileTheGameHoldsTheVehicle) {
  scenario::Autodriver driver;
  scenario::VehiclePose pose;
  pose.speed = 8.0f;
  // The last argument reports a walker in the way: no throttle and full brake, although the target
  // is still far ahead.
  scenario::DriveCommand wait = driver.step(pose, Vec3(0, 0, 50), std::nullopt, 1.0 / 60.0, true);
  EXPECT_EQ(wait.throttle, 0.0f);
  EXPECT_EQ(wait.brake, 1.0f);
  pose.held = true;
  pose.speed = 0.0f;
  // Held far longer than the stuck time, under no throttle: no reversal, no giving up.
  for (int i = 0; i < 600; ++i) {
    scenario::DriveCommand c = driver.step(pose, Vec3(0, 0, 50), std::nullopt, 1.0 / 60.0);
    EXPECT_EQ(c.throttle, 0.0f);
  }
  // Those 600 steps are ten seconds at a standstill, and none of them may count as being stuck.
  EXPECT_EQ(driver.reversals(), 0);
  EXPECT_FALSE(driver.gaveUp());
}

// A walker is in the way when it stands in the lane or walks into it before the vehicle is past;
// not when it walks away, stands beside the lane, or is too far off to get there in time.
TEST(Autodriver, ReadsWhetherAWalkerWillBeInTheWay) {
  scenario::VehiclePose bus;  // at the origin heading +z, 12 m long, 2.5 m wide
  bus.length = 12.0f;
  bus.width = 2.5f;
  struct Case {
    const char* what;
    Vec3 at, velocity;
    float speed;
    bool inTheWay;
  } cases[] = {
      {"standing in the lane ahead", {0.5f, 0, 25}, {0, 0, 0}, 8.0f, true},
      {"standing beside the lane", {6, 0, 25}, {0, 0, 0}, 8.0f, false},
      {"walking into the lane, close", {5, 0, 20}, {-1.6f, 0, 0}, 8.0f, true},
      {"walking into the lane from the left", {-5, 0, 20}, {1.6f, 0, 0}, 8.0f, true},
      {"walking away from the lane", {5, 0, 20}, {1.6f, 0, 0}, 8.0f, false},
      {"walking in from far off: the bus is past first", {40, 0, 15}, {-1.6f, 0, 0}, 10.0f, false},
      {"walking in, the bus standing: it will not be past in time", {6, 0, 10}, {-1.6f, 0, 0}, 0.0f, true},
      {"behind the bus", {0, 0, -15}, {0, 0, 0}, 8.0f, false},
  };
  for (const Case& c : cases) {
    bus.speed = c.speed;
    EXPECT_EQ(scenario::walkerInTheWay(bus, scenario::Walker{c.at, c.velocity, 1.0f}), c.inTheWay) << c.what;
  }
}

// Runs real scripts against the simple bus: the vehicle hook reports its pose and the drive hook
// moves it, so the scenario's commands come back as motion without a game vehicle.
class AutodriveScript : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestTypes();
    world.content().addScene("Road", R"({"scene": "Road", "objects": [
      {"name": "A", "position": [0, 0, 40]}, {"name": "B", "position": [40, 0, 40]},
      {"name": "Pit", "position": [0, 0, -100]}
    ]})");
    hooks.start = [this](const std::string& s) { return world.loadSceneNow(s.empty() ? "Road" : s); };
    // Each call moves the bus by one sixtieth of a second and keeps the command, so tests can
    // check the final one.
    hooks.drive = [this](float t, float s, float b) {
      last = {t, s, b};
      bus.step(last, 1.0f / 60.0f);
    };
    hooks.vehicle = [this] { return std::optional<scenario::VehiclePose>(bus.pose()); };
  }
  scenario::Result run(const std::string& script) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    auto r = scenario::run(world, script, hooks, out, err);
    // Going from writing to reading on the same stream needs a reposition first. The zeroed buffer
    // keeps up to 2047 bytes of errors; normal output is discarded.
    std::rewind(err);
    char buf[2048] = {};
    errText = std::string(buf, std::fread(buf, 1, sizeof buf - 1, err));
    std::fclose(out);
    std::fclose(err);
    return r;
  }
  World world;
  scenario::Hooks hooks;
  Bus bus;
  scenario::DriveCommand last;
  std::string errText;
};

TEST_F(AutodriveScript, ScriptErrorsExit2NamingTheLine) {
  struct Case {
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {"start\nautodrive", "line 2: usage: autodrive [keys] route"},
      {"start\nautodrive off now", "line 2: usage: autodrive [keys] route"},
      {"start\nautodrive route A", "line 2: autodrive route takes no paths after it"},
      {"start\nautodrive A within 0", "line 2: within needs more than 0 seconds"},
      {"start\nautodrive A within soon", "line 2: within needs seconds"},
      {"start\nautodrive within 5", "line 2: usage: autodrive [keys] route"},
      {"autodrive A", "line 1: the game has not started yet"},
      {"start\nautodrive route", "line 2: not available in this build"},
      {"start\nautodrive keys", "line 2: usage: autodrive [keys] route"},
      {"start\nautodrive keys off", "line 2: usage: autodrive [keys] route"},
      {"start\nautodrive keys A", "line 2: not available in this build"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.script).exitCode, 2) << c.script;
    EXPECT_NE(errText.find(c.message), std::string::npos) << c.script << " gave " << errText;
  }
  hooks.vehicle = nullptr;
  EXPECT_EQ(run("start\nautodrive A").exitCode, 2);
  EXPECT_NE(errText.find("line 2: not available in this build"), std::string::npos) << errText;
}

TEST_F(AutodriveScript, DrivesThroughThePathsWhileLaterLinesRun) {
  // The autodrive line does not wait for arrival; the advance after it supplies the time in which
  // the bus drives.
  EXPECT_EQ(run("start\nautodrive A B\nadvance 30s\n").exitCode, 0) << errText;
  // Distance on the ground to B at (40, 40), leaving height out.
  EXPECT_LT(glm::length(Vec2(bus.pos.x - 40.0f, bus.pos.z - 40.0f)), 6.0f);
  EXPECT_EQ(last.brake, 1.0f);  // braking after the last one
  EXPECT_EQ(last.throttle, 0.0f);
}

// `autodrive keys`: only key presses reach the vehicle, which ramps its steering keys as the
// game's vehicles do; the driver watches the wheels to know when to let go.
TEST_F(AutodriveScript, ByKeysDrivesThroughThePathsPressingOnlyTheKeys) {
  float ramp = 0.0f;
  int steerChanges = 0, lastSteer = 0, framesSinceChange = 0, quickest = 1000;
  bool analogue = false;
  hooks.drive = [&](float t, float s, float b) { analogue = analogue || t != 0.0f || s != 0.0f || b != 0.0f; };
  hooks.vehicle = [&] {
    scenario::VehiclePose p = bus.pose();
    p.steering = ramp;
    return std::optional<scenario::VehiclePose>(p);
  };
  hooks.driveKeys = [&](int throttle, int steer, bool handbrake) {
    ++framesSinceChange;
    if (steer != lastSteer) {
      ++steerChanges;
      quickest = std::min(quickest, framesSinceChange);
      framesSinceChange = 0;
      lastSteer = steer;
    }
    const float dt = 1.0f / 60.0f;
    if (steer != 0 && static_cast<float>(steer) * ramp >= 0.0f)
      ramp = std::clamp(ramp + static_cast<float>(steer) * 1.5f * dt, -1.0f, 1.0f);
    else ramp = ramp > 0.0f ? std::max(ramp - 3.0f * dt, 0.0f) : std::min(ramp + 3.0f * dt, 0.0f);
    last = {static_cast<float>(throttle), ramp, handbrake ? 1.0f : 0.0f};
    bus.step(last, dt);
  };
  EXPECT_EQ(run("start\nautodrive keys A B\nadvance 40s\n").exitCode, 0) << errText;
  EXPECT_LT(glm::length(Vec2(bus.pos.x - 40.0f, bus.pos.z - 40.0f)), 6.0f);
  EXPECT_FALSE(analogue) << "no driving input helped";
  EXPECT_GT(steerChanges, 2) << "it steered by the keys";
  EXPECT_GE(quickest, 6) << "a key stays down or up a tenth of a second at least";
  EXPECT_EQ(last.brake, 1.0f) << "held on the hand brake after the last target";
  EXPECT_EQ(run("start\nautodrive keys A\nautodrive off\nframes 1\n").exitCode, 0) << errText;
  EXPECT_EQ(lastSteer, 0);
}

TEST_F(AutodriveScript, WaitsForWhatComesDownOnTheRoadAheadThenDrivesOn) {
  hooks.blocked = [this](const Vec3& a, const Vec3& b) { return bus.blocked(a, b); };
  // A rock dropping onto the road 12 m ahead for the first second and a half, one well off it throughout.
  int calls = 0;
  hooks.falling = [&] {
    std::vector<Vec4> bodies{{30.0f, 8.0f, 20.0f, 1.4f}};
    if (++calls <= 90) bodies.emplace_back(0.5f, 8.0f, 12.0f, 1.4f);
    return bodies;
  };
  EXPECT_EQ(run("start\nautodrive A\nframes 30\n").exitCode, 0) << errText;
  EXPECT_EQ(last.brake, 1.0f);
  EXPECT_EQ(last.throttle, 0.0f);
  EXPECT_LT(bus.pos.z, 10.0f);
  EXPECT_EQ(run("start\nautodrive A\nadvance 20s\n").exitCode, 0) << errText;
  EXPECT_LT(glm::length(Vec2(bus.pos.x, bus.pos.z - 40.0f)), 6.0f);
}

TEST_F(AutodriveScript, ATargetOutOfReachFailsTheAutodriveLine) {
  bus.walls = {{-10, -60, 10, -58}};  // the pit sits behind a wall; nothing plans round it here
  EXPECT_EQ(run("start\nframes 1\nautodrive A Pit within 20s\nadvance 40s\n").exitCode, 1);
  EXPECT_NE(errText.find("FAIL line 3: autodrive to Pit (target 2 of 2)"), std::string::npos) << errText;
  // The line itself is well formed and only the object is missing, so this is a failure with code
  // 1, not a script error.
  EXPECT_EQ(run("start\nautodrive Nowhere\n").exitCode, 1);
  EXPECT_NE(errText.find("no object at Nowhere"), std::string::npos) << errText;
}

}  // namespace
}  // namespace sr::test
