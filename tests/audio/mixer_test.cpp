// The software mixer: positional gains, loops and pitch as heard in its output.
#include <gtest/gtest.h>

#include "audio_test_util.h"
#include "engine/audio/mixer.h"

namespace sr::test {
namespace {

// The mean level per ear over one block; the sign is kept, so an inverted channel shows up as a
// negative value.
struct Heard {
  double left, right;
};

Heard hear(Mixer& m, const std::shared_ptr<AudioClip>& clip, const VoiceParams& p) {
  // A fresh voice starts at its target gain, so the first block shows it.
  const VoiceId v = m.start(clip, p);
  // 256 stereo frames, interleaved left and right, take 512 floats.
  std::vector<float> out(512);
  m.mix(out.data(), 256);
  m.stop(v);
  return {mean(channel(out, 2, 0)), mean(channel(out, 2, 1))};
}

TEST(MixerTest, PositionalGainFollowsPlaceAndDistance) {
  auto clip = flatClip("flat", 1.0, 0.5f);
  // The clip's level is 0.5. Between the near radius 1 and the far radius 10 the gain is 1 /
  // distance, so 4 m gives 0.5 / 4 = 0.125, and 900 m is held at 10 m, giving 0.05. A source fully
  // to one side leaves the far ear 0.3 of the level: 0.5 * 0.3 = 0.15.
  const struct {
    const char* name;
    Vec3 listenerForward;
    Vec3 at;
    bool spatial;
    double left, right;
  } cases[] = {
      {"not positional: both ears full", {0, 0, 1}, {50, 0, 0}, false, 0.5, 0.5},
      {"straight ahead, inside the near radius", {0, 0, 1}, {0, 0, 0.5f}, true, 0.5, 0.5},
      {"ahead at 4 m: a quarter", {0, 0, 1}, {0, 0, 4}, true, 0.125, 0.125},
      {"to the right", {0, 0, 1}, {1, 0, 0}, true, 0.15, 0.5},
      {"to the left", {0, 0, 1}, {-1, 0, 0}, true, 0.5, 0.15},
      {"listener turned round: right becomes left", {0, 0, -1}, {1, 0, 0}, true, 0.5, 0.15},
      {"beyond the far radius the level holds", {0, 0, 1}, {0, 0, 900}, true, 0.5 / 10.0, 0.5 / 10.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new mixer for each row, so no gain or voice carries over from the row before.
    Mixer m(44100);
    ListenerState l;
    l.forward = c.listenerForward;
    m.setListener(l);
    VoiceParams p;
    p.spatial = c.spatial;
    p.position = c.at;
    p.minDistance = 1.0f;
    p.maxDistance = 10.0f;
    const Heard h = hear(m, clip, p);
    EXPECT_NEAR(h.left, c.left, 1e-3);
    EXPECT_NEAR(h.right, c.right, 1e-3);
  }
}

TEST(MixerTest, StereoClipsKeepTheirChannelsAndNeverPan) {
  std::vector<std::int16_t> s;
  for (int i = 0; i < 1000; ++i) {
    // Full scale is 32768, so 8192 reads as 0.25 and -16384 as -0.5. Levels that differ in size
    // and sign would expose swapped, mixed or panned channels.
    s.push_back(8192);    // left 0.25
    s.push_back(-16384);  // right -0.5
  }
  auto clip = std::make_shared<AudioClip>("st", 44100, 2, std::move(s));
  Mixer m(44100);
  VoiceParams p;
  p.spatial = true;
  p.position = {100, 0, 0};
  const Heard h = hear(m, clip, p);
  EXPECT_NEAR(h.left, 0.25, 1e-3);
  EXPECT_NEAR(h.right, -0.5, 1e-3);
}

// Two voices at 0.9 sum to 1.8: the output is held at 1.0, while the peak still reports the sum
// from before the clamp.
TEST(MixerTest, ClampsAndReportsOverload) {
  auto clip = flatClip("loud", 1.0, 0.9f);
  Mixer m(44100);
  m.start(clip, {});
  m.start(clip, {});
  std::vector<float> out(512);
  m.mix(out.data(), 256);
  EXPECT_FLOAT_EQ(out[10], 1.0f);
  EXPECT_GT(m.clippedSamples(), 0u);
  EXPECT_NEAR(m.peakBeforeClamp(), 1.8f, 1e-3);
}

TEST(MixerTest, LoopWrapsAndPitchResamples) {
  // A 100-frame ramp looped at half speed reads every frame twice.
  std::vector<std::int16_t> ramp(100);
  for (int i = 0; i < 100; ++i) ramp[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 100);
  auto clip = std::make_shared<AudioClip>("ramp", 44100, 1, std::move(ramp));
  Mixer m(44100);
  VoiceParams p;
  p.loop = true;
  p.pitch = 0.5f;
  const VoiceId v = m.start(clip, p);
  std::vector<float> out(2 * 450);
  m.mix(out.data(), 450);
  EXPECT_TRUE(m.isPlaying(v));
  EXPECT_NEAR(m.position(v), 25.0, 1e-9);  // 450 * 0.5 = 225 = 2 loops + 25
  const auto left = channel(out, 2, 0);
  EXPECT_NEAR(left[2], 100 / 32768.0, 1e-6);  // frame 1
  EXPECT_NEAR(left[3], 150 / 32768.0, 1e-6);  // half-way between frames 1 and 2
  // Output frame 200 falls at 200 * 0.5 = 100, one past the last frame 99, so it reads frame 0
  // again.
  EXPECT_NEAR(left[200], 0.0, 1e-6);          // wrapped to frame 0
}

TEST(MixerTest, ClipsAtAnotherRateKeepTheirLength) {
  // 22050 frames at 22050 Hz last one second, which is 44100 output frames. The voice must still
  // play at 44000 and be over at 44200; with the clip's rate ignored it would end at 22050.
  auto clip = flatClip("slow", 1.0, 0.25f, 1, 22050);
  Mixer m(44100);
  const VoiceId v = m.start(clip, {});
  m.advance(44000);
  EXPECT_TRUE(m.isPlaying(v));
  m.advance(200);
  EXPECT_FALSE(m.isPlaying(v));
}

}  // namespace
}  // namespace sr::test
