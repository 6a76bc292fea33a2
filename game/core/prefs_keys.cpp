/*
 * Builds the preference key names that depend on a number or an action, and picks the progress
 * keys of an environment.
 */
#include "game/core/prefs_keys.h"

namespace sr::game {

std::optional<EnvironmentKeys> environmentKeys(std::int32_t e) {
  switch (e) {
    case 0: return EnvironmentKeys{keys::SelectedLevel, keys::UnlockedLevelsCount, keys::TotalLevels};
    case 1: return EnvironmentKeys{keys::SelectedLevelNew, keys::UnlockedLevelsCountNew, keys::TotalLevelsNew};
    case 2:
      return EnvironmentKeys{keys::SelectedLevelNew2, keys::UnlockedLevelsTerrainCountNew, keys::TotalTerrainLevelsNew};
    default: return std::nullopt;
  }
}

// Folding other values to 2 first keeps the optional filled, so the dereference is valid: -1 and 7
// both give the terrain set.
EnvironmentKeys environmentKeysOrTerrain(std::int32_t e) { return *environmentKeys(e == 0 || e == 1 ? e : 2); }

// The underscore keeps pairs apart: environment 1, level 12 gives "BestTime1_12", while 11 and 2
// give "BestTime11_2".
std::string bestTimeKey(std::int32_t environment, std::int32_t level) {
  return std::string(kBestTimePrefix) + std::to_string(environment) + "_" + std::to_string(level);
}

std::string keyBindingKey(std::string_view action) { return std::string(kKeyBindingPrefix) + std::string(action); }
std::string padBindingKey(std::string_view action) { return std::string(kPadBindingPrefix) + std::string(action); }

std::string vehicleOwnershipKey(std::int32_t jeepNumer, std::string_view prefix, std::int32_t id) {
  return std::to_string(jeepNumer) + std::string(prefix) + std::to_string(id);
}

std::string itemOwnershipKey(std::string_view prefix, std::int32_t id) {
  return std::string(prefix) + std::to_string(id);
}

}  // namespace sr::game
