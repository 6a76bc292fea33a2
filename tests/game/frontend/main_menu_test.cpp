// The main menu: start-up, screens, choices, links, pop-in, and its two dialogs.
#include <gtest/gtest.h>

#include <climits>

#include "engine/services/device.h"
#include "engine/ui/controls.h"
#include "game/core/prefs_keys.h"
#include "game/frontend/MainMenuButtonHandler.h"
#include "game/frontend/MainMenuDialogs.h"
#include "game/frontend/menu_calls.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

// Runs the main menu's handlers on a small hand-written scene and checks what a press leaves
// behind: active screens, stored preferences, the next scene, opened addresses and spawned
// dialogs. The scene holds just the objects the handlers refer to, with the dialogs as inactive
// templates that are copied when needed. A test first stores the preferences it wants found, then
// calls start(), since the start-up code reads and changes them. Scene changes and removed dialogs
// show up one frame after the press. The season test at the end uses the shipped menu instead,
// because this scene has no season buttons.
const char* kMenu = R"({"format": 1, "scene": "Menu", "objects": [
  {"name": "Main"}, {"name": "Mode"}, {"name": "Env", "active": false}, {"name": "Settings", "active": false},
  {"name": "B0"}, {"name": "B1"}, {"name": "B2"},
  {"name": "Handler", "components": [{"type": "MainMenuButtonHandler",
    "SettingDialogueBox": {"ref": "Settings"}, "MainMenuScreen": {"ref": "Main"},
    "ModeSelectionScreen": {"ref": "Mode"}, "EnvironmentSelectionScreen": {"ref": "Env"},
    "btns": [{"ref": "B0"}, {"ref": "B1"}, {"ref": "B2"}]}]},
  {"name": "Templates", "active": false, "children": [
    {"name": "ExitDialog", "components": [{"type": "ExitDialogButtonHandler"}]},
    {"name": "RateUsDialog", "components": [{"type": "RateUsButtonsHandler"}]}]},
  {"name": "Back", "components": [{"type": "MainMenuBackHandler", "exitDialogTemplate": {"ref": "Templates/ExitDialog"}}]},
  {"name": "Rate", "components": [{"type": "MainMenuRateUsHandler", "RateUsPrefeb": {"ref": "Templates/RateUsDialog"}}]}]})";

// Fixture for the menu tests. It resets the process-wide Device before and after each test, so
// that neither a platform nor a launcher set by one test is met by the next.
struct MainMenu : GameWorld {
  std::vector<std::string> opened;
  MainMenu() {
    Device::reset();
    // The app hands the device its identity; these tests stand in for it.
    DeviceSettings identity;
    // The platform keeps its default here. The rate-us test further down counts on that being the
    // desktop; the links test sets each platform itself.
    identity.identifier = "io.sirenroute.game";
    identity.productName = "Siren Route";
    Device::configure(identity);
    // Returning true reports the launch as started. The launcher holds a pointer to this fixture,
    // so it must not be called after the fixture is gone.
    Device::setLauncher(ProcessLauncher{nullptr, [this](const std::vector<std::string>& argv) {
                                          opened.push_back(argv.back());
                                          return true;
                                        }});
    // An empty scene under the name the handlers go through on their way to another one; without
    // it a hand-over would have nothing to load.
    world.content().addScene("Loading", R"({"format": 1, "scene": "Loading", "objects": []})");
  }
  ~MainMenu() override { Device::reset(); }
  // Loads the menu afresh and runs one frame so that the components' start-up code has run. It may
  // be called again within a test, which replaces the scene. It returns void because ASSERT_TRUE
  // can only be used in such a function.
  void start() {
    ASSERT_TRUE(loadText("Menu", kMenu));
    frames(1);
  }
  // Looked up on each call, so the reference is right again after a reload. A scene with the
  // handler must be loaded, since the result is dereferenced unchecked.
  MainMenuButtonHandler& menu() { return *world.find<MainMenuButtonHandler>(); }
  bool active(const char* path) { return find(path)->activeInHierarchy(); }
  // Counts open dialogs by name among the root objects. Copies are spawned as roots while the
  // templates sit under "Templates", so the templates are not counted; nor is a dialog already
  // marked for removal.
  int dialogs(const char* name) {
    int n = 0;
    for (SceneObject* root : world.roots())
      if (root->name() == name && !root->pendingDestroy()) ++n;
    return n;
  }
};

