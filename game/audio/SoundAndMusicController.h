#pragma once
// The music and effects controller, as far as the front end calls it.
// Placeholder until the audio developer lands the real one (game/audio is
// theirs): the operations below do nothing yet.
#include "engine/audio/audio_source.h"
#include "engine/core/reflect.h"

namespace sr::game {

class SoundAndMusicController : public Component {
 public:
  static inline Ref<SoundAndMusicController> Instance;
  Ref<AudioSource> Music;

  void SetMainMenuMusic() {}
  void PlayButtonPressedSound() {}
};

}  // namespace sr::game
