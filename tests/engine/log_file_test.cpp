// The log file a player attaches to a report: every line, stamped, written
// through; the last runs kept beside it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace sr {
namespace {

namespace fs = std::filesystem;

// Each test attaches a file sink to the log, writes lines and reads the file back from a fresh
// temporary folder. The log is shared by the whole process, so a sink left behind would go on
// receiving lines from later tests. Tests that keep a sink open put its id in ids for TearDown to
// remove, while run() opens and closes its own.
class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sr-log-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself and creates the folder, so dir can only be set
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = dir / "game.log";
  }
  // Sinks go first, so that the log no longer writes to the file when its folder is deleted. Owner
  // rights are restored because a folder without them could not be emptied.
  void TearDown() override {
    for (int id : ids) Log::removeSink(id);
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  // One run: opens the file (rotating the older ones), logs `text`, closes.
  void run(const std::string& text, int keep = 3) {
    std::string error;
    int id = Log::addFileSink(file, keep, {}, &error);
    // A failed ASSERT leaves only run(), not the test that called it.
    ASSERT_GE(id, 0) << error;
    Log::info(text);
    Log::removeSink(id);
  }
  // A file that does not exist reads as empty text, so a missing log shows up as a failed search.
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir, file;
  std::vector<int> ids;
};

// The warning handed to addFileSink was logged before the file existed, and must stand ahead of
// the error logged afterwards.
TEST_F(LogFileTest, LinesAreStampedWrittenThroughAndEarlierLinesComeFirst) {
  std::string error;
  int id = Log::addFileSink(file, 3, {{LogLevel::Warning, "before the file"}}, &error);
  ASSERT_GE(id, 0) << error;
  ids.push_back(id);
  EXPECT_EQ(Log::filePath(), file);
  Log::error("a fault");
  // Readable while the game still runs (a crash after this loses nothing).
  std::string text = read(file);
  // Group 1 is the level and group 2 the message. The stamp is checked for its form only, since
  // its value changes with each run.
  std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[(\w+)\] (.*))");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << l;
    lines.push_back(m[1].str() + " " + m[2].str());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"warning before the file", "error a fault"}));
  Log::removeSink(id);
  // The sink is already removed, so TearDown must not remove the same id again.
  ids.clear();
  EXPECT_TRUE(Log::filePath().empty());
  Log::info("after the file closed");
  EXPECT_EQ(read(file).find("after the file closed"), std::string::npos);
}

// With keep = 3, five runs leave run 5 in game.log and runs 4, 3 and 2 in .1, .2 and .3; run 1 is
// dropped.
TEST_F(LogFileTest, TheLastRunsAreKeptNewestFirstAndOlderOnesGo) {
  for (int n = 1; n <= 5; ++n) run("run " + std::to_string(n));
  auto holds = [](const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; };
  EXPECT_TRUE(holds(read(file), "run 5"));
  EXPECT_TRUE(holds(read(dir / "game.log.1"), "run 4"));
  EXPECT_TRUE(holds(read(dir / "game.log.2"), "run 3"));
  EXPECT_TRUE(holds(read(dir / "game.log.3"), "run 2"));
  EXPECT_FALSE(fs::exists(dir / "game.log.4"));
  EXPECT_FALSE(holds(read(file), "run 4"));  // a new run starts its own file
  // Kept none: each run replaces the last.
  run("alone", 0);
  EXPECT_TRUE(holds(read(file), "alone"));
  // Keeping none replaces run 5 without moving it aside: .1 still holds run 4, so older files are
  // left as they were.
  EXPECT_TRUE(holds(read(dir / "game.log.1"), "run 4"));
}

// Four threads with 200 lines each make 800. The pattern must match a whole line, so mixed text
// fails it, and the count shows lines that were lost or run together.
TEST_F(LogFileTest, LinesFromSeveralThreadsStayWhole) {
  std::string error;
  int id = Log::addFileSink(file, 3, {}, &error);
  ASSERT_GE(id, 0) << error;
  ids.push_back(id);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) Log::info("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  for (auto& th : threads) th.join();
  std::istringstream in(read(file));
  int count = 0;
  std::regex line(R"(\S+ \S+ \[info\] thread \d line \d+)");
  for (std::string l; std::getline(in, l);) {
    EXPECT_TRUE(std::regex_match(l, line)) << l;
    ++count;
  }
  EXPECT_EQ(count, 800);
}

// The parent folder is missing, so opening fails: the caller gets -1 and a message naming the
// path, and no log file counts as open.
TEST_F(LogFileTest, AnUnwritablePlaceIsReportedNotCrashedOn) {
  std::string error;
  EXPECT_EQ(Log::addFileSink(dir / "no-such-folder" / "game.log", 3, {}, &error), -1);
  EXPECT_NE(error.find("cannot write the log file"), std::string::npos) << error;
  EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
  EXPECT_TRUE(Log::filePath().empty());
}

}  // namespace
}  // namespace sr
