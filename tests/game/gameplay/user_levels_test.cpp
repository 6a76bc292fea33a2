// Added levels: the examples read and build into objects the scene loader
// accepts as they stand (every component and field name the game's), and a
// broken file is refused naming the file and the field, hostile ones included.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/scene_file.h"
#include "engine/render/asset_file.h"
#include "engine/render/register.h"
#include "game/gameplay/UserLevelRun.h"
#include "game/gameplay/UserLevels.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

namespace fs = std::filesystem;

// The examples from the documentation, found beside the content folder. Editing them can change
// the names, times and counts expected below.
const fs::path kExamples = fs::path(SR_CONTENT_DIR).parent_path() / "docs" / "examples" / "levels";

// The meshes and materials a level's objects name are the shipped ones.
struct AddedLevels : GameWorld {
  AddedLevels() {
    // Registration comes before loading, as the shipped asset list is read straight after it.
    registerRenderAssets();
    EXPECT_TRUE(loadRenderAssets(std::string(SR_CONTENT_DIR) + "/assets.json").empty());
  }
};

TEST_F(AddedLevels, TheExamplesReadAndBuildWithoutAProblem) {
  std::vector<std::string> problems;
  // The second argument picks the map, 0 for the village and 1 for the track. Both calls add to
  // the same list, so one check covers both.
  auto village = game::loadUserLevels(kExamples, 0, problems);
  auto track = game::loadUserLevels(kExamples, 1, problems);
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  ASSERT_EQ(village.size(), 1u);
  ASSERT_EQ(track.size(), 1u);
  EXPECT_EQ(village[0].name, "Round the block");
  EXPECT_EQ(village[0].countdown, 40.0f);
  EXPECT_EQ(village[0].start.yaw, 90.0f);
  EXPECT_EQ(village[0].hazards.size(), 3u);
  EXPECT_EQ(track[0].triggers.size(), 7u);
  for (const game::UserLevel* level : {&village[0], &track[0]}) {
    SCOPED_TRACE(level->name);
    // Reading a file proves only its format. Building the objects as a template also has the scene
    // loader check component and field names, and each issue it finds becomes a failure of its
    // own.
    Template t("UserLevel", level->file.string(), game::userLevelObjects(*level));
    std::vector<LoadIssue> issues;
    auto built = buildTemplate(t, &issues);
    for (const auto& issue : issues) ADD_FAILURE() << issue.text();
    ASSERT_EQ(built.size(), 1u);
  }
}

TEST_F(AddedLevels, TheGatesLinkInTheFilesOrderAndOnlyTheFirstIsLit) {
  std::vector<std::string> problems;
  auto village = game::loadUserLevels(kExamples, 0, problems);
  ASSERT_EQ(village.size(), 1u);
  nlohmann::json root = game::userLevelObjects(village[0]);
  std::vector<std::string> chain;
  for (const auto& child : root["children"]) {
    std::string name = child["name"];
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that skips children which are not gates.
    if (name.rfind("Gate", 0) != 0) continue;
    EXPECT_EQ(child["active"].get<bool>(), name == "Gate1") << name;
    // Taken by position: the checkpoint has to stay the second component of a gate.
    const auto& cp = child["components"][1];
    chain.push_back(name + ">" + (cp["nextCheckPoint"].is_null() ? "end" : cp["nextCheckPoint"]["ref"].get<std::string>()));
  }
  // Links are paths from the level's root, hence the UserLevel/ prefix, and the last gate's link
  // is null. The order of the children counts too, as the list is compared whole.
  EXPECT_EQ(chain, (std::vector<std::string>{"Gate1>UserLevel/Gate2", "Gate2>UserLevel/Gate3", "Gate3>UserLevel/Gate4",
                                             "Gate4>end"}));
}

