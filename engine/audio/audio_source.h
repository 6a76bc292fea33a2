#pragma once
// Scene components for sound: AudioSource plays clips from its object (and
// follows it when positional), AudioListener marks the ears, normally on the
// main camera. registerAudioTypes adds both to the type registry.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/sound_emitter.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace sr {

class AudioSystem;

class AudioSource : public Component {
 public:
  // --- scene data ---
  Ref<AudioClip> clip;       // what Play() plays
  float volume = 1.0f;       // 0..1
  bool loop = false;         // Play() repeats until Stop()
  bool playOnAwake = false;  // Play() whenever the source becomes active and enabled
  float pitch = 1.0f;        // playback rate; the engine hum sets it from the speed
  bool spatial = false;      // positional, from this object's world position
  float minDistance = 1.0f;  // positional: full level inside this radius
  float maxDistance = 500.0f;

  static void bind(Binder<AudioSource>& b);

  // Starts `clip` from its beginning; a running one restarts. Nothing while
  // the source is disabled or its object inactive, or without a clip.
  void Play();
  // Ends the clip and every one-shot of this source.
  void Stop();
  // Plays c once over whatever the source plays (repeated calls overlap).
  void PlayOneShot(const Ref<AudioClip>& c);
  void PlayOneShot(const AudioClip* c, float volumeScale);
  // The clip or any one-shot is sounding.
  bool isPlaying() const;
  bool oneShotPlaying() const { return emitter_.oneShotsPlaying() > 0; }

  void onCreated() override;
  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override;

 private:
  bool ensureSystem();
  void pullSettings(SoundEmitter& e);
  SoundEmitter emitter_;
};

class AudioListener : public Component {
 public:
  static void bind(Binder<AudioListener>& b);

  // The global listener volume over every sound and all music, 0..1.
  static void setVolume(float volume);
  static float volume();

  void onEnabled() override;
  void onDisabled() override;
};

void registerAudioTypes(Registry& registry);

}  // namespace sr
