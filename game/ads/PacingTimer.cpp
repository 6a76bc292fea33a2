/*
 * Looks the level controller up on each call and passes its own timer by reference.
 */
#include "game/ads/PacingTimer.h"

#include "game/gameplay/GameController.h"

namespace sr::game {

bool changePacingTimer(const std::function<void(AdvirtismentTimer&)>& change) {
  GameController* controller = GameController::Instance.tryGet();
  if (!controller) return false;
  change(controller->advirtismentTimer);
  return true;
}

}  // namespace sr::game
