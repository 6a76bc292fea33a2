// The rows that mark a chosen option and the labels that name a stored choice.
#include <gtest/gtest.h>

#include "engine/ui/graphic.h"
#include "game/frontend/ChoiceHighlight.h"
#include "game/frontend/ChoiceLabel.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

// Checks that a row of options shows the marker of the stored choice and that a label shows the
// name of its own stored choice. Each case puts a fresh in-memory store in scope, writes the
// number if there is one, and only then loads this shared scene, because the components pick the
// value up from there as they start. With nothing stored, the row falls back to its initial option
// and the label to its first name.
const char* kRow = R"({"format": 1, "scene": "Row", "objects": [
  {"name": "A", "children": [{"name": "Selected"}]}, {"name": "B", "children": [{"name": "Selected"}]},
  {"name": "C", "children": [{"name": "Frame", "children": [{"name": "Selected", "active": false}]}]},
  {"name": "Row", "components": [{"type": "ChoiceHighlight", "preferenceKey": "WeatherType", "initial": 1,
    "options": [{"ref": "A"}, {"ref": "B"}, {"ref": "C"}]}]},
  {"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Text"},
    {"type": "ChoiceLabel", "label": {"ref": "Title"}, "preferenceKey": "EnvironmentType",
     "names": ["VILLAGE", "RACE TRACK", "TERRAIN"], "unknown": "?"}]}]})";

struct MenuHelpers : GameWorld {
  // One digit for each option in the order A, B, C: "010" means that only B's marker is on.
  std::string marks() {
    std::string out;
    for (const char* m : {"A/Selected", "B/Selected", "C/Frame/Selected"}) out += find(m)->activeSelf() ? '1' : '0';
    return out;
  }
};

TEST_F(MenuHelpers, TheRowOpensOnTheStoredChoiceOrItsStart) {
  struct Case {
    // Empty leaves the key unwritten, which is not the same as 0: empty gives B through "initial":
    // 1, while 0 gives A.
    std::optional<int> stored;
    const char* marks;
  };
  // C's marker sits deeper than the row's marker name reaches: left as the scene has it.
  const Case cases[] = {{std::nullopt, "010"}, {0, "100"}, {2, "000"}, {9, "000"}};
  for (const Case& c : cases) {
    MemoryPrefStore fresh;
    // The scope must open before the write and the load, and it ends with the loop body, so no
    // choice leaks into the next case.
    Prefs::Scope scope(fresh);
    if (c.stored) Prefs::current().setInt("WeatherType", *c.stored);
    ASSERT_TRUE(loadText("Row", kRow));
    frames(1);
    EXPECT_EQ(marks(), c.marks) << c.stored.value_or(-1);
  }
  auto* row = world.find<ChoiceHighlight>();
  row->markerName = "Frame/Selected";
  // The last case, 9, left all three markers off, so the expected "001" comes from this call
  // alone.
  row->Select(2);
  EXPECT_EQ(marks(), "001") << "a marker may be a path";
}

TEST_F(MenuHelpers, TheLabelNamesTheStoredChoice) {
  // The valid range is 0 to 2; 3 and -2 test the values just above and below it.
  const std::pair<std::optional<int>, const char*> cases[] = {
      {std::nullopt, "VILLAGE"}, {1, "RACE TRACK"}, {2, "TERRAIN"}, {3, "?"}, {-2, "?"}};
  for (const auto& [stored, expected] : cases) {
    MemoryPrefStore fresh;
    Prefs::Scope scope(fresh);
    if (stored) Prefs::current().setInt("EnvironmentType", *stored);
    ASSERT_TRUE(loadText("Row", kRow));
    EXPECT_EQ(find("Title")->getComponent<Text>()->text, expected);
  }
}

}  // namespace
}  // namespace sr::test
