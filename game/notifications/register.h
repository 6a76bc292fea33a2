#pragma once
// Every component and record of the notifications subsystem, registered once.
#include "engine/core/reflect.h"

namespace sr::game {
void registerNotificationsComponents(Registry& registry);
}  // namespace sr::game
