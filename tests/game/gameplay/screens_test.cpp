// The gameplay screens: pause and result buttons, dialogs, the fader and the
// demonstration path.
#include "gameplay_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

// Presses the buttons of the gameplay screens and checks stored preferences, time scale, active
// objects and the scene that follows. ScreensWorld::start() adds these objects to the common
// gameplay scene and runs one frame, so it comes before any access to the components. Buttons that
// leave the level store their target in "SceneToLoad" and go to "Loading", which is an empty scene
// here, so the tests can see the handover halfway. The fader and the demonstration path are
// followed by advancing time and sampling them.
const char* kScreenObjects = R"(,
  {"name": "Buttons", "components": [
    {"type": "GamePlayButtonHandler", "pauseScreen": {"ref": "Pause"}},
    {"type": "ObjectiveScreenDisabler", "ObjectiveScreen": {"ref": "UI/Objective"}},
    {"type": "GameplayKeyDisabler", "KeyScreen": {"ref": "Keys"}},
    {"type": "GamePlayRateUsHandler", "RateUsPrefeb": {"template": "TestRateUs"}}]},
  {"name": "Pause", "active": false}, {"name": "Keys", "active": false},
  {"name": "Tip", "components": [{"type": "BlackoutImageHandler"}]},
  {"name": "Path", "components": [{"type": "DemoPathShowing", "GlowingArrow": {"ref": "Path/Marker"},
      "PathArrows": [{"ref": "Path/A0"}, {"ref": "Path/A1"}, {"ref": "Path/A2"}]}],
    "children": [{"name": "Marker"}, {"name": "A0", "position": [0, 0, 0]}, {"name": "A1", "position": [0, 0, 5]},
                 {"name": "A2", "position": [0, 0, 10], "rotation": [0, 90, 0]}]}
]})";

struct ScreensWorld : GameplayWorld {
  // The template creates an object called "RateUs", the name by which the dialog test finds it.
  ScreensWorld() { addTestTemplate("TestRateUs", R"({"name": "RateUs"})"); }
  void start(bool withPauseScreen = true) {
    std::string scene = kGameplayScene;
    // Cuts off the closing brackets of the object list and the scene. kScreenObjects starts with a
    // comma and brings its own brackets, so the joined text is valid JSON again.
    scene.erase(scene.rfind("]}"));
    std::string extra = kScreenObjects;
    // 31 is the exact length of the text being replaced. If that text changes here or in
    // kScreenObjects, both the search string and the number must follow.
    if (!withPauseScreen) extra.replace(extra.find(R"("pauseScreen": {"ref": "Pause"})"), 31, R"("pauseScreen": null)");
    scene += extra;
    world.content().addScene("Loading", R"({"format": 1, "scene": "Loading", "objects": []})");
    ASSERT_TRUE(loadText("Screens", scene));
    frames(1);
  }
  GamePlayButtonHandler& buttons() { return *find("Buttons")->getComponent<GamePlayButtonHandler>(); }
  FadeInandFadeOut& fader() { return *find("Fader")->getComponent<FadeInandFadeOut>(); }
};

struct NextCase {
  const char* what;
  int environment;
  int total;  // stored "TotalLevels"; -1 for none
  int stored;
  const char* key;
  int expected;
};

class NextLevel : public ScreensWorld, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextLevel, StoresTheClampedNextLevelAndGoesThroughLoading) {
  const NextCase& c = GetParam();
  keys::EnvironmentType.set(c.environment);
  if (c.total >= 0) keys::TotalLevels.set(c.total);
  start();
  // Written after start(), so the button finds exactly this value whatever loading the scene did
  // with the key.
  prefs.setInt(c.key, c.stored);
  // A slowed clock makes the check for 1.0 below meaningful: the button has to restore normal
  // speed before it leaves.
  world.setTimeScale(0.01);
  buttons().NextLevelBtnClicked();
  EXPECT_EQ(prefInt(c.key), c.expected) << c.what;
  EXPECT_EQ(prefs.getString("SceneToLoad", ""), "GamePlay");
  frames(1);
  EXPECT_EQ(world.sceneName(), "Loading");
  EXPECT_DOUBLE_EQ(world.clock().timeScale, 1.0);
}

