// Traffic on a test road: cars are placed apart and away from the player,
// follow one another, stop short of the player's vehicle, make way for the
// siren (verge, wait, rejoin), share the road with a level's hazards (stop
// for what moves, turn round before what closes a lane) and repeat exactly
// under one seed.
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/gameplay/Traffic.h"
#include "gameplay_fixture.h"

namespace sr::test {
namespace {

using game::Traffic;
using game::LaneGraph;
using game::TrafficState;

struct TrafficWorld : GameWorld {
  Traffic* traffic = nullptr;

  // A square loop of 200 m a side, 12 m wide, and `cars` cars on it; `level` is the children of
  // a level root (its hazards).
  void build(int cars, const std::string& level = "") {
    Assets::add<Mesh>(meshes::roadStrip(
        "TrafficTestLoop", {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}}, 12.0f, 0.02f, true));
    addTestTemplate("TrafficTestCar", R"({"name": "TrafficTestCar", "tag": "Traffic", "components": [
        {"type": "RigidBody", "isKinematic": true, "useGravity": false},
        {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [1.8, 1.5, 4.4]},
        {"type": "TrafficCar", "rightIndicators": [{"ref": "TrafficTestCar/LampR"}]}],
      "children": [{"name": "LampR", "active": false}]})");
    ASSERT_TRUE(loadText("T", R"({"format": 1, "scene": "T", "objects": [
        {"name": "Road", "components": [{"type": "MeshFilter", "mesh": {"asset": "TrafficTestLoop"}}]},
        {"name": "Traffic", "components": [{"type": "Traffic", "cars": )" + std::to_string(cars) + R"(,
          "roads": [{"ref": "Road"}], "carTemplates": [{"template": "TrafficTestCar"}]}]},
        {"name": "Level", "components": [{"type": "LevelTraffic"}], "children": [)" + level + R"(]}]})"));
    traffic = find("Traffic")->getComponent<Traffic>();
    Random::seed(11);
    frames(2);
    ASSERT_TRUE(traffic->running());
  }
  // Steps the traffic alone, with the player as given.
  void run(double seconds, const Traffic::Player& p) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) traffic->simulate(0.02f, p);
  }
  // A player `behind` metres behind car i in its lane (on the road's middle line), facing its way.
  Traffic::Player behindCar(std::size_t i, float behind) const {
    SceneObject* car = traffic->carObject(i);
    Traffic::Player p;
    p.present = true;
    p.forward = car->forward();
    Vec3 right(p.forward.z, 0, -p.forward.x);
    p.position = car->position() - p.forward * behind - right * 3.0f;
    return p;
  }
};

TEST_F(TrafficWorld, CarsArePlacedApartOnTheLanes) {
  build(12);
  ASSERT_EQ(traffic->carCount(), 12u);
  for (std::size_t i = 0; i < traffic->carCount(); ++i) {
    Vec3 a = traffic->carObject(i)->position();
    // On a lane: 3 m off the loop's middle line, one side or the other.
    float offX = std::abs(std::abs(a.x) - 100.0f), offZ = std::abs(std::abs(a.z) - 100.0f);
    if (std::abs(a.x) < 90.0f || std::abs(a.z) < 90.0f) {
      EXPECT_NEAR(std::min(offX, offZ), 3.0f, 0.05f) << i;
    }
    for (std::size_t j = i + 1; j < traffic->carCount(); ++j)
      EXPECT_GT(glm::length(a - traffic->carObject(j)->position()), 13.0f) << i << " " << j;
  }
}

TEST_F(TrafficWorld, ACarStopsShortOfThePlayerInItsWayAndGoesOnOnceItIsOutOfIt) {
  build(1);
  SceneObject* car = traffic->carObject(0);
  Traffic::Player p;
  p.present = true;
  game::LanePose there = traffic->lanes().at(traffic->view(0).lane, traffic->view(0).along + 30.0f);
  p.position = there.point;
  p.forward = -there.direction;  // facing it, in its lane
  run(8.0, p);
  float gap = glm::length(p.position - car->position());
  EXPECT_NEAR(traffic->view(0).speed, 0.0f, 1e-3f);
  // Coming the other way in its lane, the player gets room on the verge besides.
  EXPECT_EQ(traffic->view(0).state, TrafficState::OnTheVerge);
  EXPECT_NEAR(traffic->view(0).lateral, 1.9f, 1e-4f);
  EXPECT_GT(gap, p.halfLength + 2.25f + 1.5f);
  EXPECT_LT(gap, p.halfLength + 2.25f + 10.0f);
  // Beside its lane (on the other half of the road) the player is no longer in its way.
  p.position -= there.right * 6.0f;
  run(6.0, p);
  EXPECT_EQ(traffic->view(0).state, TrafficState::Driving);
  EXPECT_NEAR(traffic->view(0).speed, traffic->speed, 1e-3f);
}

