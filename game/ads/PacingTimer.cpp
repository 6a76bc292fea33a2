/*
 * Asks a stored function for the timer at each change, keeping no timer pointer between calls.
 */
#include "game/ads/PacingTimer.h"

namespace sr::game {
namespace {
PacingTimerFinder pacingTimerFinder = nullptr;
}  // namespace

void setPacingTimerFinder(PacingTimerFinder finder) { pacingTimerFinder = finder; }

bool changePacingTimer(const std::function<void(AdvirtismentTimer&)>& change) {
  // An unset finder counts as no timer.
  AdvirtismentTimer* timer = pacingTimerFinder ? pacingTimerFinder() : nullptr;
  if (!timer) return false;
  change(*timer);
  return true;
}

}  // namespace sr::game
