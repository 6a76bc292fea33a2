#pragma once
// The sound manager, as far as the front end looks for it. Placeholder until
// the audio developer lands the real one (game/audio is theirs).
#include "engine/core/reflect.h"

namespace sr::game {

class SoundManager : public Component {};

}  // namespace sr::game