TEST_F(MainMenu, StartUpConsumesAFreshLaunchAndResetsFreeMode) {
  // Both are stored before start(), as the menu's start-up code is what has to clear them.
  keys::AppOpen.set(1);
  keys::FreeMode.set(1);
  start();
  EXPECT_EQ(keys::AppOpen.get(), 0);
  EXPECT_EQ(keys::FreeMode.get(), 0) << "free mode must be chosen again on every visit";
  EXPECT_TRUE(active("Main"));
  EXPECT_FALSE(active("Mode"));
  EXPECT_FALSE(active("Env")) << "the environment screen stays as the scene has it";
}

TEST_F(MainMenu, ScreensSwitchOnlyTheOnesEachButtonNames) {
  struct Case {
    void (MainMenuButtonHandler::*op)();
    // Expected state after the press. As the screens start active, true means only that the button
    // did not switch the screen off: the mode button leaves Env alone, the main-menu button closes
    // it.
    bool main, mode, env;
  };
  // Every screen starts active, so each case shows exactly what its button touches.
  const Case cases[] = {
      {&MainMenuButtonHandler::EnableModeSelectionScreen, false, true, true},
      {&MainMenuButtonHandler::EnableMainMenuScreen, true, false, false},
      {&MainMenuButtonHandler::EnableEnvironmentSelection, true, false, true},
      {&MainMenuButtonHandler::LevelBasedBtnPressed, true, false, true},
      {&MainMenuButtonHandler::FreemodeBtnPressed, true, false, true},
  };
  start();
  for (const Case& c : cases) {
    // Put back before each case, or the screens closed by one button would decide the result of
    // the next.
    for (const char* s : {"Main", "Mode", "Env"}) find(s)->setActive(true);
    (menu().*c.op)();
    EXPECT_EQ(active("Main"), c.main);
    EXPECT_EQ(active("Mode"), c.mode);
    EXPECT_EQ(active("Env"), c.env);
  }
}

TEST_F(MainMenu, ModeAndWeatherChoicesAreStored) {
  start();
  menu().FreemodeBtnPressed();
  EXPECT_EQ(keys::FreeMode.get(), 1);
  menu().LevelBasedBtnPressed();
  EXPECT_EQ(keys::FreeMode.get(), 0);
  // Sets the flag to 1 again after the level button cleared it, so the next check can tell "left
  // alone" from "cleared".
  menu().FreemodeBtnPressed();
  menu().freeModeButtonPressed("GamePlay");
  EXPECT_EQ(keys::FreeMode.get(), 1) << "the other free-mode button only clicks";
  menu().ChooseWeatherType(2);
  EXPECT_EQ(keys::WeatherType.get(), 2);
  EXPECT_TRUE(logged("2"));
}

TEST_F(MainMenu, ChoosingAnEnvironmentHandsOverToTheGarage) {
  start();
  // Leaves the main screen first; otherwise finding it active further down would prove nothing.
  menu().EnableModeSelectionScreen();
  menu().ChooseEnvironmentType(1);
  EXPECT_EQ(keys::EnvironmentType.get(), 1);
  EXPECT_TRUE(logged("1"));
  // The garage is not loaded directly: its name is stored as the target and the Loading scene is
  // opened, on the next frame.
  EXPECT_EQ(keys::SceneToLoad.get(), "VehicleSelection");
  EXPECT_TRUE(active("Main")) << "the leaving scene is put back on its main screen";
  frames(1);
  EXPECT_EQ(world.sceneName(), "Loading");
}

TEST_F(MainMenu, StartStoresLevelModeAndItsTarget) {
  keys::FreeMode.set(1);
  start();
  // start() has just reset the flag set above, so it is set once more; only then does the 0 below
  // come from the button.
  keys::FreeMode.set(1);
  menu().startButtonPressed("LevelSelection");
  EXPECT_EQ(keys::FreeMode.get(), 0);
  EXPECT_EQ(keys::SceneToLoad.get(), "LevelSelection");
  frames(1);
  EXPECT_EQ(world.sceneName(), "Loading");
}

