/*
 * Checks how a table of ad answers, one cell for each network and format, is filled from built-in
 * defaults, command-line flags and a JSON settings file, and how a running ad service follows it.
 * Most tests make a fresh AdBehaviourTable, feed it one flag or settings text, then read cells
 * back through t.at() along with the status or list of problems returned. File tests write into a
 * TempDir that belongs to the running test. The live test alone uses the AdLoop frames, where time
 * passes only through advance(), so its delays are virtual seconds.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/services/ad_behaviour.h"
#include "engine/services/primary_ads.h"
#include "tests/services/ad_test_support.h"

namespace sr::test {
namespace {

namespace fs = std::filesystem;

// A scratch directory that lives as long as the object. The path depends only on the seed and the
// test's name, so two of these in one test would share a directory, and the second would wipe the
// first.
class TempDir {
 public:
  TempDir() {
    // current_test_info() is null while no test is running, so a TempDir has to be made inside a
    // test and not as a global.
    path_ = fs::temp_directory_path() /
            ("sr_services_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same name may have left. A path that does not exist
    // is no error for remove_all.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Visits each cell by casting counters to the enums, which relies on both enums numbering their
// values from 0 without gaps up to the two counts.
TEST(AdBehaviourDefaults, FillAfterHalfASecondAndCloseAfterFive) {
  AdBehaviourTable t;
  for (int n = 0; n < kAdNetworkCount; ++n) {
    for (int f = 0; f < kAdFormatCount; ++f) {
      const auto& b = t.at(static_cast<AdNetworkId>(n), static_cast<AdFormat>(f));
      EXPECT_EQ(b.load, LoadOutcome::Ok);
      EXPECT_DOUBLE_EQ(b.loadAfter, 0.5);
      EXPECT_EQ(b.show, ShowOutcome::Completed);
      EXPECT_DOUBLE_EQ(b.showAfter, 5.0);
    }
  }
}

// Each case lists the whole cell, so it also proves what the flag must leave alone. A flag without
// a delay keeps the default one: "=error" gives Error with loadAfter still 0.5. The "-show" suffix
// changes the show half and leaves the load half at Ok and 0.5. A delay may carry an "s", so
// "1.5s" reads as 1.5.
TEST(AdFlags, AppliedForms) {
  struct Case {
    std::string arg;
    AdNetworkId network;
    AdFormat format;
    FormatBehaviour expected;
  };
  const Case cases[] = {
      {"--ads-primary-interstitial=nofill:2",
       AdNetworkId::Primary,
       AdFormat::Interstitial,
       {LoadOutcome::NoFill, 2.0, ShowOutcome::Completed, 5.0}},
      {"--ads-second-rewarded=error",
       AdNetworkId::Second,
       AdFormat::Rewarded,
       {LoadOutcome::Error, 0.5, ShowOutcome::Completed, 5.0}},
      {"--ads-primary-appopen=none:0",
       AdNetworkId::Primary,
       AdFormat::AppOpen,
       {LoadOutcome::Silent, 0.0, ShowOutcome::Completed, 5.0}},
      {"--ads-primary-banner=empty:1.5s",
       AdNetworkId::Primary,
       AdFormat::Banner,
       {LoadOutcome::Empty, 1.5, ShowOutcome::Completed, 5.0}},
      {"--ads-second-interstitial-show=skipped:1",
       AdNetworkId::Second,
       AdFormat::Interstitial,
       {LoadOutcome::Ok, 0.5, ShowOutcome::Skipped, 1.0}},
      {"--ads-primary-rewarded-show=failed",
       AdNetworkId::Primary,
       AdFormat::Rewarded,
       {LoadOutcome::Ok, 0.5, ShowOutcome::Failed, 5.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    // A new table for each case, so that one flag's change cannot pass for the next one's default.
    AdBehaviourTable t;
    auto r = applyAdFlag(c.arg, t);
    ASSERT_EQ(r.status, FlagParse::Status::Applied) << r.message;
    const auto& b = t.at(c.network, c.format);
    EXPECT_EQ(b.load, c.expected.load);
    EXPECT_DOUBLE_EQ(b.loadAfter, c.expected.loadAfter);
    EXPECT_EQ(b.show, c.expected.show);
    EXPECT_DOUBLE_EQ(b.showAfter, c.expected.showAfter);
  }
}

// "all" in place of a format writes every format of the named network, and the other network must
// stay at Ok. Startup is kept apart from the format cells, in an array where index 0 belongs to
// the primary network.
TEST(AdFlags, AllFormatsAndStartup) {
  AdBehaviourTable t;
  ASSERT_EQ(applyAdFlag("--ads-second-all=nofill:3", t).status, FlagParse::Status::Applied);
  for (int f = 0; f < kAdFormatCount; ++f) {
    EXPECT_EQ(t.at(AdNetworkId::Second, static_cast<AdFormat>(f)).load, LoadOutcome::NoFill);
    EXPECT_EQ(t.at(AdNetworkId::Primary, static_cast<AdFormat>(f)).load, LoadOutcome::Ok);
  }
  ASSERT_EQ(applyAdFlag("--ads-primary-startup=error:2", t).status, FlagParse::Status::Applied);
  EXPECT_FALSE(t.startup[0].ok);
  EXPECT_DOUBLE_EQ(t.startup[0].after, 2.0);
}

// Separates two refusals. An argument in the ads family with a wrong part, even an unknown network
// such as "third", is Invalid and comes with a message. An argument of another family is NotMine,
// which lets a caller offer it to another parser. The values "nan" and "1e300" can be read as
// floating-point numbers, yet they must be refused as delays.
TEST(AdFlags, RejectedAndForeignArguments) {
  const std::string invalid[] = {
      "--ads-primary-interstitial",          "--ads-primary-interstitial=maybe", "--ads-primary-interstitial=ok:-1",
      "--ads-primary-interstitial=ok:soon",  "--ads-third-interstitial=ok",      "--ads-primary-popup=ok",
      "--ads-primary-interstitial-show=ok",  "--ads-second-startup=later",       "--ads-primary-interstitial=ok:nan",
      "--ads-primary-interstitial=ok:1e300",
  };
  for (const auto& arg : invalid) {
    AdBehaviourTable t;
    auto r = applyAdFlag(arg, t);
    EXPECT_EQ(r.status, FlagParse::Status::Invalid) << arg;
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ(t.at(AdNetworkId::Primary, AdFormat::Interstitial).load, LoadOutcome::Ok) << "untouched: " << arg;
  }
  AdBehaviourTable t;
  EXPECT_EQ(applyAdFlag("--seed=4", t).status, FlagParse::Status::NotMine);
  EXPECT_EQ(applyAdFlag("--headless", t).status, FlagParse::Status::NotMine);
  EXPECT_FALSE(adFlagHelp().empty());
}

TEST(AdSettingsFile, ReadsEveryKindOfEntry) {
  TempDir dir;
  // The stream is a temporary, destroyed at the end of this statement, so the text is flushed and
  // the file closed before it is loaded.
  std::ofstream(dir.path() / "ads.json") << R"({
    "primary": {"interstitial": {"load": "nofill", "loadAfter": 2},
                "rewarded": {"show": "skipped", "showAfter": 1},
                "startup": {"result": "error", "after": 3}},
    "second": {"banner": {"load": "none"}, "units": {"video": "rewarded"}},
    "reward": {"type": "gems", "amount": 3}
  })";
  AdBehaviourTable t;
  auto problems = loadAdSettingsFile(dir.path() / "ads.json", t);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(t.at(AdNetworkId::Primary, AdFormat::Interstitial).load, LoadOutcome::NoFill);
  EXPECT_DOUBLE_EQ(t.at(AdNetworkId::Primary, AdFormat::Interstitial).loadAfter, 2.0);
  EXPECT_EQ(t.at(AdNetworkId::Primary, AdFormat::Rewarded).show, ShowOutcome::Skipped);
  EXPECT_DOUBLE_EQ(t.at(AdNetworkId::Primary, AdFormat::Rewarded).showAfter, 1.0);
  EXPECT_FALSE(t.startup[0].ok);
  EXPECT_EQ(t.at(AdNetworkId::Second, AdFormat::Banner).load, LoadOutcome::Silent);
  EXPECT_EQ(t.secondUnitFormat("video"), AdFormat::Rewarded);
  EXPECT_EQ(t.rewardType, "gems");
  EXPECT_DOUBLE_EQ(t.rewardAmount, 3.0);
}

// Each text holds exactly one mistake and must give exactly one problem, led by the source name
// passed in and naming the key's path. In the fourth case "nofill" is valid but the delay of -2 is
// not, so the load outcome has to stay Ok as well.
TEST(AdSettingsFile, BadEntriesAreReportedAndSkipped) {
  struct Case {
    std::string text;
    std::string problemPart;
  };
  const Case cases[] = {
      {"{not json", "not valid JSON"},
      {"[1,2]", "expected a JSON object"},
      {R"({"primary": {"interstitial": {"load": "sometimes"}}})", "primary.interstitial.load"},
      {R"({"primary": {"interstitial": {"load": "nofill", "loadAfter": -2}}})", "primary.interstitial.loadAfter"},
      {R"({"primary": {"popup": {}}})", "primary.popup: unknown key"},
      {R"({"tertiary": {}})", "tertiary: unknown key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    AdBehaviourTable t;
    auto problems = loadAdSettingsText(c.text, "ads.json", t);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("ads.json: "), std::string::npos);
    EXPECT_NE(problems[0].find(c.problemPart), std::string::npos) << problems[0];
    // A half-wrong entry changes nothing of its format.
    EXPECT_EQ(t.at(AdNetworkId::Primary, AdFormat::Interstitial).load, LoadOutcome::Ok);
  }
  AdBehaviourTable t;
  EXPECT_TRUE(loadAdSettingsFile("/nonexistent/ads.json", t).empty()) << "a missing file is fine";
}

// Opening a pipe for reading normally blocks until a writer comes, and this one has none, so a
// loader that simply opened it would hang the test instead of failing it. A link to nowhere counts
// as a missing file and gives no problem.
TEST(AdSettingsFile, APipeOrALoopOfLinksIsWarnedAboutAndNeverWaitedFor) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir.path() / "pipe.json").c_str(), 0600), 0);
  // Link targets are resolved from the link's own directory, so loop.json points at itself.
  fs::create_symlink("loop.json", dir.path() / "loop.json");
  fs::create_symlink("nowhere.json", dir.path() / "dangling.json");
  struct Case {
    const char* file;
    const char* why;  // empty: nothing to say
  } cases[] = {
      {"pipe.json", "is a pipe, not a file"},
      {"loop.json", "cannot be opened: its symbolic links go round in a loop"},
      {"dangling.json", ""},
  };
  for (const Case& c : cases) {
    AdBehaviourTable t;
    // Error differs from the default Ok, so a loader that reset the table on failure would be
    // caught below.
    t.at(AdNetworkId::Primary, AdFormat::Banner).load = LoadOutcome::Error;
    auto problems = loadAdSettingsFile(dir.path() / c.file, t);
    if (*c.why) {
      ASSERT_EQ(problems.size(), 1u) << c.file;
      EXPECT_EQ(problems[0], (dir.path() / c.file).string() + ": " + c.why + "; the ad settings keep their defaults");
    } else {
      EXPECT_TRUE(problems.empty()) << c.file << ": " << problems[0];
    }
    EXPECT_EQ(t.at(AdNetworkId::Primary, AdFormat::Banner).load, LoadOutcome::Error) << "the table is left alone";
  }
}

// Adds nothing to AdLoop; it only gives the test below a suite name of its own.
class AdSettingsLive : public AdLoop {};

// Three loads show that a change of settings counts for loads made after it. Each advance(0.2)
// runs 12 frames of 1/60 s, enough for a delay of 0.1 but not for the default of 0.5. The third
// load therefore also proves that -1 kept the earlier delay: with 0.5 its answer would be absent
// from the list.
TEST_F(AdSettingsLive, SettingsFileAndBehaviourApiChangeWhatLoadsAnswer) {
  TempDir dir;
  std::ofstream(dir.path() / "ads.json") << R"({"primary": {"interstitial": {"load": "error", "loadAfter": 0.1}},
                                                "bogus": 1})";
  LogCapture log;
  // Takes the directory, not the file, and looks for ads.json in it. The unknown key is warned
  // about while the valid entry beside it still applies.
  ads.loadSettings(dir.path());
  EXPECT_EQ(log.count(LogLevel::Warning, (dir.path() / "ads.json").string() + ": bogus: unknown key, ignored"), 1);

  std::vector<std::string> answers;
  std::mutex m;
  // Sorts an answer by what came with it: an ad, an error, or neither of the two, which is how
  // Empty shows itself. The lock lets the callback run on a thread other than the test's.
  auto load = [&] {
    InterstitialAd::load("u", {}, [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) {
      std::lock_guard lock(m);
      answers.push_back(ad ? "ad" : e ? "error" : "neither");
    });
  };
  load();
  advance(0.2);
  ads.setLoadBehaviour(AdNetworkId::Primary, AdFormat::Interstitial, LoadOutcome::Empty, 0.1);
  load();
  advance(0.2);
  ads.setLoadBehaviour(AdNetworkId::Primary, AdFormat::Interstitial, LoadOutcome::Ok, -1);  // keeps 0.1
  load();
  advance(0.2);
  EXPECT_EQ(answers, (std::vector<std::string>{"error", "neither", "ad"}));
}

// Turns each value into its word and back, so a name that its own parser does not know fails here.
// Words are matched exactly: "Primary" with a capital is refused, and so is "fill", although
// "nofill" is a load outcome.
TEST(AdWords, NamesRoundTrip) {
  for (int f = 0; f < kAdFormatCount; ++f) {
    auto format = static_cast<AdFormat>(f);
    EXPECT_EQ(parseAdFormat(adFormatName(format)), format);
  }
  for (auto o : {LoadOutcome::Ok, LoadOutcome::NoFill, LoadOutcome::Error, LoadOutcome::Empty, LoadOutcome::Silent})
    EXPECT_EQ(parseLoadOutcome(loadOutcomeName(o)), o);
  for (auto o : {ShowOutcome::Completed, ShowOutcome::Skipped, ShowOutcome::Failed, ShowOutcome::Indeterminate})
    EXPECT_EQ(parseShowOutcome(showOutcomeName(o)), o);
  EXPECT_EQ(parseAdNetwork("primary"), AdNetworkId::Primary);
  EXPECT_EQ(parseAdNetwork("second"), AdNetworkId::Second);
  EXPECT_FALSE(parseAdNetwork("Primary"));
  EXPECT_FALSE(parseLoadOutcome("fill"));
}

}  // namespace
}  // namespace sr::test
