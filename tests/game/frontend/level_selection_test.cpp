// The level list, its locks and totals, and the selection screen's panels and exits.
#include <gtest/gtest.h>

#include "engine/ui/controls.h"
#include "game/core/prefs_keys.h"
#include "game/frontend/LevelManager.h"
#include "game/frontend/MyUtilityFunctionsHandler.h"
#include "game/frontend/SelectionScreensManager.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;
using CustomAdsPackage::LevelManager;

// Builds n toggles named L0 to L(n-1), separated by commas. The order of the children is part of
// the contract: the lock overlay is found as the third child, index 2, not by its name.
std::string levelButtons(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (i) out += ",";
    out += R"({"name": "L)" + std::to_string(i) + R"(", "components": [{"type": "Toggle"}],
      "children": [{"name": "Number"}, {"name": "Frame"}, {"name": "Lock"}]})";
  }
  return out;
}

// Puts the list, the panels, two car toggles and both managers into one scene, linked by
// references. Two cars make 0 and 1 the valid car indexes.
std::string selectionScene(int levels) {
  return R"({"format": 1, "scene": "Levels", "objects": [
    {"name": "Levels", "children": [)" +
         levelButtons(levels) + R"(]},
    {"name": "Notice", "active": false}, {"name": "LevelPanel"}, {"name": "CarPanel"}, {"name": "ModePanel"},
    {"name": "Car0", "components": [{"type": "Toggle"}]}, {"name": "Car1", "components": [{"type": "Toggle"}]},
    {"name": "Screens", "components": [{"type": "SelectionScreensManager", "noticeScreen": {"ref": "Notice"},
      "levelSelectionPanel": {"ref": "LevelPanel"}, "carSelectionPanel": {"ref": "CarPanel"},
      "gameModePanel": {"ref": "ModePanel"}, "carButtonsArray": [{"ref": "Car0"}, {"ref": "Car1"}]}]},
    {"name": "Manager", "components": [{"type": "LevelManager", "levelsParent": {"ref": "Levels"},
      "screensManager": {"ref": "Screens"}}]}]})";
}

struct LevelSelection : GameWorld {
  // Leaving the screen loads "Loading" by name, so the scene must be known to the content before a
  // test presses a leaving button.
  LevelSelection() { world.content().addScene("Loading", R"({"format": 1, "scene": "Loading", "objects": []})"); }
  // Runs one frame after loading, in which the manager sets the locks, stores the totals and
  // resets the selected level. Values a test wants kept from that reset have to be stored
  // afterwards.
  void open(int levels = 10) {
    ASSERT_TRUE(loadText("Levels", selectionScene(levels)));
    frames(1);
  }
  SelectionScreensManager& screens() { return *world.find<SelectionScreensManager>(); }
  // "o" open, "x" locked, per level.
  std::string locks(int levels = 10) {
    std::string out;
    for (int i = 0; i < levels; ++i) {
      SceneObject* b = find("Levels/L" + std::to_string(i));
      const bool pressable = b->getComponent<Toggle>()->interactable;
      const bool lockShown = b->child(2)->activeSelf();
      // A level counts as open or locked only when the toggle and the overlay agree. A mismatch
      // becomes "?", which no lock string expects except the one for the unknown environment.
      out += pressable && !lockShown ? 'o' : !pressable && lockShown ? 'x' : '?';
    }
    return out;
  }
};

