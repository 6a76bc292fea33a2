/*
 * Turns a Song into one seamless stereo loop. renderSong checks the tempo and the step patterns
 * first, because the bar renderers index those strings unchecked, then walks the form section by
 * section. Chord symbols become harmony bars and the step patterns become drum bars; each distinct
 * bar is rendered once into its own buffer with room for its tails and mixed in wherever it
 * recurs. The melody goes into a separate mono buffer as long as the loop, so that echoes can be
 * taken from it at the end. Bar positions come from Timing, and whatever rings past the end wraps
 * to the start.
 */
#include "engine/audio/music.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "engine/core/error.h"

namespace sr::synth {

namespace {

// The order of the intervals carries meaning: bassOffset reads index 1 as the third, 2 as the
// fifth and 3 as the seventh.
struct Chord {
  int root = 0;                // pitch class 0..11
  std::vector<int> intervals;  // semitones above the root, ascending
};

[[noreturn]] void fail(const Song& song, const std::string& what) {
  throw EngineError("song '" + song.name + "': " + what);
}

// "C", "F#", "Bb" -> pitch class; advances i past the name. -1 when not a note letter.
int parsePitchClass(const std::string& s, std::size_t& i) {
  // Semitones above C, indexed by letter minus 'A', so A is 9 and C is 0.
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (i >= s.size() || s[i] < 'A' || s[i] > 'G') return -1;
  int pc = base[s[i] - 'A'];
  ++i;
  if (i < s.size() && s[i] == '#') {
    pc += 1;
    ++i;
  } else if (i < s.size() && s[i] == 'b') {
    // A flat adds 11 instead of subtracting 1, which keeps the value non-negative for the modulo:
    // Bb is 11 + 11 = 22, giving 10, and Cb is 0 + 11 = 11.
    pc += 11;
    ++i;
  }
  return pc % 12;
}

// Everything after the root must match a quality as a whole: "F#m7" gives root 6 and leaves "m7".
// An empty remainder is a major triad.
Chord parseChord(const Song& song, const std::string& symbol) {
  std::size_t i = 0;
  Chord c;
  c.root = parsePitchClass(symbol, i);
  if (c.root < 0) fail(song, "chord \"" + symbol + "\" does not start with a note name");
  static const std::map<std::string, std::vector<int>> qualities = {
      {"", {0, 4, 7}},     {"m", {0, 3, 7}},    {"7", {0, 4, 7, 10}}, {"m7", {0, 3, 7, 10}},   {"maj7", {0, 4, 7, 11}},
      {"sus2", {0, 2, 7}}, {"sus4", {0, 5, 7}}, {"dim", {0, 3, 6}},   {"add9", {0, 4, 7, 14}},
  };
  auto it = qualities.find(symbol.substr(i));
  if (it == qualities.end()) fail(song, "chord \"" + symbol + "\" has an unknown quality");
  c.intervals = it->second;
  return c;
}

// "E5" -> MIDI 76. -1 for a malformed token.
int parseNote(const std::string& token) {
  std::size_t i = 0;
  const int pc = parsePitchClass(token, i);
  // The octave is required, so a bare "E" is malformed.
  if (pc < 0 || i >= token.size()) return -1;
  int octave = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return -1;
    octave = octave * 10 + (token[i] - '0');
  }
  // MIDI numbers C4 as 60, hence the extra octave: (4 + 1) * 12 + 0.
  return (octave + 1) * 12 + pc;
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Adds a mono note rendered by `gen(t)` (seconds since the note began) into
// the buffer, panned into stereo targets, wrapping at the end when asked.
template <class Gen>
void addVoice(Buffer& b, std::ptrdiff_t at, double seconds, float gain, float pan, bool wrap, Gen&& gen) {
  const auto n = static_cast<std::ptrdiff_t>(b.frames());
  const auto len = static_cast<std::ptrdiff_t>(framesFor(seconds, b.rate));
  const double dt = 1.0 / b.rate;
  const float p = std::clamp(pan, -1.0f, 1.0f);
  // Equal-power panning: the angle runs from 0 to a quarter turn as pan goes from -1 to 1. The
  // square root of 2 makes a centred voice reach both sides at exactly `gain`; a hard-panned one
  // gets about 1.41 times that on one side and nothing on the other.
  const auto gl = static_cast<float>(std::cos((p + 1.0) * kTwoPi / 8.0) * std::sqrt(2.0)) * gain;
  const auto gr = static_cast<float>(std::sin((p + 1.0) * kTwoPi / 8.0) * std::sqrt(2.0)) * gain;
  for (std::ptrdiff_t i = 0; i < len; ++i) {
    std::ptrdiff_t f = at + i;
    if (f >= n) {
      if (!wrap) break;
      // The modulo also handles a note longer than the whole loop, which goes round more than
      // once. `at` itself must not be negative, since the frame is cast to unsigned below.
      f %= n;
    }
    // Called once per frame in time order. The instruments rely on this, as their lambdas advance
    // phases, filters and noise on each call.
    const float s = gen(static_cast<double>(i) * dt);
    const auto uf = static_cast<std::size_t>(f);
    if (b.channels == 2) {
      b.at(uf, 0) += s * gl;
      b.at(uf, 1) += s * gr;
    } else {
      b.at(uf, 0) += s * gain;
    }
  }
}

// barStart rounds the full product instead of adding up rounded bars, so no error builds up. At
// 130 bpm and 44100 Hz a bar is 81415.38 frames: bar 3 starts at 244246, where three rounded bars
// would give 244245.
struct Timing {
  double step16;  // seconds
  double barFrames;
  std::ptrdiff_t barStart(int bar) const { return static_cast<std::ptrdiff_t>(std::llround(bar * barFrames)); }
};

// --- instruments: each returns the note's length in seconds, tail included ---

double leadNote(Buffer& b, std::ptrdiff_t at, double held, double hz, LeadTone tone, float gain, bool wrap) {
  const int rate = b.rate;
  switch (tone) {
    case LeadTone::Flute: {
      Adsr env{0.04, 0.12, 0.8, 0.18};
      double ph = 0.0;
      // The rendered length is the held time plus the release, so the envelope has reached zero
      // when the note ends and nothing is cut off. The other tones do the same.
      addVoice(b, at, held + env.release, gain, 0.0f, wrap, [&](double t) {
        // Vibrato of 0.4 percent at 5.2 Hz that fades in over the first 0.35 s, so short notes
        // stay nearly straight. The phase is accumulated because computing it as frequency times t
        // would make it jump as the pitch moves.
        const double vib = 1.0 + 0.004 * sine(5.2 * t) * std::min(1.0, t / 0.35);
        ph += hz * vib / rate;
        return (sine(ph) + 0.25f * sine(2.0 * ph) + 0.08f * sine(3.0 * ph)) * env.at(t, held);
      });
      return held + env.release;
    }
    case LeadTone::Keys: {
      Adsr env{0.003, 0.3, 0.5, 0.3};
      double ph = 0.0;
      // Exponential decays kept as running products: exp() per sample is the slow part.
      const double k1 = std::exp(-1.0 / (0.35 * rate)), k2 = std::exp(-1.0 / (1.6 * rate));
      double d1 = 1.0, d2 = 1.0;
      addVoice(b, at, held + env.release, gain, 0.0f, wrap, [&](double t) {
        ph += hz / rate;
        // The modulation depth falls from 0.25 to 0.03 cycles with a 0.35 s time constant, so the
        // strike is bright and the sustain mellow. d2 fades the whole note more slowly, over 1.6
        // s.
        const double index = 0.22 * d1 + 0.03;
        const float body = sine(ph + index * sine(ph)) + 0.12f * sine(2.0 * ph);
        const float out = body * env.at(t, held) * static_cast<float>(d2);
        d1 *= k1;
        d2 *= k2;
        return out;
      });
      return held + env.release;
    }
    case LeadTone::Square: {
      Adsr env{0.006, 0.12, 0.6, 0.09};
      OnePole lp(2800.0, rate);
      // The second oscillator starts a quarter cycle away and runs 0.4 percent sharp, so the pair
      // beats slowly: about 1.8 times a second at 440 Hz.
      double ph1 = 0.0, ph2 = 0.25;
      addVoice(b, at, held + env.release, gain, 0.0f, wrap, [&](double t) {
        const double vib = 1.0 + 0.003 * sine(5.5 * t) * std::min(1.0, t / 0.25);
        ph1 += hz * vib / rate;
        ph2 += hz * vib * 1.004 / rate;
        return lp.lowpass(0.55f * square(ph1, 0.3) + 0.45f * square(ph2, 0.5)) * env.at(t, held);
      });
      return held + env.release;
    }
    case LeadTone::Saw: {
      Adsr env{0.008, 0.15, 0.65, 0.1};
      // Two one-pole filters in series give a steeper cut than one, taming the naive saw's harsh
      // top. Both hold state, so they belong to this one note.
      OnePole lp1(3200.0, rate), lp2(3200.0, rate);
      double ph1 = 0.0, ph2 = 0.5;
      addVoice(b, at, held + env.release, gain, 0.0f, wrap, [&](double t) {
        ph1 += hz * 0.996 / rate;
        ph2 += hz * 1.004 / rate;
        return lp2.lowpass(lp1.lowpass(0.5f * (saw(ph1) + saw(ph2)))) * env.at(t, held);
      });
      return held + env.release;
    }
  }
  return held;
}

// Pad, bass, arpeggio and drum notes are drawn into a bar buffer with spare room, so they do not
// wrap here; the tail wraps when renderSong mixes the bar into the loop.
void padNote(Buffer& b, std::ptrdiff_t at, double held, double hz, float gain, float pan) {
  Adsr env{0.35, 0.3, 0.75, 0.8};
  OnePole lp1(950.0, b.rate), lp2(1400.0, b.rate);
  double ph1 = 0.0, ph2 = 0.37;
  const int rate = b.rate;
  addVoice(b, at, held + env.release, gain, pan, false, [&](double t) {
    ph1 += hz * 0.997 / rate;
    ph2 += hz * 1.003 / rate;
    return lp2.lowpass(lp1.lowpass(0.5f * (saw(ph1) + saw(ph2)))) * env.at(t, held);
  });
}

void bassNote(Buffer& b, std::ptrdiff_t at, double held, double hz, float gain) {
  Adsr env{0.004, 0.16, 0.55, 0.06};
  OnePole lp(750.0, b.rate);
  double ph = 0.0;
  const int rate = b.rate;
  addVoice(b, at, held + env.release, gain, 0.0f, false, [&](double t) {
    ph += hz / rate;
    return lp.lowpass(0.75f * triangle(ph) + 0.35f * saw(ph)) * env.at(t, held);
  });
}

// Has no held length: the note is a pluck that decays by itself, down to under 2 percent when its
// 0.45 s are over.
void arpNote(Buffer& b, std::ptrdiff_t at, double hz, float gain, float pan) {
  OnePole lp(2000.0, b.rate);
  double ph = 0.0;
  const int rate = b.rate;
  addVoice(b, at, 0.45, gain, pan, false, [&](double t) {
    ph += hz / rate;
    const float env = static_cast<float>(std::min(1.0, t / 0.002) * std::exp(-t / 0.11));
    return lp.lowpass(square(ph, 0.5)) * env;
  });
}

// Half a millisecond of attack: a hit has no edge, so no hit is a click.
float onset(double t) { return static_cast<float>(std::min(1.0, t / 0.0005)); }

void kick(Buffer& b, std::ptrdiff_t at, float gain) {
  double ph = 0.0;
  Noise noise(0x1234u);
  const int rate = b.rate;
  addVoice(b, at, 0.45, gain, 0.0f, false, [&](double t) {
    // The pitch drops from 158 Hz towards 48 Hz with a 35 ms time constant, which makes the thump.
    // The phase is summed since the frequency changes at every sample.
    ph += (48.0 + 110.0 * std::exp(-t / 0.035)) / rate;
    const float body = sine(ph) * static_cast<float>(std::exp(-t / 0.28));
    const float click = noise.next() * static_cast<float>(std::exp(-t / 0.002)) * 0.25f;
    return (body + click) * onset(t);
  });
}

// The caller passes a seed that depends on the step, so hits within a bar differ while every
// render of the song stays identical.
void snare(Buffer& b, std::ptrdiff_t at, float gain, std::uint32_t seed) {
  Noise noise(seed);
  OnePole hp(1500.0, b.rate);
  addVoice(b, at, 0.3, gain, 0.05f, false, [&](double t) {
    const float rattle = hp.highpass(noise.next()) * static_cast<float>(std::exp(-t / 0.11)) * 0.7f;
    const float body = sine(185.0 * t) * static_cast<float>(std::exp(-t / 0.05)) * 0.55f;
    return (rattle + body) * onset(t);
  });
}

void hat(Buffer& b, std::ptrdiff_t at, float gain, bool open, std::uint32_t seed) {
  Noise noise(seed);
  OnePole hp1(6500.0, b.rate), hp2(6500.0, b.rate);
  const double decay = open ? 0.17 : 0.028;
  addVoice(b, at, open ? 0.4 : 0.08, gain, 0.3f, false, [&](double t) {
    return hp2.highpass(hp1.highpass(noise.next())) * static_cast<float>(std::exp(-t / decay)) * onset(t);
  });
}

// The chord's tones for the pad: every interval placed in 55..66 (G3..F#4), ascending.
std::vector<int> padVoicing(const Chord& c) {
  std::vector<int> notes;
  for (int iv : c.intervals) {
    // Gives 48..59, and anything below 55 then goes up an octave. C major becomes 60, 64 and 55.
    // Taking the sum modulo 12 also folds a ninth (14) back to 2.
    int n = 48 + ((c.root + iv) % 12);
    while (n < 55) n += 12;
    if (std::find(notes.begin(), notes.end(), n) == notes.end()) notes.push_back(n);
  }
  // The arpeggio counts upwards through this list, so it depends on the order.
  std::sort(notes.begin(), notes.end());
  return notes;
}

// Semitones above the chord's root. The third and fifth follow the chord, so '3' on a sus4 is 5
// and '5' on a dim is 6. For '7', an add9 chord has 14 in the fourth place, which is no seventh,
// so it falls back to 10 as a plain triad does.
int bassOffset(const Chord& c, char code) {
  switch (code) {
    case '1': return 0;
    case '3': return c.intervals.size() > 1 ? c.intervals[1] : 4;
    case '5': return c.intervals.size() > 2 ? c.intervals[2] : 7;
    case '7': return c.intervals.size() > 3 && c.intervals[3] < 12 ? c.intervals[3] : 10;
    case '8': return 12;
    default: return 0;
  }
}

// An empty pattern is valid and means that the part is silent. Any other must have exactly 16
// steps, because harmonyBar and drumBar read indexes 0 to 15 without checking.
void checkPattern(const Song& song, const std::string& what, const std::string& p, const std::string& allowed) {
  if (p.empty()) return;
  if (p.size() != 16) fail(song, what + " pattern must have 16 steps, has " + std::to_string(p.size()));
  for (char ch : p) {
    if (allowed.find(ch) == std::string::npos)
      fail(song, what + " pattern has an unknown step '" + std::string(1, ch) + "'");
  }
}

// Pad, bass and arpeggio for one bar of one chord, with room for the tails.
Buffer harmonyBar(const Song& song, const Chord& chord, unsigned parts, const Timing& tm, int rate) {
  const double bar = tm.step16 * 16.0;
  // The extra 1.5 s covers the longest tail, the pad's 0.8 s release after 98 percent of the bar.
  Buffer b(rate, 2, framesFor(bar + 1.5, rate));
  const auto stepAt = [&](int s) { return static_cast<std::ptrdiff_t>(std::llround(s * tm.step16 * rate)); };
  if (parts & kPad) {
    const auto voicing = padVoicing(chord);
    for (std::size_t i = 0; i < voicing.size(); ++i) {
      const float pan = (i % 2 == 0 ? -0.45f : 0.45f);
      padNote(b, 0, bar * 0.98, midiToHz(voicing[i]), 0.11f, pan);
    }
  }
  if ((parts & kBass) && !song.bass.empty()) {
    for (int s = 0; s < 16; ++s) {
      const char ch = song.bass[static_cast<std::size_t>(s)];
      // A '-' reached here has no note before it to extend, so it is silent like a rest. Holds
      // that follow a note are counted into `len` below, and they stop at the bar's end.
      if (ch == '.' || ch == '-') continue;
      int len = 1;
      while (s + len < 16 && song.bass[static_cast<std::size_t>(s) + static_cast<std::size_t>(len)] == '-') ++len;
      // 36 is C2. The fifth of Am is 36 + 9 + 7 = 52.
      const int note = 36 + chord.root + bassOffset(chord, ch);
      bassNote(b, stepAt(s), len * tm.step16 * 0.92, midiToHz(note), 0.42f);
    }
  }
  if ((parts & kArp) && !song.arp.empty()) {
    auto tones = padVoicing(chord);
    for (int s = 0; s < 16; ++s) {
      const char ch = song.arp[static_cast<std::size_t>(s)];
      if (ch < '0' || ch > '7') continue;
      const auto k = static_cast<std::size_t>(ch - '0');
      // Each pass through the chord's tones adds an octave, starting one octave above the pad. For
      // C major, with tones 55, 60 and 64, '0' gives 67 and '4' gives 60 + 24 = 84.
      const int note = tones[k % tones.size()] + 12 * static_cast<int>(1 + k / tones.size());
      arpNote(b, stepAt(s), midiToHz(note), 0.09f, (s % 2 == 0) ? 0.5f : -0.2f);
    }
  }
  return b;
}

Buffer drumBar(const Song& song, bool fill, const Timing& tm, int rate) {
  // Half a second of room is enough for the longest hit, a 0.45 s kick, even on the last step.
  Buffer b(rate, 2, framesFor(tm.step16 * 16.0 + 0.5, rate));
  // Without a fill pattern the last bar keeps the ordinary snare.
  const std::string& sn = fill && !song.fillSnare.empty() ? song.fillSnare : song.snare;
  for (int s = 0; s < 16; ++s) {
    const auto at = static_cast<std::ptrdiff_t>(std::llround(s * tm.step16 * rate));
    const auto u = static_cast<std::size_t>(s);
    const auto level = [](char ch) { return ch == 'X' ? 1.3f : 1.0f; };
    if (!song.kick.empty() && song.kick[u] != '.') kick(b, at, 0.85f * level(song.kick[u]));
    if (!sn.empty() && sn[u] != '.') snare(b, at, 0.45f * level(sn[u]), 0x5eed0u + static_cast<std::uint32_t>(s));
    if (!song.hat.empty() && song.hat[u] != '.') {
      hat(b, at, 0.16f * level(song.hat[u]), song.hat[u] == 'o', 0xa11u + static_cast<std::uint32_t>(s) * 7u);
    }
  }
  return b;
}

}  // namespace

// Counts chord symbols without parsing them; a bad one is reported only when renderSong reaches
// it.
int barCount(const Song& song) {
  int bars = 0;
  for (const Section& s : song.form) bars += static_cast<int>(words(s.chords).size());
  return bars;
}

double songSeconds(const Song& song) { return barCount(song) * 4.0 * 60.0 / song.bpm; }

Buffer renderSong(const Song& song, int rate) {
  // Written as a negated range so that a NaN tempo is rejected too.
  if (!(song.bpm >= 30.0 && song.bpm <= 300.0)) fail(song, "tempo must be 30..300 beats per minute");
  if (barCount(song) == 0) fail(song, "the form has no bars");
  checkPattern(song, "kick", song.kick, "xX.");
  checkPattern(song, "snare", song.snare, "xX.");
  checkPattern(song, "fill", song.fillSnare, "xX.");
  checkPattern(song, "hat", song.hat, "xXo.");
  checkPattern(song, "bass", song.bass, "13578-.");
  checkPattern(song, "arpeggio", song.arp, "01234567.");

  // At 120 bpm and 44100 Hz a step is 0.125 s and a bar is 88200 frames.
  Timing tm{60.0 / song.bpm / 4.0, 60.0 / song.bpm * 4.0 * rate};
  const int bars = barCount(song);
  // The length is the start of the bar after the last one, so that bar would fall exactly on frame
  // 0 of the next pass.
  Buffer mix(rate, 2, static_cast<std::size_t>(tm.barStart(bars)));
  Buffer lead(rate, 1, mix.frames());

  // Bars repeat; each distinct (chord, parts) is rendered once and laid down wherever it falls.
  std::map<std::string, Buffer> harmony;
  // Keyed by whether the bar is a fill, so at most two drum bars are rendered.
  std::map<bool, Buffer> drums;
  int bar = 0;
  const double step8 = tm.step16 * 2.0;
  for (const Section& sec : song.form) {
    const auto chords = words(sec.chords);
    for (std::size_t i = 0; i < chords.size(); ++i) {
      // Checked once per bar; when the flag is set this throws Cancelled out of the render and the
      // partial mix is discarded.
      checkCancelled();
      // Lead and drums are masked out because harmonyBar does not draw them. Sections that differ
      // only in those parts then share a cached bar, such as "Am/10" for pad and bass.
      const unsigned harmonyParts = sec.parts & (kPad | kBass | kArp);
      const std::string key = chords[i] + "/" + std::to_string(harmonyParts);
      auto it = harmony.find(key);
      if (it == harmony.end()) {
        it = harmony.emplace(key, harmonyBar(song, parseChord(song, chords[i]), harmonyParts, tm, rate)).first;
      }
      mixInto(mix, it->second, tm.barStart(bar + static_cast<int>(i)), 1.0f, 0.0f, true);
      if (sec.parts & kDrums) {
        // Only the last bar of a section of four bars or more counts as a fill; shorter sections
        // keep the plain snare throughout.
        const bool fill = i + 1 == chords.size() && chords.size() >= 4;
        auto d = drums.find(fill);
        if (d == drums.end()) d = drums.emplace(fill, drumBar(song, fill, tm, rate)).first;
        mixInto(mix, d->second, tm.barStart(bar + static_cast<int>(i)), 1.0f, 0.0f, true);
      }
    }
    if ((sec.parts & kLead) && !sec.melody.empty()) {
      std::vector<std::string> steps;
      int barsSeen = 0;
      std::string spaced;
      for (char ch : sec.melody) {
        // The padding makes '|' a word of its own even when it is written against a note, as in
        // "E5|G5".
        if (ch == '|') spaced += " | ";
        else spaced += ch;
      }
      for (const std::string& w : words(spaced)) {
        if (w == "|") {
          ++barsSeen;
          // Each '|' must close a full bar, so the steps so far must be eight times the bars
          // closed. One at the very end passes; one before the first note fails.
          if (static_cast<int>(steps.size()) != barsSeen * 8) {
            fail(song, "melody bar " + std::to_string(bar + barsSeen) + " does not have 8 steps");
          }
          continue;
        }
        steps.push_back(w);
      }
      // Catches wrong lengths in melodies written without '|' and keeps the tune level with the
      // chords.
      if (steps.size() != chords.size() * 8) {
        fail(song, "a melody has " + std::to_string(steps.size()) + " steps for " + std::to_string(chords.size()) +
                       " bars (8 a bar)");
      }
      for (std::size_t s = 0; s < steps.size(); ++s) {
        const std::string& w = steps[s];
        // Holds after a note were already counted into its length, so a '-' here adds nothing; one
        // with no note before it stays silent.
        if (w == "-" || w == ".") continue;
        const int note = parseNote(w);
        // The -1 that parseNote returns for a malformed token also fails this range check.
        if (note < 24 || note > 108) fail(song, "melody note \"" + w + "\" is not a note from C1 to C8");
        // Unlike the bass, a melody note can be held across bar lines, but not into the next
        // section.
        std::size_t len = 1;
        while (s + len < steps.size() && steps[s + len] == "-") ++len;
        const auto at = static_cast<std::ptrdiff_t>(
            std::llround(static_cast<double>(tm.barStart(bar)) + static_cast<double>(s) * step8 * rate));
        leadNote(lead, at, static_cast<double>(len) * step8 * 0.95, midiToHz(note), song.lead, 0.3f, true);
      }
    }
    // Advanced only after the melody, since chords and tune are both placed from the section's
    // first bar.
    bar += static_cast<int>(chords.size());
  }

  // The lead with two echo taps thrown to the sides, so the tune sits wide.
  const auto tap = static_cast<std::ptrdiff_t>(std::llround(step8 * 3.0 * rate));
  // The taps come three and six eighth notes later, 0.75 s and 1.5 s at 120 bpm. They wrap as
  // well, so echoes of the last notes sound over the start of the loop.
  mixInto(mix, lead, 0, 1.0f, -0.1f, true);
  mixInto(mix, lead, tap, 0.28f, 0.6f, true);
  mixInto(mix, lead, tap * 2, 0.12f, -0.6f, true);

  // Has to come last: the gains above only set the balance between parts, and their sum can exceed
  // 1 before this scales it.
  normalize(mix, 0.85f);
  return mix;
}

}  // namespace sr::synth
