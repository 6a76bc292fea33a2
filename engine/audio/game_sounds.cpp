/*
 * Synthesizes the game's sound effects in code, renders its songs, and keeps the results as
 * checked PCM files. Each effect function takes a sample rate and returns a finished Buffer;
 * makers() ties names to these functions and to the songs, and lookups by name go through that
 * table. registerGameClips() walks the table in order: a name that is already an asset is kept,
 * otherwise the cache file is read, and only if that fails is the clip built and written back. A
 * recipe key stored in the file decides whether it still matches the code and song data.
 */
#include "engine/audio/game_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "engine/audio/music.h"
#include "engine/core/error.h"
#include "engine/core/log.h"

namespace sr {

namespace {

using synth::Buffer;
using synth::framesFor;
using synth::midiToHz;
using synth::Noise;
using synth::OnePole;
using synth::sine;

// Calls gen(t) for each frame of a mono buffer of `seconds` and stores the result.
template <class Gen>
Buffer monoOf(int rate, double seconds, Gen&& gen) {
  // gen is called once per frame in time order, so it may carry state such as filters, noise or a
  // running phase from one call to the next.
  Buffer b(rate, 1, framesFor(seconds, rate));
  const double dt = 1.0 / rate;
  for (std::size_t i = 0; i < b.frames(); ++i) b.data[i] = gen(static_cast<double>(i) * dt);
  return b;
}

// Adds gen(t) from `start` seconds on for `seconds`.
template <class Gen>
void addAt(Buffer& b, double start, double seconds, Gen&& gen) {
  // The end is clipped to the buffer, so a note may run past it, and one that starts beyond it
  // adds nothing. t restarts at 0 for each call, and data is indexed by frame, which needs a mono
  // buffer.
  const std::size_t from = framesFor(start, b.rate);
  const std::size_t n = std::min(b.frames(), from + framesFor(seconds, b.rate));
  const double dt = 1.0 / b.rate;
  for (std::size_t i = from; i < n; ++i) b.data[i] += gen(static_cast<double>(i - from) * dt);
}

// tau is the time to fall to 1/e, about 37%; after three tau about 5% is left.
float expDecay(double t, double tau) { return static_cast<float>(std::exp(-t / tau)); }
float rampIn(double t, double seconds) { return static_cast<float>(std::min(1.0, t / seconds)); }

// A struck bell: inharmonic partials that die away at different speeds.
float bell(double t, double hz) {
  // The 2 ms ramp avoids a click at the strike. The top partial is 5.4 times hz, so A6 at 1760 Hz
  // reaches 9504 Hz and needs a rate above about 19 kHz to stay free of aliasing.
  return rampIn(t, 0.002) * (sine(hz * t) * expDecay(t, 0.45) + 0.5f * sine(hz * 2.76 * t) * expDecay(t, 0.2) +
                             0.25f * sine(hz * 5.4 * t) * expDecay(t, 0.08));
}

// The 45 ms length is 7.5 time constants of the 6 ms tone, which leaves less than a thousandth of
// its level at the cut.
Buffer click(int rate) {
  Noise noise(77);
  OnePole hp(3000.0, rate);
  Buffer b = monoOf(rate, 0.045, [&](double t) {
    const float tick = 0.35f * hp.highpass(noise.next()) * expDecay(t, 0.0015) * rampIn(t, 0.0005);
    return 0.7f * sine(2400.0 * t) * expDecay(t, 0.006) + tick;
  });
  synth::fadeEdges(b, 0.0, 0.004);
  // Normalizing comes last so that the peak is measured on what the fades have left.
  synth::normalize(b, 0.7f);
  return b;
}

Buffer pickup(int rate) {
  Buffer b(rate, 1, framesFor(0.38, rate));
  // Filter and phase are new for each note, so nothing of the first rings into the second.
  // Capturing them by reference works because addAt() has finished with the lambda when it
  // returns.
  auto note = [&](double start, double len, double hz) {
    OnePole lp(5000.0, rate);
    double ph = 0.0;
    addAt(b, start, len, [&, hz](double t) {
      ph += hz / rate;
      const float env = rampIn(t, 0.003) * expDecay(t, len * 0.45);
      return env * (0.6f * lp.lowpass(synth::square(ph, 0.5)) + 0.4f * sine(ph * 2.0));
    });
  };
  note(0.0, 0.08, midiToHz(83));  // B5
  // Starts 10 ms before the first note ends, so the two overlap, and ends at 0.38 s, exactly the
  // buffer's length.
  note(0.07, 0.31, midiToHz(88));  // E6
  synth::fadeEdges(b, 0.0, 0.01);
  synth::normalize(b, 0.8f);
  return b;
}

Buffer missionComplete(int rate) {
  Buffer b(rate, 1, framesFor(2.6, rate));
  const int arp[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) {
    const double hz = midiToHz(arp[i]);
    // The bells start 0.11 s apart and ring 0.6 s each; the last ends at 0.93 s, under the chord
    // that enters at 0.5 s.
    addAt(b, i * 0.11, 0.6, [hz](double t) { return 0.6f * bell(t, hz); });
  }
  // The held major chord, a soft brass swell under a last bell.
  for (int n : {60, 64, 67, 72}) {
    const double hz = midiToHz(n);
    OnePole lp(2200.0, rate);
    double ph = 0.0;
    addAt(b, 0.5, 2.1, [&, hz](double t) {
      ph += hz / rate;
      // The vibrato is an offset to the phase and is not summed into ph, so it cannot make the
      // pitch drift.
      const double vib = 0.002 * sine(5.0 * t);
      // Held until 1.4 s, then released. At the end of the note 0.7 s of release leaves about 4%,
      // which the closing 50 ms fade takes to zero.
      const float env = rampIn(t, 0.05) * (t < 1.4 ? 1.0f : expDecay(t - 1.4, 0.22));
      return 0.22f * env * lp.lowpass(synth::saw(ph + vib));
    });
  }
  addAt(b, 0.5, 1.6, [](double t) { return 0.7f * bell(t, midiToHz(84)); });
  // A low thump under the chord: the frequency starts at 100 Hz and settles at 60 Hz as the
  // exponential dies out.
  addAt(b, 0.5, 0.4, [](double t) { return 0.5f * sine((60.0 + 40.0 * std::exp(-t / 0.05)) * t) * expDecay(t, 0.15); });
  synth::fadeEdges(b, 0.0, 0.05);
  synth::normalize(b, 0.85f);
  return b;
}

Buffer missionFailed(int rate) {
  Buffer b(rate, 1, framesFor(1.9, rate));
  // Three falling semitones and a long low note that wobbles away.
  const int notes[] = {67, 66, 65, 64};
  // Each short note lasts 0.3 s and the next starts 0.32 s after it, which leaves a 20 ms gap. The
  // last one ends at 1.86 s, inside the 1.9 s buffer.
  const double starts[] = {0.0, 0.32, 0.64, 0.96};
  const double lens[] = {0.3, 0.3, 0.3, 0.9};
  for (int i = 0; i < 4; ++i) {
    const double hz = midiToHz(notes[i] - 12);
    const double len = lens[i];
    const bool last = i == 3;
    OnePole lp1(1400.0, rate), lp2(1400.0, rate);
    double ph = 0.0;
    addAt(b, starts[i], len, [&, hz, len, last](double t) {
      // Only the last note wobbles, by up to 2% at 6 Hz, growing over its first 0.2 s. The factor
      // scales the phase step, so the pitch bends without a jump in the wave.
      const double wob = last ? 1.0 + 0.02 * sine(6.0 * t) * std::min(1.0, t / 0.2) : 1.0;
      ph += hz * wob / rate;
      // The release covers the last 80 ms: a 0.3 s note starts to fall at 0.22 s and reaches zero
      // at its end.
      const float env = rampIn(t, 0.02) * static_cast<float>(std::clamp((len - t) / 0.08, 0.0, 1.0));
      const float wah = 0.6f + 0.4f * static_cast<float>(std::min(1.0, t / 0.12));
      // Two one-pole filters in series cut the saw's upper harmonics more steeply than one would.
      return 0.5f * env * wah * lp2.lowpass(lp1.lowpass(synth::saw(ph)));
    });
  }
  synth::fadeEdges(b, 0.0, 0.03);
  synth::normalize(b, 0.8f);
  return b;
}

Buffer extraTime(int rate) {
  Buffer b(rate, 1, framesFor(1.1, rate));
  addAt(b, 0.0, 1.1, [](double t) { return 0.6f * bell(t, midiToHz(88)); });   // E6
  addAt(b, 0.12, 0.98, [](double t) { return 0.6f * bell(t, midiToHz(93)); });  // A6
  synth::fadeEdges(b, 0.0, 0.05);
  synth::normalize(b, 0.8f);
  return b;
}

Buffer checkpoint(int rate) {
  Buffer b = monoOf(rate, 0.5, [](double t) {
    // After 0.5 s the decay is down to about 1%, so the 20 ms fade below only removes a small
    // remainder.
    return rampIn(t, 0.002) * expDecay(t, 0.11) * (sine(1760.0 * t) + 0.3f * sine(3520.0 * t));
  });
  synth::fadeEdges(b, 0.0, 0.02);
  synth::normalize(b, 0.75f);
  return b;
}

// Two-tone siren: low, high, low, high. Each tone lasts a whole number of
// its own cycles, so the phase is continuous at every switch and at the loop.
Buffer siren(int rate) {
  // 0.6 s holds 396 cycles of 660 Hz and 528 of 880 Hz. Changing a pitch or the length must keep
  // both products whole, or the loop point will click.
  constexpr double lo = 660.0, hi = 880.0, each = 0.6;
  Buffer b(rate, 1, framesFor(each * 4, rate));
  const std::size_t seg = framesFor(each, rate);
  double ph = 0.0;
  for (std::size_t i = 0; i < b.frames(); ++i) {
    const std::size_t k = i / seg;
    const double hz = (k % 2 == 0) ? lo : hi;
    // A small smooth dip in level where the tone flips (and at the loop
    // point, which is a flip too), as a real horn has.
    const std::size_t into = i % seg;
    const double edge = static_cast<double>(std::min(into, seg - into)) / rate;
    // A raised cosine over 10 ms each side of a flip: the level is 0.85 at the flip, 0.925 at 5 ms
    // and 1 from 10 ms on.
    const float dip = edge < 0.01 ? 1.0f - 0.075f * (1.0f + static_cast<float>(std::cos(edge / 0.01 * synth::kTwoPi / 2))) : 1.0f;
    b.data[i] = dip * (sine(ph) + 0.45f * sine(2 * ph) + 0.25f * sine(3 * ph) + 0.12f * sine(4 * ph));
    ph += hz / rate;
    // Wrapping keeps the phase small and is inaudible because the partials are whole multiples of
    // ph; a fractional multiple would jump here.
    ph -= std::floor(ph);
  }
  synth::normalize(b, 0.8f);
  return b;
}

Buffer horn(int rate) {
  Buffer b(rate, 1, framesFor(1.0, rate));
  for (double hz : {294.0, 370.0}) {  // D4 and F#4, a dual-tone air horn
    OnePole lp(2000.0, rate);
    double ph = 0.0;
    addAt(b, 0.0, 1.0, [&, hz](double t) {
      ph += hz / rate;
      // The envelope is zero at the start and falls to nearly zero on the last frame, so this clip
      // needs no fadeEdges().
      const float env = rampIn(t, 0.02) * static_cast<float>(std::clamp((1.0 - t) / 0.08, 0.0, 1.0));
      // The square runs at half the phase, an octave below each saw: 147 and 185 Hz.
      return 0.5f * env * lp.lowpass(synth::saw(ph) + 0.3f * synth::square(ph * 0.5, 0.5));
    });
  }
  synth::normalize(b, 0.8f);
  return b;
}

// Engine hum: a 55 Hz firing tone pulsing at 25 Hz (whole cycles in one
// second) over a crossfaded rumble. The source's pitch follows the speed.
Buffer engine(int rate) {
  // The tones at 25, 55, 110 and 165 Hz all complete whole cycles in one second, which is what
  // lets the clip repeat. A new partial needs a whole number of hertz too.
  const std::size_t n = framesFor(1.0, rate);
  Buffer tone(rate, 1, n);
  OnePole lp(420.0, rate);
  // Two passes: the first settles the filter so the kept second is periodic.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / rate;
      const float pulse = 0.65f + 0.35f * sine(25.0 * t);
      // The saw's edge is kept off the loop point, where it would read as a seam.
      const float s = lp.lowpass(synth::saw(55.0 * t + 0.5)) + 0.4f * sine(110.0 * t) + 0.15f * sine(165.0 * t);
      // The second pass overwrites the first, whose samples matter only for the filter state they
      // leave behind.
      tone.data[i] = s * pulse;
    }
  }
  Noise noise(4242);
  OnePole rlp(180.0, rate);
  // Noise has no period of its own, so 0.1 s extra is made for the crossfade to blend across the
  // loop point; the mix below uses just the first second.
  Buffer rumble = monoOf(rate, 1.1, [&](double) { return rlp.lowpass(noise.next()) * 2.5f; });
  synth::crossfadeLoop(rumble, framesFor(0.1, rate));
  for (std::size_t i = 0; i < n; ++i) tone.data[i] += 0.25f * rumble.data[i];
  synth::normalize(tone, 0.7f);
  return tone;
}

