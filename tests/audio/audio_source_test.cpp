// AudioSource and AudioListener inside a world, on the headless audio module.
#include <gtest/gtest.h>

#include "audio_test_util.h"
#include "engine/audio/audio_module.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/null_backend.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace sr::test {
namespace {

// Sound lengths in these tests turn into frame counts through this step: 0.25 s is 15 frames.
constexpr double kFrame = 1.0 / 60;

// Gives each test a fresh world with the headless audio module. The NullBackend pointer lets a
// test count playing voices and pull mixed samples, which replaces listening to a device.
class AudioWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAudioTypes(Registry::instance());
    // The volume is set through a static call and so is not tied to this fixture's world; full
    // volume is restored for the tests that check exact levels.
    AudioSystem::setVolume(1.0f);
    audio = &AudioModule::install(world, true);
    // The cast gives null for any other backend, and the assertion then stops the test before null
    // is used.
    null = dynamic_cast<NullBackend*>(&audio->system().backend());
    ASSERT_NE(null, nullptr);
    clip = Assets::add<AudioClip>(flatClip("test_flat", 1.0, 0.25f));
    shortClip = Assets::add<AudioClip>(flatClip("test_short", 0.25, 0.25f));
  }

  // A source on a new object; settings are in place before it first activates.
  AudioSource* sourceOn(const std::string& name, bool playOnAwake, bool loop = false) {
    SceneObject* o = world.createObject(name);
    // The object is switched off while the component is added and filled in. Activating it last
    // means playOnAwake and the clip are already set when the source first wakes.
    o->setActive(false);
    auto* s = o->addComponent<AudioSource>();
    s->clip = clip.get();
    s->playOnAwake = playOnAwake;
    s->loop = loop;
    o->setActive(true);
    return s;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
  }

  World world;
  AudioModule* audio = nullptr;
  NullBackend* null = nullptr;
  std::shared_ptr<AudioClip> clip, shortClip;
};

