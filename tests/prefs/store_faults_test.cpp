// The on-disk store against a file layer that fails on purpose: every
// counted operation in turn fails (once, or from then on), or the process is
// killed there. Whatever happens, nothing the store acknowledged as saved is
// lost, no event is stored in part, and a healthy file is never set aside.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/sqlite_pref_store.h"
#include "tests/prefs/temp_dir.h"
#include "tests/support/fault_vfs.h"

namespace sr {
namespace {

namespace fs = std::filesystem;
using test::FaultPlan;
using test::FaultVfs;
using test::TempDir;

// Short waits: a lock that never clears costs each try this long.
constexpr PrefLockWaits kQuickWaits{40, 20, 5};

using Snapshot = std::map<std::string, PrefValue>;

Snapshot snapshot(const CachedPrefStore& store) {
  Snapshot out;
  for (const std::string& key : store.keys()) out.emplace(key, *store.find(key));
  return out;
}

std::string show(const Snapshot& s) {
  std::string text;
  for (const auto& [key, value] : s) {
    text += key + "=";
    if (const auto* i = std::get_if<std::int32_t>(&value)) text += std::to_string(*i);
    else if (const auto* f = std::get_if<float>(&value)) text += std::to_string(*f);
    else text += std::get<std::string>(value);
    text += " ";
  }
  return text;
}

// What is on disk, read by a store on the plain file layer.
Snapshot onDisk(const fs::path& dir) {
  SqlitePrefStore store(dir, kQuickWaits);
  return snapshot(store);
}

// What is on disk while our store holds the folder: read as another program would.
Snapshot rawOnDisk(const fs::path& dir) {
  Snapshot out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2((dir / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* rows = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &rows, nullptr), SQLITE_OK);
  while (rows && sqlite3_step(rows) == SQLITE_ROW) {
    std::string key = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
    switch (sqlite3_column_int(rows, 1)) {
      case 0: out.emplace(key, PrefValue(sqlite3_column_int(rows, 2))); break;
      case 1: out.emplace(key, PrefValue(static_cast<float>(sqlite3_column_double(rows, 2)))); break;
      default: out.emplace(key, PrefValue(std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows, 2)))));
    }
  }
  sqlite3_finalize(rows);
  sqlite3_close(db);
  return out;
}

std::vector<fs::path> setAsideFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) found.push_back(entry.path());
  }
  return found;
}

// A session's changes, each one thing the player sees happen.
struct Event {
  const char* name;
  std::function<void(PrefStore&)> apply;
};

const std::vector<Event>& session() {
  static const std::vector<Event> events = {
      {"buy a vehicle",
       [](PrefStore& s) {
         PrefBatch purchase(s);
         s.setInt("TotalCoins", s.getInt("TotalCoins") - 1000);
         s.setInt("1Jeep1", 1);
       }},
      {"choose it", [](PrefStore& s) { s.setInt("SelectedVehicle", 1); }},
      {"complete a level",
       [](PrefStore& s) {
         PrefBatch outcome(s);
         s.setFloat("BestTime0_2", 41.5f);
         s.setInt("TotalCoins", s.getInt("TotalCoins") + 500);
         s.setInt("UnlockedLevelsCount", s.getInt("UnlockedLevelsCount") + 1);
       }},
      {"watch a video",
       [](PrefStore& s) {
         PrefBatch reward(s);
         s.setInt("TotalCoins", s.getInt("TotalCoins") + 500);
       }},
      {"hand over a scene", [](PrefStore& s) { s.setString("SceneToLoad", "LevelSelection"); }},
      {"buy another",
       [](PrefStore& s) {
         PrefBatch purchase(s);
         s.setInt("TotalCoins", s.getInt("TotalCoins") - 1500);
         s.setInt("2Jeep2", 1);
       }},
  };
  return events;
}

void fillBase(PrefStore& s) {
  s.setInt("TotalCoins", 2500);
  s.setInt("UnlockedLevelsCount", 2);
  s.setFloat("AudioState", 0.8f);
  s.setString("SceneToLoad", "GamePlay");
}

// states[k]: the store after the base and the first k events.
std::vector<Snapshot> expectedStates() {
  MemoryPrefStore memory;
  fillBase(memory);
  std::vector<Snapshot> states{snapshot(memory)};
  for (const Event& e : session()) {
    e.apply(memory);
    states.push_back(snapshot(memory));
  }
  return states;
}

