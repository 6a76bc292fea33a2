#pragma once
// Every component and record of the core subsystem, registered once.
#include "engine/core/reflect.h"

namespace sr::game {
void registerCoreComponents(Registry& registry);
}  // namespace sr::game
