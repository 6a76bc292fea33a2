#include "game/core/vehicle_choice.h"

#include <string>

#include "engine/core/log.h"
#include "game/core/prefs_keys.h"

namespace sr::game {

int chosenVehicle(std::size_t count, bool& warned) {
  int v = keys::SelectedVehicle.get();
  if (v >= 0 && static_cast<std::size_t>(v) < count) return v;
  if (!warned) {
    // Worded as it always was: testers' scripts match this line.
    Log::warning("Stored vehicle " + std::to_string(v) + " is not in the gameplay scene's " + std::to_string(count) +
                 " vehicles; the first one is used");
    warned = true;
  }
  return 0;
}

}  // namespace sr::game