TEST_F(AudioWorld, PlayOnActivationFollowsTheObjectsActiveState) {
  AudioSource* s = sourceOn("Music", true, true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(audio->system().startCount("test_flat"), 1);

  s->object().setActive(false);
  EXPECT_FALSE(s->isPlaying()) << "deactivation silences";
  s->Play();
  EXPECT_FALSE(s->isPlaying()) << "an inactive source does not start";
  s->object().setActive(true);
  EXPECT_TRUE(s->isPlaying()) << "play on activation again";
  // The count goes from 1 to 2, so the Play() made while inactive did not start a voice either.
  EXPECT_EQ(audio->system().startCount("test_flat"), 2);

  AudioSource* quiet = sourceOn("Quiet", false);
  frames(2);
  EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(AudioWorld, EnabledFlagGatesPlayAndOneShots) {
  AudioSource* s = sourceOn("Fx", false);
  s->Play();
  s->PlayOneShot(shortClip.get());
  EXPECT_TRUE(s->isPlaying());
  s->setEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  s->PlayOneShot(shortClip.get());
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(null->playingVoices(), 0);
  // Still 1: the one-shot asked for while disabled was dropped, not kept for later.
  EXPECT_EQ(audio->system().startCount("test_short"), 1);
  s->setEnabled(true);
  s->PlayOneShot(shortClip.get());
  s->PlayOneShot(shortClip.get());
  // Enabling does not bring the main clip back, since playOnAwake is false here; the two voices
  // are the two one-shots.
  EXPECT_EQ(null->playingVoices(), 2) << "quick one-shots overlap";
}

TEST_F(AudioWorld, OneShotsEndOnTheFrameClock) {
  AudioSource* s = sourceOn("Fx", false);
  s->PlayOneShot(shortClip.get());
  // 14 frames are 0.233 s, just short of the clip's 0.25 s; two more make 0.267 s and pass its
  // end.
  frames(14);
  EXPECT_TRUE(s->isPlaying());
  frames(2);
  EXPECT_FALSE(s->isPlaying()) << "a quarter second is 15 frames";
}

TEST_F(AudioWorld, SoundRunsOnRealTimeWhileTheGameIsPaused) {
  AudioSource* s = sourceOn("Fx", false);
  s->clip = shortClip.get();
  s->Play();
  // At this scale 16 frames are under a millisecond of game time but 0.267 s of real time, so the
  // clip can end only on the real clock.
  world.setTimeScale(0.001);
  frames(16);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioWorld, OperationsAndFieldsAreReachableByName) {
  AudioSource* s = sourceOn("Horn", false);
  const TypeInfo* t = Registry::instance().find("AudioSource");
  ASSERT_NE(t, nullptr);
  for (const char* f : {"clip", "volume", "loop", "playOnAwake", "pitch", "spatial", "minDistance", "maxDistance"}) {
    EXPECT_NE(t->findField(f), nullptr) << f;
  }
  // Operations without an argument are called with a null argument pointer; PlayOneShot below
  // takes its clip as a Value holding a base-class reference.
  t->findOp("Play")->call(s, nullptr);
  EXPECT_TRUE(s->isPlaying());
  t->findOp("Stop")->call(s, nullptr);
  EXPECT_FALSE(s->isPlaying());
  const Value arg = Ref<Object>(shortClip.get());
  t->findOp("PlayOneShot")->call(s, &arg);
  t->findOp("PlayOneShot")->call(s, &arg);
  EXPECT_EQ(audio->system().startCount("test_short"), 2);
  // set() returns an error text, empty on success. The double 0.5 is stored in a float field.
  EXPECT_EQ(t->findField("volume")->set(s, Value(0.5)), "");
  EXPECT_FLOAT_EQ(s->volume, 0.5f);
  EXPECT_NE(Registry::instance().find("AudioListener"), nullptr);
}

TEST_F(AudioWorld, OneShotWithoutAClipWarns) {
  AudioSource* s = sourceOn("Fx", false);
  LogCapture log;
  s->PlayOneShot(Ref<AudioClip>());
  EXPECT_EQ(log.count(LogLevel::Warning, "audio: PlayOneShot on Fx was given no clip"), 1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioWorld, PositionalSourceFollowsItsObjectRelativeToTheCameraListener) {
  SceneObject* camera = world.createObject("Main Camera");
  camera->addComponent<AudioListener>();
  AudioSource* siren = sourceOn("Bus", false, true);
  siren->spatial = true;
  siren->minDistance = 1.0f;
  siren->Play();

  // Runs a frame so new positions reach the voice, then returns the mean left and right levels.
  // The clip is a constant 0.25, so each mean is 0.25 times that channel's gain.
  const auto ears = [&] {
    frames(1);
    null->render(256);  // let the gain ramp settle
    const auto out = null->render(256);
    return std::pair{mean(channel(out, 2, 0)), mean(channel(out, 2, 1))};
  };
  siren->object().setPosition({5, 0, 0});
  auto [l, r] = ears();
  EXPECT_GT(r, 2.0 * l) << "bus on the right";
  // Beyond minDistance = 1 the level falls as one over the distance: 0.25 / 5 = 0.05, with the
  // source fully to one side.
  EXPECT_NEAR(r, 0.25 / 5.0, 2e-3) << "five metres away";

  siren->object().setPosition({-2, 0, 0});
  std::tie(l, r) = ears();
  EXPECT_GT(l, 2.0 * r) << "bus drove to the left";
  EXPECT_NEAR(l, 0.25 / 2.0, 2e-3);

  // The camera turns round: the same bus is now on its right.
  camera->setEulerAngles({0, 180, 0});
  std::tie(l, r) = ears();
  EXPECT_GT(r, 2.0 * l);

  // The camera drives up to the bus: full level.
  camera->setPosition({-2, 0, 0.5f});
  std::tie(l, r) = ears();
  // The bus is 0.5 m away, inside minDistance, so the gain stops at 1 instead of rising to 2.
  EXPECT_NEAR(std::max(l, r), 0.25, 2e-3);
}

TEST_F(AudioWorld, PitchFieldReachesTheRunningVoice) {
  AudioSource* engine = sourceOn("Engine", false);
  engine->Play();
  // Set after Play(), so the change has to reach a voice that is already running.
  engine->pitch = 2.0f;
  frames(28);  // 28 frames at double speed: 0.93 s of a 1 s clip
  EXPECT_TRUE(engine->isPlaying());
  // 31 frames at double speed cover 1.03 s, past the end of the clip.
  frames(3);
  EXPECT_FALSE(engine->isPlaying());
}

TEST_F(AudioWorld, DestroyingTheObjectStopsItsSound) {
  AudioSource* s = sourceOn("Temp", true, true);
  EXPECT_EQ(null->playingVoices(), 1);
  world.destroy(&s->object());
  frames(1);
  EXPECT_EQ(null->playingVoices(), 0);
}

TEST_F(AudioWorld, ListenerVolumeIsGlobal) {
  AudioSource* s = sourceOn("Music", true, true);
  AudioListener::setVolume(0.4f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.4f);
  frames(1);
  null->render(256);
  // 0.25 * 0.4 = 0.1. The render before this one is thrown away to let the gain settle.
  EXPECT_NEAR(mean(channel(null->render(256), 2, 0)), 0.1, 1e-3);
  AudioListener::setVolume(1.0f);
  EXPECT_TRUE(s->isPlaying());
}

}  // namespace
}  // namespace sr::test
