#pragma once
// A single sound on/off button that swaps its own picture; sets the global
// listener volume to 0 or 1 and stores the state under "AudioState".
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/ui/sprite.h"

namespace sr::game {

class MuteAudio : public Component {
 public:
  // --- scene data ---
  Ref<Sprite> HighSound;      // the button's picture while the sound is on
  Ref<Sprite> MuteSound;      // ... while muted
  Ref<SceneObject> SoundBtn;  // the button whose image shows the picture

  void ChangeSoundSettings();

  void onFirstFrame() override;

  static void bind(Binder<MuteAudio>& b);

 private:
  bool Value = true;  // true while the sound is on
  std::int32_t Audiostate = 0;
};

}  // namespace sr::game