Buffer rain(int rate) {
  constexpr double len = 4.0, fade = 0.3;
  Noise noise(9001);
  OnePole lp(5000.0, rate), hp(400.0, rate), low(300.0, rate);
  Buffer b = monoOf(rate, len + fade, [&](double) {
    const float w = noise.next();
    // A second noise draw feeds the low band, so it does not follow the hiss sample for sample.
    return 0.35f * hp.highpass(lp.lowpass(w)) + 0.5f * low.lowpass(noise.next());
  });
  // Drops: short bright ticks at random places, about forty a second.
  Noise drops(31337);
  // 4.3 s at forty a second gives 172 drops, spread over the fade part as well so that the
  // crossfade blends them too.
  const int count = static_cast<int>((len + fade) * 40);
  for (int d = 0; d < count; ++d) {
    // Keeping 20 ms free at the end leaves room for a whole 12 ms tick.
    const double at = drops.uniform() * (len + fade - 0.02);
    const double cutoff = 2000.0 + 4000.0 * drops.uniform();
    const float level = 0.15f + 0.35f * drops.uniform();
    synth::Svf f;
    f.set(cutoff, 3.0, rate);
    // Each drop gets its own seed, so the ticks differ from one another yet come out the same on
    // every build of the clip.
    Noise grain(static_cast<std::uint32_t>(d * 7919 + 1));
    addAt(b, at, 0.012, [&](double t) {
      f.process(grain.next());
      return level * f.band * expDecay(t, 0.003);
    });
  }
  synth::crossfadeLoop(b, framesFor(fade, rate));
  synth::normalize(b, 0.6f);
  return b;
}