// The disk must hold whole events only, and every event acknowledged as saved.
::testing::AssertionResult wholeEventsFrom(const Snapshot& disk, std::size_t acknowledged) {
  const auto states = expectedStates();
  for (std::size_t k = acknowledged; k < states.size(); ++k) {
    if (states[k] == disk) return ::testing::AssertionSuccess();
  }
  std::size_t before = 0;
  for (std::size_t k = 0; k < acknowledged; ++k) before = states[k] == disk ? k + 1 : before;
  return ::testing::AssertionFailure() << "the disk holds " << show(disk)
                                       << (before ? "\n  an earlier state than acknowledged" : "\n  no whole state")
                                       << "; events acknowledged: " << acknowledged;
}

struct FaultKind {
  const char* name;
  unsigned ops;
  int code;
  int sysErrno;
  bool persist;
  bool inPlay = true;  // met while a store is open, not only when it opens
};

const FaultKind kFaults[] = {
    {"a failed write", test::kFaultWrites, SQLITE_IOERR_WRITE, EIO, false},
    {"a disk that stops taking writes", test::kFaultWrites, SQLITE_IOERR_WRITE, EIO, true},
    {"a full disk", test::kFaultWrites, SQLITE_FULL, ENOSPC, true},
    {"a failed sync", test::kFaultSync, SQLITE_IOERR_FSYNC, EIO, false},
    {"syncs that keep failing", test::kFaultSync, SQLITE_IOERR_FSYNC, EIO, true},
    {"a lock held for a moment", test::kFaultLock | test::kFaultWalLock, SQLITE_BUSY, 0, false},
    {"a lock another program keeps", test::kFaultLock | test::kFaultWalLock, SQLITE_BUSY, 0, true},
    {"a WAL index that cannot grow", test::kFaultShmMap, SQLITE_IOERR_SHMSIZE, ENOSPC, true, false},
    {"a failed read", test::kFaultRead, SQLITE_IOERR_READ, EIO, false},
    {"reads that keep failing", test::kFaultRead, SQLITE_IOERR_READ, EIO, true},
};

constexpr int kMaxSteps = 400;

FaultPlan planFor(const FaultKind& kind, int at) {
  FaultPlan plan;
  plan.ops = kind.ops;
  plan.at = at;
  plan.code = kind.code;
  plan.sysErrno = kind.sysErrno;
  plan.persist = kind.persist;
  return plan;
}

// Runs the session on an open store under a fault; returns how many events
// were acknowledged (saved, as the store says, when the event returned).
std::size_t runSession(SqlitePrefStore& store) {
  std::size_t acknowledged = 0;
  const auto states = expectedStates();
  for (std::size_t i = 0; i < session().size(); ++i) {
    session()[i].apply(store);
    // Reads answer the whole session whatever the disk did.
    EXPECT_EQ(snapshot(store), states[i + 1]) << session()[i].name;
    if (store.saveState().saved) acknowledged = i + 1;
  }
  return acknowledged;
}

TEST(StoreFaults, EveryEventDuringPlayIsStoredWholeOrNotAtAllAndNothingAcknowledgedIsLost) {
  LogCapture quiet;
  for (const FaultKind& kind : kFaults) {
    int steps = 0;
    for (int at = 1; at <= kMaxSteps; ++at) {
      SCOPED_TRACE(std::string(kind.name) + " at step " + std::to_string(at));
      // Two endings: the game quits while the fault lasts (as if killed
      // there: nothing more reaches the disk), or the fault clears and the
      // next flush writes everything kept.
      bool fired = false;
      for (bool clears : {false, true}) {
        TempDir dir{test::memoryBackedBase()};
        {
          SqlitePrefStore base(dir.path());
          fillBase(base);
        }
        std::size_t acknowledged = 0;
        {
          FaultVfs vfs;
          std::optional<SqlitePrefStore> store;
          store.emplace(dir.path(), kQuickWaits);
          vfs.arm(planFor(kind, at));
          acknowledged = runSession(*store);
          if (clears) {
            vfs.disarm();
            EXPECT_TRUE(store->flush());
            EXPECT_TRUE(store->saveState().saved);
            EXPECT_TRUE(store->saveState().problem.empty());
            acknowledged = session().size();
          }
          fired = fired || vfs.fired();
          store.reset();
          fired = fired || vfs.fired();
        }
        EXPECT_TRUE(setAsideFiles(dir.path()).empty());
        EXPECT_TRUE(wholeEventsFrom(onDisk(dir.path()), acknowledged));
      }
      if (!fired) break;
      steps = at;
    }
    if (kind.inPlay) {
      EXPECT_GT(steps, 0) << kind.name << " never fired";
    }
    EXPECT_LT(steps, kMaxSteps) << kind.name;
  }
}

