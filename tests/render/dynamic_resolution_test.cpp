// The dynamic resolution scale follows the frame time: down at once to what fits, up a step
// at a time while there is room, within 60 % and the preset's own scale.
#include <gtest/gtest.h>

#include "engine/render/render_settings.h"

namespace sr::test {
namespace {

class DynamicResolutionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QualitySettings::setLevel(1, true);
    DynamicResolution::setAllowed(true);
    DynamicResolution::reset();
  }
  void TearDown() override {
    QualitySettings::setLevel(1, true);
    DynamicResolution::setAllowed(true);
    DynamicResolution::reset();
  }
  // One decision's worth of frames of `ms` each against a 60 fps budget.
  static void frames(double ms, int decisions = 1) {
    for (int i = 0; i < decisions * DynamicResolution::kFramesPerDecision; ++i)
      DynamicResolution::addFrame(ms / 1000.0, 1.0 / 60.0);
  }
};

TEST_F(DynamicResolutionTest, FollowsTheFrameTimeWithinItsRange) {
  struct Case {
    const char* what;
    double ms;
    int decisions;
    float scale;
  };
  // From full size at quality 1 (budget 16.7 ms).
  const Case cases[] = {
      {"within the budget", 14.0, 5, 1.0f},
      {"a little late: down to what fits in 80 % of the budget", 15.5, 1, 0.9f},
      {"one and a half budgets: down at once", 25.0, 1, 0.7f},
      {"just under the limit: one step down at least", 15.1, 1, 0.9f},
      {"far too slow: never below the lowest", 200.0, 3, DynamicResolution::kLowest},
  };
  for (const Case& c : cases) {
    DynamicResolution::reset();
    frames(c.ms, c.decisions);
    EXPECT_NEAR(DynamicResolution::scale(), c.scale, 1e-4f) << c.what;
  }
  // Back up a step per decision while the next step would still leave a quarter free.
  DynamicResolution::reset();
  frames(200.0);
  frames(5.0);
  EXPECT_NEAR(DynamicResolution::scale(), DynamicResolution::kLowest + DynamicResolution::kStep, 1e-4f);
  frames(5.0, 20);
  EXPECT_FLOAT_EQ(DynamicResolution::scale(), 1.0f);
  // No step up into a frame time that would be late again.
  DynamicResolution::reset();
  frames(200.0);
  frames(11.5, 10);
  EXPECT_NEAR(DynamicResolution::scale(), DynamicResolution::kLowest, 1e-4f);
  // Fewer frames than a decision change nothing; nonsense times are left out.
  DynamicResolution::reset();
  for (int i = 0; i + 1 < DynamicResolution::kFramesPerDecision; ++i) DynamicResolution::addFrame(1.0, 1.0 / 60.0);
  DynamicResolution::addFrame(-1.0, 1.0 / 60.0);
  DynamicResolution::addFrame(0.01, 0.0);
  EXPECT_FLOAT_EQ(DynamicResolution::scale(), 1.0f);
}

TEST_F(DynamicResolutionTest, OnlyWhereThePresetAndThePlayerAllowIt) {
  // Quality 0 draws at 75 % already: that is the top of its range.
  QualitySettings::setLevel(0, true);
  EXPECT_TRUE(DynamicResolution::active());
  EXPECT_FLOAT_EQ(DynamicResolution::scale(), 0.75f);
  frames(200.0);
  EXPECT_NEAR(DynamicResolution::scale(), DynamicResolution::kLowest, 1e-4f);
  frames(1.0, 20);
  EXPECT_FLOAT_EQ(DynamicResolution::scale(), 0.75f);
  // The best quality keeps its full size whatever the frame time.
  QualitySettings::setLevel(2, true);
  EXPECT_FALSE(DynamicResolution::active());
  frames(200.0);
  EXPECT_FLOAT_EQ(DynamicResolution::scale(), 1.0f);
  // Switched off by the player: the preset's own scale.
  QualitySettings::setLevel(1, true);
  frames(200.0);
  EXPECT_LT(DynamicResolution::scale(), 1.0f);
  DynamicResolution::setAllowed(false);
  EXPECT_FALSE(DynamicResolution::active());
  EXPECT_FLOAT_EQ(DynamicResolution::scale(), 1.0f);
  frames(200.0);
  EXPECT_FLOAT_EQ(DynamicResolution::scale(), 1.0f);
  DynamicResolution::setAllowed(true);
  EXPECT_FLOAT_EQ(DynamicResolution::scale(), 1.0f) << "switched on again, it starts from full size";
}

}  // namespace
}  // namespace sr::test
