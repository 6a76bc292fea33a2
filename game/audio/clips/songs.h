#pragma once
// The game's six tracks, written for the engine's song sequencer: three for
// the menus, three for driving.
#include <vector>

#include "engine/audio/music.h"

namespace sr::game {

const std::vector<synth::Song>& gameSongs();

}  // namespace sr::game
