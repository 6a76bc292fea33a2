#pragma once
// Every component and record of the gameplay subsystem, registered once.
#include "engine/core/reflect.h"

namespace sr::game {
void registerGameplayComponents(Registry& registry);
}  // namespace sr::game
