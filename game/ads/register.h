#pragma once
// Every component and record of the ads subsystem, registered once.
#include "engine/core/reflect.h"

namespace sr::game {
void registerAdsComponents(Registry& registry);
}  // namespace sr::game
