#pragma once
// Every component and record of the garage subsystem, registered once.
#include "engine/core/reflect.h"

namespace sr::game {
void registerGarageComponents(Registry& registry);
}  // namespace sr::game
