// The level's trigger volumes and hazards, told about contacts directly (the
// physics module's own tests cover when contacts are reported).
#include "gameplay_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

// This is a fragment, not a whole scene: the leading comma continues the object list of
// kGameplayScene and the final brackets close it again. References are paths from the root, so
// renaming or moving an object means changing each path that leads to it. CP3 names no next
// checkpoint, which makes it the end of the route.
const char* kTriggerObjects = R"(,
  {"name": "Route", "children": [
    {"name": "CP1", "components": [{"type": "checkPoint", "nextCheckPoint": {"ref": "Route/CP2"}}]},
    {"name": "CP2", "active": false, "components": [{"type": "checkPoint", "nextCheckPoint": {"ref": "Route/CP3"}}]},
    {"name": "CP3", "active": false, "components": [{"type": "checkPoint"}]}]},
  {"name": "Stones", "children": [
    {"name": "Gate", "components": [{"type": "StonesScript", "stones": [{"ref": "Stones/S1"}, {"ref": "Stones/S2"}]}]},
    {"name": "S1", "active": false}, {"name": "S2", "active": false}]},
  {"name": "Coins", "children": [
    {"name": "C1", "components": [{"type": "Collectible", "total": 3}]},
    {"name": "C2", "components": [{"type": "Collectible", "total": 3}]},
    {"name": "C3", "components": [{"type": "Collectible", "total": 3}]}]},
  {"name": "TimeGate", "components": [{"type": "IncreaseTimer", "TimetoIncrease": 15}]},
  {"name": "Goal", "components": [{"type": "LevelCompleteonTrigger"}]},
  {"name": "Hazard", "components": [{"type": "LevelFailonGround"}, {"type": "GroundCollider"}]},
  {"name": "Key", "components": [{"type": "ObjectsDisablerAferPlayerCollision"}]},
  {"name": "GetInVolume", "components": [{"type": "DetectTheCarandBtn", "GoInsidertheCarBtn": {"ref": "UI/GetIn"}}]},
  {"name": "Barrier", "components": [{"type": "BarrierController", "Barrier": {"ref": "Barrier/Arm"}}], "children": [
    {"name": "Arm", "components": [{"type": "Animator",
      "parameters": [{"name": "Open", "type": "Trigger"}, {"name": "Close", "type": "Trigger"}],
      "states": [{"name": "Closed"}, {"name": "Open"}],
      "transitions": [{"from": "Closed", "to": "Open", "parameter": "Open"}, {"from": "Open", "to": "Closed", "parameter": "Close"}]}]}]},
  {"name": "Flock", "children": [
    {"name": "W1", "position": [0, 0, 0]}, {"name": "W2", "position": [0, 0, 50]},
    {"name": "Sheep", "components": [
      {"type": "WaypointFollower", "waypoints": [{"ref": "Flock/W1"}, {"ref": "Flock/W2"}], "speed": 2},
      {"type": "Animator", "parameters": [{"name": "isDead", "type": "Bool"}], "states": [{"name": "Walk"}]},
      {"type": "sheepScript"}]}]},
  {"name": "Probes", "children": [
    {"name": "Car", "tag": "PlayerCar", "components": [{"type": "RigidBody", "useGravity": false, "isKinematic": true}, {"type": "BoxCollider"}]},
    {"name": "Player", "tag": "PlayerCollider", "components": [{"type": "BoxCollider"}]},
    {"name": "Other", "components": [{"type": "BoxCollider"}]},
    {"name": "Ground", "tag": "Ground", "components": [{"type": "BoxCollider"}]},
    {"name": "Target", "tag": "lb_groundTarget", "components": [{"type": "BoxCollider"}]},
    {"name": "Zone", "tag": "GroundCollider", "components": [{"type": "BoxCollider"}]}]}
]})";