TEST(StoreFaults, AKillAtAnyWriteOrSyncLeavesWholeEventsAndEverythingAcknowledged) {
  for (int at = 1; at <= kMaxSteps; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at));
    TempDir dir{test::memoryBackedBase()};
    {
      SqlitePrefStore base(dir.path());
      fillBase(base);
    }
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipefd[0]);
      FaultVfs vfs;
      SqlitePrefStore store(dir.path());
      FaultPlan plan;
      plan.ops = test::kFaultDiskChanges;
      plan.at = at;
      plan.crash = true;
      vfs.arm(plan);
      for (std::size_t i = 0; i < session().size(); ++i) {
        session()[i].apply(store);
        const char done = store.saveState().saved ? 'y' : 'n';
        if (write(pipefd[1], &done, 1) != 1) _exit(2);
      }
      _exit(0);  // the session ran out before the kill: no closing either
    }
    close(pipefd[1]);
    std::size_t acknowledged = 0, reported = 0;
    char done = 0;
    while (read(pipefd[0], &done, 1) == 1) {
      ++reported;
      if (done == 'y') acknowledged = reported;
    }
    close(pipefd[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == FaultVfs::kCrashExit) << code;
    LogCapture log;
    EXPECT_TRUE(wholeEventsFrom(onDisk(dir.path()), acknowledged));
    EXPECT_TRUE(setAsideFiles(dir.path()).empty());
    if (code == 0) {
      EXPECT_EQ(acknowledged, session().size());
      EXPECT_GT(at, 1);
      break;
    }
  }
}

// A store file as it is left by a clean quit, and by a killed game (its WAL still there).
enum class Left { Closed, Killed };

void leaveStore(const fs::path& dir, Left how) {
  if (how == Left::Closed) {
    SqlitePrefStore store(dir);
    fillBase(store);
    for (const Event& e : session()) e.apply(store);
    return;
  }
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SqlitePrefStore store(dir);
    fillBase(store);
    for (const Event& e : session()) e.apply(store);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(fs::exists(dir / "prefs.db-wal"));
}

TEST(StoreFaults, OpeningAHealthyStoreThroughAnyFaultNeverSetsItAsideNorLosesIt) {
  const auto all = expectedStates().back();
  // At opening, another program's lock is on the file: a WAL write lock
  // held while the index still needs rebuilding cannot happen, and SQLite
  // would retry it for seconds.
  std::vector<FaultKind> atOpen;
  for (const FaultKind& kind : kFaults) {
    atOpen.push_back(kind);
    if (kind.ops & test::kFaultWalLock) atOpen.back().ops = test::kFaultLock;
  }
  atOpen.push_back({"a file that cannot be opened", test::kFaultOpen, SQLITE_CANTOPEN, EACCES, false});
  for (Left how : {Left::Closed, Left::Killed}) {
    for (const FaultKind& kind : atOpen) {
      int steps = 0;
      for (int at = 1; at <= kMaxSteps; ++at) {
        SCOPED_TRACE(std::string(kind.name) + " at step " + std::to_string(at) +
                     (how == Left::Killed ? ", store left by a kill" : ""));
        TempDir dir{test::memoryBackedBase()};
        leaveStore(dir.path(), how);
        bool fired = false;
        LogCapture log;
        {
          FaultVfs vfs;
          vfs.arm(planFor(kind, at));
          try {
            SqlitePrefStore store(dir.path(), kQuickWaits);
            // Opened: with everything in it, writable or not.
            EXPECT_EQ(snapshot(store), all);
            vfs.disarm();
          } catch (const PrefStoreLocked& e) {
            EXPECT_EQ(kind.code, SQLITE_BUSY) << e.what();
          } catch (const PrefStoreError& e) {
            EXPECT_NE(std::string(e.what()).find("left as it is"), std::string::npos) << e.what();
          }
          fired = vfs.fired();
        }
        for (const LogLine& line : log.lines()) {
          EXPECT_EQ(line.text.find("moved it to"), std::string::npos) << line.text;
        }
        EXPECT_TRUE(setAsideFiles(dir.path()).empty());
        log.clear();
        EXPECT_EQ(onDisk(dir.path()), all);
        if (!fired) break;
        steps = at;
      }
      EXPECT_LT(steps, kMaxSteps) << kind.name;
    }
  }
}

