// The OpenAL path, on OpenAL Soft's wave-file writer so it needs no sound
// card. Skips when the library will not open that device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "audio_test_util.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/openal_backend.h"

namespace sr::test {
namespace {

class OpenALWave : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("sr_openal_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto conf = dir / "alsoft.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // library reads it. This and both variables must be in place before the device is opened.
    std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << (dir / "out.wav").string() << "\n";
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    std::string why;
    auto backend = OpenALBackend::open(&why);
    // A skip here leaves out the test body, but TearDown still runs, with system still null.
    if (!backend) GTEST_SKIP() << "OpenAL wave device unavailable: " << why;
    // Borrowed before ownership moves into the system; the pointer is good only as long as system
    // lives.
    al = backend.get();
    system = std::make_unique<AudioSystem>(std::move(backend));
  }
  void TearDown() override {
    // The system goes first, so the backend is released while its output folder still exists.
    system.reset();
    ::unsetenv("ALSOFT_CONF");
    ::unsetenv("ALSOFT_DRIVERS");
    std::error_code ec;
    // The error_code form does not throw, so a failed clean-up cannot fail the test.
    std::filesystem::remove_all(dir, ec);
  }

  // Polls every 5 ms, because the device plays in real time. The last check after the deadline
  // still counts a condition that came true during the final sleep.
  template <class Pred>
  bool waitFor(Pred pred, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
  }

  std::filesystem::path dir;
  OpenALBackend* al = nullptr;
  std::unique_ptr<AudioSystem> system;
};

TEST_F(OpenALWave, VoicesStartStopAndEndOnTheDevice) {
  auto blip = flatClip("blip", 0.05);
  auto loop = toneClip("tone", 0.5, 440.0);
  VoiceParams looping;
  looping.loop = true;
  const VoiceId a = system->start(*loop, looping);
  const VoiceId b = system->start(*blip, {});
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_TRUE(system->isPlaying(a));
  EXPECT_EQ(system->startCount("blip"), 1);
  EXPECT_TRUE(waitFor([&] { return !system->isPlaying(b); }, 3.0)) << "a 50 ms clip ends";
  system->update(0.0);
  EXPECT_TRUE(system->isPlaying(a)) << "the loop plays on";
  system->stop(a);
  EXPECT_FALSE(system->isPlaying(a));
  // The blip has run out and the loop was stopped, so the device must hold no voice.
  EXPECT_EQ(al->playingVoices(), 0);
}

TEST_F(OpenALWave, PositionalAndVolumeSettingsAreAccepted) {
  auto tone = toneClip("tone", 0.5, 440.0);
  VoiceParams p;
  p.spatial = true;
  p.position = {3, 0, 4};
  p.loop = true;
  const VoiceId v = system->start(*tone, p);
  ASSERT_NE(v, 0u);
  system->setListenerPose({1, 0, 0}, Quat(1, 0, 0, 0));
  AudioSystem::setVolume(0.3f);
  p.position = {0, 0, 0};
  p.pitch = 1.5f;
  system->setParams(v, p);
  system->update(1.0 / 60);
  EXPECT_TRUE(system->isPlaying(v));
  // The volume is static and would otherwise carry over into later tests.
  AudioSystem::setVolume(1.0f);
}

TEST_F(OpenALWave, ManySimultaneousVoicesDegradeGracefully) {
  auto tone = toneClip("tone", 1.0, 220.0);
  int started = 0;
  // A refused start returns 0, so only voices that really got going are added up.
  for (int i = 0; i < 300; ++i) started += system->start(*tone, {}) != 0 ? 1 : 0;
  EXPECT_GT(started, 16);
  EXPECT_LT(started, 300) << "the device cap holds";
  EXPECT_EQ(system->startCount("tone"), 300) << "every request is counted";
}

}  // namespace
}  // namespace sr::test
