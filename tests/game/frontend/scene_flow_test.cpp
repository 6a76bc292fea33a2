// The splash hand-over, the timed loading scene and the surviving scene settings.
#include <gtest/gtest.h>

#include "engine/ui/graphic.h"
#include "game/core/prefs_keys.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/LoadingManager.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

// Follows scene changes over time: the splash into the menu, the loading scene into its target,
// and a settings object across several loads. The fixture registers tiny stand-alone scenes under
// the real names, so the world can load them by name. Most loading tests store the target first
// and then load "Loading", because the sequence takes the name from the preferences when it
// starts. The clock is then stopped shortly before and shortly after the expected change, which
// pins down the wait from both sides.
std::string plainScene(const std::string& name) {
  return R"({"format": 1, "scene": ")" + name + R"(", "objects": [{"name": "Marker"}]})";
}

// A loading scene as shipped, cut down to the line the sequence fills.
const char* kLoading = R"({"format": 1, "scene": "Loading", "objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"name": "Line", "components": [{"type": "RectTransform"}, {"type": "Image", "fillAmount": 0.4}]}]},
  {"name": "Manager", "components": [{"type": "LoadingManager", "LoadingLine": {"ref": "Canvas/Line"}}]}]})";

struct SceneFlow : GameWorld {
  SceneFlow() {
    for (const char* s : {"MainMenu", "GamePlay", "LevelSelection", "VehicleSelection", "Splash2"})
      world.content().addScene(s, plainScene(s));
    // Registered apart from the others because it needs the manager and the line, not just a
    // marker.
    world.content().addScene("Loading", kLoading);
  }
  // Call this only while the loading scene is up: the target scenes hold nothing but Marker.
  float line() { return find("Canvas/Line")->getComponent<Image>()->fillAmount(); }
  // Both the level and the whole text must match; a part of a line is not enough.
  bool logged(LogLevel level, const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const LogLine& l) { return l.level == level && l.text == text; });
  }
};

TEST_F(SceneFlow, LoadingHoldsTheTargetForItsFixedWait) {
  struct Case {
    const char* target;
    double wait;
  };
  for (const Case c :
       {Case{"GamePlay", 12}, Case{"MainMenu", 8}, Case{"LevelSelection", 8}, Case{"VehicleSelection", 8}}) {
    SCOPED_TRACE(c.target);
    keys::SceneToLoad.set(c.target);
    ASSERT_TRUE(world.loadSceneNow("Loading"));
    frames(1);
    // The scene sets the line to 0.4, so a value near zero shows that the sequence emptied it.
    EXPECT_LT(line(), 0.01f) << "the line starts empty";
    // For GamePlay this stops at about 11.75 s and the next step at about 12.25 s, so the change
    // must fall around 12 s. For the 8 s targets the stops are 7.75 and 8.25 s.
    advance(c.wait - 0.25);
    EXPECT_EQ(world.sceneName(), "Loading") << "the target is held until the wait is over";
    EXPECT_GT(line(), 0.9f);
    advance(0.5);
    EXPECT_EQ(world.sceneName(), c.target);
    // This line comes at error level on a successful run too, so its presence does not mean that
    // the load failed.
    EXPECT_TRUE(logged(LogLevel::Error, std::string("wHAT IS scene name ") + c.target));
  }
}

TEST_F(SceneFlow, WithNothingStoredTheLoadingSceneLoadsGamePlay) {
  ASSERT_TRUE(world.loadSceneNow("Loading"));
  // 11.8 s and then 12.2 s bracket the 12 s wait of GamePlay.
  advance(11.8);
  EXPECT_EQ(world.sceneName(), "Loading");
  advance(0.4);
  EXPECT_EQ(world.sceneName(), "GamePlay");
}

TEST_F(SceneFlow, ATargetStoredAsANumberIsReadAsGamePlayWithAWarning) {
  // Written straight to the store, past the text key, to get a value of the wrong kind under that
  // name.
  prefs.setInt("SceneToLoad", 3);
  ASSERT_TRUE(world.loadSceneNow("Loading"));
  advance(12.2);
  EXPECT_EQ(world.sceneName(), "GamePlay");
  EXPECT_TRUE(logged(LogLevel::Warning, "Stored SceneToLoad is of kind int, not text; read as GamePlay"));
}

