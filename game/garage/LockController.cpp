/*
 * Opens the selling menu when a locked colour is chosen, and can switch on each colour button's
 * marker.
 */
#include "game/garage/LockController.h"

#include "engine/core/log.h"

namespace sr::game {

void LockController::colourCheck() {
  for (const Ref<SceneObject>& colour : colours) colour->child(0)->setActive(true);
}

void LockController::selectColour() {
  if (!isColourLocked) return;
  Menu->setActive(true);
  Log::info("menu is open.");
}

}  // namespace sr::game
