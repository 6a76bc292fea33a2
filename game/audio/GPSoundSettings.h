#pragma once
// The volume bar of the settings screens: louder and quieter buttons move the
// level in steps of 0.2, a mute toggle swaps a "muted" and a "loud" icon.
// Each sets the global listener volume and stores it under "AudioState".
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"

namespace sr::game {

class GPSoundSettings : public Component {
 public:
  static constexpr float kStep = 0.2f;

  // --- scene data ---
  Ref<SceneObject> MuteBtnSprite;  // shown while muted
  Ref<SceneObject> LoudBtnSprite;  // shown while the sound is on
  Ref<Image> Soundfiller;          // its fill amount shows the level

  void IncreaseSound();
  void DecreaseSound();
  // The mute toggle.
  void ChangeSoundSettings();

  void onFirstFrame() override;

  static void bind(Binder<GPSoundSettings>& b);

 private:
  void step(float delta);

  bool Value = false;  // true after the toggle last turned the sound on
  float AudioSettings = 0.0f;
  float filler = 0.0f;
};

}  // namespace sr::game
