// The on-disk store: reopening, a killed process, damaged files, a second instance.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/sqlite_pref_store.h"
#include "tests/prefs/temp_dir.h"

namespace sr {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A path that cannot be opened gives an empty string rather than an error, so a comparison against
// the result is only meaningful when the file is known to exist.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file. The stream closes on return, so the bytes are in the file before a
// store opens it.
void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs SQL on a database file directly, as another program would.
void runSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  // Creates the file when there is none, which the cases that start from another program's
  // database rely on. ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Counts each damaged store once: a journal moved along with its copy carries the same prefix plus
// "-wal" or "-shm" and is skipped.
std::vector<fs::path> setAsideFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("prefs.db.corrupt-", 0) == 0 && !name.ends_with("-wal") && !name.ends_with("-shm")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// One stored value as text, read as another program would.
std::string readValue(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  // Stays the answer when the file cannot be opened, the table is gone or the key has no row, so a
  // failed read shows up as a mismatch in the caller's EXPECT_EQ. Numbers come back as SQLite's
  // text form, 1000 as "1000".
  std::string out = "(missing)";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(stmt) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    // Must come before the close, because sqlite3_close refuses a connection that still has
    // statements. Finalizing a null statement does nothing, so a failed prepare needs no branch of
    // its own.
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return out;
}

int warnings(const LogCapture& log) {
  int n = 0;
  for (const auto& line : log.lines()) n += line.level == LogLevel::Warning ? 1 : 0;
  return n;
}

// The first store lives in its own scope because the directory admits one store at a time; it has
// to be gone before the second one opens and reads everything from disk.
TEST(SqlitePrefStore, ValuesSurviveReopen) {
  TempDir dir;
  {
    SqlitePrefStore store(dir.path());
    EXPECT_EQ(store.file(), dir / "prefs.db");
    store.setInt("TotalCoins", 1500);
    store.setInt("min", std::numeric_limits<std::int32_t>::min());
    store.setFloat("AudioState", 0.6f);
    // SQLite turns a bound NaN into NULL, so this value cannot take the ordinary path of a REAL.
    // Both its kind and its value are checked after reopening.
    store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store.setFloat("negzero", -0.0f);
    store.setFloat("max", std::numeric_limits<float>::max());
    store.setString("SceneToLoad", "LevelSelection");
    // Three bytes: NUL, 'x' and 0xff. The explicit length is needed because a plain C string would
    // end at the NUL, and 0xff is not valid UTF-8, so the text has to come back as raw bytes.
    store.setString("odd", std::string("\0x\xff", 3));
    store.setString("empty", "");
    store.setString("kindchange", "text first");
    store.setInt("kindchange", 3);
    for (int i = 0; i < 300; ++i) store.setInt("key" + std::to_string(i), i * 7);
  }
  LogCapture log;
  SqlitePrefStore store(dir.path());
  EXPECT_TRUE(log.lines().empty());
  // Ten named keys plus key0 to key299. "kindchange" is set twice but counts once.
  EXPECT_EQ(store.size(), 310u);
  EXPECT_EQ(store.getInt("TotalCoins"), 1500);
  EXPECT_EQ(store.getInt("min"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(store.getFloat("AudioState"), 0.6f);
  EXPECT_TRUE(std::isnan(store.getFloat("nan")));
  EXPECT_EQ(store.kindOf("nan"), PrefKind::Float);
  // -0.0f compares equal to 0.0f, so only the sign bit can show that it survived.
  EXPECT_TRUE(std::signbit(store.getFloat("negzero")));
  EXPECT_EQ(store.getFloat("max"), std::numeric_limits<float>::max());
  EXPECT_EQ(store.getString("SceneToLoad"), "LevelSelection");
  EXPECT_EQ(store.getString("odd"), std::string("\0x\xff", 3));
  EXPECT_EQ(store.kindOf("empty"), PrefKind::Text);
  EXPECT_EQ(store.kindOf("kindchange"), PrefKind::Int);
  // Asking for text under a key that now holds an int gives the caller's default, which shows that
  // the earlier text is really gone.
  EXPECT_EQ(store.getString("kindchange", "gone"), "gone");
  EXPECT_EQ(store.getInt("key299"), 299 * 7);
}

// A child sets values as fast as it can and reports each set once it has
// returned; it is killed mid-stream. Everything it reported must be there.
TEST(SqlitePrefStore, SetSurvivesSigkillRightAfterItReturns) {
  TempDir dir;
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  // The parent opens its store only after the child is dead: an SQLite connection must not be
  // carried across a fork, and the directory lock would refuse a second store.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipefd[0]);
    try {
      SqlitePrefStore store(dir.path());
      store.setFloat("AudioState", 0.4f);
      store.setString("SceneToLoad", "VehicleSelection");
      for (std::int32_t i = 1;; ++i) {
        store.setInt("TotalCoins", i);
        // The number is sent only after setInt has returned, so each one the parent reads stands
        // for a finished set. The child leaves by _exit so that it never runs the rest of the test
        // program.
        if (write(pipefd[1], &i, sizeof i) != sizeof i) _exit(2);
      }
    } catch (...) {
      _exit(3);
    }
  }
  // Without this the parent would hold a write end itself, and the loop that drains the pipe after
  // the kill would wait forever instead of reaching end of file.
  close(pipefd[1]);
  std::int32_t reported = 0, value = 0;
  while (reported < 300 && read(pipefd[0], &value, sizeof value) == sizeof value) reported = value;
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with " << WEXITSTATUS(status);
  while (read(pipefd[0], &value, sizeof value) == sizeof value) reported = value;
  close(pipefd[0]);
  ASSERT_GE(reported, 300);
  EXPECT_TRUE(fs::exists(dir / "prefs.db-wal")) << "the killed child could not checkpoint";

  LogCapture log;
  SqlitePrefStore store(dir.path());
  EXPECT_TRUE(log.lines().empty());
  EXPECT_GE(store.getInt("TotalCoins"), reported);
  // The kill can land between a finished set and its report. With 812 as the last number read, the
  // store may hold 812 or 813, but not 814, since that set starts only after 813 was reported.
  EXPECT_LE(store.getInt("TotalCoins"), reported + 1);
  EXPECT_EQ(store.getFloat("AudioState"), 0.4f);
  EXPECT_EQ(store.getString("SceneToLoad"), "VehicleSelection");
}

// Fills a real store big enough to span many pages, then closes it.
void fillRealStore(const fs::path& dir) {
  SqlitePrefStore store(dir);
  // 400 values of 200 bytes are 80,000 bytes, about twenty pages of 4096, so halving the file or
  // overwriting its fourth page hits real content.
  for (int i = 0; i < 400; ++i) store.setString("key" + std::to_string(i), std::string(200, char('a' + i % 26)));
}

struct Damage {
  const char* name;
  std::function<void(const fs::path& dir)> make;
  bool keepsBytes;  // the set-aside copy is byte-for-byte the damaged file
};

// The seed fixes the bytes, so a failing case fails the same way on each run.
std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (auto& b : bytes) b = static_cast<char>(rng() & 0xff);
  return bytes;
}

TEST(SqlitePrefStore, DamagedFilesAreSetAsideAndReplacedByAnEmptyStore) {
  const Damage cases[] = {
      {"random bytes", [](const fs::path& d) { writeBytes(d / "prefs.db", randomBytes(8192, 1)); }, true},
      {"a few random bytes", [](const fs::path& d) { writeBytes(d / "prefs.db", randomBytes(37, 2)); }, true},
      {"a text file", [](const fs::path& d) { writeBytes(d / "prefs.db", "TotalCoins=500\nFreeMode=1\n"); }, true},
      {"real store truncated to half",
       [](const fs::path& d) {
         fillRealStore(d);
         fs::resize_file(d / "prefs.db", fs::file_size(d / "prefs.db") / 2);
       },
       true},
      {"real store cut inside its header",
       [](const fs::path& d) {
         fillRealStore(d);
         // An SQLite header is 100 bytes long, so at 60 even the header is incomplete.
         fs::resize_file(d / "prefs.db", 60);
       },
       true},
      {"real store with a page overwritten",
       [](const fs::path& d) {
         fillRealStore(d);
         std::string bytes = readBytes(d / "prefs.db");
         // Overwrites bytes 12288 to 16383, the fourth 4096-byte page. The header stays intact, so
         // the damage cannot be seen from the start of the file.
         bytes.replace(4096 * 3, 4096, randomBytes(4096, 3));
         writeBytes(d / "prefs.db", bytes);
       },
       true},
      {"a database of another program",
       [](const fs::path& d) { runSql(d / "prefs.db", "CREATE TABLE scores(name TEXT, points INTEGER);"); }, true},
      {"our table name with another layout",
       [](const fs::path& d) {
         // Table name and version number look right here; only the columns differ.
         runSql(d / "prefs.db", "CREATE TABLE prefs(name TEXT, data BLOB); PRAGMA user_version = 1;");
       },
       true},
      {"a newer store version",
       [](const fs::path& d) {
         fillRealStore(d);
         runSql(d / "prefs.db", "PRAGMA user_version = 2;");
       },
       false},
      {"a row whose value does not match its kind",
       [](const fs::path& d) {
         fillRealStore(d);
         runSql(d / "prefs.db", "INSERT INTO prefs VALUES('TotalCoins', 0, 'lots');");
       },
       false},
      {"an int out of range",
       [](const fs::path& d) {
         fillRealStore(d);
         // 4294967296 is 2^32. SQLite's 64-bit integers hold it, but cut down to 32 bits it would
         // silently read as 0.
         runSql(d / "prefs.db", "INSERT INTO prefs VALUES('TotalCoins', 0, 4294967296);");
       },
       false},
      {"a float out of range",
       [](const fs::path& d) {
         fillRealStore(d);
         // Finite as a double but far beyond the largest float, about 3.4e38.
         runSql(d / "prefs.db", "INSERT INTO prefs VALUES('AudioState', 1, 1e300);");
       },
       false},
      {"an unknown kind",
       [](const fs::path& d) {
         fillRealStore(d);
         runSql(d / "prefs.db", "INSERT INTO prefs VALUES('TotalCoins', 7, 1);");
       },
       false},
      {"a directory in its place", [](const fs::path& d) { fs::create_directory(d / "prefs.db"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    c.make(dir.path());
    const bool wasFile = fs::is_regular_file(file);
    // Taken before the store opens, since opening moves the file away. A directory has no bytes to
    // compare.
    const std::string damaged = wasFile ? readBytes(file) : std::string();

    // Starts after the damage is made, so that lines from filling the store are not counted.
    LogCapture log;
    {
      SqlitePrefStore store(dir.path());
      EXPECT_EQ(store.size(), 0u);
      EXPECT_FALSE(store.hasKey("key1"));
      store.setInt("TotalCoins", 500);
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    const auto aside = setAsideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    const std::string text = log.lines()[0].text;
    // The space matters: the copy's path begins with this same path, so without it the copy's name
    // alone would satisfy the check.
    EXPECT_NE(text.find(file.string() + " "), std::string::npos) << text;
    EXPECT_NE(text.find(aside[0].string()), std::string::npos) << text;
    if (c.keepsBytes) {
      EXPECT_EQ(readBytes(aside[0]), damaged);
    }

    // The replacement is a working store, and opening it again is quiet.
    log.clear();
    SqlitePrefStore reopened(dir.path());
    EXPECT_EQ(reopened.getInt("TotalCoins"), 500);
    EXPECT_EQ(reopened.size(), 1u);
    EXPECT_TRUE(log.lines().empty());
  }
}

TEST(SqlitePrefStore, SetAsideKeepsTheJournalWithTheCopyAndNeverOverwritesAnEarlierCopy) {
  TempDir dir;
  for (int round = 0; round < 3; ++round) {
    writeBytes(dir / "prefs.db", randomBytes(4096, 10u + static_cast<unsigned>(round)));
    // Each round has its own journal text, so a journal lost, overwritten or left beside the new
    // store shows up in the final comparison.
    writeBytes(dir / "prefs.db-wal", "wal of round " + std::to_string(round));
    LogCapture log;
    SqlitePrefStore store(dir.path());
    EXPECT_EQ(warnings(log), 1);
  }
  const auto aside = setAsideFiles(dir.path());
  ASSERT_EQ(aside.size(), 3u);
  std::vector<std::string> wals;
  for (const auto& copy : aside) wals.push_back(readBytes(copy.string() + "-wal"));
  // Directory iteration has no fixed order, so the journals are sorted before they are compared.
  std::sort(wals.begin(), wals.end());
  EXPECT_EQ(wals, (std::vector<std::string>{"wal of round 0", "wal of round 1", "wal of round 2"}));
}

TEST(SqlitePrefStore, GarbageWalBesideAGoodStoreIsIgnored) {
  TempDir dir;
  {
    SqlitePrefStore store(dir.path());
    store.setInt("TotalCoins", 2500);
  }
  // The clean close above has already moved the value into the main file, so nothing of worth was
  // in a journal. SQLite checks a WAL's header and checksums and skips one that does not match.
  writeBytes(dir / "prefs.db-wal", randomBytes(10000, 4));
  LogCapture log;
  SqlitePrefStore store(dir.path());
  EXPECT_EQ(store.getInt("TotalCoins"), 2500);
  EXPECT_EQ(warnings(log), 0);
}

TEST(SqlitePrefStore, SecondInstanceIsRefusedWhileTheFirstHoldsTheDirectory) {
  TempDir dir;
  {
    SqlitePrefStore first(dir.path());
    first.setInt("TotalCoins", 100);
    try {
      SqlitePrefStore second(dir.path());
      FAIL() << "second instance was allowed";
    } catch (const PrefStoreLocked& e) {
      EXPECT_NE(std::string(e.what()).find(dir.path().string()), std::string::npos) << e.what();
    }

    // The same from another process, the way a second launch would meet it.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      try {
        SqlitePrefStore other(dir.path());
        // The child inherits a copy of the first store, so it must leave by _exit on each path: a
        // normal return would run that store's destructor in the wrong process.
        _exit(1);
      } catch (const PrefStoreLocked&) {
        _exit(0);
      } catch (...) {
        _exit(2);
      }
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened, 2: other error";
    EXPECT_EQ(first.getInt("TotalCoins"), 100);
  }
  // Opens only because the first store went away at the end of its scope and gave up the
  // directory.
  SqlitePrefStore after(dir.path());
  EXPECT_EQ(after.getInt("TotalCoins"), 100);
}

TEST(SqlitePrefStore, AFailedWriteIsLoggedAndTheValueStillHoldsForThisRun) {
  TempDir dir;
  SqlitePrefStore store(dir.path());
  store.setInt("TotalCoins", 500);
  // Someone else breaks the file under the running game.
  runSql(dir / "prefs.db", "DROP TABLE prefs;");
  LogCapture log;
  store.setInt("TotalCoins", 1000);
  // Reads are answered from memory, so the new value holds although the table it should go to no
  // longer exists.
  EXPECT_EQ(store.getInt("TotalCoins"), 1000);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_NE(log.lines()[0].text.find("\"TotalCoins\""), std::string::npos) << log.lines()[0].text;
}

TEST(SqlitePrefStore, UnusableDataDirectoryIsAClearError) {
  TempDir dir;
  writeBytes(dir / "file", "x");
  EXPECT_THROW(SqlitePrefStore(dir / "file"), PrefStoreError);
  // The parent of "sub" is a regular file, so the folder cannot be created either.
  EXPECT_THROW(SqlitePrefStore(dir.path() / "file" / "sub"), PrefStoreError);
}

TEST(SqlitePrefStore, AReadOnlyFolderKeepsItsStoreAndSaysWhySavingFails) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders (the fault tests pretend instead)";
  TempDir dir;
  // A folder inside the temporary one, so that only the store's own folder loses its write
  // permission.
  const fs::path data = dir / "data";
  {
    SqlitePrefStore store(data);
    store.setInt("TotalCoins", 4000);
  }
  // Read and execute still allow listing and entering the folder, but no file can be created in
  // it, journals included.
  fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
  LogCapture log;
  {
    SqlitePrefStore store(data);
    EXPECT_EQ(store.getInt("TotalCoins"), 4000);
    EXPECT_EQ(store.saveState().problem, "the data folder " + data.string() + " is read-only");
    store.setInt("TotalCoins", 4500);
    EXPECT_FALSE(store.saveState().saved);
    fs::permissions(data, fs::perms::owner_all);
    // The same open store recovers, without being reopened, once the folder is writable again.
    EXPECT_TRUE(store.flush());
  }
  EXPECT_TRUE(setAsideFiles(data).empty());
  SqlitePrefStore after(data);
  EXPECT_EQ(after.getInt("TotalCoins"), 4500);
}

// Another program's lock on the file: held for a moment it is waited out,
// held on it is a failure of the moment, never damage.
struct OtherProgram {
  sqlite3* db = nullptr;
  explicit OtherProgram(const fs::path& file, const char* sql) {
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
  }
  void release() {
    // Clearing the handle makes a second call harmless, so a test may release early and the
    // destructor still runs. Releasing commits, so whatever the given SQL wrote is kept.
    if (!db) return;
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    db = nullptr;
  }
  ~OtherProgram() { release(); }
};

TEST(SqlitePrefStore, ASaveWaitsOutAnotherProgramsShortLock) {
  TempDir dir;
  SqlitePrefStore store(dir.path());
  store.setInt("TotalCoins", 500);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open((dir / "prefs.db").c_str(), &db) != SQLITE_OK) _exit(1);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) _exit(2);
    // Sent only once the write lock is held, so the parent's save is certain to start after the
    // lock was taken. The lock then lasts another 300 ms.
    if (write(ready[1], "x", 1) != 1) _exit(3);
    usleep(300 * 1000);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    _exit(0);
  }
  // If the child ends before sending its byte, the read below then returns 0 and fails the test
  // instead of blocking.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  LogCapture log;
  store.setInt("TotalCoins", 1000);  // a level's coins while a backup tool writes
  EXPECT_TRUE(store.saveState().saved);
  EXPECT_TRUE(log.lines().empty());
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readValue(dir / "prefs.db", "TotalCoins"), "1000");
}

