// The five shipped vehicles on a flat test ground: what the gameplay code and
// the levels rely on, models that sit on their wheels, and handling that
// differs from one vehicle to the next (0-50 km/h, top speed, turning circle);
// on slopes: the pace each keeps up the grades a player meets.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "engine/physics/vehicle.h"
#include "engine/render/asset_file.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "game/gameplay/PoliceSiren.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

const char* const kVehicles[] = {"GameplayPoliceBus", "GameplayTruck", "GameplayCar", "GameplayJeep",
                                 "GameplaySportsCar"};
// The roads themselves rise at most 4 % (the terrain's ring road at its edges); a vehicle that runs
// wide meets the terrain's banks, 15 % within a few metres of the edge and 30 % beyond.
constexpr float kGrades[] = {0.04f, 0.15f, 0.2f, 0.3f};

struct Figures {
  float zeroTo50 = 0;       // s
  float topSpeed = 0;       // km/h
  float turningCircle = 0;  // m, diameter at walking pace and full lock
};

struct ShippedVehicles : GameWorld {
  // A straight slope of tiles rising at `grade` along +z from the origin (0 for the flat).
  static std::string slopeScene(float grade) {
    float th = std::atan(grade);
    std::string tiles;
    for (int i = -1; i < 12; ++i) {
      float s = static_cast<float>(i) * 50.0f;
      float y = s * std::sin(th) - 0.5f * std::cos(th), z = s * std::cos(th) + 0.5f * std::sin(th);
      tiles += std::string(i > -1 ? "," : "") + R"({"name": "Slope)" + std::to_string(i) +
               R"(", "tag": "Ground", "position": [0, )" + std::to_string(y) + ", " + std::to_string(z) +
               R"(], "rotation": [)" + std::to_string(-glm::degrees(th)) +
               R"(, 0, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 50.5]}]})";
    }
    return R"({"scene": "Slope", "objects": [)" + tiles + "]}";
  }

  ShippedVehicles() {
    static bool assets = false;
    if (!assets) {
      registerRenderAssets();
      auto problems = loadRenderAssets(std::string(SR_CONTENT_DIR) + "/assets.json");
      for (const auto& p : problems) ADD_FAILURE() << p;
      assets = true;
    }
    auto library = std::make_shared<SceneLibrary>();
    library->open(SR_CONTENT_DIR);
    // A strip of tiles long enough for a top-speed run: Bullet's rays lose centimetres on big boxes.
    std::string tiles;
    for (int i = -1; i < 40; ++i) {
      tiles += std::string(i > -1 ? "," : "") + R"({"name": "Ground)" + std::to_string(i) +
               R"(", "tag": "Ground", "position": [0, -0.5, )" + std::to_string(i * 100) +
               R"(], "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]})";
    }
    library->addScene("Flat", R"({"scene": "Flat", "objects": [)" + tiles + "]}");
    for (float grade : kGrades)
      library->addScene("Slope" + std::to_string(std::lround(grade * 100)), slopeScene(grade));
    world.setContent(library);
    EXPECT_TRUE(world.loadSceneNow("Flat"));
  }
  SceneObject* spawn(const std::string& name) {
    TemplateRef t;
    t.file = Ref<Template>(Assets::find<Template>(name));
    EXPECT_TRUE(t.live()) << name;
    Pose p;
    p.position = Vec3(0, 0.9f, 0);
    return world.spawn(t, p);
  }
  void drive(float throttle, float steer = 0.0f) {
    world.input().setAnalog("DriveThrottle", throttle);
    world.input().setAnalog("DriveSteer", steer);
  }
  static std::vector<SceneObject*> tagged(SceneObject* root, const std::string& tag) {
    std::vector<SceneObject*> out;
    for (SceneObject* c : root->children()) {
      if (c->tag() == tag) out.push_back(c);
    }
    return out;
  }

  // The most a vehicle reaches within 450 m up a slope from a standing start at its foot, driven
  // by the front wheels as a level sets it (km/h, negative when it rolls back).
  float climb(const std::string& name, float grade) {
    EXPECT_TRUE(world.loadSceneNow("Slope" + std::to_string(std::lround(grade * 100))));
    TemplateRef t;
    t.file = Ref<Template>(Assets::find<Template>(name));
    Pose p;
    p.position = Vec3(0, 1.0f, 0);
    p.rotation = glm::angleAxis(-std::atan(grade), Vec3(1, 0, 0));
    SceneObject* v = world.spawn(t, p);
    auto* vc = v->getComponent<VehicleController>();
    vc->driveType = DriveType::FrontWheel;
    advance(1.0);
    drive(1.0f);
    float best = -100.0f, z0 = v->position().z;
    for (int frame = 0; frame < 60 * 60 && v->position().z - z0 < 450.0f; ++frame) {
      frames(1);
      best = std::max(best, vc->forwardSpeed() * 3.6f);
    }
    drive(0.0f);
    world.destroyImmediate(v);
    return best;
  }

  Figures measure(const std::string& name) {
    Figures f;
    {
      SceneObject* v = spawn(name);
      auto* vc = v->getComponent<VehicleController>();
      advance(2.0);
      drive(1.0f);
      int frame = 0;
      for (; frame < 60 * 40 && vc->speed < 50.0f; ++frame) frames(1);
      f.zeroTo50 = static_cast<float>(frame) / 60.0f;
      for (; frame < 60 * 70; ++frame) {
        frames(1);
        f.topSpeed = std::max(f.topSpeed, vc->speed);
      }
      drive(0.0f);
      world.destroyImmediate(v);
    }
    {
      SceneObject* v = spawn(name);
      auto* vc = v->getComponent<VehicleController>();
      advance(2.0);
      // Full lock at about 12 km/h; measure across one whole turn once it has settled.
      float turned = 0.0f;
      Vec3 f0 = v->forward();
      float lastYaw = std::atan2(f0.x, f0.z);
      Vec3 lo(1e9f), hi(-1e9f);
      for (int frame = 0; frame < 60 * 60 && turned < 2.0f * glm::pi<float>() + 1.0f; ++frame) {
        drive(vc->speed < 12.0f ? 0.6f : 0.0f, 1.0f);
        frames(1);
        Vec3 fw = v->forward();
        float yaw = std::atan2(fw.x, fw.z);
        turned += std::abs(std::remainder(yaw - lastYaw, 2.0f * glm::pi<float>()));
        lastYaw = yaw;
        if (turned > 1.0f) {
          lo = glm::min(lo, v->position());
          hi = glm::max(hi, v->position());
        }
      }
      f.turningCircle = ((hi.x - lo.x) + (hi.z - lo.z)) / 2.0f;
      drive(0.0f);
      world.destroyImmediate(v);
    }
    return f;
  }
};

