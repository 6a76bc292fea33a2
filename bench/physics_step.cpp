// One fixed physics step of a busy level: a driven vehicle, a walking
// character, 200 static colliders and 50 trigger volumes.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/scene_file.h"
#include "engine/physics/character.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"

namespace {

// Sits on each gate; entering and leaving both raise the same count, so one full pass through a
// gate adds two.
class Counter : public sr::Component {
 public:
  int hits = 0;
  void onTriggerEnter(sr::Collider&) override { ++hits; }
  void onTriggerExit(sr::Collider&) override { ++hits; }
};

void BM_physics_FixedStep(benchmark::State& state) {
  sr::registerPhysicsTypes(sr::Registry::instance());
  // The registry lasts for the whole process, while the benchmark library may call this function
  // several times to settle its iteration count, so the type is added only if it is absent.
  if (!sr::Registry::instance().find("BenchCounter")) sr::Registry::instance().add<Counter>("BenchCounter");
  sr::SceneLibrary lib;
  lib.open(std::string(SR_SOURCE_DIR) + "/tests/physics/fixtures");

  sr::World world;
  auto physics = sr::makePhysicsModule(world);
  world.addModule(physics);
  sr::SceneObject* ground = world.createObject("ground");
  ground->setPosition(sr::Vec3(0, -0.5f, 0));
  ground->addComponent<sr::BoxCollider>()->size = sr::Vec3(1000, 1, 1000);
  // 200 static props and 50 gates spread over a 200 m square around the route.
  for (int i = 0; i < 200; ++i) {
    sr::SceneObject* o = world.createObject("prop");
    // The angle grows by 0.7 rad per prop and the radius cycles through 20 to 98 in steps of 2:
    // prop 45 gets 45 % 40 = 5 and so r = 30.
    float a = static_cast<float>(i) * 0.7f, r = 20.0f + static_cast<float>(i % 40) * 2.0f;
    o->setPosition(sr::Vec3(std::cos(a) * r, 1.0f, std::sin(a) * r));
    if (i % 2) o->addComponent<sr::BoxCollider>()->size = sr::Vec3(1.5f, 2.0f, 1.5f);
    else o->addComponent<sr::SphereCollider>()->radius = 0.8f;
  }
  for (int i = 0; i < 50; ++i) {
    sr::SceneObject* o = world.createObject("gate");
    float a = static_cast<float>(i) * 0.4f;
    // The gates ring the origin at radius 12, inside the nearest props; the bus is spawned at z =
    // -12, on that same ring.
    o->setPosition(sr::Vec3(std::cos(a) * 12.0f, 1.0f, std::sin(a) * 12.0f));
    auto* b = o->addComponent<sr::BoxCollider>();
    b->size = sr::Vec3(3, 2, 3);
    b->isTrigger = true;
    o->addComponent<Counter>();
  }
  sr::TemplateRef car;
  car.file = sr::Ref<sr::Template>(sr::Assets::find<sr::Template>("PhysicsBus"));
  if (!car.live()) {
    state.SkipWithError("vehicle template missing");
    return;
  }
  world.spawn(car, sr::Pose{sr::Vec3(0, 0.5f, -12), sr::Quat(1, 0, 0, 0)});
  sr::SceneObject* walker = world.createObject("walker");
  walker->setPosition(sr::Vec3(5, 0, 5));
  walker->addComponent<sr::CharacterController>();
  world.input().setAnalog("DriveThrottle", 0.6f);
  world.input().setAnalog("DriveSteer", 0.5f);
  for (int i = 0; i < 120; ++i) world.frame(1.0 / 60.0);  // built and settled

  // Steps the physics module directly, so the rest of a frame stays out of the figure. State
  // carries over between iterations: 50 of them advance the level by one second.
  for (auto _ : state) physics->physicsStep(0.02);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_physics_FixedStep)->Unit(benchmark::kMicrosecond);

}  // namespace