TEST(AddedLevelFile, ABrokenFileNamesTheFileAndTheField) {
  const std::string good = R"({"format": 1, "name": "N", "objective": "O", "countdown": 30,
    "start": {"position": [0, 1, 0], "yaw": 0},
    "triggers": [{"kind": "checkpoint", "position": [0, 0, 20]}]})";
  std::vector<std::string> problems;
  // The unedited text must pass first. Otherwise a case below could be refused for something other
  // than its own edit.
  ASSERT_TRUE(game::parseUserLevel(good, "good.json", 0, problems)) << problems.front();
  // Makes a broken copy of the good text by replacing the first match only. A search text that no
  // longer occurs is reported by the expectation before replace() throws on the bad position.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    std::string text;
    const char* says;
  };
  // Each case changes one thing, and its last text is a part of the message that must appear.
  // Replacing the closing 20]}]} leaves room to add a further top-level field, such as hazards or
  // traffic, after the triggers.
  const Case cases[] = {
      {"not JSON", "{", "lvl.json: (file): not valid JSON"},
      {"a list", "[]", "lvl.json: (file): must hold one JSON object"},
      {"nested too deep", std::string(200, '[') + std::string(200, ']'), "(file): nested deeper than"},
      {"another format", with("\"format\": 1", "\"format\": 2"), "lvl.json: format: must be between 1 and 1"},
      {"no name", with("\"name\": \"N\", ", ""), "lvl.json: name: missing"},
      {"a countdown of a day", with("\"countdown\": 30", "\"countdown\": 86400"), "countdown: must be between 5 and 3600"},
      {"countdown as text", with("\"countdown\": 30", "\"countdown\": \"30\""), "countdown: must be a number"},
      {"a misspelt top field", with("\"objective\"", "\"objectve\""), "lvl.json: objectve: unknown field"},
      {"start without position", with("\"position\": [0, 1, 0], ", ""), "start.position: missing"},
      {"a start far away", with("[0, 1, 0]", "[0, 1, 1e9]"), "start.position: must be three numbers"},
      {"a start of two numbers", with("[0, 1, 0]", "[0, 1]"), "start.position: must be three numbers"},
      {"an unknown trigger", with("\"checkpoint\"", "\"portal\""), "triggers[0].kind: \"portal\" is not checkpoint"},
      {"a trigger field of another kind", with("[0, 0, 20]}", "[0, 0, 20], \"seconds\": 5}"),
       "triggers[0].seconds: unknown field"},
      {"a time gate with no seconds", with("\"checkpoint\"", "\"time\""), "triggers[0].seconds: missing"},
      {"nothing completes it", with("\"checkpoint\"", "\"time\", \"seconds\": 4"),
       "triggers: nothing completes the level"},
      {"two ways to complete", with("[0, 0, 20]}", "[0, 0, 20]}, {\"kind\": \"goal\", \"position\": [0, 0, 40]}"),
       "triggers: checkpoints, collectibles and a goal each complete a level"},
      {"an animal without a path", with("20]}]}", "20]}], \"hazards\": [{\"kind\": \"animal\", \"path\": [[0, 0, 0]]}]}"),
       "hazards[0].path: an animal walks a path of two points or more"},
      {"mud of a kilometre", with("20]}]}", "20]}], \"hazards\": [{\"kind\": \"mud\", \"position\": [0,0,0], \"size\": [1000, 3]}]}"),
       "hazards[0].size: must be [width, length]"},
      {"traffic neither on nor off", with("20]}]}", "20]}], \"traffic\": \"yes\"}"), "traffic: must be true or false"},
      {"an on-foot start", with("20]}]}", "20]}], \"onFoot\": {\"position\": [0, 0, 0]}}"), "onFoot: an added level starts in the vehicle"},
      {"too many triggers", [] {
         std::string s = R"({"format": 1, "name": "N", "objective": "O", "countdown": 30,
           "start": {"position": [0, 1, 0]}, "triggers": [)";
         // 600 entries pass the limit of 500. Each is a valid goal by itself, so the size of the
         // list is what the expected message is about.
         for (int i = 0; i < 600; ++i) s += std::string(i ? "," : "") + R"({"kind": "goal", "position": [0, 0, 1]})";
         return s + "]}";
       }(),
       "triggers: more than 500 entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list is shared by all cases, so a message left from an earlier one could otherwise
    // satisfy this one.
    problems.clear();
    EXPECT_FALSE(game::parseUserLevel(c.text, "lvl.json", 0, problems));
    // All messages are joined before the search, so a file may raise further problems, in whatever
    // order, as long as the expected one is among them.
    std::string all;
    for (const auto& p : problems) all += p + "\n";
    EXPECT_NE(all.find(c.says), std::string::npos) << all;
  }
}

// Off unless the file asks for it; the built level's root says so to the map's traffic.
TEST(AddedLevelFile, TrafficIsTheFilesChoice) {
  // TRAFFIC marks the spot after the triggers list and is not valid JSON until replaced. Each
  // replacement brings its own leading comma, so the empty one leaves the field out altogether.
  const std::string base = R"({"format": 1, "name": "N", "objective": "O", "countdown": 30,
    "start": {"position": [0, 1, 0]}, "triggers": [{"kind": "goal", "position": [0, 0, 20]}]TRAFFIC})";
  for (auto [field, expected] : {std::pair{"", false}, {", \"traffic\": false", false}, {", \"traffic\": true", true}}) {
    std::string text = base;
    text.replace(text.find("TRAFFIC"), 7, field);
    std::vector<std::string> problems;
    auto level = game::parseUserLevel(text, "t.json", 0, problems);
    ASSERT_TRUE(level) << field;
    EXPECT_EQ(level->traffic, expected) << field;
    nlohmann::json root = game::userLevelObjects(*level);
    // The component is there even when traffic is off, with the choice written out as false rather
    // than left to a default.
    ASSERT_EQ(root["components"].size(), 1u);
    EXPECT_EQ(root["components"][0]["type"], "LevelTraffic");
    EXPECT_EQ(root["components"][0]["traffic"].get<bool>(), expected) << field;
  }
}

TEST(AddedLevelFile, FoldersNameTheMaps) {
  // These numbers are the map indices that loadUserLevels takes above.
  EXPECT_EQ(game::userLevelEnvironment("village"), 0);
  EXPECT_EQ(game::userLevelEnvironment("track"), 1);
  EXPECT_EQ(game::userLevelEnvironment("terrain"), 2);
  // Names must match in case, and an index written as text is no folder name. As 0 is a real map,
  // an unknown name has to give an empty result rather than zero.
  EXPECT_FALSE(game::userLevelEnvironment("Village"));
  EXPECT_FALSE(game::userLevelEnvironment("0"));
}

}  // namespace
}  // namespace sr::test
