#pragma once
// Traffic on a map's roads: cars drive the lanes of a LaneGraph made from the
// roads at the scene start, keep their distance to the car ahead, stop for
// the player's vehicle in their way, give way at junctions, and make way for
// the police: while the siren is on, a car ahead of the player's vehicle in
// its lane signals, pulls over to the verge, waits there until the vehicle
// has gone by and rejoins its lane.
//
// The cars are kinematic bodies moved by this component every physics step,
// so running into one is a bump, and nothing else about it is simulated. A
// car is only ever placed or taken away out of the main camera's sight and
// some way off; the map's data (one Traffic object in its template) says how
// many there are. A level turns traffic off with a LevelTraffic on its root.
//
// A level's hazards share the road: what stands on a lane when the level
// starts (a barrier, mud, an oil drum) or comes to rest on it (a fallen rock)
// closes that stretch, and cars turn round before it; what moves (animals,
// the officer on foot, a rock on its way down) is waited for like the
// player's vehicle.
// It draws from a random stream of its own, seeded from the game's, and runs
// on game time in a fixed order, so a seeded run repeats exactly.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/enum.h"
#include "engine/core/reflect.h"
#include "game/gameplay/LaneGraph.h"

namespace sr::game {

SR_ENUM(TrafficState, Driving, GivingWay, PullingOver, OnTheVerge, Rejoining);

// What a scenario (or a test) reads of one car.
struct TrafficCarView {
  TrafficState state = TrafficState::Driving;
  float lateral = 0.0f;  // metres right of its lane's middle
  float speed = 0.0f;    // m/s
  int lane = -1;
  float along = 0.0f;
  static void bind(Binder<TrafficCarView>& b) {
    b.field("state", &TrafficCarView::state)
        .field("lateral", &TrafficCarView::lateral)
        .field("speed", &TrafficCarView::speed)
        .field("lane", &TrafficCarView::lane)
        .field("along", &TrafficCarView::along);
  }
};

// On a traffic car's root: its indicator lamps, lit by the traffic while they blink.
class TrafficCar : public Component {
 public:
  std::vector<Ref<SceneObject>> leftIndicators, rightIndicators;
  static void bind(Binder<TrafficCar>& b) {
    b.field("leftIndicators", &TrafficCar::leftIndicators).field("rightIndicators", &TrafficCar::rightIndicators);
  }
};

// On a level's root: whether that level has the map's traffic (levels whose layout needs a clear road say no).
class LevelTraffic : public Component {
 public:
  bool traffic = true;
  static void bind(Binder<LevelTraffic>& b) { b.field("traffic", &LevelTraffic::traffic); }
};

// The physics layer of the shipped and added levels' extra-time gates: such a gate goes away when
// anything drives through it, so the maps' traffic passes through that layer.
inline constexpr int kTimeGateLayer = 10;

class Traffic : public Component {
 public:
  // Scene data.
  int cars = 0;                            // how many drive the map; 0: none
  std::vector<Ref<SceneObject>> roads;     // the road strips they drive on
  std::vector<TemplateRef> carTemplates;   // taken in turn
  float speed = 9.0f;                      // m/s cruising
  float yieldReach = 45.0f;                // m behind a car a siren makes it pull over
  float passedBy = 10.0f;                  // m the vehicle must be past a waiting car before it rejoins
  float spawnDistance = 70.0f;             // m from the camera and the player at least, to place a car
  float keepDistance = 190.0f;             // m: a car farther from the player is placed again nearer
  float carLength = 4.5f;                  // m, nose to tail
  std::vector<int> passesThrough;          // physics layers the cars' layer does not touch

  void onFirstFrame() override;
  void onUpdate() override;
  void onFixedStep() override;
  void onDestroyed() override;
  static void bind(Binder<Traffic>& b);

