// One physics step of the traffic's simulation with 20 cars on the village's
// roads (its loop and the side road to the square): following, the player's
// vehicle in the way, the siren making cars pull over, junctions, placing
// cars again, and a level's hazards: a barrier across the east side that
// cars turn round before, mud and a drum in one lane, cows standing in the
// road. The cars' poses are written to their objects; nothing is drawn
// and the physics world is not stepped.
#include <benchmark/benchmark.h>

#if defined(SR_HAS_GAME) && defined(SR_HAS_APP)
#include <string>

#include "app/game_setup.h"
#include "engine/core/asset.h"
#include "engine/core/random.h"
#include "engine/core/scene_file.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh.h"
#include "game/gameplay/Traffic.h"

namespace {

void BM_gameplay_Traffic20(benchmark::State& state) {
  static bool registered = false;
  if (!registered) {
    registered = true;
    sr::app::registerEverything();
  }
  using sr::Vec3;
  // The village's roads as the assets have them: a rounded square loop 12 m wide and a 10 m side road.
  std::vector<Vec3> loop;
  for (int side = 0; side < 4; ++side) {
    for (int k = 0; k <= 6; ++k) {
      float a = (static_cast<float>(side) + static_cast<float>(k) / 6.0f) * 1.5707963f;
      Vec3 corner(side == 0 || side == 3 ? -76.0f : 76.0f, 0, side < 2 ? -76.0f : 76.0f);
      loop.push_back(corner + Vec3(-std::cos(a), 0, -std::sin(a)) * 24.0f);
    }
  }
  sr::Assets::add<sr::Mesh>(sr::meshes::roadStrip("BenchTrafficLoop", loop, 12.0f, 0.02f, true));
  sr::Assets::add<sr::Mesh>(sr::meshes::roadStrip("BenchTrafficSide", {{0, 0, -16}, {0, 0, -100}}, 10.0f));
  sr::Assets::add<sr::Template>(std::make_shared<sr::Template>("BenchTrafficCar", "bench", nlohmann::json::parse(R"(
      {"name": "BenchTrafficCar", "tag": "Traffic", "components": [
        {"type": "RigidBody", "isKinematic": true, "useGravity": false},
        {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [1.8, 1.5, 4.4]},
        {"type": "TrafficCar", "leftIndicators": [{"ref": "BenchTrafficCar/L"}],
         "rightIndicators": [{"ref": "BenchTrafficCar/R"}]}],
       "children": [{"name": "L", "active": false}, {"name": "R", "active": false}]})")));
  sr::World world;
  world.addModule(sr::makePhysicsModule(world));
  world.content().addScene("BenchTraffic", R"({"format": 1, "scene": "BenchTraffic", "objects": [
      {"name": "Loop", "components": [{"type": "MeshFilter", "mesh": {"asset": "BenchTrafficLoop"}}]},
      {"name": "Side", "components": [{"type": "MeshFilter", "mesh": {"asset": "BenchTrafficSide"}}]},
      {"name": "Traffic", "components": [{"type": "Traffic", "cars": 20,
        "roads": [{"ref": "Loop"}, {"ref": "Side"}], "carTemplates": [{"template": "BenchTrafficCar"}]}]},
      {"name": "Level", "components": [{"type": "LevelTraffic"}], "children": [
        {"name": "Barrier", "position": [100, 0, 0], "components": [
          {"type": "BoxCollider", "center": [0, 2, 0], "size": [14, 4, 26], "isTrigger": true},
          {"type": "BarrierController"}]},
        {"name": "Mud", "tag": "GroundCollider", "position": [30, 0, -103], "rotation": [0, 90, 0], "components": [
          {"type": "BoxCollider", "center": [0, 1, 0], "size": [3, 2, 10], "isTrigger": true}]},
        {"name": "Drum", "tag": "GroundCollider", "position": [-20, 0.7, 97], "scale": [1.2, 0.7, 1.2], "components": [
          {"type": "CapsuleCollider", "radius": 0.5, "height": 2}]},
        {"name": "Cow1", "position": [20, 0.7, 97], "components": [
          {"type": "RigidBody", "isKinematic": true, "useGravity": false},
          {"type": "BoxCollider", "size": [1.2, 1.8, 2.4]}, {"type": "sheepScript"}]},
        {"name": "Cow2", "position": [-40, 0.7, -97], "components": [
          {"type": "RigidBody", "isKinematic": true, "useGravity": false},
          {"type": "BoxCollider", "size": [1.2, 1.8, 2.4]}, {"type": "sheepScript"}]}]}]})");
  world.loadSceneNow("BenchTraffic");
  sr::Random::seed(7);
  world.frame(1.0 / 60.0);
  world.frame(1.0 / 60.0);
  auto* traffic = world.findByPath("Traffic")->getComponent<sr::game::Traffic>();
  if (!traffic->running() || traffic->carCount() != 20) {
    state.SkipWithError("the traffic did not start with 20 cars");
    return;
  }
  // The player drives round the loop's west side with the siren on, so cars pull over and rejoin.
  sr::game::Traffic::Player player;
  player.present = true;
  player.siren = true;
  float t = 0.0f;
  for (auto _ : state) {
    t += 0.02f;
    float z = std::fmod(t * 12.0f, 150.0f) - 75.0f;
    player.position = Vec3(-100.0f, 0.0f, z);
    player.forward = Vec3(0, 0, 1);
    traffic->simulate(0.02f, player);
    benchmark::DoNotOptimize(traffic->view(0));
  }
  state.counters["cars"] = static_cast<double>(traffic->carCount());
  state.counters["closures"] = static_cast<double>(traffic->closures().size());
}
BENCHMARK(BM_gameplay_Traffic20)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