Buffer wind(int rate) {
  constexpr double len = 6.0, fade = 0.5;
  Noise noise(2024);
  synth::Svf gust, whistle;
  Buffer b = monoOf(rate, len + fade, [&](double t) {
    // Gusts over 6 s and 3 s so the movement itself repeats with the loop.
    const double sweep = 0.5 + 0.3 * sine(t / 6.0) + 0.2 * sine(t / 3.0 + 0.25);
    gust.set(250.0 + 650.0 * sweep, 1.2, rate);
    whistle.set(1100.0 + 300.0 * sweep, 8.0, rate);
    // One noise sample drives both filters, and both follow sweep, so the whistle rises and falls
    // with the gust.
    const float w = noise.next();
    gust.process(w);
    whistle.process(w);
    const float level = static_cast<float>(0.4 + 0.6 * sweep);
    return level * (gust.band + 0.12f * whistle.band);
  });
  synth::crossfadeLoop(b, framesFor(fade, rate));
  synth::normalize(b, 0.6f);
  return b;
}

struct Maker {
  GameClipInfo info;
  std::function<Buffer(int)> make;
};

const std::vector<Maker>& makers() {
  // Built once, on first use. The order here is the order of gameClipList() and of the clips
  // registerGameClips() returns.
  static const std::vector<Maker> list = [] {
    std::vector<Maker> m = {
        {{"click", "button click", false}, click},
        {{"pickup", "key or coin pick-up", false}, pickup},
        {{"mission_complete", "mission-complete jingle", false}, missionComplete},
        {{"mission_failed", "mission-failed sting", false}, missionFailed},
        {{"extra_time", "extra-time chime", false}, extraTime},
        {{"checkpoint", "checkpoint ping", false}, checkpoint},
        {{"siren", "two-tone police siren (660/880 Hz)", true}, siren},
        {{"horn", "bus horn", false}, horn},
        {{"engine", "engine hum; pitch follows speed", true}, engine},
        {{"rain", "rain bed", true}, rain},
        {{"wind", "wind bed", true}, wind},
    };
    for (const synth::Song& s : synth::gameSongs()) {
      // rfind with position 0 tests only the start of the name, so this is a prefix check.
      const bool menu = s.name.rfind("menu", 0) == 0;
      // The lambda keeps a reference to the song, so the list from gameSongs() must live as long
      // as this table.
      m.push_back({{s.name, menu ? "menu music" : "gameplay music", true},
                   [&s](int rate) { return synth::renderSong(s, rate); }});
    }
    return m;
  }();
  return list;
}

}  // namespace