  // --- what the game and the tests read ---
  const LaneGraph& lanes() const { return graph_; }
  std::size_t carCount() const { return cars_.size(); }
  SceneObject* carObject(std::size_t i) const { return cars_.at(i).object.tryGet(); }
  const TrafficCarView& view(std::size_t i) const { return views_.at(i); }
  bool running() const { return running_; }
  // A stretch of a lane no car drives into, and where cars on that lane turn round before it
  // (-1: no room to, they stop short).
  struct Closure {
    int lane = -1;
    float from = 0.0f, to = 0.0f;  // metres along the lane
    float turnAt = -1.0f;
  };
  const std::vector<Closure>& closures() const { return closures_; }

  // One step of the simulation, with the player's vehicle (or none) and whether its siren is on.
  // The component calls it every physics step; a benchmark or a test may call it directly.
  struct Player {
    bool present = false;
    Vec3 position{0.0f};
    Vec3 forward{0, 0, 1};
    float halfLength = 4.5f, halfWidth = 1.3f;
    bool siren = false;
  };
  void simulate(float dt, const Player& player);
  // Builds the lanes from `roads` and places the cars (out of sight of the main camera where it can).
  void begin();

 private:
  struct Car {
    Ref<SceneObject> object;
    Ref<TrafficCar> lamps;
    int lane = -1;
    float s = 0.0f;
    float speed = 0.0f;
    float lateral = 0.0f;
    TrafficState state = TrafficState::Driving;
    bool forOncoming = false;  // on the verge for the player coming the other way, not for the siren
    float stillFor = 0.0f;   // seconds without moving
    float blink = 0.0f;      // the indicator's clock
    bool leftLit = false, rightLit = false;
    Vec3 position{0.0f}, forward{0, 0, 1}, right{1, 0, 0};
  };
  // A hazard's ground outline: a level rectangle grown by `round` metres (a circle has no sides).
  struct Footprint {
    Vec3 center{0.0f}, u{1, 0, 0}, v{0, 0, 1};
    float hu = 0.0f, hv = 0.0f, round = 0.0f;
    float distance(const Vec3& p) const;
  };
  struct Mover {
    Ref<SceneObject> object;
    float radius = 0.5f;
    bool rock = false;      // closes its lanes once it has come to rest
    float stillFor = 0.0f;
    bool resting = false;
  };
  Player player() const;
  std::vector<SceneObject*> levelRoots() const;
  void gatherHazards();
  static bool footprintOf(const SceneObject& o, Footprint& f);
  void close(const Footprint& f);
  bool inClosedStretch(int lane, float s, float margin) const;
  float aheadOn(const LaneGraph::Lane& lane, float from, float to) const;
  bool wanted() const;
  void stop();
  void place(Car& car, int lane, float s);
  bool findSpot(const Player& p, int& lane, float& s, bool anywhere);
  bool seen(const Vec3& p) const;
  float endOfLane(const Car& car, bool& givesWay) const;
  bool junctionClear(const Car& car, int junction, const Player& p) const;
  bool turnClear(const Car& car, int turnLane, const Player& p) const;
  void advance(Car& car, float ds);
  void light(Car& car, bool left, bool right);
  void publish();

  LaneGraph graph_;
  std::vector<Closure> closures_;
  std::vector<Mover> movers_;
  std::vector<std::pair<Vec3, float>> moverAt_;  // this step's: where, how far round
  std::vector<SceneObject*> roots_;
  Vec3 lastPlayer_{0.0f}, playerVelocity_{0.0f};
  bool playerSeen_ = false;  // the level roots the hazards were gathered from
  std::vector<Car> cars_;
  std::vector<TrafficCarView> views_;
  std::mt19937_64 rng_;
  bool begun_ = false;
  bool running_ = false;
  std::uint64_t seenVersion_ = ~std::uint64_t{0};
  float recycleClock_ = 0.0f;
  // Read-only for scenarios: the car nearest ahead of the player's vehicle in its lane, and the
  // last car that made way for the siren.
  bool carAheadInLane_ = false;
  int lastYield_ = -1;
  TrafficCarView lastYieldView_;
  int yields_ = 0;
  int closedStretches_ = 0;
};

}  // namespace sr::game
