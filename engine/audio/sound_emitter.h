#pragma once
// The behaviour of one sound source, apart from any scene object: a main
// voice (play restarts it, stop ends it), one-shots layered over it, the
// enabled gate, and settings that reach every voice it has running. The
// AudioSource component is a thin shell over this.
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/backend.h"

namespace sr {

class AudioClip;
class AudioSystem;

struct SourceSettings {
  float volume = 1.0f;  // 0..1 is the useful range; more is allowed and may clip
  float pitch = 1.0f;
  bool loop = false;  // the main voice only; one-shots never loop
  bool spatial = false;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  Vec3 position{0.0f};
};

class SoundEmitter {
 public:
  SoundEmitter() = default;
  explicit SoundEmitter(AudioSystem* system);
  ~SoundEmitter();
  SoundEmitter(const SoundEmitter&) = delete;
  SoundEmitter& operator=(const SoundEmitter&) = delete;

  // Registers with the system (which keeps it in step every frame and tells
  // it when the system goes); moving to another one stops what plays.
  void setSystem(AudioSystem* system);
  AudioSystem* system() const { return system_; }

  SourceSettings settings;
  // Called at each refresh before the settings are pushed, so an owner can
  // copy its fields and its object's position in.
  std::function<void(SoundEmitter&)> pull;

  bool enabled() const { return enabled_; }
  // Disabling silences at once: every voice stops and later starts are refused.
  void setEnabled(bool enabled);

  // Starts clip from its beginning as the main voice; a running main voice
  // is cut and restarted. False when disabled, clip-less or without a system.
  // A clip still being made starts at the first refresh after it is ready
  // (and counts as playing until then): music asked for at start-up plays
  // as soon as it exists.
  bool play(const AudioClip* clip);
  // Plays clip once over whatever the source plays, at volume * scale. A clip
  // still being made is skipped: a late one-shot would be out of place.
  bool playOneShot(const AudioClip* clip, float volumeScale = 1.0f);
  // Ends the main voice and every one-shot.
  void stop();
  // The main voice or any one-shot is sounding.
  bool isPlaying() const;
  bool mainPlaying() const;
  int oneShotsPlaying() const;

  // Pushes the settings to the running voices and forgets finished ones.
  void refresh();
  // The system is being destroyed: forget it and its voices.
  void systemGone();

 private:
  VoiceParams paramsFor(float scale, bool loop) const;
  void prune();

  AudioSystem* system_ = nullptr;
  bool enabled_ = true;
  VoiceId main_ = 0;
  std::shared_ptr<const AudioClip> waiting_;  // asked to play before it was ready
  struct OneShot {
    VoiceId voice;
    float scale;
  };
  std::vector<OneShot> oneShots_;
};

}  // namespace sr
