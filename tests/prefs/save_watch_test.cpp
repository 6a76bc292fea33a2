// The module that keeps unsaved changes moving while the game runs and tells
// the window, once per stretch, that progress cannot be saved.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/save_watch.h"
#include "engine/prefs/sqlite_pref_store.h"
#include "tests/prefs/temp_dir.h"
#include "tests/support/fault_vfs.h"

namespace sr {
namespace {

using test::FaultPlan;
using test::FaultVfs;
using test::TempDir;

FaultPlan fullDisk() {
  FaultPlan plan;
  plan.ops = test::kFaultWrites;
  plan.at = 1;
  plan.code = SQLITE_FULL;
  plan.sysErrno = ENOSPC;
  plan.persist = true;
  return plan;
}

struct SaveWatch : ::testing::Test {
  TempDir dir{test::memoryBackedBase()};
  FaultVfs vfs;
  LogCapture log;
  SqlitePrefStore store{dir.path(), PrefLockWaits{40, 20, 5}};
  World world;
  std::shared_ptr<PrefSaveModule> module = std::make_shared<PrefSaveModule>(world, store);
  SaveWatch() { world.addModule(module); }
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) world.frame(1.0 / 60.0);
  }
};

TEST_F(SaveWatch, TellsOnceWhyProgressCannotBeSavedAndThatItIsSavedOnceItIs) {
  run(1);
  EXPECT_TRUE(module->notice().empty());
  vfs.arm(fullDisk());
  store.setInt("TotalCoins", 500);
  run(0.1);
  EXPECT_EQ(module->notice(),
            "Progress cannot be saved right now: the disk is full. It is kept and saved as soon as it can be.");
  // More failing changes and retries in the same stretch tell nothing new.
  store.setInt("TotalCoins", 1000);
  run(PrefSaveModule::kNoticeSeconds + 1);
  EXPECT_TRUE(module->notice().empty());
  EXPECT_FALSE(store.saveState().saved);

  // Space again: the next retry writes it, and only then is it called saved.
  vfs.disarm();
  run(PrefSaveModule::kRetrySeconds + 0.1);
  EXPECT_TRUE(store.saveState().saved);
  EXPECT_EQ(module->notice(), "Progress saved.");
  run(PrefSaveModule::kSavedSeconds + 0.1);
  EXPECT_TRUE(module->notice().empty());

  // A new stretch is told again.
  vfs.arm(fullDisk());
  store.setInt("TotalCoins", 1500);
  run(0.1);
  EXPECT_NE(module->notice().find("the disk is full"), std::string::npos);
  vfs.disarm();
}

TEST_F(SaveWatch, GoingToTheBackgroundWritesWhatWasKept) {
  vfs.arm(fullDisk());
  store.setInt("TotalCoins", 500);
  EXPECT_FALSE(store.saveState().saved);
  vfs.disarm();
  // No frame in between: the app may be closed from the background.
  world.setAppPaused(true);
  EXPECT_TRUE(store.saveState().saved);
}

}  // namespace
}  // namespace sr