TEST_F(MainMenu, LinksOpenThroughTheDeviceThePlatformsOwnPages) {
  // The store on a phone; a desktop has none, so "Rate us" and "More games" open the game's page there.
  struct Case {
    RuntimePlatform platform;
    std::string moreGames, rateUs;
  };
  const Case cases[] = {
      {RuntimePlatform::Android, menu::links().moreApps, "market://details?id=io.sirenroute.game"},
      {RuntimePlatform::IPhonePlayer, menu::links().moreApps, "market://details?id=io.sirenroute.game"},
      {RuntimePlatform::Desktop, "https://sirenroute.io/", "https://sirenroute.io/"},
  };
  start();
  for (const Case& c : cases) {
    // Changes the platform in a copy of the current settings, so the identifier that the store
    // address is built from stays.
    DeviceSettings s = Device::settings();
    s.platform = c.platform;
    Device::configure(s);
    opened.clear();
    menu().moreAppsButtonPressed();
    menu().rateUsButtonPressed();
    menu().PrivacyPolicy();
    // Stops the test if a press opened nothing or opened twice, since the three entries are
    // matched to the three presses by position.
    ASSERT_EQ(opened.size(), 3u) << runtimePlatformName(c.platform);
    EXPECT_EQ(opened[0], c.moreGames) << runtimePlatformName(c.platform);
    EXPECT_EQ(opened[1], c.rateUs) << runtimePlatformName(c.platform);
    EXPECT_EQ(opened[2], menu::links().privacyPolicy);
  }
  // links() gives access to shared settings, so the change would reach later tests. It is undone
  // two lines on, ahead of the assertions, because a failing ASSERT leaves the test at once.
  menu::links().desktopPage = "https://example.org/siren/";
  opened.clear();
  menu().rateUsButtonPressed();
  menu::links() = menu::Links{};
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://example.org/siren/") << "the desktop page is a setting too";
}

TEST_F(MainMenu, AnIdentifierThatIsNotAPackageNameOpensNoStorePage) {
  // The identifier is put into the store address as it stands, so characters with a meaning there
  // ("&", "=", "/", "#"), blanks and an empty name must give no address. The name accepted at the
  // end shows that dots, digits and an underscore are allowed.
  for (const char* id : {"io.x&y=1", "io.sirenroute/../evil", "", "io x", "io.x#frag"}) {
    DeviceSettings s;
    s.identifier = id;
    Device::configure(s);
    EXPECT_EQ(menu::storePageAddress(), "") << id;
  }
  EXPECT_TRUE(menu::isPlainAppIdentifier("io.sirenroute.game_2"));
}

TEST_F(MainMenu, RemoveAdsOnlyStoresTheFlag) {
  start();
  menu().RemoveAds();
  // The press is checked by what it leaves behind: the stored flag and one log line.
  EXPECT_EQ(keys::RemovedAds.get(), 1);
  EXPECT_TRUE(logged("Ads have been removed"));
}

TEST_F(MainMenu, SettingsOpensTheDialog) {
  start();
  menu().SettingsBtnPressed();
  EXPECT_TRUE(active("Settings"));
}

TEST_F(MainMenu, ButtonsPopInOneAfterAnotherToSixTenths) {
  start();
  auto scale = [&](const char* b) { return find(b)->localScale().x; };
  // Button k starts growing at 0.35 + 0.25 (k + 1) s and takes 0.3 s.
  advance(0.58);
  EXPECT_FLOAT_EQ(scale("B0"), 0.0f);
  advance(0.1);  // 0.68
  EXPECT_GT(scale("B0"), 0.0f);
  EXPECT_FLOAT_EQ(scale("B1"), 0.0f);
  advance(0.3);  // 0.98
  EXPECT_FLOAT_EQ(scale("B0"), 0.6f);
  EXPECT_GT(scale("B1"), 0.0f);
  EXPECT_FLOAT_EQ(scale("B2"), 0.0f);
  advance(1.0);
  for (const char* b : {"B0", "B1", "B2"}) EXPECT_FLOAT_EQ(scale(b), 0.6f) << b;
  // Called with the buttons at full size, so a zero one frame later can only come from the
  // restart.
  menu().AnimateBtns();
  frames(1);
  EXPECT_FLOAT_EQ(scale("B0"), 0.0f) << "a restart begins again from zero";
}

TEST_F(MainMenu, EachBackPressOpensAnExitDialogAndNoClosesOnlyItsOwn) {
  start();
  for (int press = 0; press < 2; ++press) {
    world.input().feedKey(Key::Escape, true);
    frames(1);
    // The key has to be let go for a frame, or the second round would be one long press instead of
    // a new one.
    world.input().feedKey(Key::Escape, false);
    frames(1);
  }
  EXPECT_EQ(dialogs("ExitDialog"), 2);
  // Two open dialogs still give 0.001: the slow scale is set, not multiplied for each dialog.
  EXPECT_DOUBLE_EQ(world.clock().timeScale, 0.001);
  // The newest root is the dialog opened last. Its No removes that one, and after the frame the
  // last root is the first dialog, which then gets the Yes.
  world.roots().back()->getComponent<ExitDialogButtonHandler>()->ExitNoPressed();
  frames(1);
  EXPECT_EQ(dialogs("ExitDialog"), 1);
  EXPECT_DOUBLE_EQ(world.clock().timeScale, 1.0) << "the other dialog stays open, the game runs on";
  EXPECT_FALSE(Device::quitRequested());
  world.roots().back()->getComponent<ExitDialogButtonHandler>()->ExitYesPressed();
  EXPECT_TRUE(logged("Quitting Application"));
  EXPECT_TRUE(Device::quitRequested());
}

