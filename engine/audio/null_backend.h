#pragma once
// Output for headless and device-less runs: the software mixer on the
// engine's clock. Voices start, end and loop exactly as they would on a
// device; nothing reaches a speaker. Tests can render through it and read the
// mix.
#include <cstddef>
#include <vector>

#include "engine/audio/backend.h"
#include "engine/audio/mixer.h"

namespace sr {

class NullBackend : public AudioBackend {
 public:
  explicit NullBackend(int outputRate = 44100) : mixer_(outputRate) {}

  std::string name() const override { return "null"; }
  VoiceId start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) override {
    return mixer_.start(std::move(clip), params);
  }
  void stop(VoiceId voice) override { mixer_.stop(voice); }
  void stopAll() override { mixer_.stopAll(); }
  void setParams(VoiceId voice, const VoiceParams& params) override { mixer_.setParams(voice, params); }
  bool isPlaying(VoiceId voice) const override { return mixer_.isPlaying(voice); }
  void setListener(const ListenerState& listener) override { mixer_.setListener(listener); }
  // Moves the voices on by whole output frames; the fraction carries over so
  // the clock never drifts from the engine's.
  void advance(double seconds) override;
  int playingVoices() const override { return mixer_.playingVoices(); }

  // Mixes the next `frames` frames (stereo interleaved) instead of letting
  // advance() skip them.
  std::vector<float> render(std::size_t frames);
  // While capturing, advance() mixes into capture() rather than skipping.
  void setCapture(bool on) {
    capturing_ = on;
    if (!on) capture_.clear();
  }
  const std::vector<float>& capture() const { return capture_; }
  void clearCapture() { capture_.clear(); }

  Mixer& mixer() { return mixer_; }

 private:
  Mixer mixer_;
  double carry_ = 0.0;
  bool capturing_ = false;
  std::vector<float> capture_;
};

}  // namespace sr
