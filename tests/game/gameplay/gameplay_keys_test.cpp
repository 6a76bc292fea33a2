// The shipped driving screen by pad: Start pauses through the pause button,
// A answers the dialog in front and otherwise only brakes, the d-pad moves
// between a dialog's buttons, and the pause card shows the controls as bound.
// (The horn, siren and mirror keys: keyboard_driving_screen.scn.)
#include <gtest/gtest.h>

#include "engine/physics/vehicle.h"
#include "engine/ui/graphic.h"
#include "game/core/control_bindings.h"
#include "game/core/prefs_keys.h"
#include "game/frontend/MenuNavigator.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

struct PadOnTheRoad : GameWorld {
  // Free mode is stored before the load so that the scene finds it. The wait ends as soon as the
  // car controls are active, or after 1800 frames, which is 30 seconds of game time.
  void drive() {
    keys::FreeMode.set(1);
    ASSERT_TRUE(loadShipped("GamePlay"));
    for (int i = 0; i < 60 * 30 && !find("VCX Car Controls C")->activeInHierarchy(); ++i) frames(1);
    ASSERT_TRUE(find("VCX Car Controls C")->activeInHierarchy());
    frames(2);
  }
  // One frame down and one frame up. Without the released frame, a second tap of the same button
  // would look like one long press.
  void tap(PadControl c) {
    world.input().feedPad(c, 1.0f);
    frames(1);
    world.input().feedPad(c, 0.0f);
    frames(1);
  }
  bool paused() { return find("GameplayCanvas/PauseScreen")->activeInHierarchy(); }
  // A dash means that nothing has the focus.
  std::string focused() {
    Selectable* s = world.find<MenuNavigator>()->focused();
    return s ? s->object().name() : "-";
  }
};

TEST_F(PadOnTheRoad, StartPausesAndAResumes) {
  drive();
  world.input().feedPad(PadControl::A, 1.0f);
  frames(1);
  EXPECT_EQ(readDriveInput(world.input()).brake, 1.0f) << "A brakes while driving";
  EXPECT_EQ(focused(), "-") << "and presses none of the driving buttons";
  // A is let go before pausing, so the later tap on the dialog is a new press.
  world.input().feedPad(PadControl::A, 0.0f);
  frames(1);
  EXPECT_FALSE(paused());

  tap(PadControl::Start);
  ASSERT_TRUE(paused());
  // Time is slowed to a thousandth and not stopped, and the taps below still work in that state.
  EXPECT_NEAR(world.clock().timeScale, 0.001, 1e-6);
  EXPECT_TRUE(logged("Avertisment timer has stopped!")) << "the pause button's own path";
  EXPECT_EQ(focused(), "ResumeBtn");
  tap(PadControl::DpadRight);
  EXPECT_EQ(focused(), "RestartBtn");
  // Back to the resume button first, since A presses whichever button has the focus.
  tap(PadControl::DpadLeft);
  tap(PadControl::A);
  EXPECT_FALSE(paused());
  EXPECT_DOUBLE_EQ(world.clock().timeScale, 1.0);

  tap(PadControl::Start);
  ASSERT_TRUE(paused());
  tap(PadControl::Start);
  EXPECT_FALSE(paused()) << "Start again resumes";
}

TEST_F(PadOnTheRoad, ThePauseCardListsTheControlsAsBound) {
  // Both bindings go into the store before drive(), because they are read when the scene loads.
  prefs.setString(keyBindingKey(controls::kSiren), "J");
  prefs.setString(padBindingKey(kHandbrakeAction), "B");
  drive();
  EXPECT_EQ(world.input().bindings().binding(controls::kSiren).keys[0], Key::J) << "the scene read the store";
  tap(PadControl::Start);
  ASSERT_TRUE(paused());
  const std::string card = find("GameplayCanvas/PauseScreen/Panel/KeyScreen/Keys")->getComponent<Text>()->text;
  EXPECT_NE(card.find("J: siren"), std::string::npos) << card;
  EXPECT_NE(card.find("B hand brake"), std::string::npos) << card;
  // An action without a stored binding is still listed with its default keys.
  EXPECT_NE(card.find("W / UP: accelerate"), std::string::npos) << card;
}

}  // namespace
}  // namespace sr::test
