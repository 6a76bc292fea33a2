/*
 * Switches on the intro animation of the stored environment when its selected level is 0. An
 * environment without a key set leaves currentLevelNo at -1 and shows nothing.
 */
#include "game/gameplay/BusAnimation.h"

#include <string>

#include "engine/core/log.h"
#include "game/core/prefs_keys.h"

namespace sr::game {

void BusAnimation::bind(Binder<BusAnimation>& b) {
  b.field("anim", &BusAnimation::anim);
  b.readOnly("currentLevelNo", &BusAnimation::currentLevelNo);
}

void BusAnimation::onCreated() {
  const std::int32_t environment = keys::EnvironmentType.get();
  const auto set = environmentKeys(environment);
  if (!set) return;
  currentLevelNo = set->selectedLevel.get();
  if (currentLevelNo != 0) return;
  const auto index = static_cast<std::size_t>(environment);
  // The environment number is the position in anim, so a short list or an empty entry ends in a
  // warning.
  if (index >= anim.size() || !anim[index]) {
    Log::warning("BusAnimation on " + object().name() + ": no intro animation for environment " +
                 std::to_string(environment) + " (anim has " + std::to_string(anim.size()) + " entries)");
    return;
  }
  anim[index]->setActive(true);
}

}  // namespace sr::game