TEST_F(ShippedVehicles, KeepWhatGameplayReliesOnAndStandOnTheirWheels) {
  for (const char* name : kVehicles) {
    SCOPED_TRACE(name);
    SceneObject* v = spawn(name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->tag(), "PlayerCar");
    auto* vc = v->getComponent<VehicleController>();
    ASSERT_NE(vc, nullptr);
    // A body of several boxes, not one; one small sensor for goals; the hidden cinematic lights.
    EXPECT_GE(tagged(v, "PlayerCar").size(), 2u);
    EXPECT_EQ(tagged(v, "PlayerCollider").size(), 1u);
    auto end = tagged(v, "LevelEndCinematics");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_FALSE(end[0]->activeSelf());
    SceneObject* model = v->findChild("Model");
    ASSERT_NE(model, nullptr);
    auto* mi = model->getComponent<ModelInstance>();
    ASSERT_NE(mi, nullptr);
    ASSERT_TRUE(mi->model.tryGet());
    EXPECT_FALSE(mi->model->placeholder);
    EXPECT_GE(model->children().size(), 6u);
    ASSERT_EQ(vc->wheelModels.size(), 4u);
    advance(2.0);
    for (int i = 0; i < 4; ++i) {
      SceneObject* w = vc->wheelModels[i].tryGet();
      ASSERT_NE(w, nullptr) << "wheel " << i;
      EXPECT_TRUE(vc->wheelOnGround(i)) << "wheel " << i;
      EXPECT_NE(w->getComponent<ModelInstance>(), nullptr) << "wheel " << i;
      // The drawn tyre meets the ground where the wheel ray does.
      EXPECT_NEAR(w->position().y, vc->wheelRadius, 0.06) << "wheel " << i;
    }
    // The model's ground is the road's.
    EXPECT_NEAR(model->position().y, 0.0f, 0.06);
    EXPECT_GT(v->up().y, 0.999f);
    world.destroyImmediate(v);
  }
}

