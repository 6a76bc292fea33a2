/*
 * Watches the driven vehicle, offers a rescue when it stays around one spot, and carries the
 * rescue out. The free functions turn road meshes into middle lines and measure along them across
 * the ground, without keeping state. onUpdate compares the vehicle with an anchor point and raises
 * or withdraws the offer; PutBackOnTheRoad takes the nearest road point, picks a facing with the
 * help of nextTarget and tries spots outwards until one is clear. Both use the road list cached by
 * roads().
 */
#include "game/gameplay/BackOnTheRoad.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/core/control_bindings.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/LevelTriggers.h"

namespace sr::game {

namespace {

constexpr float kStartHeight = 0.9f;  // a vehicle's root above the road, as the level start poses have it
constexpr float kStep = 4.0f;         // metres between the spots tried along the road
constexpr int kTries = 15;            // spots each way

Vec2 flat(const Vec3& v) { return Vec2(v.x, v.z); }

Vec3 level(Vec3 v) {
  // Height is dropped before normalising. A vector pointing straight up or down has no direction
  // across the ground, so +z stands in and nothing is divided by zero.
  v.y = 0.0f;
  float l = glm::length(v);
  return l > 1e-5f ? v / l : Vec3(0, 0, 1);
}

// The middle of the wheels: a vehicle's origin may sit anywhere (at the bus's rear axle).
Vec3 wheelMiddle(const VehicleController& vc) {
  Vec3 m(0.0f);
  for (const Vec3& w : vc.wheelPositions) m += w;
  // Without wheels the sum is still zero, which means the vehicle's own origin.
  return vc.wheelPositions.empty() ? m : m / static_cast<float>(vc.wheelPositions.size());
}

// The ground plan of the vehicle's solid boxes, in its own space (x across, z along).
void footprint(const SceneObject& vehicle, const VehicleController& vc, Vec2& lo, Vec2& hi) {
  // The corners start inverted, so the first box sets them both, and a vehicle without matching
  // boxes is recognised below by lo.x still being above hi.x.
  lo = Vec2(std::numeric_limits<float>::max());
  hi = Vec2(std::numeric_limits<float>::lowest());
  for (SceneObject* child : vehicle.children()) {
    for (BoxCollider* box : child->getComponents<BoxCollider>()) {
      if (box->isTrigger || !child->compareTag("PlayerCar")) continue;
      Vec3 s = child->localScale();
      Vec3 c = child->localPosition() + box->center * s, half = box->size * s * 0.5f;
      lo = glm::min(lo, Vec2(c.x - half.x, c.z - half.z));
      hi = glm::max(hi, Vec2(c.x + half.x, c.z + half.z));
    }
  }
  if (lo.x > hi.x) {  // no boxes: the wheels and a margin
    Vec3 m = wheelMiddle(vc);
    lo = Vec2(m.x - 1.2f, m.z - 3.0f);
    hi = Vec2(m.x + 1.2f, m.z + 3.0f);
  }
}

}  // namespace

// --- roads ---

float roadLength(const RoadLine& road) {
  float total = 0.0f;
  // Written as i + 1 < size because size - 1 would wrap round to a huge number for an empty road.
  for (std::size_t i = 0; i + 1 < road.points.size(); ++i)
    total += glm::length(flat(road.points[i + 1] - road.points[i]));
  return total;
}

std::optional<RoadLine> roadLineOf(const MeshFilter& f) {
  const Mesh* mesh = f.mesh.tryGet();
  if (!mesh || mesh->centreLine.size() < 2) return std::nullopt;
  const SceneObject& o = f.object();
  RoadLine r;
  for (const Vec3& p : mesh->centreLine) r.points.push_back(o.transformPoint(p));
  r.width = mesh->stripWidth * std::abs(o.lossyScale().x);
  // Ends within a millimetre of each other make a loop; two points alone cannot enclose one.
  r.closed = r.points.size() > 2 && glm::length(r.points.front() - r.points.back()) < 1e-3f;
  return r;
}

std::vector<RoadLine> roadsOf(const World& world) {
  std::vector<RoadLine> roads;
  for (MeshFilter* f : world.findAll<MeshFilter>()) {
    if (!f->object().activeInHierarchy()) continue;
    if (auto r = roadLineOf(*f)) roads.push_back(std::move(*r));
  }
  return roads;
}

std::optional<RoadPoint> nearestRoadPoint(const std::vector<RoadLine>& roads, const Vec3& p) {
  std::optional<RoadPoint> best;
  for (std::size_t r = 0; r < roads.size(); ++r) {
    const auto& pts = roads[r].points;
    float start = 0.0f;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      Vec2 a = flat(pts[i]), ab = flat(pts[i + 1]) - a;
      float len = glm::length(ab);
      // A segment without length across the ground has no direction, and the projection below
      // would divide by zero.
      if (len < 1e-5f) continue;
      // Projects p onto the segment and holds the result between its ends. For a segment from (0,
      // 0) to (10, 0) and p at (4, 3), t is 40 / 100 = 0.4, so the nearest point lies 4 m along
      // and 3 m away.
      float t = std::clamp(glm::dot(flat(p) - a, ab) / (len * len), 0.0f, 1.0f);
      Vec3 q = pts[i] + (pts[i + 1] - pts[i]) * t;
      float d = glm::length(flat(p - q));
      if (!best || d < best->distance) best = RoadPoint{r, start + len * t, q, level(pts[i + 1] - pts[i]), d};
      start += len;
    }
  }
  return best;
}