// The result has one entry per direct child. With B inactive, A and C move to the front and an
// empty entry fills the end: "AC-". The grandchild never appears, and callers must check entries
// before using them.
TEST_F(LevelSelection, ChildCollectionTakesActiveChildrenFirstThenEmptyEntries) {
  ASSERT_TRUE(loadText("Tree", R"({"format": 1, "scene": "Tree", "objects": [{"name": "P", "children": [
    {"name": "A", "children": [{"name": "Grandchild"}]}, {"name": "B", "active": false}, {"name": "C"}]}]})"));
  Ref<SceneObject> parent(find("P"));
  auto names = [](const std::vector<Ref<SceneObject>>& list) {
    std::string out;
    for (const auto& r : list) out += r ? r->name() : std::string("-");
    return out;
  };
  EXPECT_EQ(names(MyUtilityFunctionsHandler::GetAllChildSceneObjects(parent, false)), "AC-");
  EXPECT_EQ(names(MyUtilityFunctionsHandler::GetAllChildSceneObjects(parent, true)), "ABC");
  // Its own flag counts, not its parents': a child of an inactive parent is still taken.
  parent->setActive(false);
  EXPECT_EQ(names(MyUtilityFunctionsHandler::GetAllChildSceneObjects(parent, false)), "AC-");
}

// A counter of n opens levels 0 to n: 3 gives four open levels, and 9 is enough for all ten. Level
// 0 is open even with no progress, and a counter above the list's end opens no more than exists.
TEST_F(LevelSelection, LocksFollowTheUnlockCounterOfTheChosenEnvironment) {
  struct Case {
    int environment;
    const char* key;
    // No value stands for no progress in the village, the only environment with such a case; the
    // code below then stores 0.
    std::optional<int> counter;
    const char* expected;
  };
  const Case cases[] = {
      {0, "UnlockedLevelsCount", std::nullopt, "oxxxxxxxxx"}, {0, "UnlockedLevelsCount", 3, "ooooxxxxxx"},
      {0, "UnlockedLevelsCount", 10, "oooooooooo"},           {0, "UnlockedLevelsCount", 25, "oooooooooo"},
      {1, "UnlockedLevelsCountNew", 1, "ooxxxxxxxx"},         {2, "UnlockedLevelsTerrainCountNew", 9, "oooooooooo"},
      {0, "UnlockedLevelsCount", -4, "oxxxxxxxxx"},  // hand-edited: read as no progress
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.counter.value_or(-99)));
    MemoryPrefStore fresh;
    Prefs::Scope scope(fresh);
    // Must be stored before open(), since the locks are set during start-up.
    keys::EnvironmentType.set(c.environment);
    // The other environments' counters must not matter.
    for (const IntKey& k :
         {keys::UnlockedLevelsCount, keys::UnlockedLevelsCountNew, keys::UnlockedLevelsTerrainCountNew})
      k.set(7);
    // Overwrites only the counter under test and leaves the other two at 7. Reading the wrong one
    // would open eight levels, a count that no case expects.
    if (c.counter) Prefs::current().setInt(c.key, *c.counter);
    else keys::UnlockedLevelsCount.set(0);
    open();
    EXPECT_EQ(locks(), c.expected);
  }
  EXPECT_TRUE(logged("Stored UnlockedLevelsCount -4 is below 0; read as 0"));
}

// The totals go to all three environments' keys, whichever is current, while the reset of the
// selected level is limited to the current one. With environment 1 chosen, the 6 becomes 0 and the
// 4 stays.
TEST_F(LevelSelection, StartUpStoresTheTotalsEverywhereAndSelectsLevelZero) {
  keys::EnvironmentType.set(1);
  keys::SelectedLevelNew.set(6);
  keys::SelectedLevel.set(4);
  open(10);
  for (const IntKey& k : {keys::TotalLevels, keys::TotalLevelsNew, keys::TotalTerrainLevelsNew}) EXPECT_EQ(k.get(), 10);
  EXPECT_TRUE(logged("totalLevels10"));
  EXPECT_TRUE(logged("Total New Levels are10"));
  EXPECT_TRUE(logged("Total New Terrain Levels are10"));
  EXPECT_EQ(keys::SelectedLevelNew.get(), 0);
  EXPECT_EQ(keys::SelectedLevel.get(), 4) << "only the current environment's level is reset";
}

