#include "game/audio/clips/sound_recipes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>

#include "engine/core/error.h"
#include "game/audio/clips/songs.h"

namespace sr::game {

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
  Buffer b(rate, 1, framesFor(seconds, rate));
  const double dt = 1.0 / rate;
  for (std::size_t i = 0; i < b.frames(); ++i) b.data[i] = gen(static_cast<double>(i) * dt);
  return b;
}

// Adds gen(t) from `start` seconds on for `seconds`.
template <class Gen>
void addAt(Buffer& b, double start, double seconds, Gen&& gen) {
  const std::size_t from = framesFor(start, b.rate);
  const std::size_t n = std::min(b.frames(), from + framesFor(seconds, b.rate));
  const double dt = 1.0 / b.rate;
  for (std::size_t i = from; i < n; ++i) b.data[i] += gen(static_cast<double>(i - from) * dt);
}

float expDecay(double t, double tau) { return static_cast<float>(std::exp(-t / tau)); }
float rampIn(double t, double seconds) { return static_cast<float>(std::min(1.0, t / seconds)); }

// A struck bell: inharmonic partials that die away at different speeds.
float bell(double t, double hz) {
  return rampIn(t, 0.002) * (sine(hz * t) * expDecay(t, 0.45) + 0.5f * sine(hz * 2.76 * t) * expDecay(t, 0.2) +
                             0.25f * sine(hz * 5.4 * t) * expDecay(t, 0.08));
}

Buffer click(int rate) {
  Noise noise(77);
  OnePole hp(3000.0, rate);
  Buffer b = monoOf(rate, 0.045, [&](double t) {
    const float tick = 0.35f * hp.highpass(noise.next()) * expDecay(t, 0.0015) * rampIn(t, 0.0005);
    return 0.7f * sine(2400.0 * t) * expDecay(t, 0.006) + tick;
  });
  synth::fadeEdges(b, 0.0, 0.004);
  synth::normalize(b, 0.7f);
  return b;
}

Buffer pickup(int rate) {
  Buffer b(rate, 1, framesFor(0.38, rate));
  auto note = [&](double start, double len, double hz) {
    OnePole lp(5000.0, rate);
    double ph = 0.0;
    addAt(b, start, len, [&, hz](double t) {
      ph += hz / rate;
      const float env = rampIn(t, 0.003) * expDecay(t, len * 0.45);
      return env * (0.6f * lp.lowpass(synth::square(ph, 0.5)) + 0.4f * sine(ph * 2.0));
    });
  };
  note(0.0, 0.08, midiToHz(83));   // B5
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
    addAt(b, i * 0.11, 0.6, [hz](double t) { return 0.6f * bell(t, hz); });
  }
  // The held major chord, a soft brass swell under a last bell.
  for (int n : {60, 64, 67, 72}) {
    const double hz = midiToHz(n);
    OnePole lp(2200.0, rate);
    double ph = 0.0;
    addAt(b, 0.5, 2.1, [&, hz](double t) {
      ph += hz / rate;
      const double vib = 0.002 * sine(5.0 * t);
      const float env = rampIn(t, 0.05) * (t < 1.4 ? 1.0f : expDecay(t - 1.4, 0.22));
      return 0.22f * env * lp.lowpass(synth::saw(ph + vib));
    });
  }
  addAt(b, 0.5, 1.6, [](double t) { return 0.7f * bell(t, midiToHz(84)); });
  addAt(b, 0.5, 0.4, [](double t) { return 0.5f * sine((60.0 + 40.0 * std::exp(-t / 0.05)) * t) * expDecay(t, 0.15); });
  synth::fadeEdges(b, 0.0, 0.05);
  synth::normalize(b, 0.85f);
  return b;
}

