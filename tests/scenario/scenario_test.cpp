// The scenario runner: syntax, exit codes, expectations and the words that drive the game.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/scenario/scenario.h"
#include "engine/scenario/tokenize.h"
#include "recorder.h"

namespace sr::test {
namespace {

// Runs scenario scripts against a World through scenario::run and checks the exit code, the pass
// and fail counts and the text written to two temporary streams. Hooks stand in for the game:
// starting loads a scene from the fixture's content, and clicking only records the object's name.
// The fixture's run() replaces the captured output each time, so a test has to look at it before
// running the next script. The tokenizer and the time scale are tested directly, without a script.
struct Output {
  std::string out, err;
};

// GoogleTest builds a new fixture for each test, so the world, hooks and clicks start afresh
// there. Scripts run one after another inside a single test share them.
class ScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestTypes();
    // Two objects carry a Recorder: Panel, which is inactive, and Game, whose `other` points at
    // Panel. The tests below rely on both: a bare Recorder means Game's, and `other` gives a
    // reference to follow.
    world.content().addScene("Start", R"({"scene": "Start", "objects": [
      {"name": "Canvas", "children": [{"name": "Panel", "active": false,
        "components": [{"type": "Recorder", "label": "hidden"}]}]},
      {"name": "Game", "components": [{"type": "Recorder", "label": "game", "other": {"ref": "Canvas/Panel"}}]}
    ]})");
    // An empty name, as from a bare `start`, falls back to the scene added above.
    hooks.start = [this](const std::string& scene) { return world.loadSceneNow(scene.empty() ? "Start" : scene); };
    // Hooks left unset matter too: the "not available in this build" cases need the ones for
    // driving and sounds to be missing.
    hooks.click = [this](SceneObject& o) { clicked.push_back(o.name()); };
  }

  scenario::Result run(const std::string& script) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    auto r = scenario::run(world, script, hooks, out, err);
    output.out = slurp(out);
    output.err = slurp(err);
    return r;
  }
  // Takes over the stream and closes it, so the caller must not use it again. The rewind comes
  // first because writing left the position at the end, and C requires a reposition between
  // writing to a stream and reading from it.
  static std::string slurp(std::FILE* f) {
    std::rewind(f);
    std::string s;
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) s.append(buf, n);
    std::fclose(f);
    return s;
  }

  World world;
  scenario::Hooks hooks;
  std::vector<std::string> clicked;
  Output output;
};

TEST(Tokenize, WordsQuotesEscapesAndComments) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
    bool error;
  };
  // In the raw-string cases the backslashes reach the tokenizer as typed. The "bad \n escape" case
  // therefore holds a backslash and an n, not a line break, and must be refused as an escape.
  const Case cases[] = {
      {"expect text Canvas/Timer \"01:30\"", {"expect", "text", "Canvas/Timer", "01:30"}, false},
      {"  frames 10   # wait a bit", {"frames", "10"}, false},
      {R"(expect log "say \"hi\" \\ now")", {"expect", "log", R"(say "hi" \ now)"}, false},
      {"expect log \"#not a comment\"", {"expect", "log", "#not a comment"}, false},
      {"expect log \"open", {}, true},
      {R"(expect log "bad \n escape")", {}, true},
      {"", {}, false},
  };
  for (const Case& c : cases) {
    auto w = scenario::tokenize(c.line);
    EXPECT_EQ(!w.error.empty(), c.error) << c.line;
    // After an error the word list is left unchecked; only the error itself is promised.
    if (!c.error) {
      EXPECT_EQ(w.words, c.words) << c.line;
    }
  }
  EXPECT_EQ(*scenario::parseSeconds("1.5s"), 1.5);
  EXPECT_FALSE(scenario::parseSeconds("-1"));
  EXPECT_FALSE(scenario::parseNumber("0x10"));
}

// The help and the parser come from one table: every word the help lists is
// one the runner knows (a wrong use is a usage error, never "unknown"), and the
// help fits a terminal of 80 columns.
TEST_F(ScenarioTest, EveryWordInTheHelpIsKnownToTheRunner) {
  const std::string help = scenario::scenarioHelp();
  std::istringstream lines(help);
  std::string line;
  bool expectations = false;
  int words = 0;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 80u) << line;
    if (line.rfind("Expectations", 0) == 0) expectations = true;
    // Only indented lines list words; headings and blank lines are passed over.
    if (line.rfind("  ", 0) != 0) continue;
    std::istringstream forms(line);
    std::string form;
    while (std::getline(forms, form, '|')) {
      std::istringstream first(form);
      std::string word;
      // "load ok|nofill|error" splits at its alternatives too: a form starts after " | ".
      if (form.front() != ' ' || !(first >> word) || !std::isalpha(static_cast<unsigned char>(word[0]))) continue;
      ++words;
      // Expectation words need `expect` before them and a started game. Commands run bare, since a
      // usage or not-started error is as good as success here: only "unknown" counts against them.
      run(expectations ? "start\nexpect " + word + "\n" : word + "\n");
      EXPECT_EQ(output.err.find("unknown"), std::string::npos) << word << ": " << output.err;
    }
  }
  // Guards against an empty pass: if the help's layout changed and no word was picked out, the
  // loop would check nothing.
  EXPECT_GE(words, 30);  // both lists were read
}

