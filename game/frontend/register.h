#pragma once
// Every component and record of the frontend subsystem, registered once.
#include "engine/core/reflect.h"

namespace sr::game {
void registerFrontendComponents(Registry& registry);
}  // namespace sr::game