// The body touching anything tagged "Ground" fails a level: driving off at full
// throttle and landing from the reset button's 3 m lift must stay on the springs.
TEST_F(ShippedVehicles, LandOnTheirWheelsAfterTheResetLift) {
  for (const char* name : kVehicles) {
    SCOPED_TRACE(name);
    lines.clear();
    SceneObject* v = spawn(name);
    advance(2.0);
    drive(1.0f);
    advance(3.0);
    drive(0.0f);
    EXPECT_FALSE(logged("Level Is failed after collision")) << "while driving";
    // As the reset button lifts it: standing still, 3 m up.
    for (RigidBody* rb : v->getComponents<RigidBody>()) {
      rb->velocity = Vec3(0.0f);
      rb->angularVelocity = Vec3(0.0f);
    }
    teleport(*v, v->position() + Vec3(0, 3, 0));
    advance(3.0);
    EXPECT_FALSE(logged("Level Is failed after collision")) << "after the lift";
    EXPECT_GT(v->up().y, 0.99f);
    world.destroyImmediate(v);
  }
}

TEST_F(ShippedVehicles, FrontWheelsSteerAndAllWheelsSpin) {
  for (const char* name : kVehicles) {
    SCOPED_TRACE(name);
    SceneObject* v = spawn(name);
    auto* vc = v->getComponent<VehicleController>();
    advance(2.0);
    std::vector<Quat> before;
    for (auto& w : vc->wheelModels) before.push_back(glm::inverse(v->rotation()) * w->rotation());
    drive(0.6f, 1.0f);
    advance(1.0);
    for (int i = 0; i < 4; ++i) {
      Quat now = glm::inverse(v->rotation()) * vc->wheelModels[i]->rotation();
      EXPECT_LT(std::abs(glm::dot(now, before[i])), 0.999f) << "wheel " << i << " did not turn";
      // The wheel's axle, its own x, swings with the steering on the front axle only.
      Vec3 axle = now * Vec3(1, 0, 0);
      if (i < 2) EXPECT_GT(std::abs(axle.z), 0.2f) << "wheel " << i;
      else EXPECT_LT(std::abs(axle.z), 0.05f) << "wheel " << i;
    }
    drive(0.0f);
    world.destroyImmediate(v);
  }
}

TEST_F(ShippedVehicles, PoliceBusFlashesTheLightBarItShows) {
  SceneObject* bus = spawn("GameplayPoliceBus");
  auto* siren = bus->getComponent<game::PoliceSiren>();
  ASSERT_NE(siren, nullptr);
  ASSERT_GE(siren->siren.size(), 2u);
  std::set<const Material*> drawn;
  for (SceneObject* part : bus->findChild("Model")->children()) {
    if (auto* r = part->getComponent<MeshRenderer>()) {
      for (auto& m : r->materials) drawn.insert(m.tryGet());
    }
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(drawn.count(siren->siren[i].tryGet())) << "siren material " << i << " is on no part of the bus";
  }
  EXPECT_NE(siren->siren[0]->getColor("_Color"), siren->siren[1]->getColor("_Color"));
  world.destroyImmediate(bus);
}

