/*
 * Checks a sound's rate, channel count and sample count before a clip counts as ready. The full
 * constructor checks its own fields, while the name-only one makes a placeholder that fill()
 * completes by way of a temporary clip, so both paths run the same check().
 */
#include "engine/audio/audio_clip.h"

#include "engine/core/error.h"

namespace sr {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples)
    : Asset(std::move(name)), rate_(sampleRate), channels_(channels), samples_(std::move(samples)) {
  check();
}

// One channel, not zero, keeps frames() from dividing by zero while the clip is empty.
AudioClip::AudioClip(std::string name) : Asset(std::move(name)), rate_(44100), channels_(1), ready_(false) {}

void AudioClip::fill(int sampleRate, int channels, std::vector<std::int16_t> samples) {
  if (ready_) throw EngineError("audio clip '" + name() + "' is already made");
  // The temporary's constructor throws on bad input before a member here changes, so a failed
  // fill() leaves the clip not ready and free to be filled later.
  AudioClip made(name(), sampleRate, channels, std::move(samples));
  rate_ = made.rate_;
  channels_ = made.channels_;
  samples_ = std::move(made.samples_);
  ready_ = true;
}

void AudioClip::check() const {
  if (rate_ < 8000 || rate_ > 192000) {
    throw EngineError("audio clip '" + this->name() + "': sample rate " + std::to_string(rate_) +
                      " is outside 8000..192000");
  }
  if (channels_ != 1 && channels_ != 2) {
    throw EngineError("audio clip '" + this->name() + "': " + std::to_string(channels_) + " channels (only 1 or 2)");
  }
  // Runs after the channel test, which rules out a zero divisor. Five samples in stereo leave one
  // over and throw; no samples at all pass.
  if (samples_.size() % static_cast<std::size_t>(channels_) != 0) {
    throw EngineError("audio clip '" + this->name() + "': sample count is not a whole number of frames");
  }
}

std::shared_ptr<const AudioClip> AudioClip::shared() const {
  // Clips are always owned by a shared_ptr (the asset registry or a test);
  // weak_from_this is empty otherwise and the voice then simply does not start.
  auto self = weak_from_this().lock();
  return std::static_pointer_cast<const AudioClip>(self);
}

}  // namespace sr
