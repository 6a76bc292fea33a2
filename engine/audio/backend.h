#pragma once
// What the audio system asks of an output: start and stop voices (one
// playback of one clip), change their parameters, place the listener. The
// OpenAL backend plays through the device; the null backend mixes in software
// on the engine's clock so headless runs behave the same.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace sr {

class AudioClip;

using VoiceId = std::uint32_t;  // 0 is "no voice"

struct VoiceParams {
  float gain = 1.0f;   // 0..any; the listener volume is applied on top
  float pitch = 1.0f;  // playback rate factor, clamped to 0.05..8
  bool loop = false;
  bool spatial = false;        // mono clips only; stereo clips never pan
  Vec3 position{0.0f};         // world position when spatial
  float minDistance = 1.0f;    // full loudness inside this radius
  float maxDistance = 500.0f;  // no further attenuation beyond this radius
};

struct ListenerState {
  Vec3 position{0.0f};
  Vec3 forward{0.0f, 0.0f, 1.0f};
  Vec3 up{0.0f, 1.0f, 0.0f};
  float volume = 1.0f;  // global 0..1 over every voice
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string name() const = 0;

  // Starts a playback from the clip's first frame; 0 when it cannot start
  // (empty clip, no free device source).
  virtual VoiceId start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) = 0;
  virtual void stop(VoiceId voice) = 0;
  virtual void stopAll() = 0;
  virtual void setParams(VoiceId voice, const VoiceParams& params) = 0;
  // False once stopped or (not looping) past its last frame.
  virtual bool isPlaying(VoiceId voice) const = 0;
  virtual void setListener(const ListenerState& listener) = 0;
  // Once per frame on the main thread with the real time that passed.
  virtual void advance(double seconds) = 0;
  virtual int playingVoices() const = 0;
};

// Pan and distance rule shared by the software mixer and the tests: the
// inverse-distance-clamped model OpenAL uses by default.
float distanceGain(float distance, float minDistance, float maxDistance);

}  // namespace sr