TEST_F(ScenarioTest, ScriptErrorsExit2NamingTheLine) {
  struct Case {
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {"start\nfly away\n", "line 2: unknown command \"fly\""},
      {"frames 3\n", "line 1: the game has not started yet: put `start` before this line"},
      {"start\ncall Nope.Tick\n", "line 2: unknown component type \"Nope\""},
      {"start\ncall Recorder.Fly\n", "line 2: Recorder has no operation \"Fly\""},
      {"start\nset Recorder.counter lots\n", "line 2: expected an integer, got \"lots\""},
      {"start\nexpect field Recorder.nothing 1\n", "line 2: Recorder has no field \"nothing\""},
      {"start\ndrive 1 0\n", "line 2: not available in this build"},
      {"start\nexpect sound siren 1\n", "line 2: not available in this build"},
      {"start\nkey down Hyper\n", "line 2: unknown key \"Hyper\""},
      {"start\nexpect text \"open\n", "line 2: a quoted word is not closed"},
  };
  for (const Case& c : cases) {
    auto r = run(c.script);
    EXPECT_EQ(r.exitCode, 2) << c.script;
    EXPECT_NE(output.err.find(c.message), std::string::npos) << c.script << "\nstderr: " << output.err;
  }
}

TEST_F(ScenarioTest, ExpectationsPassAndFailWithTheirLine) {
  auto r = run(R"(start
expect scene Start
expect active Canvas/Panel false
expect exists Panel
expect absent Nowhere
call Recorder.Add 4
expect field Recorder.counter 4
expect field Recorder.other Panel
set Recorder.label renamed
expect field Recorder.label renamed
expect timescale 1
expect field Recorder.counter 5
)");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.passed, 8) << output.err;
  EXPECT_EQ(r.failed, 1);
  EXPECT_NE(output.err.find("FAIL line 12: field Recorder.counter 5 (got: 4)"), std::string::npos) << output.err;
  EXPECT_NE(output.out.find("8 passed, 1 failed"), std::string::npos);
}

TEST_F(ScenarioTest, UntilRunsFramesUntilTheConditionHolds) {
  auto r = run(R"(start
call Recorder.Tick
expect log "Scene 'X' couldn't be loaded"
until field Recorder.counter 1 within 1s
mark
until scene Other within 0.5s
)");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.passed, 1);
  EXPECT_NE(output.err.find("FAIL line 6: until scene Other within 0.5s (got: Start)"), std::string::npos)
      << output.err;
  EXPECT_NE(output.err.find("FAIL line 3"), std::string::npos);
}

TEST_F(ScenarioTest, LogWindowsAndCounts) {
  auto r = run(R"S(start
call Recorder.Fail
expect logcount "Game (Recorder): Fail: the reference to Recorder is empty (its target was destroyed or never set)" 0
expect log error "Game (Recorder): Fail: the reference to Recorder is empty (its target was destroyed or never set)"
mark
expect nolog "Game (Recorder): Fail: the reference to Recorder is empty (its target was destroyed or never set)"
)S");
  // A bound operation that throws logs one line, as a button would; it is not a script error.
  EXPECT_EQ(r.failed, 1) << output.err;
  EXPECT_NE(output.err.find("FAIL line 3"), std::string::npos);
}

TEST_F(ScenarioTest, ClickResolvesPathsAndRunsAFrame) {
  auto r = run(R"(start
click Canvas/Panel
click @Recorder.other
click #Recorder
click Missing
)");
  // The path and the `@` reference both lead to Panel, inactive though it is, while `#Recorder`
  // finds Game.
  EXPECT_EQ(clicked, (std::vector<std::string>{"Panel", "Panel", "Game"}));
  // One frame for each click that found its object; neither `start` nor the failed click adds one.
  EXPECT_EQ(world.clock().frameCount, 3u);
  EXPECT_EQ(r.failed, 1);
  EXPECT_NE(output.err.find("FAIL line 5: click Missing (got: no object at Missing)"), std::string::npos) << output.err;
}

TEST_F(ScenarioTest, AdvanceAndFpsDriveTheVirtualClock) {
  auto r = run("fps 30\nstart\nadvance 2s\nframes 3\n");
  EXPECT_EQ(r.exitCode, 0);
  // 2 s at 30 fps is 60 frames, plus 3 makes 63, and 63 / 30 gives the 2.1 s below.
  EXPECT_EQ(world.clock().frameCount, 63u);
  EXPECT_NEAR(world.clock().realTime, 2.1, 1e-9);
}

