// Keyboard, gamepad and hover focus on the menus.
#include <gtest/gtest.h>

#include "engine/ui/controls.h"
#include "game/frontend/MenuNavigator.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

// Moves a focus over a small laid-out screen by keys, pad and pointer, and checks which control
// has it and which button was pressed. This helper writes one button as scene text, scene()
// arranges six of them, and the fixture counts their clicks. Input is fed to the world and takes
// effect in the next frame, so each change is followed by frames() and a key is let go before it
// is used again. The positions matter: the expected steps follow from the angles and distances
// between the buttons.
std::string buttonAt(const char* name, int x, int y, bool interactable = true) {
  return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "RectTransform", "anchoredPosition": [)" +
         std::to_string(x) + "," + std::to_string(y) + R"(], "sizeDelta": [160, 60]}, {"type": "Image"},
         {"type": "Button", "interactable": )" +
         (interactable ? "true" : "false") + "}]}";
}

// A, B, C in a row, D below B, E disabled; a dialog with its blocker and one button.
std::string scene() {
  // The dialog's anchors span the whole canvas, so its image covers the five buttons behind once
  // it is active. The back buttons are listed front to back: the dialog's, then the disabled E,
  // then B.
  return R"({"format": 1, "scene": "Nav", "objects": [
    {"name": "Nav", "components": [{"type": "MenuNavigator",
      "backButtons": [{"ref": "Canvas/Dialog/Ok"}, {"ref": "Canvas/E"}, {"ref": "Canvas/B"}]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [)" +
         buttonAt("A", -300, 100) + "," + buttonAt("B", 0, 100) + "," + buttonAt("C", 300, 100) + "," +
         buttonAt("D", 0, -100) + "," + buttonAt("E", 300, -100, false) + R"(,
      {"name": "Dialog", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}], "children": [)" +
         buttonAt("Ok", 0, -250) + "]}]}]}";
}

struct Navigation : GameWorld {
  // Clicks per button under the name used in open(), so the dialog's button is counted as
  // "Canvas/Dialog/Ok", not "Ok".
  std::map<std::string, int> clicks;
  void open() {
    ASSERT_TRUE(loadText("Nav", scene()));
    // E gets no listener: it is disabled and no test expects a click from it.
    for (const char* b : {"A", "B", "C", "D", "Canvas/Dialog/Ok"}) {
      // A bare name is looked up under Canvas; one with a slash is already a full path.
      SceneObject* o = find(std::string(b).find('/') == std::string::npos ? std::string("Canvas/") + b : b);
      // Captures the pointer by value. It points at a string literal, so it stays good after the
      // loop has ended.
      o->getComponent<Button>()->addClickListener([this, b] { ++clicks[b]; });
    }
    frames(1);
  }
  // One press and release, a frame for each, so that the next tap of the same key is a new press.
  void tap(Key k) {
    world.input().feedKey(k, true);
    frames(1);
    world.input().feedKey(k, false);
    frames(1);
  }
  // The name of the focused control, or "-" when there is none.
  std::string focused() {
    Selectable* s = world.find<MenuNavigator>()->focused();
    return s ? s->object().name() : "-";
  }
};

TEST_F(Navigation, ArrowsWalkTheScreenAndReturnPresses) {
  open();
  EXPECT_EQ(focused(), "-");
  struct Step {
    Key key;
    const char* expected;
  };
  // The first arrow takes the first control in reading order; the disabled one is skipped;
  // a control more than 45 degrees off the arrow is not that way.
  const Step steps[] = {{Key::Right, "A"}, {Key::Right, "B"}, {Key::Down, "D"}, {Key::Right, "C"}, {Key::Left, "B"},
                        {Key::Left, "A"},  {Key::Left, "A"},  {Key::Down, "A"}, {Key::Right, "B"}, {Key::Down, "D"}};
  // From D, Right goes up to C: 300 across and 200 up is about 34 degrees off the arrow, and the
  // nearer E is disabled. From A, Down finds nothing, because D lies 300 across and 200 down,
  // about 56 degrees off.
  for (const Step& s : steps) {
    tap(s.key);
    EXPECT_EQ(focused(), s.expected) << keyName(s.key);
  }
  tap(Key::Return);
  EXPECT_EQ(clicks["D"], 1);
  EXPECT_TRUE(find("Nav/FocusRing/Ring")->activeInHierarchy()) << "the focus is visible";
}

TEST_F(Navigation, TheStickAndTheAButtonDoTheSame) {
  open();
  world.input().setAnalog("GamepadMoveX", 0.9f);
  frames(3);
  EXPECT_EQ(focused(), "A") << "one step per push, not per frame";
  // The stick has to come back to the middle before another push counts.
  world.input().setAnalog("GamepadMoveX", 0.0f);
  frames(1);
  world.input().setAnalog("GamepadMoveX", 0.9f);
  frames(1);
  EXPECT_EQ(focused(), "B");
  world.input().feedPad(PadControl::A, 1.0f);
  frames(2);
  world.input().feedPad(PadControl::A, 0.0f);
  frames(1);
  EXPECT_EQ(clicks["B"], 1) << "once per press, not per frame held";
  // B is in focus and D is straight below it, so one press down has a single possible target.
  world.input().feedPad(PadControl::DpadDown, 1.0f);
  frames(1);
  world.input().feedPad(PadControl::DpadDown, 0.0f);
  frames(1);
  EXPECT_EQ(focused(), "D") << "the d-pad moves as the arrows do";
}

TEST_F(Navigation, ADialogInFrontTakesTheFocusFromTheScreenBehind) {
  open();
  tap(Key::Right);
  EXPECT_EQ(focused(), "A");
  find("Canvas/Dialog")->setActive(true);
  frames(1);
  EXPECT_EQ(focused(), "-") << "a covered control loses the focus";
  tap(Key::Down);
  // With no focus left, the first arrow takes the first control that can be reached, which is now
  // the dialog's.
  EXPECT_EQ(focused(), "Ok");
  tap(Key::Up);
  EXPECT_EQ(focused(), "Ok") << "nothing behind the blocker can be reached";
  tap(Key::Return);
  EXPECT_EQ(clicks["Canvas/Dialog/Ok"], 1);
  EXPECT_EQ(clicks["A"], 0);
}

TEST_F(Navigation, HoverMovesTheFocusAndLeavingClearsIt) {
  open();
  // Taken from the layout instead of the scene's numbers, as the pointer is fed in screen pixels.
  const Vec2 center = ui::screenRect(*find("Canvas/C")).center();
  world.input().feedPointerPosition(center);
  frames(1);
  EXPECT_EQ(focused(), "C");
  // A point near the corner, away from the buttons; a focus given by the pointer goes when the
  // pointer leaves.
  world.input().feedPointerPosition(Vec2(5, 5));
  frames(1);
  EXPECT_EQ(focused(), "-");
  tap(Key::Right);
  // One pixel on from the last point, so this is a real movement and not the same position fed
  // twice.
  world.input().feedPointerPosition(Vec2(6, 6));
  frames(1);
  EXPECT_EQ(focused(), "A") << "moving over nothing keeps a focus the keys gave";
}

TEST_F(Navigation, EscapePressesTheFirstBackButtonInFront) {
  open();
  tap(Key::Escape);
  // The list is tried in order: Ok is inactive, E is disabled, B is the first that can be pressed.
  EXPECT_EQ(clicks["B"], 1) << "the dialog's button is hidden and E cannot be pressed";
  find("Canvas/Dialog")->setActive(true);
  frames(1);
  tap(Key::Escape);
  EXPECT_EQ(clicks["Canvas/Dialog/Ok"], 1);
  EXPECT_EQ(clicks["B"], 1) << "B is behind the dialog";
  tap(Key::Space);
  EXPECT_EQ(clicks["Canvas/Dialog/Ok"], 1) << "nothing in focus yet";
  // Opening the dialog gives it no focus, so Space did nothing above; an arrow has to pick the
  // button first.
  tap(Key::Down);
  tap(Key::Space);
  EXPECT_EQ(clicks["Canvas/Dialog/Ok"], 2);
}

TEST_F(Navigation, ControlsStillPoppingInCannotBeReached) {
  open();
  // A and B would come first in reading order. At zero size both are passed over and the first
  // arrow lands on C.
  for (const char* b : {"A", "B"}) find(std::string("Canvas/") + b)->setLocalScale(Vec3(0.0f));
  tap(Key::Right);
  EXPECT_EQ(focused(), "C");
}

}  // namespace
}  // namespace sr::test