// The result is stored + 1, held to at most total - 1 and then to at least 0. With five levels, 4
// gives 5 and is cut to 4; -3 gives -2 and is raised to 0. With a total of 0 the upper limit would
// be -1, and level 0 still wins.
INSTANTIATE_TEST_SUITE_P(
    Table, NextLevel,
    ::testing::Values(NextCase{"next of five", 0, 5, 2, "SelectedLevel", 3},
                      NextCase{"last of five is replayed", 0, 5, 4, "SelectedLevel", 4},
                      NextCase{"no total: ten levels", 1, -1, 8, "SelectedLevelNew", 9},
                      NextCase{"no total: stays below ten", 1, -1, 9, "SelectedLevelNew", 9},
                      NextCase{"negative store", 2, 5, -3, "SelectedLevelNew2", 0},
                      NextCase{"unknown environment uses the terrain key", 6, 5, 1, "SelectedLevelNew2", 2},
                      NextCase{"a total of zero still leaves level 0", 0, 0, 3, "SelectedLevel", 0}));

TEST_F(ScreensWorld, PauseSlowsTheGameStopsThePacingAndResumeRestartsIt) {
  start();
  buttons().PauseBtnClicked();
  EXPECT_TRUE(active("Pause"));
  EXPECT_NEAR(world.clock().timeScale, 0.001, 1e-7);
  EXPECT_TRUE(logged("Avertisment timer has stopped!"));
  EXPECT_FALSE(gc().advirtismentTimer.isRunning);
  // Lets real time pass during the pause, so that the start time checked below can only come from
  // a restart of the timer.
  advance(3.0);
  buttons().ResumeBtnClicked();
  EXPECT_FALSE(active("Pause"));
  EXPECT_DOUBLE_EQ(world.clock().timeScale, 1.0);
  EXPECT_TRUE(gc().advirtismentTimer.isRunning);
  EXPECT_NEAR(gc().advirtismentTimer.startTime, world.clock().realTime, 1e-3);
}

TEST_F(ScreensWorld, PauseWithoutItsScreenIsReportedAndStillPauses) {
  start(false);
  buttons().PauseBtnClicked();
  EXPECT_TRUE(logged("Pause Screen Missing!!!"));
  EXPECT_NEAR(world.clock().timeScale, 0.001, 1e-7);
  buttons().ResumeBtnClicked();
  // Resume needs the same screen and reports it again, which makes two lines in all.
  EXPECT_EQ(logCount("Pause Screen Missing!!!"), 2);
  EXPECT_DOUBLE_EQ(world.clock().timeScale, 1.0);
}

TEST_F(ScreensWorld, RestartAndHomeHandOverThroughLoading) {
  struct Case {
    void (GamePlayButtonHandler::*press)();
    const char* target;
  } cases[] = {{&GamePlayButtonHandler::RestartBtnClicked, "GamePlay"},
               {&GamePlayButtonHandler::BackToHomeBtnClicked, "MainMenu"}};
  for (const Case& c : cases) {
    // Loaded again for each button, because the previous press left the world in "Loading".
    start();
    world.setTimeScale(0.01);
    (buttons().*c.press)();
    EXPECT_EQ(prefs.getString("SceneToLoad", ""), c.target);
    frames(1);
    EXPECT_EQ(world.sceneName(), "Loading");
    EXPECT_DOUBLE_EQ(world.clock().timeScale, 1.0);
  }
}

