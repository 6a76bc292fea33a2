#pragma once
// The game's one entry point: the binary (and the game's tests) call it once;
// the engine knows nothing of it.
#include <vector>

#include "engine/audio/clip_library.h"
#include "engine/core/reflect.h"
#include "engine/scenario/scenario.h"

namespace sr::game {

// Registers the types of every subsystem, core first (the others build on it).
void registerGameTypes(Registry& registry);
// The sounds and music the game makes in code, for the engine's clip library.
std::vector<ClipRecipe> gameClips();
// The scenario hooks only the game can answer, each subsystem adding its own
// (gameplay: the player's vehicle, the level's route); the app adds the engine's.
void addScenarioHooks(scenario::Hooks& hooks);

}  // namespace sr::game
