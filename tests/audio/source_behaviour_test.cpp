// What a sound source does on play, stop, one-shot and the enabled flag, and
// how the listener volume and the start counters behave, all on the null
// output so the mix itself can be read.
#include <gtest/gtest.h>

#include <functional>

#include "audio_test_util.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_backend.h"
#include "engine/audio/sound_emitter.h"
#include "engine/core/error.h"

namespace sr::test {
namespace {

class SourceFixture : public ::testing::Test {
 protected:
  // Also called by hand in the table test to rebuild the state for each row, so it must work on a
  // fixture that is already set up.
  void SetUp() override {
    AudioSystem::setVolume(1.0f);
    auto backend = std::make_unique<NullBackend>(44100);
    null = backend.get();
    system = std::make_unique<AudioSystem>(std::move(backend));
    source = std::make_unique<SoundEmitter>(system.get());
    clip = flatClip("flat", 1.0, 0.25f);
    other = flatClip("other", 1.0, 0.25f);
  }
  // The volume belongs to the process, not to one system, so it has to be put back for the tests
  // that follow.
  void TearDown() override { AudioSystem::setVolume(1.0f); }

  // Level of the left channel one block after whatever the case did (the
  // first block lets stops and volume changes finish their short ramps).
  double level() {
    null->render(256);
    return mean(channel(null->render(256), 2, 0));
  }

