// The input tap: every feed is heard as one line, and feeding the lines again
// gives the same state, bit for bit (what a recorded run relies on).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/input.h"

namespace sr {
namespace {

struct Tapped {
  Input in;
  std::vector<std::string> lines;
  Tapped() {
    in.setTap([this](const std::string& l) { lines.push_back(l); });
  }
};

void feedEverything(Input& in) {
  in.feedKey(Key::W, true);
  in.feedKey(Key::Space, true);
  in.feedPointerButton(1, true);
  in.feedPointerPosition(Vec2(640.25f, 359.875f));
  in.feedPointerMove(0.1f, -3.3333333f);
  in.feedScroll(0.1f);
  in.feedTouch(Touch{2, Vec2(10.5f, 20.0625f), Touch::Phase::Moved});
  in.setAnalog("DriveSteer", 1.0f / 3.0f);
  in.setAnalog("GamepadThrottle", -0.7f);
}

TEST(InputTap, FeedingTheTappedLinesAgainGivesTheSameState) {
  Tapped recorded;
  feedEverything(recorded.in);
  recorded.in.latch();
  recorded.in.releaseAll();
  recorded.in.feedKey(Key::A, true);
  recorded.in.latch();

  Input replayed;
  std::size_t latched = 0;
  for (const auto& line : recorded.lines) {
    ASSERT_TRUE(replayed.replay(line)) << line;
    // The first frame took the first nine feeds.
    if (++latched == 9) replayed.latch();
  }
  replayed.latch();

  for (Key k : {Key::W, Key::Space, Key::A}) {
    EXPECT_EQ(replayed.getKey(k), recorded.in.getKey(k)) << keyName(k);
    EXPECT_EQ(replayed.getKeyDown(k), recorded.in.getKeyDown(k)) << keyName(k);
  }
  EXPECT_EQ(replayed.getMouseButton(1), recorded.in.getMouseButton(1));
  EXPECT_EQ(replayed.mousePosition(), recorded.in.mousePosition());
  EXPECT_EQ(replayed.analog("DriveSteer"), recorded.in.analog("DriveSteer"));
  EXPECT_EQ(replayed.analog("GamepadThrottle"), recorded.in.analog("GamepadThrottle"));
  // releaseAll is one line, not one per key it lets go.
  EXPECT_EQ(std::count(recorded.lines.begin(), recorded.lines.end(), "release"), 1);
  EXPECT_EQ(recorded.lines.size(), 11u);
}

TEST(InputTap, FloatsSurviveExactly) {
  Tapped t;
  const float awkward[] = {0.1f, 1.0f / 3.0f, -1e-7f, 123456.789f};
  for (float v : awkward) t.in.setAnalog("DriveThrottle", v);
  Input again;
  for (std::size_t i = 0; i < t.lines.size(); ++i) {
    ASSERT_TRUE(again.replay(t.lines[i]));
    EXPECT_EQ(again.analog("DriveThrottle"), awkward[i]) << t.lines[i];
  }
}

TEST(InputTap, LinesThatAreNotInputAreRefused) {
  Input in;
  const char* bad[] = {"",           "jump 1",   "key",        "key 9999 1",    "key 0 1",           "button 7 1",
                       "move 1",     "move x y", "scroll nan", "touch 1 2 3 9", "analog DriveSteer", "key 12 1 extra",
                       "release now"};
  for (const char* line : bad) EXPECT_FALSE(in.replay(line)) << '"' << line << '"';
}

}  // namespace
}  // namespace sr
