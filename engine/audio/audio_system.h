#pragma once
// The audio system: owns the output backend, the listener (pose and the
// global volume), and counts every start of every clip so tests and scenario
// checks can ask "how often did CLIP start since the mark".
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/backend.h"
#include "engine/core/math.h"

namespace sr {

class AudioClip;
class SoundEmitter;

class AudioSystem {
 public:
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Headless: the null backend. Otherwise the default OpenAL device, or the
  // null backend with one warning line when there is no device.
  static std::unique_ptr<AudioSystem> create(bool headless);
  // The newest live system (sources reach it when their world has no audio module).
  static AudioSystem* current();

  AudioBackend& backend() { return *backend_; }
  const AudioBackend& backend() const { return *backend_; }
  bool isNull() const;

  // --- voices (what sources use) ---
  // Starts the clip from its first frame and counts the start. 0 when the
  // clip is empty or the output has no room.
  VoiceId start(const AudioClip& clip, const VoiceParams& params);
  void stop(VoiceId voice);
  void setParams(VoiceId voice, const VoiceParams& params);
  bool isPlaying(VoiceId voice) const;

  // --- listener ---
  // Global volume over every sound and all music, clamped to 0..1. It belongs
  // to the process: it outlives any one system and lasts until changed.
  static void setVolume(float volume);
  static float volume();
  void setListenerPose(const Vec3& position, const Quat& rotation);
  const ListenerState& listener() const { return listener_; }

  // --- per frame ---
  // Brings every registered emitter's voices up to date, places the
  // listener, and moves the output on by the real time that passed.
  void update(double realSeconds);

  // --- start counters ---
  // Starts of the named clip since the last mark().
  int startCount(std::string_view clip) const;
  // Starts since the system was made.
  int totalStartCount(std::string_view clip) const;
  void mark();
  // Every clip that started since the mark: name -> starts.
  std::map<std::string, int, std::less<>> startCounts() const;

  // Called when a clip still being made is asked to play, before the request
  // is decided: it may make the clip at once. Headless runs set it, so that
  // on the virtual clock a sound starts the frame it is asked for and no
  // run waits for a song it never plays. Unset, such a clip waits (see SoundEmitter::play).
  std::function<void(const AudioClip&)> makeMissing;

  // Emitters register while bound here so update() keeps them in step and
  // a dying system can let them go.
  void attach(SoundEmitter* emitter);
  void detach(SoundEmitter* emitter);

 private:
  std::unique_ptr<AudioBackend> backend_;
  ListenerState listener_;
  std::map<std::string, int, std::less<>> totals_;
  std::map<std::string, int, std::less<>> atMark_;
  std::vector<SoundEmitter*> emitters_;
};

}  // namespace sr
