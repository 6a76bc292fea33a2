// The settings dialog: quality by number through the renderer's presets, and the driving controls.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/prefs/sqlite_pref_store.h"
#include "engine/render/render_settings.h"
#include "game/core/prefs_keys.h"
#include "game/frontend/LogFileLabel.h"
#include "game/frontend/MainmenuSettingsHandler.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

// Markers start shown so each test sees what the dialog turns off.
const char* kDialog = R"({"format": 1, "scene": "Settings", "objects": [
  {"name": "Dialog", "components": [{"type": "MainmenuSettingsHandler",
    "QualitySettingsSprite": [{"ref": "Dialog/Q1"}, {"ref": "Dialog/Q2"}, {"ref": "Dialog/Q3"}],
    "Steering": {"ref": "Dialog/Wheel"}, "buttons": {"ref": "Dialog/Arrows"}}],
   "children": [
    {"name": "Q1", "children": [{"name": "On"}]}, {"name": "Q2", "children": [{"name": "On"}]},
    {"name": "Q3", "children": [{"name": "On"}]},
    {"name": "Wheel", "children": [{"name": "Frame", "children": [{"name": "On"}]}]},
    {"name": "Arrows", "children": [{"name": "Frame", "children": [{"name": "On", "active": false}]}]}]}]})";

// Fixture for the settings dialog. The quality level is process-wide, so it is set to 2 before the
// dialog opens, where a change by the dialog shows up, and put back to 1 afterwards for the tests
// that follow.
struct SettingsDialog : GameWorld {
  SettingsDialog() { QualitySettings::setLevel(2); }
  ~SettingsDialog() override { QualitySettings::setLevel(1); }
  // The one frame lets the loaded dialog apply its stored choice before a test looks at it. A
  // failed assertion here returns from this helper and not from the calling test, which carries
  // on.
  void open() {
    ASSERT_TRUE(loadText("Settings", kDialog));
    frames(1);
  }
  // The result is dereferenced unchecked, so open() has to have loaded the scene first.
  MainmenuSettingsHandler& dialog() { return *world.find<MainmenuSettingsHandler>(true); }
  // One digit per quality button, Q1 to Q3 from left to right: "010" means that only the second
  // marker is on. It reads each marker's own flag, so hiding a parent doesn't change the result.
  std::string markers() {
    std::string out;
    for (const char* q : {"Dialog/Q1/On", "Dialog/Q2/On", "Dialog/Q3/On"}) out += find(q)->activeSelf() ? '1' : '0';
    return out;
  }
};

// The dialog tests expect levels 0, 1 and 2, so with fewer presets their numbers would mean
// nothing.
TEST(SettingsPresets, TheGameNeedsThreeQualityLevels) { EXPECT_GE(QualitySettings::count(), 3); }

TEST_F(SettingsDialog, OpeningAppliesTheStoredChoice) {
  // Choices and levels run in opposite directions: choice n selects level 3 - n, so choice 1 gives
  // level 2 and choice 3 gives level 0. With nothing stored, the result is the same as for choice
  // 2.
  struct Case {
    std::optional<int> stored;
    int level;
    const char* markers;
    int storedAfter;
  };
  const Case cases[] = {
      {std::nullopt, 1, "010", 2},
      {1, 2, "100", 1},
      {2, 1, "010", 2},
      {3, 0, "001", 3},
      {0, 1, "000", 0},  // a hand-edited value: the middle preset, nothing marked, nothing rewritten
  };
  for (const Case& c : cases) {
    // A trace of -1 marks the row with nothing stored, which keeps it apart from the row that
    // stores 0.
    SCOPED_TRACE(c.stored ? *c.stored : -1);
    // A new store for each row keeps one row's choice from reaching the next, above all the row
    // that needs an empty one. The scope is declared after the store, so it ends before the store
    // it points to is destroyed.
    MemoryPrefStore fresh;
    Prefs::Scope scope(fresh);
    // The previous row left its own level behind. Starting from 2 means that an expected 1 or 0
    // must come from this opening.
    QualitySettings::setLevel(2);
    if (c.stored) keys::QualitySetting.set(*c.stored);
    open();
    EXPECT_EQ(QualitySettings::level(), c.level);
    EXPECT_EQ(markers(), c.markers);
    EXPECT_EQ(keys::QualitySetting.get(), c.storedAfter);
  }
}