const std::vector<GameClipInfo>& gameClipList() {
  static const std::vector<GameClipInfo> list = [] {
    std::vector<GameClipInfo> out;
    for (const Maker& m : makers()) out.push_back(m.info);
    return out;
  }();
  return list;
}

// An unknown name throws EngineError rather than giving an empty buffer.
synth::Buffer synthesizeGameBuffer(std::string_view name, int rate) {
  for (const Maker& m : makers()) {
    if (m.info.name == name) return m.make(rate);
  }
  throw EngineError("no game sound is called \"" + std::string(name) + "\"");
}

std::shared_ptr<AudioClip> synthesizeGameClip(std::string_view name, int rate) {
  synth::Buffer b = synthesizeGameBuffer(name, rate);
  return std::make_shared<AudioClip>(std::string(name), b.rate, b.channels, synth::toPcm16(b));
}

// Builds every clip afresh, songs included, without looking at the cache or registering assets.
std::vector<std::shared_ptr<AudioClip>> synthesizeGameClips(int rate) {
  std::vector<std::shared_ptr<AudioClip>> out;
  for (const Maker& m : makers()) out.push_back(synthesizeGameClip(m.info.name, rate));
  return out;
}

namespace {

// Bump when any effect's code changes; the songs' own data is hashed in too.
constexpr std::uint64_t kRecipeVersion = 1;
// Eight characters with no terminator, so it has to be copied and compared by size, not as a
// string.
constexpr char kMagic[8] = {'S', 'R', 'P', 'C', 'M', '0', '0', '1'};

// FNV-1a, one byte at a time. The result depends on the order of the calls, and value() hashes the
// raw bytes of its argument, so it should not be given a type with padding.
struct Fnv {
  std::uint64_t h = 1469598103934665603ull;
  void add(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  }
  void add(std::string_view s) { add(s.data(), s.size()); add("\0", 1); }
  template <class T>
  void value(T v) { add(&v, sizeof v); }
};

// Written to disk as it lies in memory, in the machine's byte order. The fields fill 40 bytes
// without padding; a change of layout needs a new magic. samples counts all channels together, not
// frames.
struct FileHeader {
  char magic[8];
  std::uint64_t recipe;
  std::uint32_t rate;
  std::uint32_t channels;
  std::uint64_t samples;
  std::uint64_t checksum;
};

// FNV-style over 64-bit words: a cache read should cost little more than the disk.
std::uint64_t checksumOf(const std::vector<std::int16_t>& s) {
  std::uint64_t h = 1469598103934665603ull;
  std::size_t i = 0;
  // Four samples make one word and the rest go in singly: 10 samples are two words and two single
  // steps.
  for (; i + 4 <= s.size(); i += 4) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, sizeof w);
    h = (h ^ w) * 1099511628211ull;
  }
  // The cast to unsigned stops a negative sample from spreading its sign over the upper bits.
  for (; i < s.size(); ++i) h = (h ^ static_cast<std::uint16_t>(s[i])) * 1099511628211ull;
  return h ^ s.size();
}

}  // namespace

