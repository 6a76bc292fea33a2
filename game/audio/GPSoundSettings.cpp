/*
 * Keeps the volume bar, the global listener volume and the stored level in step. The first frame
 * reads the stored level into the bar and icons but leaves the listener alone. Later, both step
 * buttons go through step(), while the toggle jumps between silence and full volume. The icons may
 * be left unassigned; the bar image is used without a check.
 */
#include "game/audio/GPSoundSettings.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "game/audio/sound_level.h"
#include "game/core/prefs_keys.h"

namespace sr::game {

void GPSoundSettings::bind(Binder<GPSoundSettings>& b) {
  b.readOnly("Value", &GPSoundSettings::Value)
      .readOnly("AudioSettings", &GPSoundSettings::AudioSettings)
      .field("MuteBtnSprite", &GPSoundSettings::MuteBtnSprite)
      .field("LoudBtnSprite", &GPSoundSettings::LoudBtnSprite)
      .field("Soundfiller", &GPSoundSettings::Soundfiller)
      .readOnly("filler", &GPSoundSettings::filler);
  b.op("IncreaseSound", &GPSoundSettings::IncreaseSound)
      .op("DecreaseSound", &GPSoundSettings::DecreaseSound)
      .op("ChangeSoundSettings", &GPSoundSettings::ChangeSoundSettings);
}

void GPSoundSettings::onFirstFrame() {
  AudioSettings = storedSoundLevel("GPSoundSettings");
  filler = AudioSettings;
  Soundfiller->setFillAmount(filler);
  // The toggle starts from what is stored, so its first press always does
  // something the player can hear, and the icons say the same.
  Value = AudioSettings > 0.0f;
  if (MuteBtnSprite) MuteBtnSprite->setActive(!Value);
  if (LoudBtnSprite) LoudBtnSprite->setActive(Value);
}

void GPSoundSettings::step(float delta) {
  // The clamp keeps repeated presses inside the bar: 0.9 + 0.2 gives 1.0, not 1.1, and 0.1 - 0.2
  // gives 0.
  filler = std::clamp(filler + delta, 0.0f, 1.0f);
  Soundfiller->setFillAmount(filler);
  const float level = Soundfiller->fillAmount();
  AudioListener::setVolume(level);
  keys::AudioStateLevel.set(level);
}

void GPSoundSettings::IncreaseSound() { step(kStep); }
void GPSoundSettings::DecreaseSound() { step(-kStep); }

void GPSoundSettings::ChangeSoundSettings() {
  const bool wasOn = Value;
  AudioListener::setVolume(wasOn ? 0.0f : 1.0f);
  // The stored number is 1 for sound on and 0 for muted, the reverse of what the key's name
  // suggests.
  keys::AudioStateMuted.set(wasOn ? 0 : 1);
  if (MuteBtnSprite) MuteBtnSprite->setActive(wasOn);
  if (LoudBtnSprite) LoudBtnSprite->setActive(!wasOn);
  Value = !wasOn;
}

}  // namespace sr::game