Buffer missionFailed(int rate) {
  Buffer b(rate, 1, framesFor(1.9, rate));
  // Three falling semitones and a long low note that wobbles away.
  const int notes[] = {67, 66, 65, 64};
  const double starts[] = {0.0, 0.32, 0.64, 0.96};
  const double lens[] = {0.3, 0.3, 0.3, 0.9};
  for (int i = 0; i < 4; ++i) {
    const double hz = midiToHz(notes[i] - 12);
    const double len = lens[i];
    const bool last = i == 3;
    OnePole lp1(1400.0, rate), lp2(1400.0, rate);
    double ph = 0.0;
    addAt(b, starts[i], len, [&, hz, len, last](double t) {
      const double wob = last ? 1.0 + 0.02 * sine(6.0 * t) * std::min(1.0, t / 0.2) : 1.0;
      ph += hz * wob / rate;
      const float env = rampIn(t, 0.02) * static_cast<float>(std::clamp((len - t) / 0.08, 0.0, 1.0));
      const float wah = 0.6f + 0.4f * static_cast<float>(std::min(1.0, t / 0.12));
      return 0.5f * env * wah * lp2.lowpass(lp1.lowpass(synth::saw(ph)));
    });
  }
  synth::fadeEdges(b, 0.0, 0.03);
  synth::normalize(b, 0.8f);
  return b;
}

Buffer extraTime(int rate) {
  Buffer b(rate, 1, framesFor(1.1, rate));
  addAt(b, 0.0, 1.1, [](double t) { return 0.6f * bell(t, midiToHz(88)); });    // E6
  addAt(b, 0.12, 0.98, [](double t) { return 0.6f * bell(t, midiToHz(93)); });  // A6
  synth::fadeEdges(b, 0.0, 0.05);
  synth::normalize(b, 0.8f);
  return b;
}

Buffer checkpoint(int rate) {
  Buffer b = monoOf(rate, 0.5, [](double t) {
    return rampIn(t, 0.002) * expDecay(t, 0.11) * (sine(1760.0 * t) + 0.3f * sine(3520.0 * t));
  });
  synth::fadeEdges(b, 0.0, 0.02);
  synth::normalize(b, 0.75f);
  return b;
}

// Two-tone siren: low, high, low, high. Each tone lasts a whole number of
// its own cycles, so the phase is continuous at every switch and at the loop.
Buffer siren(int rate) {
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
    const float dip =
        edge < 0.01 ? 1.0f - 0.075f * (1.0f + static_cast<float>(std::cos(edge / 0.01 * synth::kTwoPi / 2))) : 1.0f;
    b.data[i] = dip * (sine(ph) + 0.45f * sine(2 * ph) + 0.25f * sine(3 * ph) + 0.12f * sine(4 * ph));
    ph += hz / rate;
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
      const float env = rampIn(t, 0.02) * static_cast<float>(std::clamp((1.0 - t) / 0.08, 0.0, 1.0));
      return 0.5f * env * lp.lowpass(synth::saw(ph) + 0.3f * synth::square(ph * 0.5, 0.5));
    });
  }
  synth::normalize(b, 0.8f);
  return b;
}