RoadPoint roadPointAt(const std::vector<RoadLine>& roads, std::size_t road, float along) {
  const RoadLine& r = roads.at(road);
  float total = roadLength(r);
  // Adding the total between the two fmod calls brings negative distances into range: on a 100 m
  // loop, -4 becomes 96.
  if (r.closed && total > 0.0f) along = std::fmod(std::fmod(along, total) + total, total);
  else along = std::clamp(along, 0.0f, total);
  float start = 0.0f;
  for (std::size_t i = 0; i + 1 < r.points.size(); ++i) {
    float len = glm::length(flat(r.points[i + 1] - r.points[i]));
    if (len < 1e-5f) continue;
    // The last segment also answers when rounding leaves along slightly beyond the summed lengths;
    // the clamp then holds t at 1.
    if (along <= start + len || i + 2 == r.points.size()) {
      float t = std::clamp((along - start) / len, 0.0f, 1.0f);
      Vec3 q = r.points[i] + (r.points[i + 1] - r.points[i]) * t;
      return RoadPoint{road, along, q, level(r.points[i + 1] - r.points[i]), 0.0f};
    }
    start += len;
  }
  // Covers a road whose segments are all too short to have a direction. It needs at least one
  // point, and roadLineOf accepts no line with fewer than two.
  return RoadPoint{road, 0.0f, r.points.front(), Vec3(0, 0, 1), 0.0f};
}

bool facesAlongRoad(const std::vector<RoadLine>& roads, const RoadPoint& here, const Vec3& heading,
                    const Vec3* target) {
  if (!target) return glm::dot(here.direction, level(heading)) >= 0.0f;
  const RoadLine& road = roads.at(here.road);
  auto there = nearestRoadPoint(roads, *target);
  // A target on another road, or more than 10 m beyond this road's edge, cannot be compared by
  // distance along the road, so the straight line to it decides.
  if (!there || there->road != here.road || there->distance > road.width * 0.5f + 10.0f)
    return glm::dot(here.direction, *target - here.point) >= 0.0f;
  float delta = there->along - here.along;
  if (!road.closed) return delta >= 0.0f;
  float total = roadLength(road);
  // On a 100 m loop with the vehicle at 90 and the target at 10, delta is -80 and ahead is 20. The
  // other way round is 80, so the vehicle faces forward, across the point where the loop closes.
  float ahead = std::fmod(std::fmod(delta, total) + total, total);
  return ahead <= total - ahead;
}

// --- the offer ---

void BackOnTheRoad::onFirstFrame() { showOffer(false); }

const std::vector<RoadLine>& BackOnTheRoad::roads() {
  // Roads come with the environment, spawned at the start; look again only when the tree changes.
  if (roadsVersion_ != world().structureVersion()) {
    // The whole list is replaced, so a reference from an earlier call shows the new roads and old
    // indices into it no longer hold.
    roads_ = roadsOf(world());
    roadsVersion_ = world().structureVersion();
  }
  return roads_;
}

void BackOnTheRoad::showOffer(bool on) {
  offered_ = on;
  if (on && offerLabel) {
    // Named as bound now, so a rebinding shows; the action is defined with the game's others.
    controls::defineActions(world().input().bindings());
    const std::string key = controls::keysLabel(world().input().bindings().binding(kBackOnTheRoadKey));
    // A label of "-" is left out, so the caption then stands alone.
    offerLabel->text = key == "-" ? caption : caption + "  (" + key + ")";
  }
  if (SceneObject* o = offer.tryGet(); o && o->activeSelf() != on) o->setActive(on);
}

// Begins a new count at this spot. The clock and the sign of trying are dropped together, so
// throttle given at an earlier spot cannot bring up an offer here.
void BackOnTheRoad::restartWatch(const Vec3& at) {
  anchor_ = at;
  still_ = 0.0f;
  tried_ = false;
  if (offered_) showOffer(false);
}