TEST_F(TrafficWorld, ACarKeepsItsDistanceToTheOneAhead) {
  build(2);
  Traffic::Player none;
  run(60.0, none);  // long enough for a faster start to have closed up on anything ahead
  for (std::size_t i = 0; i < 2; ++i) {
    SceneObject* me = traffic->carObject(i);
    SceneObject* other = traffic->carObject(1 - i);
    Vec3 rel = other->position() - me->position();
    float ahead = glm::dot(rel, me->forward());
    if (ahead > 0 && std::abs(glm::dot(rel, Vec3(me->forward().z, 0, -me->forward().x))) < 1.0f) {
      EXPECT_GT(ahead, traffic->carLength + 2.0f);
    }
  }
}

TEST_F(TrafficWorld, TheSirenSendsTheCarAheadToTheVergeUntilThePlayerHasPassed) {
  build(1);
  Traffic::Player p = behindCar(0, 20.0f);
  run(1.0, p);  // no siren: it drives on
  EXPECT_EQ(traffic->view(0).state, TrafficState::Driving);
  EXPECT_FALSE(find("Traffic")->children().front()->children().front()->activeSelf());
  p = behindCar(0, 20.0f);
  p.siren = true;
  traffic->simulate(0.02f, p);
  EXPECT_EQ(traffic->view(0).state, TrafficState::PullingOver);
  bool blinked = false;
  for (int i = 0; i < 250 && traffic->view(0).state != TrafficState::OnTheVerge; ++i) {
    traffic->simulate(0.02f, p);
    blinked = blinked || find("Traffic")->children().front()->children().front()->activeSelf();
  }
  EXPECT_TRUE(blinked);
  ASSERT_EQ(traffic->view(0).state, TrafficState::OnTheVerge);  // within five seconds
  EXPECT_NEAR(traffic->view(0).lateral, 1.9f, 1e-4f);
  EXPECT_EQ(traffic->view(0).speed, 0.0f);
  // Waits while the player comes alongside...
  SceneObject* car = traffic->carObject(0);
  Vec3 parked = car->position();
  p.position = car->position() + car->forward() * 2.0f - Vec3(car->forward().z, 0, -car->forward().x) * 4.9f;
  run(2.0, p);
  EXPECT_EQ(traffic->view(0).state, TrafficState::OnTheVerge);
  EXPECT_LT(glm::length(car->position() - parked), 1e-4f);
  // ...and rejoins its lane once it is well past.
  p.position += car->forward() * (traffic->passedBy + p.halfLength + 2.0f);
  run(0.1, p);
  EXPECT_EQ(traffic->view(0).state, TrafficState::Rejoining);
  run(3.0, p);
  EXPECT_EQ(traffic->view(0).state, TrafficState::Driving);
  EXPECT_EQ(traffic->view(0).lateral, 0.0f);
}