TEST_F(SettingsDialog, TheCyclingButtonStartsAtTheFirstChoiceEveryTime) {
  // Opening with choice 3 puts the level at 0, so the first press already has a visible effect:
  // level 2 and the first marker.
  keys::QualitySetting.set(3);
  open();
  const int levels[] = {2, 1, 0, 2, 1};
  const char* marks[] = {"100", "010", "001", "100", "010"};
  for (int i = 0; i < 5; ++i) {
    dialog().QualitySettingsWrapper();
    EXPECT_EQ(QualitySettings::level(), levels[i]) << "press " << i + 1;
    EXPECT_EQ(markers(), marks[i]);
    // The stored choice counts 1, 2, 3 and then wraps: the fourth press has i = 3, and 3 % 3 + 1
    // is 1 again, matching level 2 and "100".
    EXPECT_EQ(keys::QualitySetting.get(), i % 3 + 1);
  }
}

TEST_F(SettingsDialog, AnUnknownChoiceOnlySetsTheMiddlePreset) {
  keys::QualitySetting.set(3);
  open();
  // Choice 3 had set level 0, so the move to 1 comes from this call. Marker and stored value stay
  // at 3, which means the level in use and the remembered choice differ afterwards.
  dialog().QualitySettingsFunctions(7);
  EXPECT_EQ(QualitySettings::level(), 1);
  EXPECT_EQ(markers(), "001");
  EXPECT_EQ(keys::QualitySetting.get(), 3);
}

TEST_F(SettingsDialog, ControlsAreStoredAndMarked) {
  open();
  // Both lambdas look the marker up again on each call, so they report its state at that moment.
  auto wheel = [&] { return find("Dialog/Wheel/Frame/On")->activeSelf(); };
  auto arrows = [&] { return find("Dialog/Arrows/Frame/On")->activeSelf(); };
  EXPECT_TRUE(wheel()) << "markers stay as the scene has them until a choice";
  // Choice 0 is the arrows and 1 the wheel. The scene starts with the wheel marked, so taking 0
  // first makes both markers change.
  dialog().SelectCarControls(0);
  EXPECT_EQ(keys::CarControls.get(), 0);
  EXPECT_FALSE(wheel());
  EXPECT_TRUE(arrows());
  dialog().SelectCarControls(1);
  EXPECT_EQ(keys::CarControls.get(), 1);
  EXPECT_TRUE(wheel());
  EXPECT_FALSE(arrows());
  // The wheel is already marked by the previous choice, so this checks that an unlisted value
  // leaves the markers there while the number itself is stored.
  dialog().SelectCarControls(4);
  EXPECT_EQ(keys::CarControls.get(), 4) << "stored as given";
  EXPECT_TRUE(wheel());
  EXPECT_FALSE(arrows());
}

TEST_F(SettingsDialog, BothCloseButtonsHideTheDialog) {
  open();
  dialog().CloseSettingsDialogue();
  EXPECT_FALSE(find("Dialog")->activeSelf());
  // Shown again between the two calls; otherwise the second check would pass on what the first
  // button did.
  find("Dialog")->setActive(true);
  dialog().CloseDialogue();
  EXPECT_FALSE(find("Dialog")->activeSelf());
}

}  // namespace
}  // namespace sr::test

