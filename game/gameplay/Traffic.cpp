#include "game/gameplay/Traffic.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/LevelTriggers.h"

namespace sr::game {

namespace {

constexpr float kAccel = 2.2f;        // m/s² pulling away
constexpr float kBrake = 7.0f;        // m/s² at most when something is in the way
constexpr float kComfort = 3.5f;      // m/s² planned when slowing for what is ahead
constexpr float kMinGap = 2.5f;       // m bumper to bumper when stopped behind something
constexpr float kLook = 45.0f;        // m ahead a car looks for what it follows
constexpr float kLaneHalf = 1.9f;     // m either side of a car's line that count as in its way
constexpr float kCarHalfWidth = 0.95f;
constexpr float kSideways = 1.4f;     // m/s towards the verge and back
constexpr float kBlinkHalf = 0.35f;   // s on, s off
constexpr float kRecycleEvery = 0.5f; // s between looks for cars to place again
constexpr float kNearJunction = 28.0f;
constexpr float kStuckSeconds = 40.0f;  // a car stopped this long is placed again (out of sight)
constexpr float kLineSpeed = 3.0f;    // m/s at most arriving at a stop line
constexpr float kPlayerAhead = 3.0f;  // s of the player's way that a junction must be clear of
constexpr float kTurnBefore = 14.0f;  // m short of a closed stretch the turn back begins
constexpr float kHazardClear = 0.5f;  // m beyond a car's side a hazard must stay to be out of its way
constexpr float kRestSpeed = 0.25f;   // m/s: a rock slower than this for kRestSeconds has come to rest
constexpr float kRestSeconds = 1.0f;

Vec3 level(Vec3 v) {
  v.y = 0.0f;
  float l = glm::length(v);
  return l > 1e-5f ? v / l : Vec3(0, 0, 1);
}

float across(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// How fast to go with `gap` metres of room: able to stop in it braking comfortably.
float speedFor(float gap) { return std::sqrt(2.0f * kComfort * std::max(0.0f, gap - kMinGap)); }

Quat yawOf(const Vec3& dir) {
  return glm::angleAxis(std::atan2(dir.x, dir.z), Vec3(0, 1, 0));
}

}  // namespace

void Traffic::bind(Binder<Traffic>& b) {
  b.field("cars", &Traffic::cars)
      .field("roads", &Traffic::roads)
      .field("carTemplates", &Traffic::carTemplates)
      .field("speed", &Traffic::speed)
      .field("yieldReach", &Traffic::yieldReach)
      .field("passedBy", &Traffic::passedBy)
      .field("spawnDistance", &Traffic::spawnDistance)
      .field("keepDistance", &Traffic::keepDistance)
      .field("carLength", &Traffic::carLength)
      .field("passesThrough", &Traffic::passesThrough)
      .readOnly("running", &Traffic::running_)
      .readOnly("carViews", &Traffic::views_)
      .readOnly("carAheadInLane", &Traffic::carAheadInLane_)
      .readOnly("lastYield", &Traffic::lastYieldView_)
      .readOnly("yields", &Traffic::yields_)
      .readOnly("closedStretches", &Traffic::closedStretches_);
}

void Traffic::onFirstFrame() { seenVersion_ = ~std::uint64_t{0}; }

void Traffic::onUpdate() {
  // Told there are no cars now (a tester clearing the road): they go at once.
  if (running_ && cars <= 0) stop();
  // Levels are set up (and added ones built) in the first frames: look again whenever the tree changes.
  if (world().structureVersion() == seenVersion_) return;
  bool want = wanted();
  if (want && !running_) begin();
  else if (!want && running_) stop();
  else if (want && running_ && levelRoots() != roots_) {
    // Another level came up: its hazards close other stretches.
    stop();
    begin();
  }
  seenVersion_ = world().structureVersion();
}

void Traffic::onFixedStep() {
  if (!running_) return;
  simulate(static_cast<float>(Time::fixedDeltaTime()), player());
}

void Traffic::onDestroyed() { cars_.clear(); }

bool Traffic::wanted() const {
  if (cars <= 0 || carTemplates.empty()) return false;
  for (LevelTraffic* l : world().findAll<LevelTraffic>()) {
    if (!l->traffic) return false;
  }
  return true;
}

Traffic::Player Traffic::player() const {
  Player p;
  GameController* gc = GameController::Instance.tryGet();
  SceneObject* v = gc ? gc->vehicle() : nullptr;
  if (!v || !v->activeInHierarchy()) return p;
  p.present = true;
  p.siren = gc->sirenOn();
  p.forward = level(v->forward());
  p.position = v->position();
  if (auto* vc = v->getComponent<VehicleController>(); vc && !vc->wheelPositions.empty()) {
    // The middle of the wheels: a vehicle's origin may sit at its rear axle.
    Vec3 mid(0.0f);
    for (const Vec3& w : vc->wheelPositions) mid += w;
    mid /= static_cast<float>(vc->wheelPositions.size());
    float len = 0.0f, wid = 0.0f;
    for (const Vec3& w : vc->wheelPositions) {
      len = std::max(len, std::abs(w.z - mid.z));
      wid = std::max(wid, std::abs(w.x - mid.x));
    }
    p.position = v->transformPoint(mid);
    p.halfLength = len + 1.4f;
    p.halfWidth = wid + 0.35f;
  }
  return p;
}

void Traffic::begin() {
  std::vector<RoadLine> lines;
  for (const Ref<SceneObject>& r : roads) {
    SceneObject* o = r.tryGet();
    MeshFilter* f = o ? o->getComponent<MeshFilter>() : nullptr;
    if (!f) continue;
    if (auto line = roadLineOf(*f)) lines.push_back(std::move(*line));
  }
  graph_ = buildLaneGraph(lines);
  begun_ = true;
  gatherHazards();
  if (graph_.roadLaneLength() <= 0.0f) return;
  running_ = true;
  // A stream of its own, so traffic neither takes from nor shifts what the rest of the game draws
  // after this one number.
  rng_.seed(Random::generator()());
  Player p = player();
  for (int i = 0; i < cars; ++i) {
    int lane = -1;
    float s = 0.0f;
    if (!findSpot(p, lane, s, false) && !findSpot(p, lane, s, true)) continue;
    const TemplateRef& t = carTemplates[static_cast<std::size_t>(i) % carTemplates.size()];
    SceneObject* o = world().spawn(t, &object());
    if (!o) continue;
    if (cars_.empty()) {
      if (PhysicsModule* physics = PhysicsModule::of(world())) {
        for (int layer : passesThrough) physics->setLayersCollide(o->layer(), layer, false);
      }
    }
    Car car;
    car.object.reset(o);
    car.lamps.reset(o->getComponent<TrafficCar>());
    place(car, lane, s);
    light(car, false, false);
    cars_.push_back(std::move(car));
  }
  publish();
}

void Traffic::stop() {
  for (Car& c : cars_) {
    if (SceneObject* o = c.object.tryGet()) world().destroy(o);
  }
  cars_.clear();
  views_.clear();
  running_ = false;
}

void Traffic::place(Car& car, int lane, float s) {
  car.lane = lane;
  car.s = s;
  car.lateral = 0.0f;
  car.state = TrafficState::Driving;
  car.stillFor = 0.0f;
  car.speed = speed * graph_.lanes[static_cast<std::size_t>(lane)].speed;
  LanePose pose = graph_.at(lane, s);
  car.position = pose.point;
  car.forward = pose.direction;
  car.right = pose.right;
  if (SceneObject* o = car.object.tryGet()) {
    o->setPosition(pose.point);
    o->setRotation(yawOf(pose.direction));
  }
}

bool Traffic::seen(const Vec3& p) const {
  Camera* cam = Camera::main();
  if (!cam) return false;
  Vec3 eye = cam->object().position();
  if (across(eye, p) < 25.0f) return true;  // beside or behind the camera: a turn of it shows it
  Vec3 v = cam->worldToViewportPoint(p + Vec3(0, 0.8f, 0));
  if (v.z <= -3.0f) return false;
  return v.x > -0.3f && v.x < 1.3f && v.y > -0.4f && v.y < 1.4f;
}

bool Traffic::findSpot(const Player& p, int& lane, float& s, bool anywhere) {
  const float total = graph_.roadLaneLength();
  if (total <= 0.0f) return false;
  Camera* cam = Camera::main();
  for (int tries = 0; tries < 24; ++tries) {
    // Own mapping from the stream (distributions differ across standard libraries).
    float u = static_cast<float>(static_cast<double>(rng_() >> 11) / 9007199254740992.0) * total;
    int chosen = -1;
    for (std::size_t i = 0; i < graph_.lanes.size(); ++i) {
      const LaneGraph::Lane& l = graph_.lanes[i];
      if (l.turn) continue;
      if (u <= l.length) {
        chosen = static_cast<int>(i);
        break;
      }
      u -= l.length;
    }
    if (chosen < 0) continue;
    const LaneGraph::Lane& l = graph_.lanes[static_cast<std::size_t>(chosen)];
    // Clear of an open lane's ends (a stop line, a turning place).
    if (!l.loop && (u < carLength || u > (l.exits.empty() ? l.length : l.exits.back().at) - carLength * 2)) continue;
    // Never between a closed stretch and its turn, nor on it.
    if (inClosedStretch(chosen, u, carLength)) continue;
    Vec3 at = graph_.at(chosen, u).point;
    bool clear = true;
    for (const Car& c : cars_) {
      if (across(c.position, at) < carLength * 3.0f) clear = false;
    }
    if (!clear) continue;
    float fromPlayer = p.present ? across(p.position, at) : std::numeric_limits<float>::max();
    if (p.present && fromPlayer > keepDistance - 10.0f) continue;
    if (anywhere) {
      if (fromPlayer < 30.0f) continue;
    } else {
      if (fromPlayer < spawnDistance) continue;
      if (cam && across(cam->object().position(), at) < spawnDistance) continue;
      if (seen(at)) continue;
    }
    lane = chosen;
    s = u;
    return true;
  }
  return false;
}

float Traffic::Footprint::distance(const Vec3& p) const {
  Vec3 d = p - center;
  float a = std::max(0.0f, std::abs(glm::dot(d, u)) - hu), b = std::max(0.0f, std::abs(glm::dot(d, v)) - hv);
  return std::sqrt(a * a + b * b) - round;
}

std::vector<SceneObject*> Traffic::levelRoots() const {
  std::vector<SceneObject*> out;
  for (LevelTraffic* l : world().findAll<LevelTraffic>()) out.push_back(&l->object());
  return out;
}

bool Traffic::footprintOf(const SceneObject& o, Footprint& f) {
  Vec3 scale = glm::abs(o.lossyScale());
  f.u = level(o.right());
  f.v = level(o.forward());
  if (auto* box = o.getComponent<BoxCollider>()) {
    f.center = o.transformPoint(box->center);
    f.hu = box->size.x * scale.x * 0.5f;
    f.hv = box->size.z * scale.z * 0.5f;
    f.round = 0.0f;
    return true;
  }
  float r = -1.0f;
  Vec3 c(0.0f);
  if (auto* sphere = o.getComponent<SphereCollider>()) {
    r = sphere->radius * std::max({scale.x, scale.y, scale.z});
    c = sphere->center;
  } else if (auto* capsule = o.getComponent<CapsuleCollider>()) {
    r = capsule->radius * std::max(scale.x, scale.z);
    c = capsule->center;
  }
  if (r < 0.0f) return false;
  f.center = o.transformPoint(c);
  f.hu = f.hv = 0.0f;
  f.round = r;
  return true;
}

void Traffic::gatherHazards() {
  closures_.clear();
  movers_.clear();
  closedStretches_ = 0;
  roots_ = levelRoots();
  // Depth first, children in order: the closures and their turns come out the same every run.
  std::vector<SceneObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    const auto& kids = o->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    Footprint f;
    if (o->getComponent<sheepScript>()) {
      if (!footprintOf(*o, f)) continue;
      Mover m;
      m.object.reset(o);
      m.radius = std::max(f.hu, f.hv) + f.round;
      movers_.push_back(std::move(m));
      continue;
    }
    bool barrier = o->getComponent<BarrierController>() != nullptr;
    if (!barrier && !o->compareTag("GroundCollider")) continue;
    if (!footprintOf(*o, f)) continue;
    auto* body = o->getComponent<RigidBody>();
    if (body && !body->isKinematic) {
      // A rock: waited for while it comes down, a closure once it lies still.
      Mover m;
      m.object.reset(o);
      m.radius = std::max(f.hu, f.hv) + f.round;
      m.rock = true;
      movers_.push_back(std::move(m));
      continue;
    }
    if (o->activeInHierarchy()) close(f);
  }
  if (GameController* gc = GameController::Instance.tryGet(); gc && gc->PlayerCharacter.tryGet()) {
    Mover m;
    m.object = gc->PlayerCharacter;
    m.radius = 0.6f;
    movers_.push_back(std::move(m));
  }
}

void Traffic::close(const Footprint& f) {
  const float reach = kCarHalfWidth + kHazardClear;
  const float extent = std::sqrt(f.hu * f.hu + f.hv * f.hv) + f.round + reach;
  const std::size_t roadLanes = graph_.lanes.size();
  for (std::size_t li = 0; li < roadLanes; ++li) {
    const LaneGraph::Lane& lane = graph_.lanes[li];
    if (lane.turn || lane.points.size() < 2) continue;
    // The stretches of the lane where a car would touch it, sampled every half metre.
    std::vector<std::pair<float, float>> runs;
    for (std::size_t i = 0; i + 1 < lane.points.size(); ++i) {
      const Vec3 a = lane.points[i], b = lane.points[i + 1];
      const float len = lane.along[i + 1] - lane.along[i];
      if (len <= 1e-4f) continue;
      // Skip a segment that passes nowhere near.
      Vec3 ab = b - a;
      ab.y = 0.0f;
      Vec3 ac = f.center - a;
      ac.y = 0.0f;
      float t = std::clamp(glm::dot(ac, ab) / (len * len), 0.0f, 1.0f);
      if (across(a + ab * t, f.center) > extent + 1.0f) continue;
      int steps = std::max(1, static_cast<int>(std::ceil(len / 0.5f)));
      for (int k = 0; k <= steps; ++k) {
        float u = static_cast<float>(k) / static_cast<float>(steps);
        if (f.distance(a + (b - a) * u) > reach) continue;
        float s = lane.along[i] + len * u;
        if (!runs.empty() && s - runs.back().second < 1.5f) runs.back().second = std::max(runs.back().second, s);
        else runs.push_back({s, s});
      }
    }
    if (runs.empty()) continue;
    // On a loop a stretch may run over the lane's start.
    if (lane.loop && runs.size() > 1 && runs.front().first < 1.0f && lane.length - runs.back().second < 1.0f) {
      runs.front().first = runs.back().first - lane.length;
      runs.pop_back();
    }
    const float end = lane.loop || lane.exits.empty() ? lane.length : lane.exits.back().at;
    for (const auto& [from, to] : runs) {
      Closure c;
      c.lane = static_cast<int>(li);
      c.from = lane.loop ? std::fmod(from + lane.length, lane.length) : from;
      c.to = c.from + (to - from);
      float turn = c.from - kTurnBefore;
      // A turn already taken before it (another closure just behind) serves this one too.
      bool covered = false;
      for (const Closure& other : closures_) {
        if (other.lane != c.lane || other.turnAt < 0.0f) continue;
        float gap = aheadOn(lane, other.to, c.from);
        if (gap < kTurnBefore + carLength) covered = true;
      }
      if (!covered && (lane.loop ? lane.length > 4.0f * kTurnBefore : turn > 1.0f && turn < end - 1.0f)) {
        if (lane.loop) turn = std::fmod(turn + lane.length, lane.length);
        if (addTurnBack(graph_, c.lane, turn) >= 0) c.turnAt = turn;
      }
      closures_.push_back(c);
      ++closedStretches_;
    }
  }
}

float Traffic::aheadOn(const LaneGraph::Lane& lane, float from, float to) const {
  float d = to - from;
  if (lane.loop && lane.length > 0.0f) d = std::fmod(std::fmod(d, lane.length) + lane.length, lane.length);
  return d;
}

bool Traffic::inClosedStretch(int laneIndex, float s, float margin) const {
  const LaneGraph::Lane& lane = graph_.lanes[static_cast<std::size_t>(laneIndex)];
  for (const Closure& c : closures_) {
    if (c.lane != laneIndex) continue;
    float start = c.turnAt >= 0.0f ? c.turnAt : c.from - kLook;
    if (lane.loop) {
      if (aheadOn(lane, start - margin, s) <= aheadOn(lane, start, c.to) + 2.0f * margin) return true;
    } else if (s > start - margin && s < c.to + margin) {
      return true;
    }
  }
  return false;
}

float Traffic::endOfLane(const Car& car, bool& givesWay) const {
  givesWay = false;
  const LaneGraph::Lane& l = graph_.lanes[static_cast<std::size_t>(car.lane)];
  if (l.loop) return std::numeric_limits<float>::max();
  if (l.exits.empty()) return l.length;
  float last = l.exits.back().at;
  for (const LaneGraph::Exit& x : l.exits) {
    if (std::abs(x.at - last) < 1e-3f && graph_.lanes[static_cast<std::size_t>(x.lane)].givesWay) givesWay = true;
  }
  return last;
}

bool Traffic::junctionClear(const Car& car, int junction, const Player& p) const {
  const LaneGraph::Junction& j = graph_.junctions[static_cast<std::size_t>(junction)];
  if (p.present) {
    // Where the player is and where it will be in a few seconds: a car does not pull out in front of it.
    Vec3 a = p.position, ab = playerVelocity_ * kPlayerAhead;
    a.y = ab.y = 0.0f;
    float len2 = glm::dot(ab, ab);
    Vec3 jp(j.point.x, 0.0f, j.point.z);
    float t = len2 > 1e-6f ? std::clamp(glm::dot(jp - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    if (across(a + ab * t, jp) < kNearJunction - 4.0f + p.halfLength) return false;
  }
  for (const Car& other : cars_) {
    if (&other == &car) continue;
    const LaneGraph::Lane& l = graph_.lanes[static_cast<std::size_t>(other.lane)];
    if (l.road == j.minorRoad && !l.turn) continue;  // queued behind, or leaving
    float d = across(other.position, j.point);
    if (d > kNearJunction) continue;
    if (d < 10.0f || glm::dot(other.forward, j.point - other.position) > 0.0f) return false;
  }
  return true;
}

bool Traffic::turnClear(const Car& car, int turnLane, const Player& p) const {
  const LaneGraph::Lane& turn = graph_.lanes[static_cast<std::size_t>(turnLane)];
  const Vec3 mid = turn.points[turn.points.size() / 2], out = turn.points.back();
  if (p.present && (across(p.position, mid) < p.halfLength + 10.0f || across(p.position + playerVelocity_ * kPlayerAhead, mid) < p.halfLength + 10.0f))
    return false;
  for (const Car& other : cars_) {
    if (&other == &car) continue;
    if (other.lane == turnLane) return false;
    // Coming along the lane it turns into, or just out onto it.
    Vec3 rel = out - other.position;
    float d = across(other.position, out);
    if (d < carLength * 2.0f || (d < 30.0f && glm::dot(rel, other.forward) > 0.0f && std::abs(glm::dot(rel, other.right)) < 3.0f)) return false;
  }
  return true;
}

void Traffic::advance(Car& car, float ds) {
  const LaneGraph::Lane* l = &graph_.lanes[static_cast<std::size_t>(car.lane)];
  float from = car.s, to = car.s + ds;
  if (l->loop && l->length > 0.0f) to = std::fmod(to, l->length);
  int exit = ds > 0.0f ? chooseExit(*l, from, to, rng_) : -1;
  if (exit >= 0) {
    const LaneGraph::Exit& x = l->exits[static_cast<std::size_t>(exit)];
    float over = l->loop && to < from ? to + l->length - x.at : to - x.at;
    if (l->loop && x.at < from && to >= from) over = to - x.at;
    car.lane = x.lane;
    car.s = x.entry + std::max(0.0f, over);
    l = &graph_.lanes[static_cast<std::size_t>(car.lane)];
    if (l->loop && l->length > 0.0f) car.s = std::fmod(car.s, l->length);
    else car.s = std::min(car.s, l->length);
    return;
  }
  car.s = l->loop ? to : std::min(to, l->length);
}

void Traffic::light(Car& car, bool left, bool right) {
  TrafficCar* lamps = car.lamps.tryGet();
  if (!lamps) return;
  if (left != car.leftLit) {
    for (const Ref<SceneObject>& o : lamps->leftIndicators) {
      if (SceneObject* lamp = o.tryGet()) lamp->setActive(left);
    }
    car.leftLit = left;
  }
  if (right != car.rightLit) {
    for (const Ref<SceneObject>& o : lamps->rightIndicators) {
      if (SceneObject* lamp = o.tryGet()) lamp->setActive(right);
    }
    car.rightLit = right;
  }
}

void Traffic::simulate(float dt, const Player& p) {
  if (!running_ || dt <= 0.0f) return;
  const std::size_t n = cars_.size();
  carAheadInLane_ = false;
  float nearestAhead = std::numeric_limits<float>::max();
  // Where the moving hazards are this step; a rock that has come to rest closes its stretch.
  moverAt_.clear();
  for (Mover& m : movers_) {
    SceneObject* o = m.object.tryGet();
    if (!o || !o->activeInHierarchy()) continue;
    moverAt_.push_back({o->position(), m.radius});
    if (!m.rock || m.resting) continue;
    auto* body = o->getComponent<RigidBody>();
    float moving = body ? glm::length(body->velocity) : 0.0f;
    m.stillFor = moving < kRestSpeed ? m.stillFor + dt : 0.0f;
    Footprint f;
    if (m.stillFor >= kRestSeconds && footprintOf(*o, f)) {
      m.resting = true;
      close(f);
    }
  }
  std::vector<std::pair<int, float>> turnsWanted;
  playerVelocity_ = p.present && playerSeen_ ? (p.position - lastPlayer_) / dt : Vec3(0.0f);
  lastPlayer_ = p.position;
  playerSeen_ = p.present;
  for (std::size_t i = 0; i < n; ++i) {
    Car& car = cars_[i];
    const LaneGraph::Lane& lane = graph_.lanes[static_cast<std::size_t>(car.lane)];
    float target = speed * lane.speed;
    // The car ahead in its way, whichever lane it is on (turns merge, lanes cross).
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const Car& other = cars_[j];
      Vec3 rel = other.position - car.position;
      float ahead = glm::dot(rel, car.forward);
      if (ahead <= 0.0f || ahead > kLook) continue;
      if (std::abs(glm::dot(rel, car.right)) > kLaneHalf) continue;
      if (glm::dot(other.forward, car.forward) < -0.2f) continue;  // oncoming, in its own lane
      target = std::min(target, speedFor(ahead - carLength));
    }
    // The player's vehicle in its way: it stops short of it, whatever the vehicle does; one
    // coming towards it across its lane gets room on the verge besides.
    bool behindMe = false, oncoming = false;
    if (p.present) {
      Vec3 rel = p.position - car.position;
      float ahead = glm::dot(rel, car.forward);
      float side = std::abs(glm::dot(rel, car.right));
      if (ahead > 0.0f && ahead < kLook + p.halfLength && side < p.halfWidth + kCarHalfWidth + 0.3f) {
        target = std::min(target, speedFor(ahead - carLength * 0.5f - p.halfLength));
        oncoming = ahead < 30.0f + p.halfLength && glm::dot(p.forward, car.forward) < -0.3f;
      }
      // Behind this car, going its way, in its lane (or on the road's middle line beside it).
      Vec3 laneMiddle = car.position - car.right * car.lateral;
      float back = -glm::dot(p.position - laneMiddle, car.forward);
      float off = std::abs(glm::dot(p.position - laneMiddle, car.right));
      behindMe = back > 0.0f && back < yieldReach && off < 3.5f && glm::dot(p.forward, car.forward) > 0.6f;
      if (behindMe && !lane.turn && back < nearestAhead) {
        nearestAhead = back;
        carAheadInLane_ = true;
      }
    }
    // Animals, the officer, a rock: waited for as the player's vehicle is.
    for (const auto& [at, radius] : moverAt_) {
      Vec3 rel = at - car.position;
      float ahead = glm::dot(rel, car.forward);
      if (ahead <= 0.0f || ahead > kLook + radius) continue;
      if (std::abs(glm::dot(rel, car.right)) > radius + kCarHalfWidth + kHazardClear) continue;
      target = std::min(target, speedFor(ahead - carLength * 0.5f - radius));
    }
    // A closed stretch ahead: slow for the turn back before it, or stop short of it where the
    // car is past its turn (it came in from a junction, or a rock fell), and turn there.
    if (!lane.turn && !closures_.empty()) {
      float toClosure = std::numeric_limits<float>::max(), toTurn = toClosure, turnSpeed = speed;
      int turnLane = -1;
      for (const Closure& c : closures_) {
        if (c.lane != car.lane || (!lane.loop && c.from < car.s)) continue;
        toClosure = std::min(toClosure, aheadOn(lane, car.s, c.from));
      }
      for (const LaneGraph::Exit& x : lane.exits) {
        if (!x.forced || (!lane.loop && x.at < car.s)) continue;
        float d = aheadOn(lane, car.s, x.at);
        if (d < toTurn) {
          toTurn = d;
          turnLane = x.lane;
          turnSpeed = speed * graph_.lanes[static_cast<std::size_t>(x.lane)].speed;
        }
      }
      if (toTurn < toClosure) {
        target = std::min(target, std::sqrt(turnSpeed * turnSpeed + 2.0f * kComfort * toTurn));
        // The turn crosses the other lane: it waits short of it while that is not clear.
        if (toTurn < 30.0f && toTurn > 0.3f && !turnClear(car, turnLane, p))
          target = std::min(target, std::sqrt(2.0f * kComfort * std::max(0.0f, toTurn - 0.5f)));
      } else if (toClosure < kLook) {
        target = std::min(target, speedFor(toClosure - carLength * 0.5f));
        if (car.speed < 0.3f && toClosure < carLength * 0.5f + kMinGap + 4.0f) turnsWanted.push_back({car.lane, car.s});
      }
    }
    // A stop line where the lane gives way.
    bool givesWay = false;
    float end = endOfLane(car, givesWay);
    bool waitingAtLine = false;
    if (givesWay) {
      float toLine = end - car.s - carLength * 0.5f;
      // Up to the line slowly enough to stop at it, whatever it finds there.
      if (toLine < 30.0f && toLine > 0.4f)
        target = std::min(target, std::sqrt(kLineSpeed * kLineSpeed + 2.0f * kComfort * (toLine - 0.4f)));
      if (toLine < 30.0f && (toLine > 0.4f || car.speed < 0.5f)) {
        int junction = -1;
        for (const LaneGraph::Exit& x : lane.exits) {
          if (graph_.lanes[static_cast<std::size_t>(x.lane)].givesWay) junction = graph_.lanes[static_cast<std::size_t>(x.lane)].junction;
        }
        if (junction >= 0 && !junctionClear(car, junction, p)) {
          // Halts short of the line: a car that rolls up to it still moving would count as through.
          target = std::min(target, std::sqrt(2.0f * kComfort * std::max(0.0f, toLine - 0.6f)));
          waitingAtLine = true;
        }
      }
    }
    // Making way for the siren, or for the player coming the other way in its lane.
    if (!lane.turn && car.state == TrafficState::Driving && lane.verge > 0.2f) {
      if (p.present && p.siren && behindMe) {
        car.state = TrafficState::PullingOver;
        car.forOncoming = false;
        lastYield_ = static_cast<int>(i);
        ++yields_;
      } else if (oncoming) {
        car.state = TrafficState::PullingOver;
        car.forOncoming = true;
      }
    }
    float lateralGoal = 0.0f;
    switch (car.state) {
      case TrafficState::Driving:
      case TrafficState::GivingWay:
        car.state = waitingAtLine && car.speed < 0.3f ? TrafficState::GivingWay : TrafficState::Driving;
        break;
      case TrafficState::PullingOver:
        lateralGoal = lane.verge;
        target = 0.0f;
        if (std::abs(car.lateral - lane.verge) < 0.01f && car.speed < 0.05f) car.state = TrafficState::OnTheVerge;
        break;
      case TrafficState::OnTheVerge: {
        lateralGoal = lane.verge;
        target = 0.0f;
        float ahead = glm::dot(p.position - car.position, car.forward);
        bool passed = !p.present || across(p.position, car.position) > yieldReach * 2.0f;
        if (car.forOncoming) {
          // Gone by, or out of its lane again.
          Vec3 laneMiddle = car.position - car.right * car.lateral;
          float off = std::abs(glm::dot(p.position - laneMiddle, car.right));
          passed = passed || ahead < -(p.halfLength + carLength * 0.5f + 2.0f) ||
                   off > p.halfWidth + kCarHalfWidth + 0.6f || ahead > kLook + p.halfLength;
        }
        else passed = passed || ahead > passedBy + p.halfLength || (!p.siren && !behindMe);
        if (passed) car.state = TrafficState::Rejoining;
        break;
      }
      case TrafficState::Rejoining:
        lateralGoal = 0.0f;
        if (std::abs(car.lateral) < 0.01f) car.state = TrafficState::Driving;
        break;
    }
    // Speed: gently up, as hard down as needed.
    float braking = car.state == TrafficState::PullingOver ? kComfort * 0.8f : kBrake;
    if (target > car.speed) car.speed = std::min(target, car.speed + kAccel * dt);
    else car.speed = std::max(target, car.speed - braking * dt);
    // Sideways: eased towards the goal, a little faster the faster it rolls.
    float step = kSideways * dt, before = car.lateral;
    car.lateral += std::clamp(lateralGoal - car.lateral, -step, step);
    if (car.speed < 0.3f && car.state == TrafficState::PullingOver) car.speed = std::max(car.speed, 0.0f);
    advance(car, car.speed * dt);
    car.stillFor = car.speed < 0.1f ? car.stillFor + dt : 0.0f;
    // Its pose: on the lane, moved across, turned a little into the sideways move.
    LanePose pose = graph_.at(car.lane, car.s);
    car.forward = pose.direction;
    car.right = pose.right;
    car.position = pose.point + pose.right * car.lateral;
    float drift = (car.lateral - before) / dt;
    Vec3 heading = level(pose.direction * std::max(car.speed, 1.5f) + pose.right * drift);
    if (SceneObject* o = car.object.tryGet()) {
      o->setPosition(car.position);
      o->setRotation(yawOf(heading));
      if (auto* body = o->getComponent<RigidBody>()) body->velocity = pose.direction * car.speed + pose.right * drift;
    }
    // Indicators: towards the verge while pulling over, back out while rejoining.
    car.blink += dt;
    bool on = std::fmod(car.blink, 2.0f * kBlinkHalf) < kBlinkHalf;
    bool out = car.state == TrafficState::PullingOver || car.state == TrafficState::OnTheVerge;
    if (!out && car.state != TrafficState::Rejoining) car.blink = 0.0f;
    light(car, car.state == TrafficState::Rejoining && on, out && on);
  }
  // Turns back from where cars stand short of a closed stretch (the lanes grow only here, after
  // the loop that holds references into them).
  for (const auto& [laneIndex, at] : turnsWanted) {
    const LaneGraph::Lane& l = graph_.lanes[static_cast<std::size_t>(laneIndex)];
    bool have = false;
    for (const LaneGraph::Exit& x : l.exits) {
      if (x.forced && (l.loop || x.at >= at) && aheadOn(l, at, x.at) < 3.0f) have = true;
    }
    if (!have) addTurnBack(graph_, laneIndex, at + 0.3f);
  }
  // Cars far from the player, or stuck a long while, come back nearer, out of sight.
  recycleClock_ += dt;
  if (recycleClock_ >= kRecycleEvery) {
    recycleClock_ = 0.0f;
    for (Car& car : cars_) {
      bool far = p.present && across(p.position, car.position) > keepDistance;
      if (!far && car.stillFor < kStuckSeconds) continue;
      if (seen(car.position)) continue;
      int lane = -1;
      float s = 0.0f;
      if (findSpot(p, lane, s, false)) {
        place(car, lane, s);
        light(car, false, false);
      }
    }
  }
  publish();
}

void Traffic::publish() {
  views_.resize(cars_.size());
  for (std::size_t i = 0; i < cars_.size(); ++i) {
    const Car& c = cars_[i];
    views_[i] = TrafficCarView{c.state, c.lateral, c.speed, c.lane, c.s};
  }
  if (lastYield_ >= 0 && static_cast<std::size_t>(lastYield_) < views_.size())
    lastYieldView_ = views_[static_cast<std::size_t>(lastYield_)];
}

}  // namespace sr::game