TEST_F(SceneFlow, AnUnknownTargetKeepsTheLoadingSceneWithAnEmptyLine) {
  // Names the loading scene refuses, a scene that exists among them.
  for (const char* target : {"Splash2", "gameplay", "", "Loading", "../MainMenu"}) {
    SCOPED_TRACE(target);
    keys::SceneToLoad.set(target);
    ASSERT_TRUE(world.loadSceneNow("Loading"));
    // Well past the longest wait, 12 s, so a target that was merely late would have loaded by now.
    advance(20);
    EXPECT_EQ(world.sceneName(), "Loading");
    EXPECT_FLOAT_EQ(line(), 0.0f);
    EXPECT_TRUE(logged(LogLevel::Error, std::string("wHAT IS scene name ") + target));
  }
}

TEST_F(SceneFlow, TheWaitCountsRealTimeWhateverTheTimeScale) {
  keys::SceneToLoad.set("GamePlay");
  ASSERT_TRUE(world.loadSceneNow("Loading"));
  frames(1);
  world.setTimeScale(0.001);
  // advance counts real seconds. At this scale 11.5 s are only 0.0115 s of game time, so a line
  // driven by game time would still be almost empty.
  advance(11.5);
  EXPECT_GT(line(), 0.9f) << "the line follows real time too";
  advance(0.7);
  EXPECT_EQ(world.sceneName(), "GamePlay");
}

TEST_F(SceneFlow, LoadSceneRestartsTheSequenceWithItsArgument) {
  keys::SceneToLoad.set("GamePlay");
  ASSERT_TRUE(world.loadSceneNow("Loading"));
  advance(2);
  // The 8 s wait for MainMenu counts from this call. Had the first 2 s been kept, the change would
  // come after 6 s, before the check at 7.7 s.
  world.find<LoadingManager>()->LoadScene("MainMenu");
  advance(7.7);
  EXPECT_EQ(world.sceneName(), "Loading");
  advance(0.5);
  EXPECT_EQ(world.sceneName(), "MainMenu");
}

TEST_F(SceneFlow, TheSplashHandsOverAfterOneSecondAndMarksAFreshLaunch) {
  ASSERT_TRUE(loadText("Splash", R"({"format": 1, "scene": "Splash", "objects": [
    {"name": "Splash", "components": [{"type": "SplashHandler"}]}]})"));
  // 0.9 s and then 1.1 s bracket the one second wait.
  advance(0.9);
  EXPECT_EQ(world.sceneName(), "Splash");
  // The key is written at the hand-over, not when the splash loads.
  EXPECT_FALSE(prefs.hasKey("AppOpen"));
  advance(0.2);
  EXPECT_EQ(world.sceneName(), "MainMenu");
  EXPECT_EQ(keys::AppOpen.get(), 1);
}

TEST_F(SceneFlow, GameSettingsSurviveLoadsAndTheNewestCopyAnswers) {
  const std::string withSettings = R"({"format": 1, "scene": "Menu", "objects": [
    {"name": "Settings", "components": [{"type": "GameSettings"}]}]})";
  ASSERT_TRUE(loadText("Menu", withSettings));
  GameSettings* first = GameSettings::Instance.tryGet();
  ASSERT_NE(first, nullptr);
  // The scene text sets no fields, so these are the component's own defaults.
  EXPECT_FLOAT_EQ(first->pausedTimeScale, 0.001f);
  EXPECT_FLOAT_EQ(first->resumedTimeScale, 1.0f);
  EXPECT_EQ(first->gamePlaySceneName, "GamePlay");
  EXPECT_EQ(first->homeSceneName, "MainMenu");
  EXPECT_EQ(first->loadingSceneName, "Loading");
  EXPECT_EQ(first->garageSceneName, "VehicleSelection");

  ASSERT_TRUE(world.loadSceneNow("GamePlay"));
  EXPECT_EQ(GameSettings::Instance.tryGet(), first) << "it survives a load";
  // The constructor does not register "Menu"; this relies on loadText having made the scene
  // loadable by name.
  ASSERT_TRUE(world.loadSceneNow("Menu"));
  EXPECT_EQ(world.findAll<GameSettings>().size(), 2u) << "a copy is added on each visit";
  // first is still alive here, since it survives loads; the copy that came with this visit now
  // answers in its place.
  EXPECT_NE(GameSettings::Instance.tryGet(), first);
  EXPECT_NE(GameSettings::Instance.tryGet(), nullptr);
}

}  // namespace
}  // namespace sr::test