namespace sr::test {
namespace {

// The shipped dialog, through a real store on disk, across two runs.
TEST(SettingsAcrossRuns, ChoicesAreReadBackAfterARestart) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // store.
  const auto dir = std::filesystem::temp_directory_path() / ("sr_settings_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const char* dialog = "Canvas/SettingsDialog";
  {
    // The test body is pure virtual in the test base class, so an empty one is needed to create
    // the world as a plain local. The block is one run of the game: at its end the scope, the
    // store and the world go, in that order, before the next run opens the same folder.
    struct Run : GameWorld {
      void TestBody() override {}
    } run;
    // After the world, whose own scope holds a memory store.
    SqlitePrefStore store(dir);
    Prefs::Scope scope(store);
    ASSERT_TRUE(run.loadShipped("MainMenu"));
    run.frames(2);
    run.find(dialog)->setActive(true);
    run.frames(1);
    auto* settings = run.find(dialog)->getComponent<game::MainmenuSettingsHandler>();
    // Both choices differ from what the second run could show by accident: choice 3 is level 0,
    // while an empty store would give level 1.
    settings->QualitySettingsFunctions(3);
    settings->SelectCarControls(1);
  }
  // The level outlives the first world. Without this change, the 0 it left behind could satisfy
  // the second run's check even if nothing was read from disk.
  QualitySettings::setLevel(2);
  {
    struct Run : GameWorld {
      void TestBody() override {}
    } run;
    // After the world, whose own scope holds a memory store.
    SqlitePrefStore store(dir);
    Prefs::Scope scope(store);
    ASSERT_TRUE(run.loadShipped("MainMenu"));
    run.frames(2);
    // Switching the dialog on and running a frame is all that happens here; no choice is made, so
    // the checks below depend on the stored values.
    run.find(dialog)->setActive(true);
    run.frames(1);
    EXPECT_EQ(QualitySettings::level(), 0);
    EXPECT_TRUE(run.find("Canvas/SettingsDialog/Panel/Graphics/Options/Quality3/Selected")->activeSelf());
    EXPECT_TRUE(run.find("Canvas/SettingsDialog/Panel/Controls/Options/Wheel/Frame/Selected")->activeSelf());
    EXPECT_FALSE(run.find("Canvas/SettingsDialog/Panel/Controls/Options/Arrows/Frame/Selected")->activeSelf());
    EXPECT_EQ(game::keys::CarControls.get(), 1);
  }
  QualitySettings::setLevel(1);
  std::filesystem::remove_all(dir);
}

// The log's place as a player reads it: the home folder as "~", nothing else shortened.
TEST(LogFileLabel, ShownPathAbbreviatesOnlyTheHomeFolder) {
  // The home folder must match up to a folder boundary, with or without a trailing slash. A home
  // of "/" or an empty one shortens nothing.
  struct Case {
    const char* path;
    const char* home;
    const char* shown;
  };
  const Case cases[] = {
      {"/home/p/.local/state/sirenroute/sirenroute.log", "/home/p", "~/.local/state/sirenroute/sirenroute.log"},
      {"/home/p/.local/state/sirenroute/sirenroute.log", "/home/p/", "~/.local/state/sirenroute/sirenroute.log"},
      {"/home/pat/x.log", "/home/p", "/home/pat/x.log"},  // a neighbour's folder, not home
      {"/tmp/run/sirenroute.log", "/home/p", "/tmp/run/sirenroute.log"},
      {"/x.log", "/", "/x.log"},
      {"/home/p/x.log", "", "/home/p/x.log"},
  };
  for (const auto& c : cases) EXPECT_EQ(LogFileLabel::shownPath(c.path, c.home), c.shown) << c.path << " | " << c.home;
}

const char* kLogLabel = R"({"format": 1, "scene": "LogLabel", "objects": [
  {"name": "Label", "components": [{"type": "Text"}, {"type": "LogFileLabel", "label": {"ref": "Label"}}]}]})";

// The label and its text sit on the same object, so the text is read straight from there.
struct LogLabelScreen : GameWorld {
  std::string shown() {
    return find("Label")->getComponent<Text>()->text;
  }
};

TEST_F(LogLabelScreen, NamesThisRunsLogFileOrSaysThereIsNone) {
  ASSERT_TRUE(loadText("LogLabel", kLogLabel));
  frames(1);
  EXPECT_EQ(shown(), "Log file: none for this run");

  // mkdtemp replaces the X's in place, so the name is kept in a modifiable string, which
  // afterwards holds the real folder.
  std::string dir = (std::filesystem::temp_directory_path() / "sr-log-label-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::string error;
  int fileSink = Log::addFileSink(std::filesystem::path(dir) / "sirenroute.log", 3, {}, &error);
  ASSERT_GE(fileSink, 0) << error;
  // Loading the scene a second time gives a label that starts up with the file sink in place.
  ASSERT_TRUE(loadText("LogLabel", kLogLabel));
  frames(1);
  // HOME may be unset, and a string can't be built from a null pointer, so an empty home stands in
  // and the path is expected in full.
  EXPECT_EQ(shown(), "Log file: " + LogFileLabel::shownPath(dir + "/sirenroute.log", std::getenv("HOME") ? std::getenv("HOME") : ""));
  // The log is shared by the whole process, so the sink is taken off before its folder is deleted.
  Log::removeSink(fileSink);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sr::test
