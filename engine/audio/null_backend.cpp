/*
 * Turns elapsed seconds into whole mixer frames, which are either mixed into the capture buffer or
 * skipped; render() mixes a block on request.
 */
#include "engine/audio/null_backend.h"

#include <cmath>

namespace sr {

void NullBackend::advance(double seconds) {
  if (!(seconds > 0.0)) return;
  // At 44100 Hz, 0.0001 s is 4.41 frames: 4 run now, 0.41 waits.
  carry_ += seconds * mixer_.rate();
  const double whole = std::floor(carry_);
  carry_ -= whole;
  const auto frames = static_cast<std::size_t>(whole);
  if (frames == 0) return;
  if (capturing_) {
    const std::size_t at = capture_.size();
    capture_.resize(at + frames * 2);
    mixer_.mix(capture_.data() + at, frames);
  } else {
    mixer_.advance(frames);
  }
}

std::vector<float> NullBackend::render(std::size_t frames) {
  std::vector<float> out(frames * 2);
  mixer_.mix(out.data(), frames);
  return out;
}

}  // namespace sr