// With environment 5 there is no key set, so neither locks nor selection are handled. There is no
// fallback to the terrain keys here, which the last check confirms by SelectedLevelNew2 being
// absent.
TEST_F(LevelSelection, AnUnknownEnvironmentLeavesTheButtonsAsDesigned) {
  keys::EnvironmentType.set(5);
  keys::SelectedLevel.set(3);
  open(4);
  EXPECT_EQ(locks(4), "????") << "every lock shown, every button pressable";
  world.find<LevelManager>()->selectLevel(2);
  EXPECT_EQ(keys::SelectedLevel.get(), 3);
  EXPECT_FALSE(prefs.hasKey("SelectedLevelNew2"));
}

// The environment is changed after the screen has opened, and the level must still land under the
// new key. This shows that the environment is read at the press and not remembered from start-up.
TEST_F(LevelSelection, SelectLevelStoresUnderTheEnvironmentsKey) {
  const std::pair<int, IntKey> cases[] = {
      {0, keys::SelectedLevel}, {1, keys::SelectedLevelNew}, {2, keys::SelectedLevelNew2}};
  open();
  for (const auto& [environment, key] : cases) {
    keys::EnvironmentType.set(environment);
    world.find<LevelManager>()->selectLevel(7);
    EXPECT_EQ(key.get(), 7) << key.name;
  }
}

// A missing overlay must not end the loop over the buttons. With a counter of 1, levels 0 and 1
// are open, and the locks of 2 and 3 come after the broken button.
TEST_F(LevelSelection, AButtonWithoutItsLockStillLocksTheRest) {
  keys::UnlockedLevelsCount.set(1);
  const std::string scene = selectionScene(4);
  // Level 1 (open) loses its lock overlay; levels 2 and 3 must still be locked.
  std::string broken = scene;
  // Must match the text from levelButtons() character for character, line break and indentation
  // included. Without a match, find() returns npos and replace() throws.
  const std::string l1 = R"("name": "L1", "components": [{"type": "Toggle"}],
      "children": [{"name": "Number"}, {"name": "Frame"}, {"name": "Lock"}])";
  broken.replace(broken.find(l1), l1.size(), R"("name": "L1", "components": [{"type": "Toggle"}])");
  ASSERT_TRUE(loadText("Broken", broken));
  frames(1);
  EXPECT_TRUE(logged("Level button \"Levels/L1\" has no lock overlay (third child)"));
  EXPECT_FALSE(find("Levels/L2")->getComponent<Toggle>()->interactable);
  EXPECT_FALSE(find("Levels/L3")->getComponent<Toggle>()->interactable);
}

// Free drive depends on the village's counter alone, and opens from 5. In the case of environment
// 1 with 4 in the village, the 9 elsewhere does not help.
TEST_F(LevelSelection, FreeDriveOpensAtTheVillageThreshold) {
  struct Case {
    int environment, villageCounter, otherCounter;
    bool opens;
  };
  const Case cases[] = {{0, 4, 0, false}, {0, 5, 0, true}, {1, 4, 9, false}, {1, 6, 0, true}, {2, 0, 9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.environment) + "/" + std::to_string(c.villageCounter));
    MemoryPrefStore fresh;
    Prefs::Scope scope(fresh);
    keys::EnvironmentType.set(c.environment);
    keys::UnlockedLevelsCount.set(c.villageCounter);
    keys::UnlockedLevelsCountNew.set(c.otherCounter);
    keys::UnlockedLevelsTerrainCountNew.set(c.otherCounter);
    open();
    // Stored after open(), because start-up sets the current environment's level to 0 and would
    // hide what freeMode() itself resets.
    keys::SelectedLevel.set(3);
    keys::SelectedLevelNew.set(3);
    screens().freeMode("GamePlay");
    EXPECT_TRUE(logged("free mode unlock count " + std::to_string(c.villageCounter)));
    EXPECT_EQ(find("Notice")->activeSelf(), !c.opens);
    EXPECT_EQ(keys::SelectedLevel.get(), c.opens ? 0 : 3);
    EXPECT_EQ(keys::SelectedLevelNew.get(), 3) << "only the village's level is reset";
    // The target scene is written only on success. The store is new for each case, so the key
    // cannot be left over from an earlier one.
    EXPECT_EQ(fresh.hasKey("SceneToLoad"), c.opens);
    screens().NoticeOkButton();
    EXPECT_FALSE(find("Notice")->activeSelf());
    // The scene change happens in this frame and not inside freeMode(), which is why the notice
    // could still be looked up and closed above.
    frames(1);
    EXPECT_EQ(world.sceneName(), c.opens ? "Loading" : "Levels");
  }
}

