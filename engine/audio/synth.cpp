/*
 * Generates noise, filters single samples, and fades, normalises, mixes and converts whole float
 * buffers. The noise and filter objects carry state from one sample to the next, so samples must
 * pass through them in order. Buffer edits happen in place, and toPcm16 belongs at the end because
 * it clamps and rounds.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace sr::synth {

namespace {
thread_local const std::atomic<bool>* tCancel = nullptr;
}  // namespace

// Only the pointer is stored, so the flag must outlive its use by this thread or be replaced
// first.
void setCancelFlag(const std::atomic<bool>* flag) { tCancel = flag; }

void checkCancelled() {
  if (tCancel && tCancel->load(std::memory_order_relaxed)) throw Cancelled{};
}

const float* detail::buildSineTable() {
  // sine interpolates between entries i and i + 1, so the extra entry at 4096 closes the cycle for
  // i = 4095.
  static float table[kSineSize + 1];
  for (int i = 0; i <= kSineSize; ++i) table[i] = static_cast<float>(std::sin(kTwoPi * i / kSineSize));
  return table;
}

std::size_t framesFor(double seconds, int rate) {
  if (seconds <= 0.0 || rate <= 0) return 0;
  return static_cast<std::size_t>(std::llround(seconds * rate));
}

double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

float Noise::next() { return uniform() * 2.0f - 1.0f; }

float Noise::uniform() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // Dropping 8 bits leaves 24, which a float holds exactly, so the result is at most
  // 16777215/16777216, just below 1.
  return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
}

void OnePole::setCutoff(double cutoffHz, int rate) {
  const double c = std::clamp(cutoffHz, 1.0, rate * 0.49);
  a_ = static_cast<float>(1.0 - std::exp(-kTwoPi * c / rate));
}

void Svf::set(double cutoffHz, double q, int rate) {
  // std::clamp needs its bounds in order, so rate must be at least 60. At 44100 the cutoff stops
  // at 7350 Hz, where f_ reaches 1.
  const double c = std::clamp(cutoffHz, 10.0, rate / 6.0);  // the Chamberlin form is stable well below Nyquist
  f_ = static_cast<float>(2.0 * std::sin(kTwoPi * 0.5 * c / rate));
  damp_ = static_cast<float>(1.0 / std::max(q, 0.5));
}

void Svf::process(float x) {
  // The order matters: low takes the previous band, high the new low, and band the new high.
  low += f_ * band;
  high = x - low - damp_ * band;
  band += f_ * high;
}

float peak(const Buffer& b) {
  float p = 0.0f;
  for (float s : b.data) p = std::max(p, std::fabs(s));
  return p;
}

void normalize(Buffer& b, float target) {
  const float p = peak(b);
  if (p <= 1e-9f) return;
  const float g = target / p;
  for (float& s : b.data) s *= g;
}

void fadeEdges(Buffer& b, double fadeInSeconds, double fadeOutSeconds) {
  const std::size_t n = b.frames();
  const std::size_t in = std::min(n, framesFor(fadeInSeconds, b.rate));
  const std::size_t out = std::min(n, framesFor(fadeOutSeconds, b.rate));
  // The ramp starts at 0 and stops just short of 1: over 4 frames it is 0, 0.25, 0.5, 0.75. In a
  // short buffer the two fades can overlap and multiply.
  for (std::size_t i = 0; i < in; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(in);
    for (int c = 0; c < b.channels; ++c) b.at(i, c) *= g;
  }
  for (std::size_t i = 0; i < out; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(out);
    for (int c = 0; c < b.channels; ++c) b.at(n - 1 - i, c) *= g;
  }
}

// With 1000 frames and a fade of 100, old frames 900 to 999 fade out under frames 0 to 99, and 900
// frames remain. Frame 899 then leads into a new frame 0 that is almost the old frame 900. A fade
// longer than half the buffer is refused, since the tail would overlap the head being rewritten.
void crossfadeLoop(Buffer& b, std::size_t fadeFrames) {
  const std::size_t n = b.frames();
  if (fadeFrames == 0 || fadeFrames * 2 > n) return;
  const std::size_t keep = n - fadeFrames;
  for (std::size_t i = 0; i < fadeFrames; ++i) {
    const double x = (static_cast<double>(i) + 0.5) / static_cast<double>(fadeFrames);
    const auto gin = static_cast<float>(std::sin(x * kTwoPi / 4.0));
    const auto gout = static_cast<float>(std::cos(x * kTwoPi / 4.0));
    for (int c = 0; c < b.channels; ++c) b.at(i, c) = b.at(i, c) * gin + b.at(keep + i, c) * gout;
  }
  b.data.resize(keep * static_cast<std::size_t>(b.channels));
}

void mixInto(Buffer& dst, const Buffer& src, std::ptrdiff_t at, float gain, float pan, bool wrap) {
  const auto n = static_cast<std::ptrdiff_t>(dst.frames());
  const auto m = static_cast<std::ptrdiff_t>(src.frames());
  if (n == 0 || m == 0) return;
  const float p = std::clamp(pan, -1.0f, 1.0f);
  // Centre pan gives both sides gain 1; hard left gives about 1.414 and 0, so the summed power
  // stays the same.
  const auto gl = static_cast<float>(std::cos((p + 1.0) * kTwoPi / 8.0) * std::sqrt(2.0));
  const auto gr = static_cast<float>(std::sin((p + 1.0) * kTwoPi / 8.0) * std::sqrt(2.0));
  // Walk the source in runs that land contiguously in the target.
  std::ptrdiff_t i = 0;
  while (i < m) {
    std::ptrdiff_t f = at + i;
    if (f < 0 || f >= n) {
      if (!wrap) {
        if (f >= n) break;
        i = -at;  // skip to the first frame inside
        continue;
      }
      f %= n;
      // The remainder keeps its sign in C++: frame -3 in a 10-frame target stays -3 and becomes 7
      // here.
      if (f < 0) f += n;
    }
    const std::ptrdiff_t run = std::min(m - i, n - f);
    const float* s = src.data.data() + i * src.channels;
    float* d = dst.data.data() + f * dst.channels;
    if (src.channels == dst.channels) {
      const std::ptrdiff_t count = run * dst.channels;
      for (std::ptrdiff_t k = 0; k < count; ++k) d[k] += s[k] * gain;
    } else if (src.channels == 1 && dst.channels == 2) {
      const float l = gain * gl, r = gain * gr;
      for (std::ptrdiff_t k = 0; k < run; ++k) {
        d[2 * k] += s[k] * l;
        d[2 * k + 1] += s[k] * r;
      }
    } else {
      const float g = gain / static_cast<float>(src.channels);
      for (std::ptrdiff_t k = 0; k < run; ++k) {
        float sum = 0.0f;
        for (int c = 0; c < src.channels; ++c) sum += s[k * src.channels + c];
        for (int c = 0; c < dst.channels; ++c) d[k * dst.channels + c] += sum * g;
      }
    }
    i += run;
  }
}

std::vector<std::int16_t> toPcm16(const Buffer& b) {
  std::vector<std::int16_t> out(b.data.size());
  for (std::size_t i = 0; i < b.data.size(); ++i) {
    const float s = std::clamp(b.data[i], -1.0f, 1.0f) * 32767.0f;
    // The cast truncates toward zero, so a half is added away from zero first: 0.5 scales to
    // 16383.5 and becomes 16384. An input of -1 gives -32767, so -32768 never occurs.
    out[i] = static_cast<std::int16_t>(s < 0.0f ? s - 0.5f : s + 0.5f);
  }
  return out;
}

}  // namespace sr::synth
