#pragma once
// The game's own sounds and music, made in code: the recipes the engine's
// clip library builds (see engine/audio/clip_library.h) and registers as
// named clips that scene files refer to.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_library.h"
#include "engine/audio/synth.h"

namespace sr::game {

// Every clip the game refers to, in a fixed order: the effects, then the songs.
std::vector<ClipRecipe> gameClipRecipes();
// One clip made at once (tests, tools); throws EngineError for an unknown name.
std::shared_ptr<AudioClip> synthesizeGameClip(std::string_view name, int rate = synth::kSampleRate);

}  // namespace sr::game
