#pragma once
// The stored overall loudness ("AudioState") as the settings controls and the
// launch read it: a level from 0 to 1.
namespace sr::game {

// The stored level; a value outside 0..1 (or not a number) is reported once
// per read with a warning naming `reader`, and the full level is used.
float storedSoundLevel(const char* reader);

}  // namespace sr::game
