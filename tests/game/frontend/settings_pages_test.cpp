// The settings screen's display and keys-and-pad pages on the shipped main menu.
#include <gtest/gtest.h>

#include "engine/physics/vehicle.h"
#include "engine/render/display_settings.h"
#include "engine/render/render_settings.h"
#include "engine/ui/graphic.h"
#include "game/core/control_bindings.h"
#include "game/core/prefs_keys.h"
#include "game/frontend/MenuNavigator.h"
#include "game/frontend/SettingsPages.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

// Drives the shipped menu through button presses, keys and pad controls, then compares three views
// of each setting: the live state, what the page shows and what is stored in prefs. A test calls
// open() first, since press(), cell() and prompt() look objects up by path in the loaded scene.
// Presses and taps run frames themselves, so a test can check results straight after them.
// DisplaySettings is static state that outlives a fixture, so it is reset on the way in and on the
// way out to keep tests independent.
struct Pages : GameWorld {
  Pages() { DisplaySettings::reset(); }
  ~Pages() override { DisplaySettings::reset(); }
  // The page argument is the name of a button under Pages, such as "Controls" or "Display". ASSERT
  // macros need a void function, and a failure returns only from this helper, not from the calling
  // test.
  void open(const char* page) {
    ASSERT_TRUE(loadShipped("MainMenu"));
    advance(2);
    press("Canvas/MainMenuScreen/Settings");
    press(std::string("Canvas/SettingsDialog/Panel/Pages/") + page);
  }
  void press(const std::string& path) {
    SceneObject* o = find(path);
    ASSERT_NE(o, nullptr) << path;
    ui::pressAndRelease(*o);
    frames(1);
  }
  // The key is down for one frame and up for the next, so code that runs per frame sees both
  // states. One tap therefore costs two frames.
  void tap(Key k) {
    world.input().feedKey(k, true);
    frames(1);
    world.input().feedKey(k, false);
    frames(1);
  }
  void tapPad(PadControl c) {
    world.input().feedPad(c, 1.0f);
    frames(1);
    world.input().feedPad(c, 0.0f);
    frames(1);
  }
  // Reads the label the player sees: action is the row's object name and slot is Key1, Key2 or
  // Pad. The scene must be loaded first, as the label is dereferenced at once.
  std::string cell(const std::string& action, const char* slot) {
    auto* t = find("Canvas/ControlsPage/Panel/Rows/" + action + "/" + slot + "/Label")->getComponent<Text>();
    return t->text;
  }
  std::string prompt() { return find("Canvas/ControlsPage/Panel/Prompt")->getComponent<Text>()->text; }
  // Returns a copy, so a test can keep one as a snapshot and compare it after later changes.
  ActionBinding bound(const std::string& action) { return world.input().bindings().binding(action); }
  ControlsPage& page() { return *world.find<ControlsPage>(true); }
};

TEST_F(Pages, APressedKeyIsBoundShownAndStored) {
  open("Controls");
  ASSERT_TRUE(find("Canvas/ControlsPage")->activeInHierarchy());
  EXPECT_EQ(cell("Siren", "Key1"), "Q");
  EXPECT_EQ(cell("Accelerate", "Pad"), "RT");
  press("Canvas/ControlsPage/Panel/Rows/Siren/Key1");
  EXPECT_TRUE(page().waiting());
  EXPECT_EQ(cell("Siren", "Key1"), "PRESS A KEY");
  EXPECT_TRUE(world.find<MenuNavigator>()->suspended()) << "the arrows are an answer now, not moves";
  tap(Key::J);
  EXPECT_FALSE(page().waiting());
  EXPECT_FALSE(world.find<MenuNavigator>()->suspended());
  EXPECT_EQ(bound(controls::kSiren).keys[0], Key::J);
  EXPECT_EQ(cell("Siren", "Key1"), "J");
  // Only the filled slot is written: Siren has no second key, so its stored text is just "J".
  EXPECT_EQ(prefs.getString(keyBindingKey(controls::kSiren)), "J");

  // Another action's key moves over, and the other action shows it lost it.
  press("Canvas/ControlsPage/Panel/Rows/Horn/Key2");
  // Up starts as Accelerate's second key. Giving it to Horn moves it rather than sharing it: Horn
  // becomes {H, Up}, Accelerate drops from {W, Up} to {W, Unknown}, and the emptied slot reads
  // "-".
  tap(Key::Up);
  EXPECT_EQ(bound(controls::kHorn).keys, (std::array<Key, 2>{Key::H, Key::Up}));
  EXPECT_EQ(bound(kAccelerateAction).keys, (std::array<Key, 2>{Key::W, Key::Unknown}));
  EXPECT_EQ(cell("Accelerate", "Key2"), "-");
  EXPECT_NE(prompt().find("taken from ACCELERATE"), std::string::npos) << prompt();
  // The losing action is stored again too; otherwise its old keys would come back from prefs and
  // Up would be on both actions.
  EXPECT_EQ(prefs.getString(keyBindingKey(kAccelerateAction)), "W");

  // A pad control for a pad slot; keys are no answer there.
  press("Canvas/ControlsPage/Panel/Rows/Handbrake/Pad");
  tap(Key::K);
  EXPECT_TRUE(page().waiting());
  tapPad(PadControl::LeftShoulder);
  EXPECT_EQ(bound(kHandbrakeAction).pad, PadControl::LeftShoulder);
  // The label and the stored name differ: the page shows "LB" while prefs hold "LeftShoulder".
  EXPECT_EQ(cell("Handbrake", "Pad"), "LB");
  EXPECT_EQ(prefs.getString(padBindingKey(kHandbrakeAction)), "LeftShoulder");
}

