#pragma once
// Pure PCM synthesis: float work buffers, oscillators, envelopes, filters and
// the finishing steps (loop seams, normalising, 16-bit conversion). Nothing
// here knows about devices, clips or the engine.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sr::synth {

constexpr int kSampleRate = 44100;

// Long renders (songs) give up part-way when the flag set for this thread
// turns true: a worker asked to stop need not finish a song nobody will hear.
struct Cancelled {};
void setCancelFlag(const std::atomic<bool>* flag);  // this thread only; nullptr: never
// Throws Cancelled when this thread's flag is set.
void checkCancelled();
constexpr double kTwoPi = 6.283185307179586;

// Interleaved float samples, nominally in -1..1.
struct Buffer {
  int rate = kSampleRate;
  int channels = 1;
  std::vector<float> data;

  Buffer() = default;
  Buffer(int sampleRate, int channelCount, std::size_t frameCount)
      : rate(sampleRate), channels(channelCount), data(frameCount * static_cast<std::size_t>(channelCount), 0.0f) {}

  std::size_t frames() const { return channels > 0 ? data.size() / static_cast<std::size_t>(channels) : 0; }
  double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
  float& at(std::size_t frame, int channel) {
    return data[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
  }
  float at(std::size_t frame, int channel) const {
    return data[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
  }
};

std::size_t framesFor(double seconds, int rate);
double midiToHz(double note);

// --- oscillators: phase in cycles, any value (wrapped inside) ---
// Fractional part; cheaper than std::floor where that is a library call.
inline double wrap01(double phase) {
  const double f = phase - static_cast<double>(static_cast<long long>(phase));
  return f < 0.0 ? f + 1.0 : f;
}
namespace detail {
constexpr int kSineBits = 12;
constexpr int kSineSize = 1 << kSineBits;
const float* buildSineTable();  // kSineSize + 1 entries, one full cycle
inline const float* sineTable() {
  static const float* const table = buildSineTable();
  return table;
}
}  // namespace detail
// Table lookup, good to about -90 dB.
inline float sine(double phase) {
  const double p = wrap01(phase) * detail::kSineSize;
  const auto i = static_cast<int>(p);
  const float frac = static_cast<float>(p - i);
  const float* t = detail::sineTable();
  const float a = t[i];
  return a + (t[i + 1] - a) * frac;
}
// Naive; keep it under a low-pass for bright notes.
inline float saw(double phase) { return static_cast<float>(2.0 * wrap01(phase) - 1.0); }
inline float square(double phase, double duty = 0.5) { return wrap01(phase) < duty ? 1.0f : -1.0f; }
inline float triangle(double phase) {
  const double p = wrap01(phase);
  return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
}

// Deterministic white noise (xorshift), so every build of a clip is identical.
class Noise {
 public:
  explicit Noise(std::uint32_t seed = 0x9e3779b9u) : state_(seed ? seed : 1u) {}
  float next();     // -1..1
  float uniform();  // 0..1
 private:
  std::uint32_t state_;
};

// One-pole low-pass; highpass() gives the complementary output.
class OnePole {
 public:
  OnePole() = default;
  OnePole(double cutoffHz, int rate) { setCutoff(cutoffHz, rate); }
  void setCutoff(double cutoffHz, int rate);
  float lowpass(float x) {
    z_ += a_ * (x - z_);
    return z_;
  }
  float highpass(float x) { return x - lowpass(x); }

 private:
  float a_ = 1.0f;
  float z_ = 0.0f;
};

// State-variable filter (Chamberlin): resonant low/band/high outputs.
class Svf {
 public:
  void set(double cutoffHz, double q, int rate);
  void process(float x);
  float low = 0.0f, band = 0.0f, high = 0.0f;

 private:
  float f_ = 0.1f, damp_ = 1.0f;
};

// Attack-decay-sustain-release, times in seconds; the release starts at noteOff.
struct Adsr {
  double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;
  float at(double t, double noteOff) const {
    if (t < 0.0) return 0.0f;
    if (t < noteOff) return static_cast<float>(held(t));
    const double r = t - noteOff;
    if (release <= 0.0 || r >= release) return 0.0f;
    return static_cast<float>(held(noteOff) * (1.0 - r / release));
  }
  double tail() const { return release; }

 private:
  double held(double u) const {
    if (u < attack) return attack > 0.0 ? u / attack : 1.0;
    u -= attack;
    if (u < decay) return 1.0 - (1.0 - sustain) * (u / decay);
    return sustain;
  }
};

// --- finishing ---
// Peak of all samples.
float peak(const Buffer& b);
// Scales so the peak is `target` (no-op on silence).
void normalize(Buffer& b, float target);
// Short linear fades at both ends so one-shots start and end at rest.
void fadeEdges(Buffer& b, double fadeInSeconds, double fadeOutSeconds);
// Folds the last `fadeFrames` frames over the first ones with an equal-power
// crossfade and drops them, so the buffer loops without a seam.
void crossfadeLoop(Buffer& b, std::size_t fadeFrames);
// Adds src into dst at frame `at`; frames past dst's end wrap to its start
// when `wrap` (a looping clip's tails ring into its beginning), else drop.
// Mono sources are panned (-1 left .. 1 right) into stereo targets.
void mixInto(Buffer& dst, const Buffer& src, std::ptrdiff_t at, float gain, float pan, bool wrap);
// Clamped, rounded 16-bit PCM.
std::vector<std::int16_t> toPcm16(const Buffer& b);

}  // namespace sr::synth
