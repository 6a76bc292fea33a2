// Named key bindings: declared once with defaults, rebound, read by name.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/key_bindings.h"

namespace sr {
namespace {

struct Bindings : ::testing::Test {
  KeyBindings& k = KeyBindings::instance();
  Input in;
  void press(Key key, bool down) {
    in.feedKey(key, down);
    in.latch();
  }
};

TEST_F(Bindings, DeclaredOnceReboundAndReset) {
  k.declare("TestHonk", {Key::H, Key::J});
  EXPECT_TRUE(k.declared("TestHonk"));
  EXPECT_EQ(k.label("TestHonk"), "H / J");
  ASSERT_TRUE(k.rebind("TestHonk", {Key::K}));
  // A second declaration (another screen, a later load) keeps the player's choice.
  k.declare("TestHonk", {Key::H});
  EXPECT_EQ(k.keys("TestHonk"), std::vector<Key>{Key::K});
  k.resetToDefaults();
  EXPECT_EQ(k.label("TestHonk"), "H / J");

  EXPECT_FALSE(k.rebind("TestNoSuchAction", {Key::A}));
  EXPECT_FALSE(k.declared("TestNoSuchAction"));
  EXPECT_TRUE(k.keys("TestNoSuchAction").empty());
  EXPECT_EQ(k.label("TestNoSuchAction"), "");
  auto all = k.actions();
  EXPECT_NE(std::find(all.begin(), all.end(), "TestHonk"), all.end());
}

TEST_F(Bindings, HeldAndPressedFollowAnyOfTheKeys) {
  k.declare("TestRescue", {Key::R, Key::Backspace});
  press(Key::Backspace, true);
  EXPECT_TRUE(k.pressed(in, "TestRescue"));
  EXPECT_TRUE(k.held(in, "TestRescue"));
  in.latch();
  EXPECT_FALSE(k.pressed(in, "TestRescue")) << "down for one frame only";
  EXPECT_TRUE(k.held(in, "TestRescue"));
  press(Key::Backspace, false);
  EXPECT_FALSE(k.held(in, "TestRescue"));
  // Rebound: the old key means nothing any more.
  k.rebind("TestRescue", {Key::T});
  press(Key::R, true);
  EXPECT_FALSE(k.pressed(in, "TestRescue"));
  press(Key::T, true);
  EXPECT_TRUE(k.pressed(in, "TestRescue"));
  EXPECT_FALSE(k.held(in, "TestUndeclared"));
  k.resetToDefaults();
}

}  // namespace
}  // namespace sr
