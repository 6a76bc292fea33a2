#pragma once
// The level controller's free-mode pacing timer, as the primary adapter
// drives it around its interstitials.
#include <functional>

#include "game/ads/AdvirtismentTimer.h"

namespace sr::game {

// Runs `change` on the pacing timer of the registered level controller;
// answers false (and does nothing) when none lives. Main loop only.
bool changePacingTimer(const std::function<void(AdvirtismentTimer&)>& change);

}  // namespace sr::game