// Engine hum: a 55 Hz firing tone pulsing at 25 Hz (whole cycles in one
// second) over a crossfaded rumble. The source's pitch follows the speed.
Buffer engine(int rate) {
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
      tone.data[i] = s * pulse;
    }
  }
  Noise noise(4242);
  OnePole rlp(180.0, rate);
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
    return 0.35f * hp.highpass(lp.lowpass(w)) + 0.5f * low.lowpass(noise.next());
  });
  // Drops: short bright ticks at random places, about forty a second.
  Noise drops(31337);
  const int count = static_cast<int>((len + fade) * 40);
  for (int d = 0; d < count; ++d) {
    const double at = drops.uniform() * (len + fade - 0.02);
    const double cutoff = 2000.0 + 4000.0 * drops.uniform();
    const float level = 0.15f + 0.35f * drops.uniform();
    synth::Svf f;
    f.set(cutoff, 3.0, rate);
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

// A hard knock of the vehicle against something solid: a low thump that
// drops in pitch, a short crunch and the rattle of loose parts after it, and
// a dull clank of the body panels. Played louder the harder the hit.
Buffer impact(int rate) {
  Buffer b(rate, 1, framesFor(0.9, rate));
  double ph = 0.0;
  addAt(b, 0.0, 0.5, [&](double t) {
    const double hz = 45.0 + 70.0 * std::exp(-t / 0.05);
    ph += hz / rate;
    return 0.9f * rampIn(t, 0.002) * expDecay(t, 0.16) * sine(ph);
  });
  Noise crunch(5150);
  synth::Svf band;
  band.set(1300.0, 1.2, rate);
  addAt(b, 0.0, 0.3, [&](double t) {
    band.process(crunch.next());
    return 0.8f * rampIn(t, 0.001) * expDecay(t, 0.04) * band.band;
  });
  Noise rattle(6262);
  OnePole lp(2400.0, rate), hp(300.0, rate);
  addAt(b, 0.03, 0.8, [&](double t) {
    // Loose bits: noise chopped into uneven little knocks as it dies away.
    const float grains = 0.5f + 0.5f * sine(37.0 * t + 0.3 * sine(11.0 * t));
    return 0.25f * rampIn(t, 0.01) * expDecay(t, 0.2) * grains * hp.highpass(lp.lowpass(rattle.next()));
  });
  for (auto [hz, tau, level] : {std::tuple{212.0, 0.14, 0.35f}, {517.0, 0.08, 0.22f}, {1093.0, 0.05, 0.12f}}) {
    addAt(b, 0.004, 0.5, [hz = hz, tau = tau, level = level](double t) {
      return level * rampIn(t, 0.001) * expDecay(t, tau) * sine(hz * t);
    });
  }
  synth::fadeEdges(b, 0.0, 0.08);
  synth::normalize(b, 0.85f);
  return b;
}

// Bump when any effect's code changes; the songs' own data is hashed in too.
constexpr std::uint64_t kRecipeVersion = 1;

std::uint64_t recipeKey(const std::string& name, int rate) {
  RecipeKey k;
  k.value(kRecipeVersion).add(name).value(rate);
  for (const synth::Song& s : gameSongs()) {
    if (s.name != name) continue;
    k.value(s.bpm).value(static_cast<int>(s.lead));
    for (const std::string* p : {&s.kick, &s.snare, &s.hat, &s.fillSnare, &s.bass, &s.arp}) k.add(*p);
    for (const synth::Section& sec : s.form) k.add(sec.chords).add(sec.melody).value(sec.parts);
  }
  return k.get();
}

ClipRecipe effect(std::string name, std::string what, bool loops, Buffer (*make)(int)) {
  ClipRecipe r;
  r.key = recipeKey(name, synth::kSampleRate);
  r.name = std::move(name);
  r.what = std::move(what);
  r.loops = loops;
  r.make = make;
  return r;
}

}  // namespace

std::vector<ClipRecipe> gameClipRecipes() {
  std::vector<ClipRecipe> list = {
      effect("click", "button click", false, click),
      effect("pickup", "key or coin pick-up", false, pickup),
      effect("mission_complete", "mission-complete jingle", false, missionComplete),
      effect("mission_failed", "mission-failed sting", false, missionFailed),
      effect("extra_time", "extra-time chime", false, extraTime),
      effect("checkpoint", "checkpoint ping", false, checkpoint),
      effect("siren", "two-tone police siren (660/880 Hz)", true, siren),
      effect("horn", "bus horn", false, horn),
      effect("impact", "knock of a vehicle against something solid", false, impact),
      effect("engine", "engine hum; pitch follows speed", true, engine),
      effect("rain", "rain bed", true, rain),
      effect("wind", "wind bed", true, wind),
  };
  for (const synth::Song& s : gameSongs()) {
    ClipRecipe r;
    r.name = s.name;
    r.what = s.name.rfind("menu", 0) == 0 ? "menu music" : "gameplay music";
    r.loops = true;
    // Some 7 MB each as PCM: built again at every start rather than cached.
    r.cached = false;
    r.key = recipeKey(s.name, synth::kSampleRate);
    r.make = [&s](int rate) { return synth::renderSong(s, rate); };
    list.push_back(std::move(r));
  }
  return list;
}

std::shared_ptr<AudioClip> synthesizeGameClip(std::string_view name, int rate) {
  for (const ClipRecipe& r : gameClipRecipes()) {
    if (r.name != name) continue;
    synth::Buffer b = r.make(rate);
    return std::make_shared<AudioClip>(r.name, b.rate, b.channels, synth::toPcm16(b));
  }
  throw EngineError("no game sound is called \"" + std::string(name) + "\"");
}

}  // namespace sr::game