TEST_F(Pages, EscapeTheSameButtonOrAReservedKeyBindNothing) {
  open("Controls");
  const ActionBinding before = bound(controls::kCamera);
  press("Canvas/ControlsPage/Panel/Rows/Camera/Key1");
  // A refused key changes the prompt but does not end the wait, so Escape is still needed to leave
  // it.
  tap(Key::P);
  EXPECT_TRUE(page().waiting()) << "P is the lights switch: the page waits on";
  EXPECT_NE(prompt().find("press another key"), std::string::npos) << prompt();
  tap(Key::Escape);
  EXPECT_FALSE(page().waiting());
  press("Canvas/ControlsPage/Panel/Rows/Camera/Key1");
  press("Canvas/ControlsPage/Panel/Rows/Camera/Key1");
  EXPECT_FALSE(page().waiting()) << "pressing it again gives up";
  EXPECT_EQ(bound(controls::kCamera), before);
  // Giving up writes nothing at all, not even the unchanged binding.
  EXPECT_FALSE(prefs.hasKey(keyBindingKey(controls::kCamera)));
}

TEST_F(Pages, TheReturnThatAsksIsNotTheAnswer) {
  open("Controls");
  auto* nav = world.find<MenuNavigator>();
  // Focus goes to an empty slot, so Return both presses it and is a key that could fill it. After
  // the first tap the slot must still be Unknown, with the page waiting.
  nav->focus(find("Canvas/ControlsPage/Panel/Rows/Pause/Key2")->getComponent<Selectable>());
  tap(Key::Return);
  ASSERT_TRUE(page().waiting());
  EXPECT_EQ(bound(controls::kPause).keys[1], Key::Unknown);
  tap(Key::Return);
  EXPECT_EQ(bound(controls::kPause).keys[1], Key::Return) << "the next Return is";
}

TEST_F(Pages, BindingsComeBackFromTheStoreAndGoBackToDefaults) {
  // Prefs are filled before open() so that the stored bindings are there when the menu loads. Two
  // keys are separated by a space.
  prefs.setString(keyBindingKey(controls::kSiren), "J Comma");
  // An empty string is a valid entry meaning no pad control, unlike an unreadable name, which
  // falls back to the default.
  prefs.setString(padBindingKey(controls::kSiren), "");
  prefs.setString(keyBindingKey(controls::kHorn), "Zorp");
  prefs.setString(padBindingKey(controls::kHorn), "Turbo");
  open("Controls");
  EXPECT_EQ(bound(controls::kSiren).keys, (std::array<Key, 2>{Key::J, Key::Comma}));
  EXPECT_FALSE(bound(controls::kSiren).pad) << "stored as none";
  EXPECT_EQ(cell("Siren", "Key2"), ",");
  EXPECT_EQ(cell("Siren", "Pad"), "-");
  EXPECT_EQ(bound(controls::kHorn), world.input().bindings().defaults(controls::kHorn)) << "unreadable: the default";
  // The log line must begin with the pref's name and its bad value, as find() has to return 0.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const LogLine& l) { return l.text.find("\"KeyBindingHorn\" = \"Zorp\"") == 0; }));
  press("Canvas/ControlsPage/Panel/Reset");
  for (const std::string& action : world.input().bindings().actions())
    EXPECT_EQ(bound(action), world.input().bindings().defaults(action)) << action;
  // Reset writes the default into the store, replacing "J Comma" with "Q".
  EXPECT_EQ(prefs.getString(keyBindingKey(controls::kSiren)), "Q");
  EXPECT_EQ(cell("Siren", "Key1"), "Q");
  press("Canvas/ControlsPage/Panel/Done");
  EXPECT_FALSE(find("Canvas/ControlsPage")->activeInHierarchy());
  EXPECT_TRUE(find("Canvas/SettingsDialog")->activeInHierarchy()) << "back on the settings panel";
}