TEST_F(ShippedVehicles, HandlingDiffersFromOneVehicleToTheNext) {
  std::map<std::string, Figures> f;
  for (const char* name : kVehicles) {
    f[name] = measure(name);
    std::printf("%-18s 0-50 km/h %5.1f s   top %5.1f km/h   turning circle %5.1f m\n", name, f[name].zeroTo50,
                f[name].topSpeed, f[name].turningCircle);
  }
  const Figures& bus = f["GameplayPoliceBus"];
  const Figures& truck = f["GameplayTruck"];
  const Figures& car = f["GameplayCar"];
  const Figures& jeep = f["GameplayJeep"];
  const Figures& sports = f["GameplaySportsCar"];
  for (auto& [name, x] : f) {
    EXPECT_LT(x.zeroTo50, 20.0f) << name;
    EXPECT_GT(x.turningCircle, 5.0f) << name;
  }
  // The big two are slow off the line and need room to turn.
  for (const Figures* small : {&car, &jeep, &sports}) {
    EXPECT_GT(std::min(bus.zeroTo50, truck.zeroTo50), 1.5f * small->zeroTo50);
    EXPECT_GT(std::min(bus.turningCircle, truck.turningCircle), 1.5f * small->turningCircle);
  }
  EXPECT_LT(sports.zeroTo50, std::min({car.zeroTo50, jeep.zeroTo50}));
  EXPECT_GT(sports.topSpeed, car.topSpeed + 20.0f);
  EXPECT_GT(car.topSpeed, jeep.topSpeed + 10.0f);
  EXPECT_GT(bus.topSpeed, truck.topSpeed + 5.0f);
  EXPECT_LT(jeep.turningCircle, sports.turningCircle);
}

// At 50-60 km/h a player holds the line with taps of the steering keys: a tap nudges the bus by
// a few degrees, and a key held through a bend turns it as hard as the tyres take, no harder.
TEST_F(ShippedVehicles, SteeringKeysNudgeTheBusAtSpeed) {
  SceneObject* bus = spawn("GameplayPoliceBus");
  auto* vc = bus->getComponent<VehicleController>();
  advance(1.0);
  drive(1.0f);
  for (int f = 0; f < 60 * 30 && vc->speed < 55.0f; ++f) frames(1);
  ASSERT_GE(vc->speed, 55.0f);
  drive(0.45f);
  auto yaw = [&] { return glm::degrees(std::atan2(bus->forward().x, bus->forward().z)); };
  float before = yaw();
  world.input().feedKey(Key::D, true);
  advance(0.2);
  world.input().feedKey(Key::D, false);
  advance(1.5);
  float tap = std::remainder(yaw() - before, 360.0f);
  std::printf("a 0.2 s tap at %.0f km/h turns the bus %.1f degrees\n", static_cast<double>(vc->speed),
              static_cast<double>(tap));
  EXPECT_GT(tap, 0.3f);
  EXPECT_LT(tap, 2.0f) << "all or nothing, a tap turned it 3.4 degrees";
  // Held: the turn builds up to the tyres' limit and the bus stays on its wheels.
  before = yaw();
  world.input().feedKey(Key::A, true);
  advance(3.0);
  world.input().feedKey(Key::A, false);
  float held = std::remainder(yaw() - before, 360.0f);
  EXPECT_LT(held, -20.0f);
  EXPECT_GT(bus->up().y, 0.95f);
  drive(0.0f);
  world.destroyImmediate(bus);
}

// "Power for the hills": the heavy two make up for part of a slope's pull, so none crawls.
TEST_F(ShippedVehicles, ClimbTheSlopesAPlayerMeetsAtAPaceThatKeepsTheLevelGoing) {
  for (const char* name : kVehicles) {
    SCOPED_TRACE(name);
    float top = 0.0f;
    {
      SceneObject* v = spawn(name);
      auto* vc = v->getComponent<VehicleController>();
      top = vc->topSpeed;
      world.destroyImmediate(v);
    }
    std::printf("%-18s", name);
    std::map<float, float> pace;
    for (float grade : kGrades) {
      pace[grade] = climb(name, grade);
      std::printf("  %2.0f %%: %5.1f km/h", static_cast<double>(grade * 100.0f), static_cast<double>(pace[grade]));
    }
    std::printf("\n");
    EXPECT_GT(pace[0.04f], 0.9f * top) << "the roads' own slopes";
    EXPECT_GT(pace[0.15f], 60.0f);
    EXPECT_GT(pace[0.2f], 45.0f);
    EXPECT_GT(pace[0.3f], 20.0f);
  }
}

}  // namespace
}  // namespace sr::test