void BackOnTheRoad::onUpdate() {
  GameController* gc = GameController::Instance.tryGet();
  SceneObject* vehicle = gc ? gc->vehicle() : nullptr;
  auto* vc = vehicle ? vehicle->getComponent<VehicleController>() : nullptr;
  // Only while the player drives: not on foot, not while the level holds the vehicle at its end.
  if (!vc || !vehicle->activeInHierarchy() || !vc->canControl || vc->speedLimited()) {
    // Makes the next driven frame set a fresh anchor, so time spent outside the vehicle is not
    // counted as being stuck.
    watching_ = false;
    if (offered_) showOffer(false);
    return;
  }
  Vec3 middle = vehicle->transformPoint(wheelMiddle(*vc));
  const std::vector<RoadLine>& all = roads();
  auto near = nearestRoadPoint(all, middle);
  roadDistance_ = near ? near->distance : 0.0f;
  onRoad_ = near && near->distance <= all[near->road].width * 0.5f;

  if (!watching_) {
    watching_ = true;
    restartWatch(middle);
  }
  // Progress is distance from the anchor, not speed: rocking to and fro within progressMetres
  // still counts as stuck, while leaving that circle moves the anchor and withdraws the offer.
  if (glm::length(flat(middle - anchor_)) > progressMetres) {
    restartWatch(middle);
    return;
  }
  still_ += static_cast<float>(Time::deltaTime());
  // Once set, this holds until the watch restarts, so the throttle need not be kept down. An up
  // vector with y below 0.6 means a tilt of more than about 53 degrees, which counts without any
  // throttle.
  if (std::abs(vc->lastInput().throttle) > 0.1f || vehicle->up().y < 0.6f) tried_ = true;
  if (!offered_ && tried_ && still_ >= stuckSeconds) showOffer(true);
  if (offered_ && world().input().actionDown(kBackOnTheRoadKey)) PutBackOnTheRoad();
}

SceneObject* BackOnTheRoad::nextTarget() const {
  GameController* gc = GameController::Instance.tryGet();
  SceneObject* vehicle = gc ? gc->vehicle() : nullptr;
  if (!gc || !vehicle || gc->freeMode()) return nullptr;
  std::vector<SceneObject*> roots;
  for (const LevelInfo& l : gc->levelInfo) roots.push_back(l.parentLevelObject.tryGet());
  for (const auto& r : gc->NewLevelsParent) roots.push_back(r.tryGet());
  for (const auto& r : gc->TerrainLevelsParent) roots.push_back(r.tryGet());
  SceneObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  auto consider = [&](SceneObject& o) {
    float d = glm::length(flat(o.position() - vehicle->position()));
    if (d < bestDistance) {
      bestDistance = d;
      best = &o;
    }
  };
  for (SceneObject* root : roots) {
    if (!root || !root->activeInHierarchy()) continue;
    // The route's next gate or its goal; a coin hunt has none, and the nearest coin will do.
    for (auto* c : root->getComponentsInChildren<checkPoint>(false)) consider(c->object());
    for (auto* s : root->getComponentsInChildren<StonesScript>(false)) consider(s->object());
    for (auto* g : root->getComponentsInChildren<LevelCompleteonTrigger>(false)) consider(g->object());
    // best carries over from root to root, so coins are considered only while no gate, stone or
    // goal has been found so far.
    if (!best) {
      for (auto* c : root->getComponentsInChildren<Collectible>(false)) consider(c->object());
    }
  }
  return best;
}