  // Owned by system, so it dangles once system is reset or replaced.
  NullBackend* null = nullptr;
  std::unique_ptr<AudioSystem> system;
  std::unique_ptr<SoundEmitter> source;
  std::shared_ptr<AudioClip> clip, other;
};

// One row: what to do to a fresh source, then the voices, the left level and the start count
// expected right afterwards.
struct Case {
  const char* name;
  std::function<void(SoundEmitter&, const AudioClip&, const AudioClip&)> act;
  int voices;
  double level;  // four flat voices of 0.25 make 1.0
  int starts;    // of clip "flat"
};

TEST_F(SourceFixture, PlayStopOneShotAndEnabledFlag) {
  const Case cases[] = {
      {"play once", [](SoundEmitter& s, const AudioClip& c, const AudioClip&) { s.play(&c); }, 1, 0.25, 1},
      {"play again restarts, never layers",
       [](SoundEmitter& s, const AudioClip& c, const AudioClip&) {
         // The second play takes over the source's single main voice, so one voice sounds, but
         // both starts are counted.
         s.play(&c);
         s.play(&c);
       },
       1, 0.25, 2},
      {"play of another clip replaces the first",
       [](SoundEmitter& s, const AudioClip& c, const AudioClip& o) {
         // Two clips were started, but only "flat" is counted here, so the expected count is 1.
         s.play(&c);
         s.play(&o);
       },
       1, 0.25, 1},
      {"two quick one-shots sound together",
       [](SoundEmitter& s, const AudioClip& c, const AudioClip&) {
         s.playOneShot(&c);
         s.playOneShot(&c);
       },
       2, 0.5, 2},
      {"one-shot layers over the playing clip",
       [](SoundEmitter& s, const AudioClip& c, const AudioClip& o) {
         s.play(&o);
         s.playOneShot(&c);
       },
       2, 0.5, 1},
      {"play does not cut running one-shots",
       [](SoundEmitter& s, const AudioClip& c, const AudioClip&) {
         // Three starts leave two voices: the one-shot, and the second play, which replaced the
         // first. 2 * 0.25 = 0.5.
         s.playOneShot(&c);
         s.play(&c);
         s.play(&c);
       },
       2, 0.5, 3},
      {"one-shot volume scale", [](SoundEmitter& s, const AudioClip& c, const AudioClip&) { s.playOneShot(&c, 0.5f); },
       1, 0.125, 1},
      {"source volume reaches play and one-shots",
       [](SoundEmitter& s, const AudioClip& c, const AudioClip&) {
         // Each voice sounds at 0.25 * 0.5 = 0.125, so the two together give 0.25.
         s.settings.volume = 0.5f;
         s.play(&c);
         s.playOneShot(&c);
       },
       2, 0.25, 2},
      {"volume change reaches a running voice",
       [](SoundEmitter& s, const AudioClip& c, const AudioClip&) {
         s.play(&c);
         s.settings.volume = 0.2f;
         // Hands the changed settings to the voice already running: 0.25 * 0.2 = 0.05.
         s.refresh();
       },
       1, 0.05, 1},
      {"stop ends the clip and every one-shot",
       [](SoundEmitter& s, const AudioClip& c, const AudioClip&) {
         s.play(&c);
         s.playOneShot(&c);
         // Stopping ends both voices but takes nothing off the start count, which stays at 2.
         s.stop();
       },
       0, 0.0, 2},
      {"a disabled source does not play",
       [](SoundEmitter& s, const AudioClip& c, const AudioClip&) {
         s.setEnabled(false);
         s.play(&c);
       },
       0, 0.0, 0},
      {"a disabled source starts no one-shot",
       [](SoundEmitter& s, const AudioClip& c, const AudioClip&) {
         s.setEnabled(false);
         s.playOneShot(&c);
       },
       0, 0.0, 0},
      {"disabling silences what plays",
       [](SoundEmitter& s, const AudioClip& c, const AudioClip&) {
         s.play(&c);
         s.playOneShot(&c);
         s.setEnabled(false);
       },
       0, 0.0, 2},
      {"enabled again it plays",
       [](SoundEmitter& s, const AudioClip& c, const AudioClip&) {
         // Switching off and on again must leave nothing behind that blocks the next play.
         s.setEnabled(false);
         s.setEnabled(true);
         s.play(&c);
       },
       1, 0.25, 1},
      {"no clip: nothing",
       [](SoundEmitter& s, const AudioClip&, const AudioClip&) {
         s.play(nullptr);
         s.playOneShot(nullptr);
       },
       0, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the old system before the old source, so for a moment the old emitter outlives its
    // system. EmitterOutlivingItsSystemIsHarmless covers that case.
    SetUp();
    c.act(*source, *clip, *other);
    // Read before level() renders anything, so a stopped voice must leave the count at once, even
    // though its fade is still to be heard.
    EXPECT_EQ(null->playingVoices(), c.voices);
    // True for any voice of the source, so a one-shot alone is enough.
    EXPECT_EQ(source->isPlaying(), c.voices > 0);
    EXPECT_NEAR(level(), c.level, 1e-3);
    EXPECT_EQ(system->startCount("flat"), c.starts);
  }
}

TEST_F(SourceFixture, PlayRestartsFromTheBeginning) {
  source->play(clip.get());
  system->update(0.5);
  ASSERT_TRUE(source->isPlaying());
  // Restarting half-way: the clip must run its whole second again.
  source->play(clip.get());
  // Without the restart the clip would be at 0.5 + 0.9 = 1.4 s and over. Counted from the restart
  // it is at 0.9 s, and the next step takes it to 1.1 s, past its end.
  system->update(0.9);
  EXPECT_TRUE(source->isPlaying());
  system->update(0.2);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(SourceFixture, NullOutputKeepsTimeOnTheFrameClock) {
  auto half = flatClip("half", 0.5);
  source->play(half.get());
  // 29 / 60 is about 0.483 s. The end is checked at 31 frames, about 0.517 s, because 30 frames
  // land right on the half second, where rounding could decide.
  for (int f = 0; f < 29; ++f) system->update(1.0 / 60);
  EXPECT_TRUE(source->isPlaying()) << "29 frames are less than half a second";
  system->update(1.0 / 60);
  system->update(1.0 / 60);
  EXPECT_FALSE(source->isPlaying());

  source->settings.loop = true;
  source->play(half.get());
  // 600 frames are 10 seconds, or 20 passes through the clip.
  for (int f = 0; f < 600; ++f) system->update(1.0 / 60);
  EXPECT_TRUE(source->isPlaying()) << "a looping clip plays on";
  EXPECT_EQ(system->startCount("half"), 2) << "loop repeats are not new starts";

  // One-shots end by themselves; the looping clip under them does not.
  source->playOneShot(half.get());
  source->playOneShot(half.get());
  EXPECT_EQ(source->oneShotsPlaying(), 2);
  for (int f = 0; f < 31; ++f) system->update(1.0 / 60);
  EXPECT_EQ(source->oneShotsPlaying(), 0);
  EXPECT_TRUE(source->mainPlaying());
}

TEST_F(SourceFixture, PitchChangesHowFastTheClipRuns) {
  source->settings.pitch = 2.0f;
  source->play(clip.get());
  // 0.45 s at double speed reaches 0.9 s into the clip; 0.55 s in all would reach 1.1 s, past its
  // end.
  system->update(0.45);
  EXPECT_TRUE(source->isPlaying());
  system->update(0.1);
  EXPECT_FALSE(source->isPlaying()) << "a one-second clip at double speed lasts half a second";
}

TEST_F(SourceFixture, ListenerVolumeScalesEverySoundAndTheMusic) {
  auto music = flatClip("music", 2.0, 0.25f, 2);
  // A second emitter has its own main voice, so the music and the effect do not replace each
  // other.
  SoundEmitter musicSource(system.get());
  musicSource.play(music.get());
  source->play(clip.get());
  // Values outside 0 to 1 are clamped: 1.5 acts as 1 and -0.5 as 0. At full volume both sounds
  // give 0.25 + 0.25 = 0.5 on the left, which the volume then scales.
  const struct {
    float set;
    float expect;
  } cases[] = {{1.0f, 1.0f}, {0.8f, 0.8f}, {0.2f, 0.2f}, {0.0f, 0.0f}, {1.5f, 1.0f}, {-0.5f, 0.0f}, {0.6f, 0.6f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    AudioSystem::setVolume(c.set);
    EXPECT_FLOAT_EQ(AudioSystem::volume(), c.expect);
    const double both = level();
    EXPECT_NEAR(both, 0.5 * c.expect, 1e-3) << "mono effect plus stereo music";
  }
  // Set from anywhere, even between frames, the volume applies to the next mix.
  AudioSystem::setVolume(0.5f);
  EXPECT_NEAR(level(), 0.25, 1e-3);
}

TEST_F(SourceFixture, StartCountersCountSinceTheMark) {
  auto click = flatClip("click", 0.05);
  auto siren = flatClip("siren", 0.5);
  for (int i = 0; i < 3; ++i) source->playOneShot(click.get());
  EXPECT_EQ(system->startCount("click"), 3);
  // Sets the count since the mark back to zero; the total runs on, so it ends at 3 + 2 = 5.
  system->mark();
  EXPECT_EQ(system->startCount("click"), 0);
  source->playOneShot(click.get());
  source->play(click.get());
  // Takes over the main voice from the click, but the click's start stays counted.
  source->play(siren.get());
  EXPECT_EQ(system->startCount("click"), 2);
  EXPECT_EQ(system->startCount("siren"), 1);
  EXPECT_EQ(system->startCount("never"), 0);
  EXPECT_EQ(system->totalStartCount("click"), 5);
  const auto counts = system->startCounts();
  // Just the clips started since the mark appear; asking for "never" above has not added an entry.
  EXPECT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts.at("click"), 2);
  // Refused starts are not counted.
  source->setEnabled(false);
  source->play(siren.get());
  EXPECT_EQ(system->startCount("siren"), 1);
}

TEST_F(SourceFixture, StoppingFadesOutInsteadOfClicking) {
  source->play(clip.get());
  // Gets the voice sounding at its level, so the fade starts from 0.25.
  null->render(128);
  source->stop();
  const auto left = channel(null->render(256), 2, 0);
  // Falls from the level to zero over the block, each step small.
  EXPECT_NEAR(left.front(), 0.25, 0.01);
  EXPECT_NEAR(left.back(), 0.0, 0.01);
  // A fall of 0.25 spread over 256 frames is about 0.001 per frame, while a hard cut would be one
  // step of 0.25.
  for (std::size_t i = 1; i < left.size(); ++i) EXPECT_LT(std::fabs(left[i] - left[i - 1]), 0.01);
}

TEST_F(SourceFixture, EmitterOutlivingItsSystemIsHarmless) {
  source->play(clip.get());
  // From here the emitter's system is gone, and null dangles too, so the test may use only source
  // and clip. play has to answer false rather than reach for the system.
  system.reset();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FALSE(source->play(clip.get()));
  source->stop();
}

TEST(AudioClipTest, RejectsMalformedData) {
  EXPECT_THROW(AudioClip("bad", 1000, 1, {}), EngineError);
  EXPECT_THROW(AudioClip("bad", 44100, 3, {}), EngineError);
  // Three samples cannot be split into stereo frames.
  EXPECT_THROW(AudioClip("bad", 44100, 2, std::vector<std::int16_t>(3)), EngineError);
  AudioClip ok("ok", 48000, 2, std::vector<std::int16_t>(9600));
  // 9600 samples in two channels are 4800 frames, and 4800 / 48000 Hz is 0.1 s.
  EXPECT_EQ(ok.frames(), 4800u);
  EXPECT_DOUBLE_EQ(ok.lengthSeconds(), 0.1);
}

TEST(AudioClipTest, AClipNobodyOwnsDoesNotStart) {
  AudioSystem system(std::make_unique<NullBackend>());
  // On the stack, with no shared_ptr behind it. start is given a plain reference and refuses such
  // a clip with the id 0, and a refused clip adds nothing to the count. Clips meant to play must
  // be held by a shared_ptr, as flatClip's are.
  AudioClip loose("loose", 44100, 1, std::vector<std::int16_t>(100));
  EXPECT_EQ(system.start(loose, {}), 0u);
  EXPECT_EQ(system.startCount("loose"), 0);
}

}  // namespace
}  // namespace sr::test
