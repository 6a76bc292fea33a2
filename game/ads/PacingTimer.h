#pragma once
// The free-mode pacing timer, as the primary adapter drives it around its
// interstitials. The timer belongs to the level controller, which lives in a
// library above this one: it hands us a finder when its types are registered,
// so the ads library never names the controller.
#include <functional>

#include "game/ads/AdvirtismentTimer.h"

namespace sr::game {

// Answers the pacing timer of the level being played, or nullptr when none runs.
using PacingTimerFinder = AdvirtismentTimer* (*)();

// Set once by the timer's owner; nullptr forgets it.
void setPacingTimerFinder(PacingTimerFinder finder);

// Runs `change` on the pacing timer of the registered level controller;
// answers false (and does nothing) when none lives. Main loop only.
bool changePacingTimer(const std::function<void(AdvirtismentTimer&)>& change);

}  // namespace sr::game