TEST(StoreFaults, SaveProblemsAreLoggedOncePerStretchAndClearedOnlyByARealSave) {
  TempDir dir{test::memoryBackedBase()};
  FaultVfs vfs;
  LogCapture log;
  SqlitePrefStore store(dir.path(), kQuickWaits);
  store.setInt("TotalCoins", 100);
  EXPECT_TRUE(store.saveState().saved);
  EXPECT_EQ(store.saveState().stretch, 0u);

  vfs.arm(planFor({"full", test::kFaultWrites, SQLITE_FULL, ENOSPC, true}, 1));
  for (int i = 1; i <= 5; ++i) store.setInt("TotalCoins", 100 + i * 500);
  store.setInt("1Jeep1", 1);
  PrefSaveState state = store.saveState();
  EXPECT_FALSE(state.saved);
  EXPECT_EQ(state.problem, "the disk is full");
  EXPECT_EQ(state.stretch, 1u);
  EXPECT_FALSE(store.flush());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_NE(log.lines()[0].text.find("\"TotalCoins\""), std::string::npos) << log.lines()[0].text;
  EXPECT_NE(log.lines()[0].text.find("the disk is full"), std::string::npos) << log.lines()[0].text;
  EXPECT_EQ(store.getInt("TotalCoins"), 2600);

  // Space again: the next change writes what was kept along with itself.
  vfs.disarm();
  log.clear();
  store.setString("SceneToLoad", "GamePlay");
  EXPECT_TRUE(store.saveState().saved);
  EXPECT_TRUE(store.saveState().problem.empty());
  EXPECT_EQ(store.saveState().stretch, 1u);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Info);
  EXPECT_EQ(rawOnDisk(dir.path()),
            (Snapshot{{"TotalCoins", 2600}, {"1Jeep1", 1}, {"SceneToLoad", std::string("GamePlay")}}));

  // A later failure is a new stretch with its own line.
  vfs.arm(planFor({"lock", test::kFaultWalLock, SQLITE_BUSY, 0, true}, 1));
  log.clear();
  store.setInt("TotalCoins", 3100);
  state = store.saveState();
  EXPECT_FALSE(state.saved);
  EXPECT_EQ(state.stretch, 2u);
  EXPECT_NE(state.problem.find("locked"), std::string::npos) << state.problem;
  EXPECT_EQ(log.lines().size(), 1u);
  vfs.disarm();
}

TEST(StoreFaults, AReadOnlyFolderOpensWithItsValuesSaysSoAndSavesOnceItCanWrite) {
  TempDir dir{test::memoryBackedBase()};
  leaveStore(dir.path(), Left::Closed);
  const auto all = expectedStates().back();
  FaultVfs vfs;
  vfs.setReadOnly(true);
  LogCapture log;
  {
    SqlitePrefStore store(dir.path(), kQuickWaits);
    EXPECT_EQ(snapshot(store), all);
    PrefSaveState state = store.saveState();
    EXPECT_FALSE(state.saved);
    EXPECT_EQ(state.problem, "the data folder " + dir.path().string() + " is read-only");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find("is read-only"), std::string::npos) << log.lines()[0].text;
    EXPECT_EQ(log.lines()[0].text.find("unusable"), std::string::npos) << log.lines()[0].text;

    store.setInt("TotalCoins", 9000);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(log.lines().size(), 1u);  // said once
    vfs.setReadOnly(false);
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(store.saveState().saved);
  }
  EXPECT_TRUE(setAsideFiles(dir.path()).empty());
  EXPECT_EQ(onDisk(dir.path()).at("TotalCoins"), PrefValue(9000));

  // A first start in a read-only folder: an empty store that says it cannot save,
  // and a change that could never be written is reported lost, not saved.
  TempDir fresh{test::memoryBackedBase()};
  vfs.setReadOnly(true);
  log.clear();
  {
    SqlitePrefStore store(fresh.path(), kQuickWaits);
    EXPECT_EQ(store.size(), 0u);
    EXPECT_NE(store.saveState().problem.find("is read-only"), std::string::npos);
    store.setInt("TotalCoins", 500);
    EXPECT_FALSE(store.saveState().saved);
  }
  vfs.setReadOnly(false);
  EXPECT_NE(log.lines().back().text.find("those changes are lost"), std::string::npos) << log.lines().back().text;
  EXPECT_TRUE(onDisk(fresh.path()).empty());
}

}  // namespace
}  // namespace sr
