// What the police bus runs into in the shipped environments: walls, fences and
// barrier lines stop it (it neither drives through nor climbs onto them), and
// a tree or a gate's pillar never holds it: caught with a corner it is
// scraped past, hit head on it is backed away from.
#include <algorithm>
#include <cmath>

#include "engine/core/concat.h"
#include "engine/physics/vehicle.h"
#include "engine/render/asset_file.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

struct Obstacles : GameWorld {
  Obstacles() {
    static bool assets = false;
    if (!assets) {
      registerRenderAssets();
      for (const auto& p : loadRenderAssets(concat({SR_CONTENT_DIR, "/assets.json"}))) ADD_FAILURE() << p;
      assets = true;
    }
    auto library = std::make_shared<SceneLibrary>();
    library->open(SR_CONTENT_DIR);
    library->addScene("Empty", R"({"scene": "Empty", "objects": []})");
    world.setContent(library);
    EXPECT_TRUE(world.loadSceneNow("Empty"));
  }
  SceneObject* spawn(const std::string& name, const Vec3& at = Vec3(0.0f), float yaw = 0.0f) {
    TemplateRef t;
    t.file = Ref<Template>(Assets::find<Template>(name));
    EXPECT_TRUE(t.live()) << name;
    Pose p;
    p.position = at;
    p.rotation = glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0));
    return world.spawn(t, p);
  }
  // The bus's wheel middle, where the scenarios and the recovery measure it from.
  static Vec3 middle(SceneObject& bus) {
    Vec3 m(0.0f);
    for (const Vec3& w : bus.getComponent<VehicleController>()->wheelPositions) m += w;
    return bus.transformPoint(m / 4.0f);
  }
  void drive(float throttle) { world.input().setAnalog("DriveThrottle", throttle); }
};

struct Wall {
  const char* what;
  const char* environment;
  Vec3 from;     // the bus's wheel middle starts here...
  float yaw;     // ...heading this way (degrees from +z towards +x)
  float stopAt;  // and its middle must stay short of this far along the heading
};

// Head on at full throttle from some 40 m out: the body meets the obstacle and stops.
TEST_F(Obstacles, WallsFencesAndBarrierLinesStopTheBus) {
  const Wall walls[] = {
      {"the track's outer wall", "SmallRacingTrackEnvironment", Vec3(-30, 0, 25), 0.0f, 72.0f - 25.0f},
      {"a board of a bend's barrier line", "SmallRacingTrackEnvironment", Vec3(150, 0, 10), 90.0f, 194.0f - 150.0f},
      {"between two boards of the line", "SmallRacingTrackEnvironment", Vec3(150, 0, -2), 90.0f, 195.0f - 150.0f},
      {"a village fence", "BiggerEnvironment", Vec3(65, 0, -22), 180.0f, 60.0f - 22.0f},
  };
  for (const Wall& w : walls) {
    SCOPED_TRACE(w.what);
    SceneObject* env = spawn(w.environment);
    SceneObject* bus = spawn("GameplayPoliceBus", Vec3(0.0f), w.yaw);
    Vec3 heading = bus->forward();
    teleport(*bus, w.from - (middle(*bus) - bus->position()) + Vec3(0, 0.9f, 0));
    advance(1.0);
    drive(1.0f);
    float furthest = 0.0f;
    for (int f = 0; f < 60 * 10; ++f) {
      frames(1);
      furthest = std::max(furthest, glm::dot(middle(*bus) - w.from, heading));
    }
    drive(0.0f);
    EXPECT_GT(furthest, 10.0f) << "it drove up to it";
    // Half a bus length (5.9 m from the middle to the nose) short of the line, give or take the crumple.
    EXPECT_LT(furthest, w.stopAt - 5.0f);
    EXPECT_LT(bus->position().y, 1.5f) << "it did not climb onto it";
    EXPECT_GT(bus->up().y, 0.95f);
    world.destroyImmediate(bus);
    world.destroyImmediate(env);
  }
}

struct Graze {
  const char* what;
  const char* environment;
  Vec3 obstacle;
  float yaw;   // the bus drives at it heading this way...
  float side;  // ...its middle line this far to the right of the obstacle's centre
};

// A round, slippery trunk or pillar caught with the bus's front corner pushes it aside: it
// scrapes past and drives on (a square trunk of ordinary grip held it there). Hit head on,
// it backs out again.
TEST_F(Obstacles, TreesAndGatePillarsAreScrapedPastOrBackedAwayFrom) {
  const Graze grazes[] = {
      // the bus is 2.5 m wide; the trunk (0.56 m round) and the pillar (0.42 m) overlap its corner by half
      {"a village tree", "BiggerEnvironment", Vec3(0, 0, 45), 0.0f, 1.55f},
      {"a village tree, the other corner", "BiggerEnvironment", Vec3(0, 0, 45), 0.0f, -1.55f},
      {"the track's start gate pillar", "SmallRacingTrackEnvironment", Vec3(-100, 0, -50.55f), 90.0f, 1.45f},
      {"a village tree, head on", "BiggerEnvironment", Vec3(0, 0, 45), 0.0f, 0.0f},
  };
  for (const Graze& g : grazes) {
    SCOPED_TRACE(g.what);
    SceneObject* env = spawn(g.environment);
    SceneObject* bus = spawn("GameplayPoliceBus", Vec3(0.0f), g.yaw);
    Vec3 heading = bus->forward(), right = bus->right();
    Vec3 start = g.obstacle + right * g.side - heading * 35.0f;
    teleport(*bus, start - (middle(*bus) - bus->position()) + Vec3(0, 0.9f, 0));
    advance(1.0);
    drive(1.0f);
    advance(12.0);
    float reached = glm::dot(middle(*bus) - g.obstacle, heading);
    if (g.side != 0.0f) {
      EXPECT_GT(reached, 15.0f) << "still hung on it, " << reached << " m short";
    } else {
      ASSERT_LT(reached, 0.0f) << "it drove through";
      drive(-1.0f);
      advance(4.0);
      EXPECT_LT(glm::dot(middle(*bus) - g.obstacle, heading), reached - 5.0f) << "it did not back out";
    }
    drive(0.0f);
    EXPECT_GT(bus->up().y, 0.9f);
    world.destroyImmediate(bus);
    world.destroyImmediate(env);
  }
}

}  // namespace
}  // namespace sr::test
