#pragma once
// Every component and record of the visuals subsystem, registered once.
#include "engine/core/reflect.h"

namespace sr::game {
void registerVisualsComponents(Registry& registry);
}  // namespace sr::game
