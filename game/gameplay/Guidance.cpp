/*
 * Works out once per late update what the driving screen shows. The vehicle and its controller
 * decide whether the panel is visible at all, and only then are the speed, the target, the bearing
 * and the distance refreshed. The target is searched for afresh each time, so a checkpoint that is
 * switched off simply stops being found. While the panel is hidden the target is cleared, but the
 * numbers keep their last values.
 */
#include "game/gameplay/Guidance.h"

#include <cmath>
#include <limits>

#include "engine/physics/vehicle.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/LevelTriggers.h"
#include "game/gameplay/UserLevelRun.h"

namespace sr::game {

// Splits the offset into parts along and across the heading and takes the angle between them. Only
// their ratio matters, so `forward` need not be of unit length. Heading (0,0,1) with a target at
// dx 10, dz 10 gives ahead 10, right 10 and so 45 degrees.
float bearingToTarget(const Vec3& position, const Vec3& forward, const Vec3& target) {
  const float dx = target.x - position.x, dz = target.z - position.z;
  // The heading's right in the ground plane (y up, z forward, x right).
  const float ahead = dx * forward.x + dz * forward.z;
  const float right = dx * forward.z - dz * forward.x;
  // Both parts are also zero when the heading is vertical, where no angle is defined.
  if (ahead == 0.0f && right == 0.0f) return 0.0f;
  return glm::degrees(std::atan2(right, ahead));
}

namespace {
bool shownIn(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }

// Compares the object's own switch, not its state in the hierarchy, so a panel under a hidden
// parent is not switched again every frame.
void setShown(const Ref<SceneObject>& o, bool on) {
  if (o && o->activeSelf() != on) o->setActive(on);
}

// `best` and `bestDistance` carry over between calls, so different trigger types and roots compete
// for one minimum. On a tie the earlier find stays.
template <class Trigger>
void nearestOf(const SceneObject& root, const Vec3& from, SceneObject*& best, float& bestDistance) {
  for (Trigger* t : root.getComponentsInChildren<Trigger>(false)) {
    if (!t->enabled()) continue;
    Vec3 d = t->object().position() - from;
    float distance = std::sqrt(d.x * d.x + d.z * d.z);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = &t->object();
    }
  }
}
}  // namespace

SceneObject* Guidance::findTarget(const SceneObject& vehicle) const {
  GameController* gc = GameController::Instance.tryGet();
  if (!gc || gc->freeMode()) return nullptr;
  // Whichever of the environments' level roots is live holds the running level.
  std::vector<SceneObject*> roots;
  for (const LevelInfo& l : gc->levelInfo) roots.push_back(l.parentLevelObject.tryGet());
  for (const auto& r : gc->NewLevelsParent) roots.push_back(r.tryGet());
  for (const auto& r : gc->TerrainLevelsParent) roots.push_back(r.tryGet());
  if (UserLevelRun::Instance) roots.push_back(UserLevelRun::Instance->levelRoot());
  const Vec3 from = vehicle.position();
  SceneObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (SceneObject* root : roots) {
    // Empty references were pushed as null above and are dropped here.
    if (!root || !root->activeInHierarchy()) continue;
    nearestOf<checkPoint>(*root, from, best, bestDistance);
    nearestOf<LevelCompleteonTrigger>(*root, from, best, bestDistance);
  }
  return best;
}

void Guidance::onLateUpdate() {
  GameController* gc = GameController::Instance.tryGet();
  SceneObject* vehicle = gc ? gc->vehicle() : nullptr;
  // Driving: a live vehicle under the player's control (a parked one waits while
  // the player walks) and no result screen in front.
  auto* controller = vehicle ? vehicle->getComponent<VehicleController>() : nullptr;
  // `vehicle` is non-null only when `gc` is, so the screens can be read through `gc` at the end of
  // this chain.
  shown_ = vehicle && vehicle->activeInHierarchy() && controller && controller->canControl &&
           !shownIn(gc->gameCompleteScreen) && !shownIn(gc->gameFailedScreen);
  setShown(hud, shown_);
  if (!shown_) {
    target_.reset();
    return;
  }
  // Reversing reads as a positive speed: -12.4 shows "12".
  speedKmh_ = std::fabs(controller->speed);
  if (speedText) speedText->text = std::to_string(static_cast<int>(std::lround(speedKmh_)));

  SceneObject* target = findTarget(*vehicle);
  // Set before the early return, so a level without a target also clears the old one.
  target_.reset(target);
  setShown(arrowPanel, target != nullptr);
  if (!target) return;
  bearing_ = bearingToTarget(vehicle->position(), vehicle->forward(), target->position());
  // Measured in the ground plane as in nearestOf, so the number shown is the one the target was
  // chosen by.
  Vec3 d = target->position() - vehicle->position();
  distance_ = std::sqrt(d.x * d.x + d.z * d.z);
  // The arrow is drawn pointing up; the screen turns counter-clockwise for a positive angle.
  if (arrow) arrow->setEulerAngles(Vec3(0.0f, 0.0f, -bearing_));
  if (distanceText) distanceText->text = std::to_string(static_cast<int>(std::lround(distance_))) + " m";
}

void Guidance::bind(Binder<Guidance>& b) {
  b.field("hud", &Guidance::hud)
      .field("speedText", &Guidance::speedText)
      .field("arrowPanel", &Guidance::arrowPanel)
      .field("arrow", &Guidance::arrow)
      .field("distanceText", &Guidance::distanceText)
      .readOnly("speedKmh", &Guidance::speedKmh_)
      .readOnly("bearing", &Guidance::bearing_)
      .readOnly("distance", &Guidance::distance_)
      .readOnly("shown", &Guidance::shown_)
      .readOnly("target", &Guidance::target_);
}

}  // namespace sr::game