TEST(SqlitePrefStore, ALockThatDoesNotClearKeepsTheChangeUntilItDoes) {
  TempDir dir;
  SqlitePrefStore store(dir.path(), PrefLockWaits{100, 50, 10});
  store.setInt("TotalCoins", 500);
  // Takes the write lock but leaves reading possible, so the open store can only fail at saving.
  OtherProgram other(dir / "prefs.db", "BEGIN IMMEDIATE");
  LogCapture log;
  store.setInt("TotalCoins", 1000);
  store.setInt("1Jeep1", 1);
  EXPECT_FALSE(store.saveState().saved);
  EXPECT_EQ(store.saveState().problem, "another program keeps the save file locked");
  EXPECT_EQ(store.getInt("TotalCoins"), 1000);
  // Two changes failed, but they belong to one stretch of trouble and share one line.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  other.release();
  EXPECT_TRUE(store.flush());
  // Both kept changes must reach the file, not just the latest, so each is read back past the
  // store's memory.
  EXPECT_EQ(readValue(dir / "prefs.db", "TotalCoins"), "1000");
  EXPECT_EQ(readValue(dir / "prefs.db", "1Jeep1"), "1");
  EXPECT_TRUE(setAsideFiles(dir.path()).empty());
}

TEST(SqlitePrefStore, AnExclusiveLockAtLaunchRefusesTheStartAndLeavesTheFileAlone) {
  TempDir dir;
  {
    SqlitePrefStore store(dir.path());
    store.setInt("TotalCoins", 7000);
  }
  const std::string before = readBytes(dir / "prefs.db");
  {
    // Exclusive locking mode shuts out readers too, unlike the plain write lock in the test
    // before. The store cannot even load its values, so it has to refuse to start; beginning empty
    // would look like lost progress.
    OtherProgram other(dir / "prefs.db",
                       "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                       "INSERT OR REPLACE INTO prefs VALUES('Other', 0, 1);");
    try {
      SqlitePrefStore store(dir.path(), PrefLockWaits{100, 50, 10});
      FAIL() << "opened a store another program holds";
    } catch (const PrefStoreLocked& e) {
      EXPECT_NE(std::string(e.what()).find("locked by another program"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(setAsideFiles(dir.path()).empty());
    // Compared while the other program's insert is still uncommitted; leaving the scope commits
    // it, so the last check looks at TotalCoins and not at the number of keys.
    EXPECT_EQ(readBytes(dir / "prefs.db"), before);
  }
  SqlitePrefStore store(dir.path());
  EXPECT_EQ(store.getInt("TotalCoins"), 7000);
}

}  // namespace
}  // namespace sr