TEST_F(LevelSelection, PanelsAreExclusive) {
  open();
  // One digit per panel in the order level, mode, car, so a single comparison also catches a
  // second panel left open.
  auto shown = [&] {
    std::string out;
    for (const char* p : {"LevelPanel", "ModePanel", "CarPanel"}) out += find(p)->activeSelf() ? '1' : '0';
    return out;
  };
  screens().showCarSelectionPanel();
  EXPECT_EQ(shown(), "001");
  screens().showGameModePanel();
  EXPECT_EQ(shown(), "010");
  screens().showLevelSelectionPanel();
  EXPECT_EQ(shown(), "100");
  // Value 1 is the mode panel and 2 the car panel. 0 is the level list, which also serves for
  // unknown values such as 9 and -1, so some panel is shown in each case.
  const std::pair<int, const char*> byValue[] = {{1, "010"}, {2, "001"}, {0, "100"}, {9, "100"}, {-1, "100"}};
  for (const auto& [value, expected] : byValue) {
    screens().showSelectionScreen(static_cast<SELECTION_SCREENS_ENUM>(value));
    EXPECT_EQ(shown(), std::string(expected)) << value;
  }
}

// The index alone is not enough: the toggle at that index must be on. A call for a toggle that is
// off leaves the earlier choice standing.
TEST_F(LevelSelection, CarChoiceIsStoredOnlyForAToggleThatIsOn) {
  open();
  keys::SelectedVehicle.set(0);
  find("Car1")->getComponent<Toggle>()->setIsOnWithoutNotify(false);
  screens().carSelection(1);
  EXPECT_EQ(keys::SelectedVehicle.get(), 0);
  find("Car1")->getComponent<Toggle>()->setIsOnWithoutNotify(true);
  screens().carSelection(1);
  EXPECT_EQ(keys::SelectedVehicle.get(), 1);
  EXPECT_TRUE(logged("car selection index 1"));
  // The key name is a field of the component and is read on each call. After the change, car 0
  // goes to GarageCar and SelectedVehicle keeps its 1, as the last check confirms.
  screens().carPrefs = "GarageCar";
  screens().carSelection(0);
  // The fallback of -1 tells a stored car 0 from a key that was never written.
  EXPECT_EQ(prefs.getInt("GarageCar", -1), 0);
  // 2 is one past the last of the two buttons and -1 is just before the first. Both must be turned
  // away before the array is touched.
  for (int bad : {2, -1}) {
    screens().carSelection(bad);
    EXPECT_TRUE(logged("car selection index " + std::to_string(bad) + " has no car button; nothing stored"));
  }
  EXPECT_EQ(keys::SelectedVehicle.get(), 1);
}

// Both exits write their target to SceneToLoad and then go to the same Loading scene. Pressed
// within one frame, the second overwrites the first's target, and the scene changes only when the
// frame runs.
TEST_F(LevelSelection, LeavingButtonsHandOverThroughTheLoadingScene) {
  keys::SelectedVehicle.set(3);
  open();
  screens().startGamePlay("GamePlay");
  EXPECT_TRUE(logged("Vehcile num in Level Selection is3"));
  EXPECT_EQ(keys::SceneToLoad.get(), "GamePlay");
  screens().backToMainMenu("MainMenu");
  EXPECT_TRUE(logged("back to Main Menu"));
  EXPECT_EQ(keys::SceneToLoad.get(), "MainMenu");
  frames(1);
  EXPECT_EQ(world.sceneName(), "Loading");
}

}  // namespace
}  // namespace sr::test