struct TriggerWorld : GameplayWorld {
  // Replaces the base fixture's start() with one that loads the gameplay scene plus the objects
  // above. A test may call it again to get a fresh scene.
  void start() {
    std::string scene = kGameplayScene;
    // Cuts the base scene at its last closing pair, so the fragment lands inside the object list.
    // The base text must therefore end with that pair.
    scene.erase(scene.rfind("]}"));
    scene += kTriggerObjects;
    // A failed assertion leaves only this function; the calling test would carry on.
    ASSERT_TRUE(loadText("Triggers", scene));
    frames(1);
  }
  // The name must be that of a child of Probes with a collider, since nothing is checked before
  // the dereference.
  Collider& probe(const std::string& name) { return *find("Probes/" + name)->getComponent<Collider>(); }
  // Builds the contact a collision would report, seen from the object that is hit. Only Car has a
  // RigidBody of its own, so it is the probe to use where a body matters.
  Collision hit(const std::string& name) {
    Collision c;
    c.collider.reset(&probe(name));
    c.object.reset(&probe(name).object());
    c.body.reset(probe(name).attachedBody());
    return c;
  }
  // Both the path and the component must exist; a wrong one dereferences null.
  template <class T>
  T& on(const std::string& path) {
    return *find(path)->getComponent<T>();
  }
  // The stored total, 0 before anything is paid. One level completion adds 500, so the total also
  // tells how many completions ran.
  int coins() const { return prefInt("TotalCoins", 0); }
};

// CP1 is gone a frame after use, while CP3, having no successor, is only hidden. Completion pays
// between 0.9 and 1.1 s after the last contact, and the screen is up by 2.7 s.
TEST_F(TriggerWorld, CheckpointRouteShowsTheNextAndCompletesOneSecondAfterTheLast) {
  start();
  on<checkPoint>("Route/CP1").onTriggerEnter(probe("Other"));
  EXPECT_FALSE(active("Route/CP2"));
  on<checkPoint>("Route/CP1").onTriggerEnter(probe("Car"));
  on<checkPoint>("Route/CP1").onTriggerEnter(probe("Car"));  // a second collider of the vehicle
  EXPECT_TRUE(active("Route/CP2"));
  frames(1);
  EXPECT_EQ(find("Route/CP1"), nullptr);
  on<checkPoint>("Route/CP2").onTriggerEnter(probe("Car"));
  frames(1);
  on<checkPoint>("Route/CP3").onTriggerEnter(probe("Car"));
  EXPECT_FALSE(active("Route/CP3"));
  EXPECT_NE(find("Route/CP3"), nullptr);
  advance(0.9);
  EXPECT_EQ(coins(), 0);
  advance(0.2);
  EXPECT_EQ(coins(), 500);
  advance(1.6);
  EXPECT_TRUE(active("UI/Complete"));
}

// The player's own collider does not set the gate off, only the vehicle does. The gate is inactive
// from that moment, and the completion must still arrive.
TEST_F(TriggerWorld, StonesGateDropsItsStonesAndCompletesWhenLast) {
  start();
  on<StonesScript>("Stones/Gate").onTriggerEnter(probe("Player"));
  EXPECT_FALSE(active("Stones/S1"));
  on<StonesScript>("Stones/Gate").onTriggerEnter(probe("Car"));
  EXPECT_TRUE(active("Stones/S1"));
  EXPECT_TRUE(active("Stones/S2"));
  EXPECT_FALSE(active("Stones/Gate"));
  advance(1.1);
  EXPECT_EQ(coins(), 500);
}

// Each vehicle entry adds one to a count shared by all the coins. The third reaches the total and
// pays once, between 0.4 and 0.6 s later.
TEST_F(TriggerWorld, CollectiblesCountToTheirTotalAndCompleteHalfASecondAfterTheLast) {
  start();
  EXPECT_EQ(text("UI/Count"), "0 / 3");
  on<Collectible>("Coins/C1").onTriggerEnter(probe("Other"));
  EXPECT_EQ(text("UI/Count"), "0 / 3");
  on<Collectible>("Coins/C1").onTriggerEnter(probe("Car"));
  on<Collectible>("Coins/C2").onTriggerEnter(probe("Car"));
  EXPECT_EQ(text("UI/Count"), "2 / 3");
  on<Collectible>("Coins/C3").onTriggerEnter(probe("Car"));
  EXPECT_EQ(text("UI/Count"), "3 / 3");
  advance(0.4);
  EXPECT_EQ(coins(), 0);
  advance(0.2);
  EXPECT_EQ(coins(), 500);
  // A further entry counts on past the total and completes nothing more.
  on<Collectible>("Coins/C3").onTriggerEnter(probe("Car"));
  EXPECT_EQ(text("UI/Count"), "4 / 3");
  advance(1.0);
  EXPECT_EQ(coins(), 500);
}