TEST_F(ScreensWorld, DialogsShowAndHide) {
  start();
  EXPECT_TRUE(active("Keys"));  // shown before the first frame
  find("Buttons")->getComponent<GameplayKeyDisabler>()->DisbletheKeyScreen();
  EXPECT_FALSE(active("Keys"));
  // Switched on by the test, so that the button has something to hide.
  find("UI/Objective")->setActive(true);
  find("Buttons")->getComponent<ObjectiveScreenDisabler>()->OnStartButtonClicked();
  EXPECT_FALSE(active("UI/Objective"));
  find("Tip")->getComponent<BlackoutImageHandler>()->Hide();
  EXPECT_FALSE(active("Tip"));
  find("Buttons")->getComponent<GamePlayRateUsHandler>()->showRateUsDialog();
  EXPECT_NE(find("RateUs"), nullptr);
  // Showing the dialog slows the game to the same scale as the pause button does.
  EXPECT_NEAR(world.clock().timeScale, 0.001, 1e-7);
}

TEST_F(ScreensWorld, FadeToBlackRaisesTheAlphaOverAboutASecond) {
  start();
  fader().StartFadingIn();
  EXPECT_TRUE(active("UI/Black"));
  // Checked before any frame runs: the image is switched on fully transparent, so the screen does
  // not jump to black.
  EXPECT_FLOAT_EQ(fader().alpha(), 0.0f);
  advance(0.5);
  EXPECT_NEAR(fader().alpha(), 0.5f, 0.05f);
  advance(0.6);
  EXPECT_GT(fader().alpha(), 0.95f);
  EXPECT_LE(fader().alpha(), 1.0f);
  // Only the alpha moves during the fade; the colour itself stays black.
  EXPECT_EQ(find("UI/Black")->getComponent<Image>()->color.r, 0.0f);
  advance(1.0);
  EXPECT_TRUE(active("UI/Black"));  // stays black until faded back
}

TEST_F(ScreensWorld, FadeBackStartsAfterATenthAndHidesTheImageTwoSecondsLater) {
  start();
  fader().StartFadingIn();
  advance(0.5);
  fader().StartFadingOut();  // the two run side by side
  advance(0.15);
  // The fade to black alone would have reached only about 0.65 by now. A value above 0.8 shows
  // that the way back starts from nearly full black, not from the alpha reached so far.
  EXPECT_GT(fader().alpha(), 0.8f);
  advance(1.2);
  EXPECT_TRUE(active("UI/Black"));
  // The image is still active 1.35 s after StartFadingOut() and must be gone by 2.05 s.
  advance(0.7);
  EXPECT_FALSE(active("UI/Black"));
}

TEST_F(ScreensWorld, DemoPathStepsOneArrowASecondAndStartsOver) {
  start();
  EXPECT_TRUE(logged("PathArrows are3"));
  SceneObject* marker = find("Path/Marker");
  EXPECT_NEAR(marker->position().z, 0.0f, 1e-4);
  // The marker sits 0.001 above the arrow, whose own y is 0.
  EXPECT_NEAR(marker->position().y, 0.001f, 1e-5);
  advance(1.0);
  EXPECT_NEAR(marker->position().z, 5.0f, 1e-4);
  advance(1.0);
  EXPECT_NEAR(marker->position().z, 10.0f, 1e-4);
  // The marker takes over the arrow's rotation as well as its position; A2 is the only arrow that
  // is turned.
  EXPECT_NEAR(marker->eulerAngles().y, 90.0f, 1e-2);
  advance(1.0);
  EXPECT_NEAR(marker->position().z, 0.0f, 1e-4);
}

TEST_F(ScreensWorld, DemoPathWithoutArrowsEndsQuietly) {
  start();
  auto* path = find("Path")->getComponent<DemoPathShowing>();
  path->PathArrows.clear();
  // Called by hand because start() has already run it with three arrows, and the emptied list has
  // to go through the same beginning.
  path->onFirstFrame();
  advance(2.0);
  EXPECT_TRUE(logged("PathArrows are0"));
}

}  // namespace
}  // namespace sr::test
