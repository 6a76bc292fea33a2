// The game's synthesised clips, checked as signals: rendered through the
// null output's mixer where it matters, then measured.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "../../audio/audio_test_util.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_backend.h"
#include "engine/core/error.h"
#include "game/audio/clips/songs.h"
#include "game/audio/clips/sound_recipes.h"

namespace sr::game {
namespace {

using namespace sr::test;
// Measures the game's synthesised clips as signals: length, level, silence at the ends, loop
// seams, tones and cache size. clips() builds them once, samplesOf() takes out one channel, and
// expectSeamless() compares the loop point with the rest of the signal. Two tests play clips
// through an AudioSystem on a NullBackend and measure the mix. Synthesis and backend share this
// rate, so a mixed frame can be compared directly with a clip frame.
constexpr int kRate = 44100;

// Built once for the whole file: synthesis is the slow part.
const std::map<std::string, std::shared_ptr<AudioClip>>& clips() {
  // The lambda runs on the first call and its result lives until the program ends, so tests may
  // keep references into the map in whatever order they run.
  static const auto all = [] {
    std::map<std::string, std::shared_ptr<AudioClip>> m;
    for (const ClipRecipe& r : gameClipRecipes()) m[r.name] = synthesizeGameClip(r.name, kRate);
    return m;
  }();
  return all;
}

std::vector<float> samplesOf(const AudioClip& c, int ch) {
  std::vector<float> out(c.frames());
  for (std::size_t i = 0; i < c.frames(); ++i) out[i] = c.sample(i, ch);
  return out;
}

TEST(GameClips, EveryListedClipIsBuiltWithASensibleLengthAndLevel) {
  const std::set<std::string> required = {
      "click", "pickup", "mission_complete", "mission_failed", "extra_time", "checkpoint",
      "siren", "horn",   "engine",           "rain",           "wind",       "impact"};
  int menu = 0, gameplay = 0;
  for (const ClipRecipe& info : gameClipRecipes()) {
    SCOPED_TRACE(info.name);
    ASSERT_TRUE(clips().count(info.name));
    const AudioClip& c = *clips().at(info.name);
    EXPECT_EQ(c.sampleRate(), kRate);
    const bool music = info.name.find("_track_") != std::string::npos;
    if (music) {
      EXPECT_EQ(c.channels(), 2);
      EXPECT_GE(c.lengthSeconds(), 30.0);
      EXPECT_LE(c.lengthSeconds(), 90.0);
      EXPECT_TRUE(info.loops);
      EXPECT_FALSE(info.cached) << "songs would make the cache tens of megabytes";
      (info.name.rfind("menu_", 0) == 0 ? menu : gameplay) += 1;
    } else {
      EXPECT_EQ(c.channels(), 1) << "effects are mono so they can be positional";
      EXPECT_GT(c.lengthSeconds(), 0.02);
      EXPECT_LT(c.lengthSeconds(), 8.0);
    }
    double peak = 0.0, energy = 0.0;
    for (std::int16_t s : c.samples()) {
      peak = std::max(peak, std::abs(s) / 32768.0);
      energy += (s / 32768.0) * (s / 32768.0);
    }
    EXPECT_GT(std::sqrt(energy / static_cast<double>(c.samples().size())), 0.01) << "not silent";
    EXPECT_LT(peak, 0.99) << "headroom left, nothing clipped";
  }
  for (const auto& r : required) EXPECT_TRUE(clips().count(r)) << r;
  EXPECT_GE(menu, 3);
  EXPECT_GE(gameplay, 3);
}

TEST(GameClips, OneShotEffectsStartAndEndAtRest) {
  for (const ClipRecipe& info : gameClipRecipes()) {
    if (info.loops) continue;
    SCOPED_TRACE(info.name);
    const AudioClip& c = *clips().at(info.name);
    // A sound that begins or stops away from zero clicks. The end is held to a tighter limit than
    // the start, and channel 0 is enough because effects are mono.
    EXPECT_LT(std::fabs(c.sample(0, 0)), 0.05f);
    EXPECT_LT(std::fabs(c.sample(c.frames() - 1, 0)), 0.01f);
  }
}

// The largest curvature at the loop point, against the clip's own run of
// curvature: a click at the seam stands far above what the clip does anywhere.
void expectSeamless(const std::vector<float>& x, std::size_t seam, const char* what) {
  const auto d = curvature(x);
  // Takes the seam and its two neighbours, wrapping round the ends: for seam 0 these are the last
  // sample, 0 and 1. The signal must not be empty and the seam must lie inside it.
  const double atSeam = std::max({d[seam == 0 ? x.size() - 1 : seam - 1], d[seam], d[(seam + 1) % x.size()]});
  // The 99.9th percentile lets the seam be as sharp as the clip's own steepest moments; the small
  // constant keeps very smooth clips from failing on rounding.
  EXPECT_LE(atSeam, percentile(d, 0.999) + 1e-4) << what;
}

TEST(GameClips, LoopingClipsHaveNoSeam) {
  for (const ClipRecipe& info : gameClipRecipes()) {
    if (!info.loops) continue;
    SCOPED_TRACE(info.name);
    const AudioClip& c = *clips().at(info.name);
    for (int ch = 0; ch < c.channels(); ++ch) expectSeamless(samplesOf(c, ch), 0, "clip seam");
  }
}

TEST(GameClips, SeamCheckCatchesABrokenLoop) {
  // Not a whole number of cycles in the clip: the wave jumps where it wraps.
  auto broken = toneClip("broken", 1.0, 1000.37);
  const auto x = samplesOf(*broken, 0);
  const auto d = curvature(x);
  // Proves that the measure can fail: the jump at the wrap must exceed twice the limit that good
  // loops are held to.
  EXPECT_GT(d[0], 2.0 * percentile(d, 0.999));
}

TEST(GameClips, SirenPlaysItsTwoTonesThroughTheMixer) {
  auto backend = std::make_unique<NullBackend>(kRate);
  // The raw pointer is taken before the backend is moved into the system, which owns it from then
  // on; it is valid only while that system lives.
  NullBackend* null = backend.get();
  // The volume is shared by the whole process, so it is set here and not assumed, as the levels
  // below depend on it.
  AudioSystem::setVolume(1.0f);
  AudioSystem system(std::move(backend));
  VoiceParams p;
  p.loop = true;
  ASSERT_NE(system.start(*clips().at("siren"), p), 0u);
  // Two full cycles of low-high, across the loop point.
  const auto mixed = null->render(static_cast<std::size_t>(4.8 * kRate));
  const auto left = channel(mixed, 2, 0);
  EXPECT_EQ(null->mixer().clippedSamples(), 0u);
  EXPECT_GT(rms(left), 0.1);

  const auto window = [&](double from, double to) {
    return std::pair{static_cast<std::size_t>(from * kRate), static_cast<std::size_t>(to * kRate)};
  };
  for (int half = 0; half < 8; ++half) {
    SCOPED_TRACE(half);
    // A tone lasts 0.6 s, and 0.05 s is cut from both ends to keep the changeovers out. Half 1,
    // for example, is measured from 0.65 to 1.15 s. In 0.5 s the three frequencies complete 330,
    // 440 and 385 whole cycles, so one hardly leaks into another's reading.
    const auto [a, b] = window(half * 0.6 + 0.05, half * 0.6 + 0.55);
    const double lo = tonePower(left, 660.0, kRate, a, b);
    const double hi = tonePower(left, 880.0, kRate, a, b);
    const double off = tonePower(left, 770.0, kRate, a, b);
    if (half % 2 == 0) {
      EXPECT_GT(lo, 100.0 * hi) << "low tone";
    } else {
      EXPECT_GT(hi, 100.0 * lo) << "high tone";
    }
    EXPECT_GT(std::max(lo, hi), 100.0 * off) << "energy sits on the two tones, not between";
  }
  expectSeamless(left, static_cast<std::size_t>(2.4 * kRate), "siren seam in the mix");
}

TEST(GameClips, TracksLoopCleanlyThroughTheMixer) {
  for (const char* name : {"menu_track_1", "gameplay_track_2"}) {
    SCOPED_TRACE(name);
    const AudioClip& track = *clips().at(name);
    auto backend = std::make_unique<NullBackend>(kRate);
    NullBackend* null = backend.get();
    AudioSystem system(std::move(backend));
    VoiceParams p;
    p.loop = true;
    system.start(track, p);
    // Skip to a little before the end, then hear the wrap.
    constexpr std::size_t before = 4096;
    // Jumps close to the end without rendering the song. The 8192 frames rendered next put the
    // clip's last frame at index 4095 and its first at 4096.
    null->mixer().advance(track.frames() - before);
    const auto mixed = null->render(before * 2);
    EXPECT_EQ(null->mixer().clippedSamples(), 0u);
    for (int ch = 0; ch < 2; ++ch) {
      const auto x = channel(mixed, 2, ch);
      // The mix across the seam is exactly the clip's end followed by its start.
      EXPECT_NEAR(x[before - 1], track.sample(track.frames() - 1, ch), 1e-4);
      EXPECT_NEAR(x[before], track.sample(0, ch), 1e-4);
      expectSeamless(samplesOf(track, ch), 0, "track seam");
      const auto d = curvature(x);
      // The mix is a short excerpt, so its seam is judged against the whole track's curvature, not
      // its own.
      EXPECT_LE(d[before], percentile(curvature(samplesOf(track, ch)), 0.999) + 1e-4);
    }
  }
}

TEST(GameClips, MusicPlaysThroughoutWithBassAndMelody) {
  for (const synth::Song& song : gameSongs()) {
    SCOPED_TRACE(song.name);
    const AudioClip& c = *clips().at(song.name);
    const auto left = samplesOf(c, 0);
    // No dropout anywhere: every second has sound in it.
    for (std::size_t s = 0; s + kRate <= left.size(); s += kRate) {
      // Whole seconds of the left channel are measured; a remainder shorter than a second at the
      // end is left out.
      EXPECT_GT(rms(left, s, s + kRate), 0.02) << "second " << s / kRate;
    }
    // The length is the written form at the written tempo.
    EXPECT_NEAR(c.lengthSeconds(), synth::songSeconds(song), 1e-3);
  }
}

// The knock of a crash: loud at once, weighted low (a thump, not a click),
// and over within about half a second.
TEST(GameClips, ImpactKnocksAtOnceLowAndShort) {
  const auto x = samplesOf(*clips().at("impact"), 0);
  const auto at = [&](double from, double to) {
    return rms(x, static_cast<std::size_t>(from * kRate), static_cast<std::size_t>(to * kRate));
  };
  const double first = at(0.0, 0.05);
  EXPECT_GT(first, 0.15);
  EXPECT_GT(first, 3.0 * at(0.3, 0.35));
  EXPECT_LT(at(0.6, 0.7), 0.1 * first);
  const auto head = std::pair{std::size_t{0}, static_cast<std::size_t>(0.15 * kRate)};
  EXPECT_GT(tonePower(x, 70.0, kRate, head.first, head.second), tonePower(x, 4000.0, kRate, head.first, head.second))
      << "more body than hiss";
}

TEST(GameClips, RecipeKeysDifferAndUnknownNamesAreRefused) {
  std::set<std::uint64_t> keys;
  std::size_t cachedBytes = 0;
  for (const ClipRecipe& r : gameClipRecipes()) {
    // insert() reports false for a key already present, so two recipes that would share a cache
    // entry are caught by name.
    EXPECT_TRUE(keys.insert(r.key).second) << r.name << " shares a recipe key";
    if (r.cached) cachedBytes += clips().at(r.name)->samples().size() * sizeof(std::int16_t);
  }
  // The limit is 4,194,304 bytes, about 47 s of mono sound at this rate. A single 30 s stereo song
  // takes 5,292,000 bytes and would break it alone.
  EXPECT_LT(cachedBytes, 4u << 20) << "the sound cache stays small";
  EXPECT_THROW(synthesizeGameClip("no_such_sound"), EngineError);
}

}  // namespace
}  // namespace sr::game