// The count is a static member, so it outlives the scene's objects and has to be reset when the
// scene loads again.
TEST_F(TriggerWorld, ReloadingTheSceneStartsTheCountAgain) {
  start();
  on<Collectible>("Coins/C1").onTriggerEnter(probe("Car"));
  start();
  EXPECT_EQ(Collectible::collected, 0);
  EXPECT_EQ(text("UI/Count"), "0 / 3");
}

TEST_F(TriggerWorld, ExtraTimeGateRemovesItselfAndPaysOnlyThePlayersVehicle) {
  struct Case {
    const char* probe;
    const char* time;
  } cases[] = {{"Other", "01:00"}, {"Car", "01:15"}};
  for (const Case& c : cases) {
    // Both entrants use the gate up, so each case needs a scene of its own. The clock starts at
    // 01:00 and the vehicle's 15 s make it 01:15.
    start();
    on<IncreaseTimer>("TimeGate").onTriggerEnter(probe(c.probe));
    EXPECT_FALSE(active("TimeGate")) << c.probe;
    EXPECT_EQ(text("UI/Time"), c.time) << c.probe;
  }
}

// The goal answers to the player collider, not to the vehicle's body. It pays at once and has no
// guard against repeats, so two entries give 2 x 500.
TEST_F(TriggerWorld, GoalCompletesOnEveryEntryOfThePlayerCollider) {
  start();
  on<LevelCompleteonTrigger>("Goal").onTriggerEnter(probe("Car"));
  EXPECT_EQ(coins(), 0);
  on<LevelCompleteonTrigger>("Goal").onTriggerEnter(probe("Player"));
  on<LevelCompleteonTrigger>("Goal").onTriggerEnter(probe("Player"));
  EXPECT_EQ(coins(), 1000);
}

struct HazardCase {
  const char* what;
  bool freeMode;
  const char* probe;
  // True sends the contact as a trigger entry, false as a collision; the same probe can lead to
  // different failures by the two ways.
  bool trigger;
  const char* line;  // "" for none
  double delay;      // until the failure screen; < 0 never
};

class Hazards : public TriggerWorld, public ::testing::WithParamInterface<HazardCase> {};

TEST_P(Hazards, FailTheLevelAsTheirContactAndModeSay) {
  const HazardCase& c = GetParam();
  // The mode must be in place before the scene loads.
  if (c.freeMode) keys::FreeMode.set(1);
  start();
  SceneObject& hazard = *find("Hazard");
  // LevelFailonGround and GroundCollider share this object, so both get the contact, and a row
  // describes what they do together.
  for (auto& comp : hazard.components()) {
    if (c.trigger) {
      comp->onTriggerEnter(probe(c.probe));
    } else {
      comp->onCollisionEnter(hit(c.probe));
    }
  }
  // A row with no expected line compares 0 with 0 and rests on the failure screen alone.
  EXPECT_EQ(std::string(c.line).empty() ? 0 : 1, std::string(c.line).empty() ? 0 : logCount(c.line)) << c.what;
  if (c.delay < 0) {
    // Twice the longest delay in the table, so a late failure would still be seen.
    advance(3.0);
    EXPECT_FALSE(active("UI/Failed")) << c.what;
    return;
  }
  // The delay is bracketed by 0.1 s on either side: for 1.5 the screen is absent at 1.4 and
  // present at 1.6. A delay of 0 skips this, so the screen must be up without a single frame
  // passing.
  if (c.delay > 0) {
    advance(c.delay - 0.1);
    EXPECT_FALSE(active("UI/Failed")) << c.what;
    advance(0.2);
  }
  EXPECT_TRUE(active("UI/Failed")) << c.what;
}

// Free mode spares the player ground contacts and failure zones, but not the ground piece. The
// Zone probe shows the difference between the contact kinds: as a trigger it fails the level after
// 1.0 s, as a collision after 1.5 s.
INSTANTIATE_TEST_SUITE_P(
    Table, Hazards,
    ::testing::Values(HazardCase{"ground contact", false, "Ground", false, "Level Is failed after collision", 0},
                      HazardCase{"ground target contact", false, "Target", false, "Level Is failed after collision", 0},
                      HazardCase{"ground contact in free mode", true, "Ground", false, "", -1},
                      HazardCase{"failure zone", false, "Zone", true, "Level Is failed after triggered", 1.0},
                      HazardCase{"failure zone in free mode", true, "Zone", true, "", -1},
                      HazardCase{"ground piece", false, "Zone", false, "Ground Collided", 1.5},
                      HazardCase{"ground piece in free mode", true, "Zone", false, "Ground Collided", 1.5},
                      HazardCase{"other contact", false, "Other", false, "", -1}));

