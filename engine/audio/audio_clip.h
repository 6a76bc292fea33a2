#pragma once
// A named sound asset: interleaved 16-bit PCM at its own rate, mono or stereo.
// Scene files refer to clips by name; mono clips can be positional, stereo
// ones (the music) always play straight to the speakers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"

namespace sr {

class AudioClip : public Asset {
 public:
  // Throws EngineError for a rate outside 8000..192000, channels other than
  // 1 or 2, or a sample count that is not whole frames.
  AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples);
  // A clip still being made: no frames, not ready, until fill() (main loop only).
  explicit AudioClip(std::string name);

  // False while the clip is still being made; such a clip plays nothing.
  bool ready() const { return ready_; }
  // Gives a not-ready clip its sound; checks as the constructor does.
  void fill(int sampleRate, int channels, std::vector<std::int16_t> samples);

  int sampleRate() const { return rate_; }
  int channels() const { return channels_; }
  std::size_t frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
  double lengthSeconds() const { return static_cast<double>(frames()) / rate_; }
  const std::vector<std::int16_t>& samples() const { return samples_; }
  // Sample of one channel as -1..1.
  float sample(std::size_t frame, int channel) const {
    return samples_[frame * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel)] *
           (1.0f / 32768.0f);
  }

  // Owning handle for the audio backends (a voice keeps its clip alive).
  std::shared_ptr<const AudioClip> shared() const;

 private:
  void check() const;
  int rate_;
  int channels_;
  std::vector<std::int16_t> samples_;
  bool ready_ = true;
};

}  // namespace sr