TEST_F(ScenarioTest, NumbersOutOfRangeAndNonsenseValuesExit2NamingTheLine) {
  std::vector<std::string> stored;
  hooks.prefSet = [&](const std::string& key, const std::string& kind, const std::string& value) {
    stored.push_back(key + " " + kind + " " + value);
  };
  struct Case {
    std::string script;
    std::string message;
  };
  // Several values are picked to catch silent conversion: 4294967301 is 2^32 + 5 and would wrap to
  // 5 in 32 bits, and 1e39 lies above the largest float, about 3.4e38.
  const Case cases[] = {
      {"pref set k float 1e39\n", "line 1: 1e39 is out of range for a float preference"},
      {"pref set k int 4294967301\n",
       "line 1: 4294967301 is out of range for an int preference (from -2147483648 to 2147483647)"},
      {"pref set k int 99999999999999999999\n", "line 1: not an integer: 99999999999999999999"},
      {"start\nadvance 1e300\n", "line 2: advance takes at most 86400 seconds, got 1e300"},
      {"start\nuntil scene Start within 1e300s\n", "line 2: within takes at most 86400 seconds, got 1e300s"},
      {"start\nframes 100000000000\n", "line 2: frames takes at most 10000000 frames"},
      {"start\nexpect logcount hello -1\n", "line 2: logcount needs a whole number, 0 or more, got \"-1\""},
      {"start\nteleport Game 1e39 0 0\n", "line 2: teleport needs a number within float range, got \"1e39\""},
      {"start\npointer move 1e39 0\n", "line 2: pointer move needs a number within float range, got \"1e39\""},
      {"start\nscroll -1e300\n", "line 2: scroll needs a number within float range, got \"-1e300\""},
      {"fps 0\n", "line 1: fps needs a number above 0 and at most 10000"},
      {"", "the script has no commands"},
      {"# only a comment\n\n", "the script has no commands"},
  };
  for (const Case& c : cases) {
    auto r = run(c.script);
    EXPECT_EQ(r.exitCode, 2) << c.script;
    EXPECT_NE(output.err.find(c.message), std::string::npos) << c.script << "\nstderr: " << output.err;
  }
  // A refused preference must never reach the hook, not even in a converted form.
  EXPECT_TRUE(stored.empty());
  // The lowest 32-bit integer and a float just inside the range are accepted, and the hook gets
  // their text as the script wrote it.
  auto r = run("pref set k int -2147483648\npref set f float -3.4e38\n");
  EXPECT_EQ(r.exitCode, 0) << output.err;
  EXPECT_EQ(stored, (std::vector<std::string>{"k int -2147483648", "f float -3.4e38"}));
}

TEST_F(ScenarioTest, AnIntegerFieldOutOfRangeFailsNamingTheField) {
  // 4294967296 is 2^32, which would become 0 if cut to 32 bits. Unlike `lots`, which is a script
  // error with exit code 2, a number too big for the field fails its line and gives 1.
  auto r = run("start\nset Recorder.counter 4294967296\nexpect field Recorder.counter 0\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(output.err.find("FAIL line 2: set Recorder.counter 4294967296 (got: counter: 4294967296 is out of range "
                            "(from -2147483648 to 2147483647))"),
            std::string::npos)
      << output.err;
}

TEST_F(ScenarioTest, TheStartingFrameRateIsASettingNotALineOfTheScript) {
  // Calls scenario::run directly, as the fixture's run() passes no options.
  scenario::Options options;
  options.fps = 30;
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  auto r = scenario::run(world, "start\nadvance 1s\nfly\n", hooks, out, err, options);
  std::fclose(out);
  output.err = slurp(err);
  EXPECT_EQ(r.exitCode, 2);
  // Compares the whole of stderr, so the frame rate setting may neither shift the line number nor
  // add output of its own.
  EXPECT_EQ(output.err, "line 3: unknown command \"fly\"\n");
  r = scenario::run(world, "start\nadvance 1s\n", hooks, std::tmpfile(), std::tmpfile(), options);
  EXPECT_EQ(r.exitCode, 0);
  // 1 s at 30 fps. The count is exact, so the refused script before it must leave no frames
  // behind.
  EXPECT_EQ(world.clock().frameCount, 30u);
}

TEST(WorldTime, ATimeScaleBeyondReasonIsRefusedWithAWarning) {
  LogCapture log;
  World world;
  // Starts from a value other than 1, so that keeping the old scale can be told from a reset to
  // normal speed.
  world.setTimeScale(0.5);
  // NaN needs its own case because every ordered comparison with it is false, so a check for
  // "below 0 or above 100" would let it through.
  for (double bad : {1e30, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    world.setTimeScale(bad);
    EXPECT_EQ(world.clock().timeScale, 0.5) << bad;
  }
  EXPECT_EQ(log.count(LogLevel::Warning, "Time scale 1e+30 refused: it is 0 to 100; it stays 0.5"), 1);
  // The upper limit itself is allowed.
  world.setTimeScale(100);
  EXPECT_EQ(world.clock().timeScale, 100);
}

}  // namespace
}  // namespace sr::test