TEST_F(MainMenu, RateUsComesOnEveryThirdStart) {
  struct Case {
    // The count found at start-up; nothing means that the key was never stored, which counts as 0.
    std::optional<int> stored;
    bool shown;
    int after;
  };
  // The count goes up by one and the dialog comes when it reaches exactly 3, which also puts it
  // back to 0. So 2 shows it, while 5 becomes 6 without showing, and INT_MAX stays where it is
  // instead of overflowing.
  const Case cases[] = {
      {std::nullopt, false, 1}, {1, false, 2}, {2, true, 0}, {5, false, 6}, {-1, false, 0}, {INT_MAX, false, INT_MAX},
  };
  for (const Case& c : cases) {
    // -99 labels the case with nothing stored; no case uses it as a count.
    SCOPED_TRACE(c.stored ? *c.stored : -99);
    MemoryPrefStore fresh;
    // Each case reads and writes its own empty store, so a count left by the case before cannot be
    // found.
    Prefs::Scope scope(fresh);
    // The case that shows the dialog leaves the scale at 0.001; it is put back so that the next
    // case is checked against its own effect.
    world.setTimeScale(1.0);
    if (c.stored) keys::MainmenuRateusCount.set(*c.stored);
    start();
    EXPECT_EQ(dialogs("RateUsDialog"), c.shown ? 1 : 0);
    EXPECT_DOUBLE_EQ(world.clock().timeScale, c.shown ? 0.001 : 1.0);
    EXPECT_EQ(keys::MainmenuRateusCount.get(), c.after);
  }
}

TEST_F(MainMenu, RateUsYesStoresTheRefusalOfFurtherOffersAndKeepsTheDialog) {
  // One short of the third start, so start() below brings the dialog up.
  keys::MainmenuRateusCount.set(2);
  start();
  auto* dialog = world.roots().back()->getComponent<RateUsButtonsHandler>();
  ASSERT_NE(dialog, nullptr);
  dialog->RateUsYesPressed();
  frames(1);
  // 5 lies beyond the 3 that triggers the offer. Since the count only goes up from there, the next
  // starts give 6, 7 and so on, and the question stays away.
  EXPECT_EQ(keys::MainmenuRateusCount.get(), 5);
  EXPECT_EQ(keys::GameplayRateUsCount.get(), 5);
  EXPECT_DOUBLE_EQ(world.clock().timeScale, 1.0);
  EXPECT_EQ(dialogs("RateUsDialog"), 1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], menu::links().desktopPage) << "the desktop opens the game's page, not a store address";
  // Yes leaves the dialog standing; it takes No to remove it.
  world.roots().back()->getComponent<RateUsButtonsHandler>()->RateUsNoPressed();
  frames(1);
  EXPECT_EQ(dialogs("RateUsDialog"), 0);
}

}  // namespace
}  // namespace sr::test

namespace sr::test {
namespace {

// The shipped weather panel: its season buttons store the season, which a first launch leaves unstored.
TEST_F(MainMenu, TheSeasonIsStoredOnlyWhenThePlayerPicksOne) {
  ASSERT_TRUE(loadShipped("MainMenu"));
  frames(2);
  // Asks for the key itself, because reading the value would give a default and hide whether
  // anything was stored.
  EXPECT_FALSE(prefs.hasKey("SelectedSeason")) << "a first launch stores no season";
  find("Canvas/EnvironmentSelectionScreen")->setActive(true);
  frames(1);
  EXPECT_FALSE(prefs.hasKey("SelectedSeason")) << "opening the panel stores nothing either";
  const std::string row = "Canvas/EnvironmentSelectionScreen/SeasonRow/Season";
  EXPECT_TRUE(find(row + "0/Selected")->activeSelf()) << "with none stored, snow is what applies";
  // Ends with 0, the season that is also marked when none is stored. Coming from 1, it must really
  // be written and marked to pass.
  for (int season : {2, 1, 0}) {
    SCOPED_TRACE(testing::Message() << "season " << season);
    SceneObject* button = find(row + std::to_string(season));
    ASSERT_NE(button, nullptr);
    button->getComponent<Button>()->press();
    // The value and the row's marks are checked after the press without a frame in between, so
    // both have to change within the press.
    EXPECT_EQ(keys::SelectedSeason.get(), season);
    for (int other = 0; other < 3; ++other)
      EXPECT_EQ(find(row + std::to_string(other) + "/Selected")->activeSelf(), other == season)
          << "the row marks the chosen season only";
  }
}

}  // namespace
}  // namespace sr::test
