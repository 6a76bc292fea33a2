// The frame limiter's arithmetic, the vsync check and the readout figures,
// driven by a made-up clock: no window, no sleeping.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/frame_pacing.h"

namespace sr {
namespace {

// Runs `frames` frames of `work` seconds each (plus a wobble), sleeping what
// the limiter asks and waking `lateBy` after it; returns the mean frame period.
double simulate(FrameLimiter& limiter, int frames, double work, double lateBy, double* now) {
  const double start = *now;
  for (int i = 0; i < frames; ++i) {
    *now += work * (1.0 + 0.3 * std::sin(i * 0.7));
    const double sleep = limiter.wait(*now);
    EXPECT_GE(sleep, 0.0);
    if (sleep > 0) *now += sleep + lateBy;
  }
  return (*now - start) / frames;
}

TEST(FrameLimiter, HoldsTheCapWithinOnePerCentWhateverTheWorkAndTheWakeUps) {
  struct Case {
    int cap;
    double work;
    double lateBy;  // how late each sleep wakes (work stays under one period)
  };
  for (const Case& c : {Case{60, 0.002, 0.0}, Case{60, 0.010, 0.0003}, Case{30, 0.004, 0.001}, Case{144, 0.003, 0.0002},
                        Case{60, 0.012, 0.0005}}) {
    SCOPED_TRACE(testing::Message() << c.cap << " fps, " << c.work * 1000 << " ms of work, waking " << c.lateBy * 1000
                                    << " ms late");
    FrameLimiter limiter(c.cap);
    double now = 5.0;
    const double period = simulate(limiter, 600, c.work, c.lateBy, &now);
    EXPECT_NEAR(period, 1.0 / c.cap, 0.01 / c.cap) << "lateness must not add up frame after frame";
  }
}

TEST(FrameLimiter, SlowFramesAreNotSleptAndAStallStartsANewSchedule) {
  FrameLimiter limiter(60);
  double now = 0.0;
  EXPECT_NEAR(limiter.wait(now), 1.0 / 60, 1e-12);
  now = 1.0 / 60;
  // Frames slower than the cap: no sleep at all.
  for (int i = 0; i < 5; ++i) {
    now += 0.025;
    EXPECT_EQ(limiter.wait(now), 0.0);
  }
  // After a long stall the next frames are paced again from then, not rushed to catch up.
  now += 2.0;
  EXPECT_EQ(limiter.wait(now), 0.0);
  now += 0.001;
  EXPECT_NEAR(limiter.wait(now), 1.0 / 60 - 0.001, 1e-9);
  now += 1.0 / 60;
  EXPECT_NEAR(limiter.wait(now), 1.0 / 60 - 0.001, 1e-9);
}

TEST(FrameLimiter, ZeroOrLessIsUncappedAndANewCapStartsAfresh) {
  FrameLimiter limiter(0);
  EXPECT_EQ(limiter.wait(1.0), 0.0);
  EXPECT_EQ(limiter.period(), 0.0);
  limiter.setMaxFps(-5);
  EXPECT_EQ(limiter.maxFps(), 0);
  limiter.setMaxFps(50);
  EXPECT_NEAR(limiter.wait(3.0), 0.02, 1e-12);
}

TEST(VsyncCheck, DecidesFromTheMedianInterval) {
  struct Case {
    const char* name;
    double interval;
    double outlier;  // one frame of this, if non-zero
    bool honoured;
  };
  for (const Case& c :
       {Case{"swap returns at once", 0.004, 0.0, false}, Case{"swap waits for 60 Hz", 1.0 / 60, 0.0, true},
        Case{"one slow frame decides nothing", 0.004, 0.5, false},
        Case{"one quick frame decides nothing", 1.0 / 60, 0.001, true}}) {
    SCOPED_TRACE(c.name);
    VsyncCheck check(60.0);
    for (std::size_t i = 0; i + 1 < VsyncCheck::kSamples; ++i) check.addInterval(c.interval);
    EXPECT_FALSE(check.decided());
    check.addInterval(c.outlier > 0 ? c.outlier : c.interval);
    ASSERT_TRUE(check.decided());
    EXPECT_EQ(check.honoured(), c.honoured);
  }
}

TEST(FrameTimes, MedianOverEveryFrameAndMeanOverTheLastSecond) {
  FrameTimes t;
  EXPECT_EQ(t.median(), 0.0);
  EXPECT_EQ(t.recentMean(), 0.0);
  for (double v : {0.030, 0.010, 0.020}) t.add(v);
  EXPECT_DOUBLE_EQ(t.median(), 0.020);
  t.add(0.040);
  EXPECT_DOUBLE_EQ(t.median(), 0.025) << "an even count takes the middle two";
  for (int i = 0; i < 60; ++i) t.add(0.016);
  EXPECT_DOUBLE_EQ(t.recentMean(), 0.016) << "only the last 60 frames";
  EXPECT_EQ(t.count(), 64u);
}

TEST(FrameReadout, ShowsEveryFigure) {
  FrameReadout r;
  r.frameSeconds = 0.0094;
  r.framesPerSecond = 59.6;
  r.drawCalls = 42;
  r.triangles = 81234;
  r.residentBytes = std::size_t{143} << 20;
  EXPECT_EQ(r.text(), "9.4 ms  60 fps  42 draws  81.2k tris  143 MB");
  EXPECT_GT(residentMemoryBytes(), 0u);
}

}  // namespace
}  // namespace sr