std::uint64_t gameClipRecipe(std::string_view name, int rate) {
  Fnv f;
  f.value(kRecipeVersion);
  f.add(name);
  f.value(rate);
  // An effect matches no song, so its key rests on version, name and rate alone. For a song, every
  // field hashed here makes an older cache file stale when it changes.
  for (const synth::Song& s : synth::gameSongs()) {
    if (s.name != name) continue;
    f.value(s.bpm);
    f.value(static_cast<int>(s.lead));
    for (const std::string* p : {&s.kick, &s.snare, &s.hat, &s.fillSnare, &s.bass, &s.arp}) f.add(*p);
    for (const synth::Section& sec : s.form) {
      f.add(sec.chords);
      f.add(sec.melody);
      f.value(sec.parts);
    }
  }
  return f.h;
}

bool writeClipFile(const std::filesystem::path& file, const AudioClip& clip, std::uint64_t recipe) {
  FileHeader h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.recipe = recipe;
  h.rate = static_cast<std::uint32_t>(clip.sampleRate());
  h.channels = static_cast<std::uint32_t>(clip.channels());
  h.samples = clip.samples().size();
  h.checksum = checksumOf(clip.samples());
  // Written aside and renamed into place, so a crash never leaves half a file under the real name.
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(clip.samples().data()),
              static_cast<std::streamsize>(clip.samples().size() * sizeof(std::int16_t)));
    // Flushing here brings a late write error, such as a full disk, to light before the rename.
    // The block then closes the stream, since some platforms refuse to rename an open file.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) std::filesystem::remove(tmp, ec);
  return !ec;
}

