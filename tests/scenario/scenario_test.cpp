// The scenario runner: syntax, exit codes, expectations and the words that drive the game.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/scenario/scenario.h"
#include "engine/scenario/tokenize.h"
#include "recorder.h"

namespace sr::test {
namespace {

struct Output {
  std::string out, err;
};

class ScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestTypes();
    world.content().addScene("Start", R"({"scene": "Start", "objects": [
      {"name": "Canvas", "children": [{"name": "Panel", "active": false,
        "components": [{"type": "Recorder", "label": "hidden"}]}]},
      {"name": "Game", "components": [{"type": "Recorder", "label": "game", "other": {"ref": "Canvas/Panel"}}]}
    ]})");
    hooks.start = [this](const std::string& scene) { return world.loadSceneNow(scene.empty() ? "Start" : scene); };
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
    if (!c.error) {
      EXPECT_EQ(w.words, c.words) << c.line;
    }
  }
  EXPECT_EQ(*scenario::parseSeconds("1.5s"), 1.5);
  EXPECT_FALSE(scenario::parseSeconds("-1"));
  EXPECT_FALSE(scenario::parseNumber("0x10"));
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
  EXPECT_NE(output.err.find("FAIL line 6: until scene Other within 0.5s (got: Start)"), std::string::npos) << output.err;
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
  EXPECT_EQ(clicked, (std::vector<std::string>{"Panel", "Panel", "Game"}));
  EXPECT_EQ(world.clock().frameCount, 3u);
  EXPECT_EQ(r.failed, 1);
  EXPECT_NE(output.err.find("FAIL line 5: click Missing (got: no object at Missing)"), std::string::npos) << output.err;
}

TEST_F(ScenarioTest, AdvanceAndFpsDriveTheVirtualClock) {
  auto r = run("fps 30\nstart\nadvance 2s\nframes 3\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(world.clock().frameCount, 63u);
  EXPECT_NEAR(world.clock().realTime, 2.1, 1e-9);
}

}  // namespace
}  // namespace sr::test
