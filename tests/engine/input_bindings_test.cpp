// Named actions over keys and pad controls: what a game reads instead of
// fixed keys, so a player can change them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/input.h"

namespace sr {
namespace {

// Each test feeds key and pad changes into one Input, latches them as a frame, and then reads the
// actions bound to them. Feeds count only once latched, and presses and releases last until the
// next latch, so the number of latches between two checks matters. The fixture defines two
// actions, and tests change the bindings through the same Input. The later tests do without the
// fixture and check recorded pad lines and control names.
struct Bound : ::testing::Test {
  Input in;
  // Go fills both key slots. Honk has one key, with Key::Unknown marking the empty slot.
  Bound() {
    in.bindings().define("Go", {{Key::W, Key::Up}, PadControl::RightTrigger});
    in.bindings().define("Honk", {{Key::H, Key::Unknown}, PadControl::Y});
  }
  // One call is one frame: the change is latched at once, so a press made by the call before is no
  // longer new.
  void key(Key k, bool down) {
    in.feedKey(k, down);
    in.latch();
  }
  void pad(PadControl c, float level) {
    in.feedPad(c, level);
    in.latch();
  }
};

// Press and release belong to the action, not to its keys. W starts it, Up joins without a second
// press, letting go of W changes nothing, and only the release of Up ends it.
TEST_F(Bound, AnActionIsHeldByAnyOfItsControlsAndLetGoWhenNoneIs) {
  key(Key::W, true);
  EXPECT_TRUE(in.actionDown("Go"));
  EXPECT_EQ(in.actionLevel("Go"), 1.0f);
  key(Key::Up, true);
  EXPECT_FALSE(in.actionDown("Go")) << "W already holds it: no second press";
  key(Key::W, false);
  EXPECT_FALSE(in.actionUp("Go")) << "Up still holds it";
  EXPECT_TRUE(in.action("Go"));
  key(Key::Up, false);
  EXPECT_TRUE(in.actionUp("Go"));
  EXPECT_FALSE(in.action("Go"));

  // The keys are up again, so the level comes from the trigger alone: 0.3 is readable but no
  // press, and 0.8 crosses the half-way mark and makes one.
  pad(PadControl::RightTrigger, 0.3f);
  EXPECT_FLOAT_EQ(in.actionLevel("Go"), 0.3f) << "a trigger is a level";
  EXPECT_FALSE(in.actionDown("Go")) << "and a press only past half way";
  pad(PadControl::RightTrigger, 0.8f);
  EXPECT_TRUE(in.actionDown("Go"));
  EXPECT_EQ(in.actionLevel("Unknown action"), 0.0f);
}

// A reader that treats keys and sticks apart (a key's steering is ramped, a stick's is not) asks for each half.
TEST_F(Bound, TheKeyAndPadHalvesOfAnActionReadApart) {
  pad(PadControl::RightTrigger, 0.4f);
  EXPECT_FALSE(in.actionKeyHeld("Go"));
  EXPECT_FLOAT_EQ(in.actionPadLevel("Go"), 0.4f);
  key(Key::Up, true);
  EXPECT_TRUE(in.actionKeyHeld("Go"));
  EXPECT_FLOAT_EQ(in.actionPadLevel("Go"), 0.4f) << "the key does not lift the pad's half";
  // The combined level is 1.0 from the held key, although the trigger still stands at 0.4.
  EXPECT_EQ(in.actionLevel("Go"), 1.0f);
  EXPECT_FALSE(in.actionKeyHeld("Unknown action"));
  EXPECT_EQ(in.actionPadLevel("Unknown action"), 0.0f);
}

// A control belongs to one action at a time, so giving W and the right trigger to Honk must take
// both from Go.
TEST_F(Bound, RebindingTakesTheControlFromTheActionThatHadIt) {
  InputBindings& b = in.bindings();
  EXPECT_TRUE(b.set("Honk", {{Key::W, Key::H}, PadControl::RightTrigger}));
  // The slot W had is emptied in place; Up stays in the second slot and does not move forward.
  EXPECT_EQ(b.binding("Go").keys, (std::array<Key, 2>{Key::Unknown, Key::Up}));
  EXPECT_FALSE(b.binding("Go").pad.has_value());
  EXPECT_EQ(b.actionFor(Key::W), "Honk");
  EXPECT_EQ(b.actionFor(PadControl::RightTrigger), "Honk");
  // Only defined actions can be bound; set refuses other names by returning false.
  EXPECT_FALSE(b.set("Nothing", {}));
  // One key in both slots is one key.
  b.set("Go", {{Key::S, Key::S}, std::nullopt});
  EXPECT_EQ(b.binding("Go").keys, (std::array<Key, 2>{Key::S, Key::Unknown}));
  // Defining again keeps what the player chose; resetting brings the defaults back.
  b.define("Go", {{Key::W, Key::Up}, PadControl::RightTrigger});
  EXPECT_EQ(b.binding("Go").keys[0], Key::S);
  b.resetAll();
  // Resetting also settles the conflict made above: W returns to Go, and Honk is back on H.
  EXPECT_EQ(b.binding("Go"), b.defaults("Go"));
  EXPECT_EQ(b.binding("Honk").keys[0], Key::H);
  EXPECT_EQ(b.actions(), (std::vector<std::string>{"Go", "Honk"}));
}

TEST_F(Bound, TheFirstPressOfAFrameIsWhatARebindingWaitsFor) {
  EXPECT_FALSE(in.firstKeyDown());
  in.feedKey(Key::Comma, true);
  in.feedPad(PadControl::LeftShoulder, 1.0f);
  in.latch();
  EXPECT_EQ(in.firstKeyDown(), Key::Comma);
  EXPECT_EQ(in.firstPadDown(), PadControl::LeftShoulder);
  // Latching with no new feed starts a frame in which Comma is still held but no longer newly
  // pressed.
  in.latch();
  EXPECT_FALSE(in.firstKeyDown()) << "held is not pressed";
}

// A third has no exact decimal form, so the exact comparison below holds only if the line carries
// enough digits to restore the same float.
TEST(PadTap, PadLinesReplayAndReleaseAllLetsGoOfThePad) {
  Input recorded;
  std::vector<std::string> lines;
  recorded.setTap([&](const std::string& l) { lines.push_back(l); });
  recorded.feedPad(PadControl::LeftTrigger, 1.0f / 3.0f);
  recorded.feedPad(PadControl::A, 1.0f);
  recorded.latch();
  Input replayed;
  for (const auto& l : lines) ASSERT_TRUE(replayed.replay(l)) << l;
  replayed.latch();
  EXPECT_EQ(replayed.padLevel(PadControl::LeftTrigger), recorded.padLevel(PadControl::LeftTrigger));
  EXPECT_TRUE(replayed.getPad(PadControl::A));
  // Letting go takes effect at the next latch like any other feed, so A shows as released in that
  // frame.
  replayed.releaseAll();
  replayed.latch();
  EXPECT_EQ(replayed.padLevel(PadControl::LeftTrigger), 0.0f);
  EXPECT_TRUE(replayed.getPadUp(PadControl::A));
  // In turn: nothing after the word, a control number past the end, a negative one, and a level
  // that is not a number.
  for (const char* bad : {"pad", "pad 99 1", "pad -1 1", "pad 0 x"}) EXPECT_FALSE(replayed.replay(bad)) << bad;
  replayed.feedPad(PadControl::B, 7.0f);
  replayed.latch();
  EXPECT_EQ(replayed.padLevel(PadControl::B), 1.0f) << "levels are clamped";
}

TEST(PadNames, EveryControlAndKeyReadsBackFromItsName) {
  // Relies on the controls being numbered from 0 without gaps. The key loop below starts at 1, so
  // value 0 is not held to this rule.
  for (std::size_t c = 0; c < kPadControls; ++c) {
    const auto control = static_cast<PadControl>(c);
    EXPECT_EQ(padControlFromName(padControlName(control)), control);
  }
  EXPECT_FALSE(padControlFromName("Turbo"));
  for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
    const auto key = static_cast<Key>(k);
    EXPECT_EQ(keyFromName(keyName(key)), key) << keyName(key);
  }
}

}  // namespace
}  // namespace sr
