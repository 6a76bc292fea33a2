#include "game/gameplay/PoliceBusAnimation.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace sr::game {

void PoliceBusAnimation::bind(Binder<PoliceBusAnimation>& b) {
  b.field("Obj", &PoliceBusAnimation::Obj)
      .field("splines", &PoliceBusAnimation::splines)
      .field("BlackOut", &PoliceBusAnimation::BlackOut);
  b.readOnly("counter", &PoliceBusAnimation::counter);
}

void PoliceBusAnimation::onFirstFrame() {
  if (SceneObject* controls = world().findByName(kDrivingControls)) {
    Obj.reset(controls);
  } else {
    // The intro still plays and ends; only the controls are not hidden.
    Log::warning("PoliceBusAnimation on " + object().name() + ": no active object named \"" + kDrivingControls +
                 "\" to hide");
  }
  if (Obj) Obj->setActive(false);
}

void PoliceBusAnimation::onUpdate() {
  for (std::size_t i = 0; i < splines.size(); ++i) {
    WaypointFollower* follower = splines[i].tryGet();
    // A follower that is gone can never arrive; counting it as arrived keeps
    // the intro from holding the driving controls back for good.
    const bool arrived = !follower || follower->currentIndex() == follower->waypointCount() - 1;
    if (!follower && !warnedMissing_) {
      Log::warning("PoliceBusAnimation on " + object().name() + ": splines[" + std::to_string(i) +
                   "] is empty; counted as arrived");
      warnedMissing_ = true;
    }
    if (!arrived) continue;
    if (follower) follower->object().setActive(false);
    if (static_cast<std::int32_t>(i) == counter) ++counter;
  }
  if (counter != static_cast<std::int32_t>(splines.size())) return;
  if (BlackOut) BlackOut->setActive(true);
  if (Obj) Obj->setActive(true);
  object().setActive(false);
}

}  // namespace sr::game
