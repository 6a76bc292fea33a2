#pragma once
// The game's one entry point: the binary (and the game's tests) call it once;
// the engine knows nothing of it.
#include <vector>

#include "engine/audio/clip_library.h"
#include "engine/core/reflect.h"

namespace sr::game {

// Registers the types of every subsystem, core first (the others build on it).
void registerGameTypes(Registry& registry);
// The sounds and music the game makes in code, for the engine's clip library.
std::vector<ClipRecipe> gameClips();

}  // namespace sr::game
