#pragma once
// The game's one entry point: the binary (and the game's tests) call it once;
// the engine knows nothing of it.
#include "engine/core/reflect.h"

namespace sr::game {

// Registers the types of every subsystem, core first (the others build on it).
void registerGameTypes(Registry& registry);

}  // namespace sr::game