std::shared_ptr<AudioClip> readClipFile(const std::filesystem::path& file, std::string_view name, std::uint64_t recipe,
                                        std::string* problem) {
  auto bad = [&](const char* why) -> std::shared_ptr<AudioClip> {
    if (problem) *problem = why;
    return nullptr;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return bad("missing");
  FileHeader h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h) || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) {
    return bad("not a clip file");
  }
  // Checked before the other fields, so a file from an older recipe is reported as outdated, which
  // registerGameClips() passes over without a warning.
  if (h.recipe != recipe) return bad("made from another recipe");
  // These limits are checked before the header's sample count is used to size the vector, so a
  // corrupt count beyond 2^31 is refused without allocating.
  if ((h.channels != 1 && h.channels != 2) || h.rate < 8000 || h.rate > 192000 || h.samples % h.channels != 0 ||
      h.samples > (std::uint64_t{1} << 31)) {
    return bad("damaged header");
  }
  std::vector<std::int16_t> samples(static_cast<std::size_t>(h.samples));
  // Exactly the announced number of samples must follow: a short read fails, and so does a single
  // byte left over.
  if (!in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t))) ||
      in.peek() != std::char_traits<char>::eof()) {
    return bad("truncated or overlong");
  }
  if (checksumOf(samples) != h.checksum) return bad("damaged samples");
  return std::make_shared<AudioClip>(std::string(name), static_cast<int>(h.rate), static_cast<int>(h.channels),
                                     std::move(samples));
}

std::vector<std::shared_ptr<AudioClip>> registerGameClips(const std::filesystem::path& cacheDir) {
  std::vector<std::shared_ptr<AudioClip>> out;
  // Governs writing only. If the folder cannot be created, reading is still tried for each clip.
  bool canWrite = !cacheDir.empty();
  if (canWrite) {
    std::error_code ec;
    std::filesystem::create_directories(cacheDir, ec);
    if (ec) {
      Log::warning("audio: cannot use the sound cache " + cacheDir.string() + " (" + ec.message() + ")");
      canWrite = false;
    }
  }
  for (const Maker& m : makers()) {
    // A clip registered earlier under this name wins, and neither the cache nor the synthesizer is
    // touched for it.
    if (AudioClip* existing = Assets::find<AudioClip>(m.info.name)) {
      out.push_back(std::const_pointer_cast<AudioClip>(existing->shared()));
      continue;
    }
    std::shared_ptr<AudioClip> clip;
    // The clip built below must have this same rate, or the key would describe a different sound.
    const std::uint64_t recipe = gameClipRecipe(m.info.name, synth::kSampleRate);
    const std::filesystem::path file = cacheDir / (m.info.name + ".pcm");
    if (!cacheDir.empty()) {
      std::string problem;
      clip = readClipFile(file, m.info.name, recipe, &problem);
      // Missing and outdated files are normal and stay silent; anything else is worth a warning.
      // The test compares text, so these strings must match the ones in readClipFile().
      if (!clip && problem != "missing" && problem != "made from another recipe") {
        Log::warning("audio: cached sound " + file.string() + " is " + problem + "; building it again");
      }
    }
    if (!clip) {
      clip = synthesizeGameClip(m.info.name);
      if (canWrite && !writeClipFile(file, *clip, recipe)) {
        Log::warning("audio: cannot write the sound cache " + cacheDir.string() + "; sounds are built at every start");
        // One failed write ends all further writes in this call, so the warning appears once
        // instead of for each clip.
        canWrite = false;
      }
    }
    out.push_back(Assets::add<AudioClip>(std::move(clip)));
  }
  return out;
}

}  // namespace sr
