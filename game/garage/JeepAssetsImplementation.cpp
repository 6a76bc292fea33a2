/*
 * Switches a vehicle's accessories by list index, with the range checked before any state is
 * written.
 */
#include "game/garage/JeepAssetsImplementation.h"

#include <string>

#include "engine/core/error.h"

namespace sr::game {

void JeepAssetsImplementation::AssetShow(std::int32_t n) {
  if (n < 0 || static_cast<std::size_t>(n) >= JeepAssets.size()) {
    throw EngineError("no accessory at index " + std::to_string(n) + " (the list holds " +
                      std::to_string(JeepAssets.size()) + ")");
  }
  assetNum = n;
  // One pass sets both states: with three entries and n = 1 the calls get false, true, false.
  for (std::size_t i = 0; i < JeepAssets.size(); ++i) JeepAssets[i]->setActive(static_cast<std::int32_t>(i) == n);
}

}  // namespace sr::game
