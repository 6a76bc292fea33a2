// The synthesised clips, checked as signals: rendered through the null
// output's mixer where it matters, then measured.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <unistd.h>

#include "audio_test_util.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/game_sounds.h"
#include "engine/audio/music.h"
#include "engine/audio/null_backend.h"
#include "engine/core/error.h"
#include "engine/core/log.h"

namespace sr::test {
namespace {

// Clips and mixer share this rate, so a clip frame matches an output frame and samples can be
// compared one to one.
constexpr int kRate = 44100;

// Built once for the whole file: synthesis is the slow part.
const std::map<std::string, std::shared_ptr<AudioClip>>& clips() {
  // The lambda runs on the first call and its map is kept, so later tests reuse the same clips.
  // They are shared and const in use.
  static const auto all = [] {
    std::map<std::string, std::shared_ptr<AudioClip>> m;
    for (auto& c : synthesizeGameClips(kRate)) m[c->name()] = c;
    return m;
  }();
  return all;
}

// Copies one channel as floats, the form the measures in the test helpers take.
std::vector<float> samplesOf(const AudioClip& c, int ch) {
  std::vector<float> out(c.frames());
  for (std::size_t i = 0; i < c.frames(); ++i) out[i] = c.sample(i, ch);
  return out;
}

TEST(GameSoundsTest, EveryListedClipIsBuiltWithASensibleLengthAndLevel) {
  const std::set<std::string> required = {"click",  "pickup", "mission_complete", "mission_failed", "extra_time",
                                          "checkpoint", "siren", "horn", "engine", "rain", "wind"};
  int menu = 0, gameplay = 0;
  for (const GameClipInfo& info : gameClipList()) {
    SCOPED_TRACE(info.name);
    ASSERT_TRUE(clips().count(info.name));
    const AudioClip& c = *clips().at(info.name);
    EXPECT_EQ(c.sampleRate(), kRate);
    // Music is told from effects by "_track_" in the name; the "menu_" prefix then decides which
    // of the two track counts goes up.
    const bool music = info.name.find("_track_") != std::string::npos;
    if (music) {
      EXPECT_EQ(c.channels(), 2);
      EXPECT_GE(c.lengthSeconds(), 30.0);
      EXPECT_LE(c.lengthSeconds(), 90.0);
      EXPECT_TRUE(info.loops);
      (info.name.rfind("menu_", 0) == 0 ? menu : gameplay) += 1;
    } else {
      EXPECT_EQ(c.channels(), 1) << "effects are mono so they can be positional";
      EXPECT_GT(c.lengthSeconds(), 0.02);
      EXPECT_LT(c.lengthSeconds(), 8.0);
    }
    double peak = 0.0, energy = 0.0;
    // Runs over the samples of all channels together, scaled to -1..1. A peak of 0.99 is about
    // 32440 of 32768, so a clip that touches full scale fails.
    for (std::int16_t s : c.samples()) {
      peak = std::max(peak, std::abs(s) / 32768.0);
      energy += (s / 32768.0) * (s / 32768.0);
    }
    EXPECT_GT(std::sqrt(energy / static_cast<double>(c.samples().size())), 0.01) << "not silent";
    EXPECT_LT(peak, 0.99) << "headroom left, nothing clipped";
  }
  // Names the list has dropped would go unseen in the loop above, which visits only what is
  // listed.
  for (const auto& r : required) EXPECT_TRUE(clips().count(r)) << r;
  EXPECT_GE(menu, 3);
  EXPECT_GE(gameplay, 3);
}

TEST(GameSoundsTest, OneShotEffectsStartAndEndAtRest) {
  for (const GameClipInfo& info : gameClipList()) {
    // Loops are left out because their ends meet each other instead of silence; the seam test
    // covers them.
    if (info.loops) continue;
    SCOPED_TRACE(info.name);
    const AudioClip& c = *clips().at(info.name);
    // Channel 0 is the whole signal here, as effects are mono. The start may be up to 0.05, while
    // the end must be closer to zero.
    EXPECT_LT(std::fabs(c.sample(0, 0)), 0.05f);
    EXPECT_LT(std::fabs(c.sample(c.frames() - 1, 0)), 0.01f);
  }
}

// The largest curvature at the loop point, against the clip's own run of
// curvature: a click at the seam stands far above what the clip does anywhere.
void expectSeamless(const std::vector<float>& x, std::size_t seam, const char* what) {
  const auto d = curvature(x);
  // A jump between two samples shows in the second difference on both sides of it, so the seam and
  // its two neighbours are read. For seam 0 the left neighbour is the last sample.
  const double atSeam = std::max({d[seam == 0 ? x.size() - 1 : seam - 1], d[seam], d[(seam + 1) % x.size()]});
  // The limit is the clip's own 99.9th percentile, so a noisy clip is allowed more than a smooth
  // one. The small constant leaves room for rounding in quiet clips.
  EXPECT_LE(atSeam, percentile(d, 0.999) + 1e-4) << what;
}

TEST(GameSoundsTest, LoopingClipsHaveNoSeam) {
  for (const GameClipInfo& info : gameClipList()) {
    if (!info.loops) continue;
    SCOPED_TRACE(info.name);
    const AudioClip& c = *clips().at(info.name);
    // curvature() wraps round, so the join of the clip's end to its start is at index 0.
    for (int ch = 0; ch < c.channels(); ++ch) expectSeamless(samplesOf(c, ch), 0, "clip seam");
  }
}

TEST(GameSoundsTest, SeamCheckCatchesABrokenLoop) {
  // Not a whole number of cycles in the clip: the wave jumps where it wraps.
  auto broken = toneClip("broken", 1.0, 1000.37);
  const auto x = samplesOf(*broken, 0);
  const auto d = curvature(x);
  EXPECT_GT(d[0], 2.0 * percentile(d, 0.999));
}

TEST(GameSoundsTest, SirenPlaysItsTwoTonesThroughTheMixer) {
  auto backend = std::make_unique<NullBackend>(kRate);
  // The raw pointer is taken before the backend is moved into the system, which owns it from then
  // on.
  NullBackend* null = backend.get();
  AudioSystem::setVolume(1.0f);
  AudioSystem system(std::move(backend));
  VoiceParams p;
  p.loop = true;
  // A voice id of 0 means that nothing was started.
  ASSERT_NE(system.start(*clips().at("siren"), p), 0u);
  // Two full cycles of low-high, across the loop point.
  const auto mixed = null->render(static_cast<std::size_t>(4.8 * kRate));
  const auto left = channel(mixed, 2, 0);
  EXPECT_EQ(null->mixer().clippedSamples(), 0u);
  EXPECT_GT(rms(left), 0.1);

  const auto window = [&](double from, double to) {
    return std::pair{static_cast<std::size_t>(from * kRate), static_cast<std::size_t>(to * kRate)};
  };
  // Eight stretches of 0.6 s fill the 4.8 s, alternating low and high.
  for (int half = 0; half < 8; ++half) {
    SCOPED_TRACE(half);
    // 0.05 s is trimmed at both ends to stay clear of the change of tone; stretch 3 is measured
    // from 1.85 s to 2.35 s. In half a second the three probe frequencies make 330, 440 and 385
    // whole cycles, so one tone hardly leaks into the measure of another.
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
  // 2.4 s is the middle of the recording, where the voice has wrapped to the start of the clip.
  expectSeamless(left, static_cast<std::size_t>(2.4 * kRate), "siren seam in the mix");
}

TEST(GameSoundsTest, TracksLoopCleanlyThroughTheMixer) {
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
    // Moves the voice forward without rendering, which leaves 4096 frames before the wrap.
    null->mixer().advance(track.frames() - before);
    // Twice that many frames are rendered, so the first half is the track's end and the second
    // half its start: index 4095 is the last frame and 4096 the first.
    const auto mixed = null->render(before * 2);
    EXPECT_EQ(null->mixer().clippedSamples(), 0u);
    for (int ch = 0; ch < 2; ++ch) {
      const auto x = channel(mixed, 2, ch);
      // The mix across the seam is exactly the clip's end followed by its start.
      EXPECT_NEAR(x[before - 1], track.sample(track.frames() - 1, ch), 1e-4);
      EXPECT_NEAR(x[before], track.sample(0, ch), 1e-4);
      expectSeamless(samplesOf(track, ch), 0, "track seam");
      const auto d = curvature(x);
      // The excerpt's own two ends do not join, so only the bend at the wrap is read from it, and
      // the limit comes from the whole track.
      EXPECT_LE(d[before], percentile(curvature(samplesOf(track, ch)), 0.999) + 1e-4);
    }
  }
}

TEST(GameSoundsTest, MusicPlaysThroughoutWithBassAndMelody) {
  for (const synth::Song& song : synth::gameSongs()) {
    SCOPED_TRACE(song.name);
    const AudioClip& c = *clips().at(song.name);
    const auto left = samplesOf(c, 0);
    // No dropout anywhere: every second has sound in it.
    for (std::size_t s = 0; s + kRate <= left.size(); s += kRate) {
      EXPECT_GT(rms(left, s, s + kRate), 0.02) << "second " << s / kRate;
    }
    // The length is the written form at the written tempo.
    EXPECT_NEAR(c.lengthSeconds(), synth::songSeconds(song), 1e-3);
  }
}

TEST(GameSoundsTest, BadSongDataIsReportedWithTheSongName) {
  synth::Song base;
  base.name = "broken_song";
  base.bpm = 120;
  base.bass = "1...............";
  base.form = {{"C G", "C5 - - - - - - - | G5 - - - - - - - |"}};
  // Rendered at 8000 instead of the full rate, as the checks concern the written song and not its
  // sound.
  EXPECT_NO_THROW(synth::renderSong(base, 8000));

  // In "C Gx" the root G is fine and the x after it is not; "C 7" has no root at all. H5 stands in
  // an otherwise full bar, so the note itself is what fails. Setting bpm to 0 must be refused as a
  // tempo.
  const struct {
    const char* name;
    std::function<void(synth::Song&)> spoil;
    const char* message;
  } cases[] = {
      {"unknown chord", [](synth::Song& s) { s.form[0].chords = "C Gx"; }, "unknown quality"},
      {"not a chord", [](synth::Song& s) { s.form[0].chords = "C 7"; }, "note name"},
      {"short melody", [](synth::Song& s) { s.form[0].melody = "C5 - - -"; }, "8 a bar"},
      {"bar of 7 steps", [](synth::Song& s) { s.form[0].melody = "C5 - - - - - - | G5 - - - - - - - - |"; }, "8 steps"},
      {"bad note", [](synth::Song& s) { s.form[0].melody = "H5 - - - - - - - | G5 - - - - - - - |"; }, "not a note"},
      {"pattern length", [](synth::Song& s) { s.kick = "x..."; }, "16 steps"},
      {"pattern step", [](synth::Song& s) { s.bass = "1......9........"; }, "unknown step"},
      {"tempo", [](synth::Song& s) { s.bpm = 0; }, "tempo"},
      {"empty form", [](synth::Song& s) { s.form.clear(); }, "no bars"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps one mistake from carrying over into the next.
    synth::Song s = base;
    c.spoil(s);
    try {
      synth::renderSong(s, 8000);
      ADD_FAILURE() << "no error";
    } catch (const EngineError& e) {
      // The error must name the song as well as the mistake, so that it can be found among many
      // songs.
      EXPECT_NE(std::string(e.what()).find("broken_song"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(GameSoundsTest, RegisteringTwiceKeepsOneClipPerName) {
  Assets::clear();
  const auto first = registerGameClips();
  const auto second = registerGameClips();
  ASSERT_EQ(first.size(), gameClipList().size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    // The pointers are equal, so the second call returned the existing clips and did not build new
    // objects beside them.
    EXPECT_EQ(first[i].get(), second[i].get());
    EXPECT_EQ(Assets::find<AudioClip>(first[i]->name()), first[i].get());
  }
  // A name outside the list is an error and not an empty clip.
  EXPECT_THROW(synthesizeGameClip("no_such_sound"), EngineError);
  Assets::clear();
}

TEST(GameSoundsTest, DiskCacheRoundTripsAndRebuildsWhatIsDamaged) {
  const auto dir = std::filesystem::temp_directory_path() / ("sr_sound_cache_" + std::to_string(::getpid()));
  // Removes what an earlier run with the same process id may have left behind.
  std::filesystem::remove_all(dir);
  Assets::clear();
  const auto built = registerGameClips(dir);
  for (const auto& c : built) EXPECT_TRUE(std::filesystem::exists(dir / (c->name() + ".pcm"))) << c->name();

  // Damage one file, make another stale, truncate a third.
  {
    // Opened for reading and writing, so the file is changed in place; opening for output alone
    // would empty it first.
    std::fstream f(dir / "siren.pcm", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    f.put('\x7f');
  }
  const auto checkpoint = readClipFile(dir / "checkpoint.pcm", "checkpoint", gameClipRecipe("checkpoint", kRate));
  ASSERT_NE(checkpoint, nullptr);
  // The sound is untouched and valid, but it is saved under a recipe key that does not match,
  // which is what makes it stale.
  ASSERT_TRUE(writeClipFile(dir / "checkpoint.pcm", *checkpoint, 12345));
  std::filesystem::resize_file(dir / "horn.pcm", 1000);

  // Without this the second registration would find the clips in memory and never look at the
  // damaged files.
  Assets::clear();
  LogCapture log;
  const auto loaded = registerGameClips(dir);
  ASSERT_EQ(loaded.size(), built.size());
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    SCOPED_TRACE(loaded[i]->name());
    // Compared with the first build sample by sample, whether a clip was loaded or built again.
    EXPECT_EQ(loaded[i]->samples(), built[i]->samples());
    EXPECT_EQ(loaded[i]->channels(), built[i]->channels());
  }
  EXPECT_TRUE(log.contains("audio: cached sound " + (dir / "siren.pcm").string() + " is damaged samples; building it again"));
  EXPECT_TRUE(log.contains("audio: cached sound " + (dir / "horn.pcm").string() + " is truncated or overlong; building it again"));
  EXPECT_EQ(log.lines().size(), 2u) << "a stale recipe is rebuilt quietly";
  std::string problem;
  // A second read with the right key succeeds, so the rebuilt siren replaced the damaged file on
  // disk.
  EXPECT_NE(readClipFile(dir / "siren.pcm", "siren", gameClipRecipe("siren", kRate), &problem), nullptr) << problem;
  EXPECT_EQ(readClipFile(dir / "nothing.pcm", "x", 1, &problem), nullptr);
  EXPECT_EQ(problem, "missing");

  Assets::clear();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sr::test
