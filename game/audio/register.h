#pragma once
// Every component and record of the audio subsystem, registered once.
#include "engine/core/reflect.h"

namespace sr::game {
void registerAudioComponents(Registry& registry);
}  // namespace sr::game