void BackOnTheRoad::PutBackOnTheRoad() {
  GameController* gc = GameController::Instance.tryGet();
  SceneObject* vehicle = gc ? gc->vehicle() : nullptr;
  auto* vc = vehicle ? vehicle->getComponent<VehicleController>() : nullptr;
  PhysicsModule* physics = PhysicsModule::of(world());
  if (!vc || !physics) return;
  const std::vector<RoadLine>& roads = this->roads();
  // Scaled but not turned, because each spot tried applies its own turn to it.
  const Vec3 localMiddle = wheelMiddle(*vc) * vehicle->lossyScale();
  auto here = nearestRoadPoint(roads, vehicle->transformPoint(wheelMiddle(*vc)));
  if (!here) {
    Log::warning("Back on the road: this map has no road to go back to");
    return;
  }

  SceneObject* target = nextTarget();
  Vec3 targetAt = target ? target->position() : Vec3(0.0f);
  bool forward = facesAlongRoad(roads, *here, vehicle->forward(), target ? &targetAt : nullptr);

  Vec2 lo, hi;
  footprint(*vehicle, *vc, lo, hi);
  auto ownHit = [&](const RaycastHit& h) {
    SceneObject* o = h.object.tryGet();
    return o && (o == vehicle || o->isDescendantOf(vehicle));
  };
  // The ground under a spot, or nothing when something stands there (a tree, a drum, a stone).
  auto groundAt = [&](const Vec3& p) -> std::optional<float> {
    Vec3 from = p + Vec3(0, 8, 0), to = p - Vec3(0, 4, 0);
    // When the cast meets the vehicle itself, it starts again 5 cm below that hit, at most eight
    // times, so a vehicle standing over the spot does not block its own rescue.
    for (int i = 0; i < 8; ++i) {
      auto hit = physics->lineCast(from, to);
      if (!hit) return std::nullopt;
      if (!ownHit(*hit)) {
        // A surface leaning more than about 45 degrees is taken for an obstacle or a bank, not for
        // ground to stand on.
        if (hit->normal.y < 0.7f) return std::nullopt;
        return hit->point.y;
      }
      from = hit->point - Vec3(0, 0.05f, 0);
    }
    return std::nullopt;
  };
  auto placeFor = [&](const RoadPoint& at, Vec3& root, Quat& turn) -> bool {
    Vec3 d = forward ? at.direction : -at.direction;
    // The turn is measured from +z about the vertical: direction (0, 0, 1) gives none and (1, 0,
    // 0) gives 90 degrees.
    turn = glm::angleAxis(std::atan2(d.x, d.z), Vec3(0, 1, 0));
    auto ground = groundAt(at.point);
    if (!ground) return false;
    // Every corner and a point every two metres along each side must stand on ground about as high.
    for (float z = lo.y; z <= hi.y + 1e-3f; z += std::max((hi.y - lo.y) / std::ceil((hi.y - lo.y) / 2.0f), 0.5f)) {
      // For a plan 6 m long the step is 6 / 3 = 2 m, which makes four rows of three spots, twelve
      // in all. The small slack in the loop's end keeps rounding from dropping the last row.
      for (float x : {lo.x, 0.5f * (lo.x + hi.x), hi.x}) {
        // Taking off the wheel middle lays the plan around the road point instead of around the
        // vehicle's origin.
        Vec3 spot = at.point + turn * (Vec3(x, 0, z) - Vec3(localMiddle.x, 0, localMiddle.z));
        auto g = groundAt(spot);
        if (!g || std::abs(*g - *ground) > 0.6f) return false;
      }
    }
    // Sets the root back so that the wheels' middle comes over the road. With that middle 3 m
    // ahead of the origin and the vehicle facing +z, the root lands 3 m behind the road point.
    root = Vec3(at.point.x, *ground + kStartHeight, at.point.z) - turn * Vec3(localMiddle.x, 0, localMiddle.z);
    return true;
  };

  Vec3 root(0.0f);
  Quat turn(1, 0, 0, 0);
  bool found = placeFor(*here, root, turn);
  float sign = forward ? 1.0f : -1.0f;
  for (int k = 1; k <= kTries && !found; ++k) {
    // The side the vehicle will face is tried first at each distance: 4 m ahead, 4 m behind, 8 m
    // ahead, and so on up to 60 m each way.
    for (float way : {sign, -sign}) {
      if (placeFor(roadPointAt(roads, here->road, here->along + way * kStep * static_cast<float>(k)), root, turn)) {
        found = true;
        break;
      }
    }
  }
  // Leaves before anything has been moved, so the vehicle and the offer stay as they were and the
  // player can ask again.
  if (!found) {
    Log::warning("Back on the road: no clear stretch of road near the vehicle");
    return;
  }
  vehicle->setRotation(turn);
  // Speed and spin from before the rescue would otherwise carry the vehicle off its new spot.
  for (RigidBody* rb : vehicle->getComponents<RigidBody>()) {
    rb->velocity = Vec3(0.0f);
    rb->angularVelocity = Vec3(0.0f);
  }
  physics->teleport(*vehicle, root);
  ++rescues_;
  Log::info("Back on the road");
  // The next update then anchors at the new place. After a move shorter than progressMetres the
  // old count would otherwise run on and bring the offer straight back.
  watching_ = false;
  showOffer(false);
}

void BackOnTheRoad::bind(Binder<BackOnTheRoad>& b) {
  // The last four are results written by the watch and the rescue, so they are bound for reading
  // only.
  b.field("offer", &BackOnTheRoad::offer)
      .field("offerLabel", &BackOnTheRoad::offerLabel)
      .field("caption", &BackOnTheRoad::caption)
      .field("stuckSeconds", &BackOnTheRoad::stuckSeconds)
      .field("progressMetres", &BackOnTheRoad::progressMetres)
      .readOnly("offered", &BackOnTheRoad::offered_)
      .readOnly("roadDistance", &BackOnTheRoad::roadDistance_)
      .readOnly("onRoad", &BackOnTheRoad::onRoad_)
      .readOnly("rescues", &BackOnTheRoad::rescues_);
  b.op("PutBackOnTheRoad", &BackOnTheRoad::PutBackOnTheRoad);
}

}  // namespace sr::game