TEST_F(TriggerWorld, GroundPieceIgnoresTriggerEntries) {
  start();
  // Only this component is told, because LevelFailonGround on the same object would fail the level
  // for the same entry.
  on<GroundCollider>("Hazard").onTriggerEnter(probe("Zone"));
  advance(2.0);
  EXPECT_FALSE(logged("Ground Collided"));
  EXPECT_FALSE(active("UI/Failed"));
}

TEST_F(TriggerWorld, HitAnimalDiesStopsTheVehicleAndFailsTwoSecondsLater) {
  keys::FreeMode.set(1);  // free mode does not spare the animal
  start();
  RigidBody* car = probe("Car").attachedBody();
  // No frame runs between this and the hit, so the zero velocity checked below can only come from
  // the animal's handler.
  car->velocity = Vec3(0, 0, 12);
  on<sheepScript>("Flock/Sheep").onCollisionEnter(hit("Other"));
  EXPECT_TRUE(on<WaypointFollower>("Flock/Sheep").playing);
  on<sheepScript>("Flock/Sheep").onCollisionEnter(hit("Car"));
  EXPECT_FALSE(on<WaypointFollower>("Flock/Sheep").playing);
  EXPECT_TRUE(on<Animator>("Flock/Sheep").getBool("isDead"));
  EXPECT_EQ(car->velocity, Vec3(0.0f));
  advance(1.9);
  EXPECT_FALSE(active("UI/Failed"));
  advance(0.2);
  EXPECT_TRUE(active("UI/Failed"));
}

// The player's own collider leaves the object in place; it takes the vehicle to hide it.
TEST_F(TriggerWorld, PickUpHidesItselfOnlyForThePlayersVehicle) {
  start();
  on<ObjectsDisablerAferPlayerCollision>("Key").onTriggerEnter(probe("Player"));
  EXPECT_TRUE(active("Key"));
  on<ObjectsDisablerAferPlayerCollision>("Key").onTriggerEnter(probe("Car"));
  EXPECT_FALSE(active("Key"));
}

TEST_F(TriggerWorld, BarrierOpensForAnyoneInsideAndClosesWhenOneLeaves) {
  start();
  auto& barrier = on<BarrierController>("Barrier");
  auto& arm = on<Animator>("Barrier/Arm");
  barrier.onTriggerEnter(probe("Other"));
  // The barrier only sets a trigger; the Animator needs a frame to take the transition.
  frames(1);
  EXPECT_EQ(arm.currentState(), "Open");
  barrier.onTriggerEnter(probe("Car"));
  // Nobody counts who is inside, so this exit closes the barrier on the car. The stay call of the
  // next physics step opens it again.
  barrier.onTriggerExit(probe("Other"));
  frames(1);
  EXPECT_EQ(arm.currentState(), "Closed");
  barrier.onTriggerStay(probe("Car"));  // the one still inside, at the next step
  frames(1);
  EXPECT_EQ(arm.currentState(), "Open");
}

TEST_F(TriggerWorld, GetInVolumeShowsTheButtonWhileThePlayerIsInside) {
  start();
  auto& volume = on<DetectTheCarandBtn>("GetInVolume");
  // Shown on purpose, so that the first-frame call has something to hide. The frame in start() has
  // already passed, which is why the call is made by hand.
  find("UI/GetIn")->setActive(true);
  volume.onFirstFrame();
  EXPECT_FALSE(active("UI/GetIn"));
  volume.onTriggerEnter(probe("Car"));
  EXPECT_FALSE(active("UI/GetIn"));
  volume.onTriggerEnter(probe("Player"));
  EXPECT_TRUE(active("UI/GetIn"));
  volume.onTriggerExit(probe("Player"));
  EXPECT_FALSE(active("UI/GetIn"));
}

}  // namespace
}  // namespace sr::test
