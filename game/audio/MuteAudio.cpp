/*
 * Switches the global listener volume between 0 and 1 from one button and stores the result. The
 * first frame only works out the starting state and picture, without setting the volume; Value
 * then carries that state from press to press.
 */
#include "game/audio/MuteAudio.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "game/audio/sound_level.h"
#include "game/core/prefs_keys.h"

namespace sr::game {

void MuteAudio::bind(Binder<MuteAudio>& b) {
  b.field("HighSound", &MuteAudio::HighSound)
      .field("MuteSound", &MuteAudio::MuteSound)
      .field("SoundBtn", &MuteAudio::SoundBtn)
      .readOnly("Value", &MuteAudio::Value)
      .readOnly("Audiostate", &MuteAudio::Audiostate);
  b.op("ChangeSoundSettings", &MuteAudio::ChangeSoundSettings);
}

void MuteAudio::onFirstFrame() {
  Audiostate = keys::AudioStateMuted.get();
  // Start from the stored loudness (the bar's level counts as on), so the
  // first press never "mutes" a game that is already silent.
  Value = storedSoundLevel("MuteAudio") > 0.0f;
  const Ref<Sprite>& picture = Value ? HighSound : MuteSound;
  if (!picture || !SoundBtn) return;
  if (auto* image = SoundBtn->getComponent<Image>()) image->sprite = picture;
}

void MuteAudio::ChangeSoundSettings() {
  const bool wasOn = Value;
  // A level between the ends is not restored: starting from 0.4, which counts as on, one press
  // gives 0 and the next gives 1.
  AudioListener::setVolume(wasOn ? 0.0f : 1.0f);
  const Ref<Sprite>& picture = wasOn ? MuteSound : HighSound;
  if (auto* image = SoundBtn->getComponent<Image>()) {
    image->sprite = picture;
  } else {
    // Only the picture is skipped here; the new state is still stored and Value still flips below.
    Log::warning("MuteAudio on " + object().name() + ": " + SoundBtn->name() + " has no Image for its picture");
  }
  keys::AudioStateMuted.set(wasOn ? 0 : 1);
  Value = !wasOn;
}

}  // namespace sr::game
