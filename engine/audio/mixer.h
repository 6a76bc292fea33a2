#pragma once
// Software mixer: any number of voices into interleaved stereo float at one
// output rate. Gains ramp over each block so parameter changes and stops do
// not click. Used by the null backend (headless and device-less runs) and by
// the tests, which read what it renders.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/audio/backend.h"

namespace sr {

class Mixer {
 public:
  explicit Mixer(int outputRate = 44100);

  int rate() const { return rate_; }

  VoiceId start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params);
  void stop(VoiceId voice);
  void stopAll();
  void setParams(VoiceId voice, const VoiceParams& params);
  bool isPlaying(VoiceId voice) const;
  int playingVoices() const;
  // Frame of its clip the voice reads next (tests); -1 when not playing.
  double position(VoiceId voice) const;
  void setListener(const ListenerState& listener) { listener_ = listener; }
  const ListenerState& listener() const { return listener_; }

  // Mixes `frames` stereo frames into out (overwritten, 2 * frames floats),
  // clamped to -1..1, and moves every voice on.
  void mix(float* out, std::size_t frames);
  // Moves every voice on by `frames` without producing output.
  void advance(std::size_t frames);

  // What the mix did since the last resetStats: loudest sample before the
  // clamp and how many samples the clamp cut.
  float peakBeforeClamp() const { return peak_; }
  std::size_t clippedSamples() const { return clipped_; }
  void resetStats() {
    peak_ = 0.0f;
    clipped_ = 0;
  }

 private:
  struct Voice {
    VoiceId id = 0;
    std::shared_ptr<const AudioClip> clip;
    VoiceParams params;
    double pos = 0.0;
    float lastL = 0.0f, lastR = 0.0f;
    bool fresh = true;      // no block mixed yet: no ramp from silence
    bool stopping = false;  // fades to zero over the next block, then goes
  };
  Voice* find(VoiceId voice);
  const Voice* find(VoiceId voice) const;
  void targetGains(const Voice& v, float& l, float& r) const;
  static double step(const Voice& v, int outRate);
  static bool moveOn(Voice& v, double advanceBy);  // false when it ran off its end

  int rate_;
  VoiceId nextId_ = 1;
  std::vector<Voice> voices_;
  ListenerState listener_;
  float lastVolume_ = -1.0f;
  std::vector<float> scratch_;
  float peak_ = 0.0f;
  std::size_t clipped_ = 0;
};

}  // namespace sr
