/*
 * Makes clips whose samples are known in advance and measures what comes out of the mixer.
 * Rendered output is interleaved, so a test first takes one side with channel() and then passes it
 * to a measure. Levels are read with mean() and rms(), pitch with tonePower(), and clicks by
 * comparing curvature() at one spot with a high percentile() of the whole.
 */
#pragma once
// Small clips and signal measures shared by the audio tests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace sr::test {

// A clip holding one constant level: what a mix of N of them sums to is exact.
inline std::shared_ptr<AudioClip> flatClip(const std::string& name, double seconds, float level = 0.25f,
                                           int channels = 1, int rate = 44100) {
  // Part frames are cut off: 0.25 s at 44100 gives 11025. Level 0.25 is stored as 8192, and level
  // must stay below 1, as 32768 does not fit in 16 bits.
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<std::int16_t> s(frames * static_cast<std::size_t>(channels),
                              static_cast<std::int16_t>(std::lrint(level * 32768.0f)));
  return std::make_shared<AudioClip>(name, rate, channels, std::move(s));
}

inline std::shared_ptr<AudioClip> toneClip(const std::string& name, double seconds, double hz, int rate = 44100) {
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<std::int16_t> s(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    // The peak of 16000 is about 0.49 of full scale. The tone loops smoothly only when seconds *
    // hz is a whole number.
    s[i] = static_cast<std::int16_t>(
        std::lrint(16000.0 * std::sin(6.283185307179586 * hz * static_cast<double>(i) / rate)));
  }
  return std::make_shared<AudioClip>(name, rate, 1, std::move(s));
}

// One channel out of interleaved samples.
inline std::vector<float> channel(const std::vector<float>& interleaved, int channels, int which) {
  std::vector<float> out;
  out.reserve(interleaved.size() / static_cast<std::size_t>(channels));
  // For stereo, which = 1 picks indices 1, 3, 5 and so on, the right side.
  for (std::size_t i = static_cast<std::size_t>(which); i < interleaved.size();
       i += static_cast<std::size_t>(channels)) {
    out.push_back(interleaved[i]);
  }
  return out;
}

inline double mean(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  // The default end is cut to the vector's size; an empty range then gives 0 instead of dividing
  // by zero.
  to = std::min(to, x.size());
  double s = 0;
  for (std::size_t i = from; i < to; ++i) s += x[i];
  return to > from ? s / static_cast<double>(to - from) : 0.0;
}

inline double rms(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, x.size());
  double s = 0;
  for (std::size_t i = from; i < to; ++i) s += static_cast<double>(x[i]) * x[i];
  return to > from ? std::sqrt(s / static_cast<double>(to - from)) : 0.0;
}

// Goertzel: power of one frequency over x[from, to), normalised by length.
inline double tonePower(const std::vector<float>& x, double hz, int rate, std::size_t from, std::size_t to) {
  const double w = 6.283185307179586 * hz / rate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (std::size_t i = from; i < to; ++i) {
    // Only the last two states are kept, and the power follows from them without complex numbers.
    // A sine of amplitude A at hz gives about A * A / 4. Unlike mean(), the range is not clamped
    // and must not be empty.
    const double s0 = x[i] + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double n = static_cast<double>(to - from);
  return (s1 * s1 + s2 * s2 - coeff * s1 * s2) / (n * n);
}

// |second difference| at every sample (circular): a click is a spike here.
inline std::vector<double> curvature(const std::vector<float>& x) {
  const std::size_t n = x.size();
  std::vector<double> d(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i = 0.
    const double a = x[(i + n - 1) % n], b = x[i], c = x[(i + 1) % n];
    d[i] = std::fabs(a - 2 * b + c);
  }
  return d;
}

// Takes a copy because nth_element reorders it. p runs from 0 to 1, and the index is cut down:
// 1000 values at 0.999 give index 998.
inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

}  // namespace sr::test