TEST_F(Pages, FullScreenAndWindowSizeApplyAndAreStored) {
  open("Display");
  EXPECT_TRUE(find("Canvas/DisplayPage/Panel/Fullscreen/Switch/Off")->activeSelf());
  EXPECT_TRUE(find("Canvas/DisplayPage/Panel/WindowSize/Options/Size1/Selected")->activeSelf()) << "1280x720";
  press("Canvas/DisplayPage/Panel/Fullscreen/Switch");
  EXPECT_TRUE(DisplaySettings::fullscreen());
  EXPECT_EQ(keys::Fullscreen.get(), 1);
  EXPECT_TRUE(find("Canvas/DisplayPage/Panel/Fullscreen/Switch/On")->activeSelf());
  press("Canvas/DisplayPage/Panel/WindowSize/Options/Size3");
  EXPECT_EQ(keys::WindowWidth.get(), 1920);
  EXPECT_EQ(keys::WindowHeight.get(), 1080);
  auto asked = DisplaySettings::takeRequest();
  ASSERT_TRUE(asked);
  // The request carries the whole display state: choosing a size keeps the full screen chosen just
  // before.
  EXPECT_TRUE(asked->fullscreen);
  EXPECT_EQ(asked->width, 1920);
  EXPECT_TRUE(find("Canvas/DisplayPage/Panel/WindowSize/Options/Size3/Selected")->activeSelf());
  EXPECT_FALSE(find("Canvas/DisplayPage/Panel/WindowSize/Options/Size1/Selected")->activeSelf());
  // The window's own key (F11) while the page is up.
  DisplaySettings::report({false, 1920, 1080});
  // No button is pressed here; one frame is enough for the open page to pick up the reported
  // state.
  frames(1);
  EXPECT_TRUE(find("Canvas/DisplayPage/Panel/Fullscreen/Switch/Off")->activeSelf());
  press("Canvas/DisplayPage/Panel/Done");
  EXPECT_FALSE(find("Canvas/DisplayPage")->activeInHierarchy());
}

TEST_F(Pages, DynamicResolutionSwitchAppliesAndIsStored) {
  // The allowed flag is static, so it is put back by a destructor, which also runs if the test
  // returns early.
  struct Restore {
    ~Restore() { DynamicResolution::setAllowed(true); }
  } restore;
  DynamicResolution::setAllowed(true);
  open("Display");
  const std::string row = "Canvas/DisplayPage/Panel/DynamicResolution/Switch";
  EXPECT_TRUE(find(row + "/On")->activeSelf());
  EXPECT_FALSE(find(row + "/Off")->activeSelf());
  press(row);
  EXPECT_FALSE(DynamicResolution::allowed());
  EXPECT_EQ(keys::DynamicResolution.get(), 0);
  EXPECT_TRUE(find(row + "/Off")->activeSelf());
  EXPECT_FALSE(find(row + "/On")->activeSelf());
  press(row);
  EXPECT_TRUE(DynamicResolution::allowed());
  EXPECT_EQ(keys::DynamicResolution.get(), 1);
  EXPECT_TRUE(find(row + "/On")->activeSelf());
  // Switched off elsewhere (--dynamic-resolution 0) before the page opens: it opens showing that.
  DynamicResolution::setAllowed(false);
  press("Canvas/DisplayPage/Panel/Done");
  // Reopens the page in the same scene; calling open() would load the menu again.
  press("Canvas/SettingsDialog/Panel/Pages/Display");
  EXPECT_TRUE(find(row + "/Off")->activeSelf());
}

TEST(WindowSizeText, OnlyWholeSidesInRange) {
  struct Case {
    const char* text;
    std::optional<std::pair<int, int>> size;
  };
  // Both sides must be in range: 64 passes, while 63 is too small and 9000 too large. Spaces, a
  // missing side or anything after the second number reject the whole text.
  const Case cases[] = {{"1280x720", std::pair{1280, 720}},
                        {"64x64", std::pair{64, 64}},
                        {"63x100", std::nullopt},
                        {"1280 x 720", std::nullopt},
                        {"x720", std::nullopt},
                        {"9000x100", std::nullopt},
                        {"1280x720x1", std::nullopt},
                        {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(parseWindowSize(c.text), c.size) << c.text;
}

}  // namespace
}  // namespace sr::test