TEST_F(TrafficWorld, OneSeedOneRun) {
  build(6);
  std::vector<Vec3> first;
  Traffic::Player none;
  run(20.0, none);
  for (std::size_t i = 0; i < traffic->carCount(); ++i) first.push_back(traffic->carObject(i)->position());
  // The same seed in a fresh scene: the same places after the same time.
  world.loadSceneNow("T");
  traffic = find("Traffic")->getComponent<Traffic>();
  Random::seed(11);
  frames(2);
  run(20.0, none);
  ASSERT_EQ(traffic->carCount(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(traffic->carObject(i)->position(), first[i]) << i;
}

// The loop's east side runs along z at x = 100; its lanes are at x = 97 and x = 103.
struct Hazard {
  const char* name;
  std::string objects;  // level children
  float clearOf;        // metres a car's middle keeps from a hazard's middle
  bool closes;          // a closure (turned round before) rather than something waited for
};

std::string onBothLanes(const std::string& body) {
  return R"({"name": "West", "position": [97, 0.7, 0], )" + body + R"(}, {"name": "East", "position": [103, 0.7, 0], )" +
         body + "}";
}

const Hazard kHazards[] = {
    {"barrier", R"({"name": "Barrier", "position": [100, 0, 0], "components": [
        {"type": "BoxCollider", "center": [0, 2, 0], "size": [14, 4, 26], "isTrigger": true},
        {"type": "BarrierController"}]})", 13.0f + 5.0f, true},
    {"mud", onBothLanes(R"("tag": "GroundCollider", "components": [
        {"type": "BoxCollider", "center": [0, 1, 0], "size": [3, 2, 10], "isTrigger": true}])"), 5.0f + 5.0f, true},
    {"oil drum", onBothLanes(R"("tag": "GroundCollider", "scale": [1.2, 0.7, 1.2], "components": [
        {"type": "CapsuleCollider", "radius": 0.5, "height": 2}])"), 6.0f, true},
    {"fallen rock", onBothLanes(R"("tag": "GroundCollider", "scale": [2.8, 2.8, 2.8], "components": [
        {"type": "SphereCollider", "radius": 0.5}, {"type": "RigidBody", "mass": 800, "useGravity": false}])"), 6.0f, true},
    {"cow", onBothLanes(R"("components": [{"type": "RigidBody", "isKinematic": true, "useGravity": false},
        {"type": "BoxCollider", "center": [0, 0.3, 0], "size": [1.2, 1.8, 2.4]}, {"type": "sheepScript"}])"),
     2.25f + 1.2f, false},
};

class TrafficAndHazards : public TrafficWorld, public ::testing::WithParamInterface<Hazard> {};

TEST_P(TrafficAndHazards, ACarNeverDrivesIntoOneAndTurnsRoundAtAClosure) {
  const Hazard& h = GetParam();
  build(1, h.objects);
  std::vector<SceneObject*> hazards;
  for (SceneObject* o : find("Level")->children()) hazards.push_back(o);
  Traffic::Player none;
  float nearest = 1e9f;
  int turnsBack = 0, lastLane = traffic->view(0).lane;
  bool waited = false;
  for (int i = 0; i < 200 * 50; ++i) {
    traffic->simulate(0.02f, none);
    Vec3 at = traffic->carObject(0)->position();
    for (SceneObject* o : hazards) {
      float d = glm::length(Vec2(at.x - o->position().x, at.z - o->position().z));
      nearest = std::min(nearest, d);
      if (!h.closes && d < h.clearOf + 4.0f && traffic->view(0).speed < 0.05f) waited = true;
    }
    int lane = traffic->view(0).lane;
    if (lane != lastLane) {
      for (const LaneGraph::Exit& x : traffic->lanes().lanes[static_cast<std::size_t>(lastLane)].exits)
        if (x.forced && x.lane == lane) ++turnsBack;
      lastLane = lane;
    }
  }
  EXPECT_GT(nearest, h.clearOf) << h.name;
  if (h.closes) {
    // Both lanes are closed there, so the car shuttles between the closures' two sides.
    EXPECT_EQ(traffic->closures().size(), 2u) << h.name;
    EXPECT_GE(turnsBack, 2) << h.name;
  } else {
    EXPECT_TRUE(traffic->closures().empty()) << h.name;
    EXPECT_EQ(turnsBack, 0) << h.name;
    ASSERT_TRUE(waited) << h.name;
    // Once the way is clear it drives on.
    for (SceneObject* o : hazards) o->setActive(false);
    run(10.0, none);
    EXPECT_NEAR(traffic->view(0).speed, traffic->speed, 0.5f) << h.name;
  }
}

INSTANTIATE_TEST_SUITE_P(EachKind, TrafficAndHazards, ::testing::ValuesIn(kHazards),
                         [](const ::testing::TestParamInfo<Hazard>& param) {
                           std::string n = param.param.name;
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

TEST_F(TrafficWorld, NoCarIsPlacedBetweenAClosureAndItsTurn) {
  build(14, kHazards[0].objects);
  ASSERT_EQ(traffic->closures().size(), 2u);
  Traffic::Player none;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < traffic->carCount(); ++i) {
      const game::TrafficCarView& v = traffic->view(i);
      for (const Traffic::Closure& c : traffic->closures()) {
        if (c.lane != v.lane) continue;
        ASSERT_GE(c.turnAt, 0.0f);
        EXPECT_FALSE(v.along > c.turnAt - 1.0f && v.along < c.to) << i;
      }
    }
    run(20.0, none);  // and later: they turned, none queues in front of it
  }
}

}  // namespace
}  // namespace sr::test
