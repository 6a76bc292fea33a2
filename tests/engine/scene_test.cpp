// Scene files: loading, every kind of error message, scene swaps and background loads.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "recorder.h"

namespace sr::test {
namespace {

using Lines = std::vector<std::string>;
constexpr double kFrame = 1.0 / 60.0;

// Parsing and building append to one list, so a fault found while parsing comes before any found
// while building, and front() is the earliest. A text that gives no document skips the build. The
// file name passed here is the "bad.json" at the start of the texts the tests expect, and the
// built objects are dropped at once because the messages are what matters.
std::vector<std::string> problems(const std::string& text) {
  registerTestTypes();
  std::vector<LoadIssue> issues;
  auto doc = parseSceneText(text, "bad.json", issues);
  if (doc) buildScene(*doc, &issues);
  std::vector<std::string> out;
  for (const auto& i : issues) out.push_back(i.text());
  return out;
}

// Takes zero or more object literals separated by commas, without the enclosing brackets. The name
// inside the text is fixed at "T", but a world knows the scene by the name given to addScene():
// the file loaded as "Good" below still says "T", and sceneName() answers "Good".
std::string scene(const std::string& objects) { return R"({"scene": "T", "objects": [)" + objects + "]}"; }

// Each case is compared by its first issue alone, so a text may lead to further issues without
// failing the test. The expected strings pin the whole wording: file, then object path, component
// and field as far as they apply, then the reason.
TEST(SceneFile, EveryKindOfErrorNamesFileObjectComponentAndField) {
  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  };
  // Positions in the messages follow two conventions. Columns count from 1: the broken text has 27
  // characters, and the error is reported at column 28, just past its end. List entries count from
  // 0: in [1, 2.5] the entry refused as an integer is the second, reported as [1]. Nested objects
  // are named by their path from the root, such as A/B.
  const Case cases[] = {
      {"not json", "{\"scene\": \"T\", \"objects\": [", "bad.json: not valid JSON at line 1, column 28"},
      {"no name", R"({"objects": []})", "bad.json: the file needs \"scene\" or \"template\" with its name"},
      {"unknown type", scene(R"({"name": "A", "components": [{"type": "Nope"}]})"),
       "bad.json: object \"A\", component \"Nope\": unknown component type"},
      {"unknown field", scene(R"({"name": "A", "components": [{"type": "Recorder", "lable": "x"}]})"),
       "bad.json: object \"A\", component \"Recorder\", field \"lable\": unknown field of Recorder"},
      {"wrong kind", scene(R"({"name": "A", "components": [{"type": "Recorder", "counter": "three"}]})"),
       "bad.json: object \"A\", component \"Recorder\", field \"counter\": expected an integer"},
      {"list entry", scene(R"({"name": "A", "components": [{"type": "Recorder", "numbers": [1, 2.5]}]})"),
       "bad.json: object \"A\", component \"Recorder\", field \"numbers\": [1]: expected an integer"},
      {"dangling",
       scene(
           R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Recorder", "other": {"ref": "A/C"}}]}]})"),
       "bad.json: object \"A/B\", component \"Recorder\", field \"other\": dangling reference: no object at \"A/C\" in "
       "this file"},
      {"component ref to object without it",
       scene(R"({"name": "A", "components": [{"type": "Recorder", "peer": {"ref": "B"}}]}, {"name": "B"})"),
       "bad.json: object \"A\", component \"Recorder\", field \"peer\": object \"B\" has no Recorder component"},
      {"bad pose", scene(R"({"name": "A", "position": [1, 2]})"),
       "bad.json: object \"A\", field \"position\": must be a list of 3 numbers"},
      {"bad layer", scene(R"({"name": "A", "layer": 40})"),
       "bad.json: object \"A\", field \"layer\": must be an integer from 0 to 31"},
  };
  for (const Case& c : cases) {
    auto got = problems(c.text);
    // front() on an empty vector is undefined, so a case without any issue has to leave the test
    // here instead of reaching the comparison.
    ASSERT_FALSE(got.empty()) << c.what;
    EXPECT_EQ(got.front(), c.expected) << c.what;
  }
}

// One file covers plain fields, a list, both kinds of reference and the object's own settings.
// Root refers to Root/Child, which stands later in the text, so references can be resolved only
// once the objects they name are known.
TEST(SceneFile, GoodFileSetsFieldsAndReferences) {
  registerTestTypes();
  World world;
  world.content().addScene("Good", scene(R"(
    {"name": "Root", "tag": "PlayerCar", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Recorder", "label": "root", "counter": 4, "speed": 2.5, "numbers": [3, 4],
                     "other": {"ref": "Root/Child"}, "peer": {"ref": "Root/Child"}}],
     "children": [{"name": "Child", "active": false, "components": [{"type": "Recorder", "label": "child"}]}]}
  )"));
  ASSERT_TRUE(world.loadSceneNow("Good"));
  EXPECT_EQ(world.sceneName(), "Good");
  SceneObject* root = world.findByName("Root");
  ASSERT_NE(root, nullptr);
  auto* r = root->getComponent<Recorder>();
  EXPECT_EQ(r->counter, 4);
  EXPECT_FLOAT_EQ(r->speed, 2.5f);
  EXPECT_EQ(r->numbers, (std::vector<int>{3, 4}));
  // The two fields hold different things for the same path: "other" leads to the object Child, and
  // "peer" to the Recorder on it. That is why one is checked by name() and the other by label.
  EXPECT_EQ(r->other.get()->name(), "Child");
  EXPECT_EQ(r->peer->label, "child");
  EXPECT_EQ(root->layer(), 8);
  EXPECT_EQ(root->tag(), "PlayerCar");
  EXPECT_NEAR(root->eulerAngles().y, 90.0f, 1e-3);
  // The child is inactive in the file, and findChild() still has to return it for this check to
  // work.
  EXPECT_FALSE(root->findChild("Child")->activeInHierarchy());
}

// A field of the wrong kind costs that field alone. "counter" is refused, while "label", which
// comes after it in the same component, is still set and the load still reports success.
TEST(SceneFile, BrokenFieldIsSkippedAndTheRestLoads) {
  registerTestTypes();
  LogCapture log;
  World world;
  world.content().addScene(
      "Half", scene(R"({"name": "A", "components": [{"type": "Recorder", "counter": "x", "label": "kept"}]})"));
  ASSERT_TRUE(world.loadSceneNow("Half"));
  auto* r = world.find<Recorder>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->label, "kept");
  // The file name in the message is the scene name with .json added, although the text came from
  // memory. The count of 1 also rules out the same issue being logged a second time, for instance
  // by both parsing and building.
  EXPECT_EQ(log.count(LogLevel::Error,
                      "Half.json: object \"A\", component \"Recorder\", field \"counter\": expected an integer"),
            1);
}

// Nothing is expected of the result of a mutated text, since many edits leave it valid. The test
// passes when 3000 texts go through parsing and building without a crash or an escaping exception.
TEST(SceneFile, MutatedFilesNeverCrashTheLoader) {
  registerTestTypes();
  const std::string base = scene(R"(
    {"name": "Root", "components": [{"type": "Recorder", "label": "x", "numbers": [1, 2], "other": {"ref": "Root/C"}}],
     "children": [{"name": "C", "position": [0, 1, 2], "components": [{"type": "Recorder"}]}]})");
  // The fixed seed makes every run try the same texts, so a failing one can be reproduced.
  std::uint64_t state = 12345;
  // A linear congruential generator with the modulus 2^64 given by unsigned overflow. Its low bits
  // repeat with short periods, and the callers take small remainders such as % 4, so the shift by
  // 33 hands out the upper 31 bits instead.
  auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>(state >> 33);
  };
  // The characters JSON itself uses, plus the letters of true, false and null apart from "u", so
  // that edits often give nearly valid text and get further than the first character. The uses
  // below take sizeof minus 1 to leave out the closing zero byte.
  const char alphabet[] = "{}[]\",:0123456789.-etruefalsn ";
  for (int i = 0; i < 3000; ++i) {
    std::string text = base;
    int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits; ++e) {
      std::size_t pos = next() % text.size();
      switch (next() % 4) {
        case 0: text[pos] = alphabet[next() % (sizeof alphabet - 1)]; break;
        // Removes 1 to 8 characters. erase() stops at the end of the string, so a position near
        // the end needs no check of its own.
        case 1: text.erase(pos, 1 + next() % 8); break;
        case 2: text.insert(pos, 1, alphabet[next() % (sizeof alphabet - 1)]); break;
        default: text.resize(pos); break;
      }
      // Cutting at position 0, or erasing all that is left, empties the text. The next edit takes
      // a remainder by text.size(), which would then be a division by zero.
      if (text.empty()) text = "{";
    }
    std::vector<LoadIssue> issues;
    auto doc = parseSceneText(text, "mutated.json", issues);
    if (doc) {
      auto roots = buildScene(*doc, &issues);
      (void)roots;
    }
  }
  // Deep nesting is refused, not recursed into.
  std::string deep = R"({"scene": "D", "objects": [)";
  // Builds 200 objects, each inside the children of the one before. Every "]}" of the second loop
  // closes one children list and its object, and the last one closes the object list and the file,
  // so the text is well-formed and depth is the reason for refusing it.
  for (int i = 0; i < 200; ++i) deep += R"({"name": "n", "children": [)";
  for (int i = 0; i < 200; ++i) deep += "]}";
  deep += "]}";
  auto got = problems(deep);
  ASSERT_FALSE(got.empty());
  EXPECT_NE(got.front().find("nested deeper"), std::string::npos);
}

// Starts each test in scene "One", which holds one object that outlives a swap and one that goes
// with its scene. Their labels, "keep" and "one", tell their journal lines apart.
class SceneSwap : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestTypes();
    journal().clear();
    world.content().addScene(
        "One", scene(R"({"name": "Keeper", "persistent": true, "components": [{"type": "Recorder", "label": "keep"}]},
                                              {"name": "Local", "components": [{"type": "Recorder", "label": "one"}]})"));
    world.content().addScene(
        "Two",
        R"({"scene": "Two", "objects": [{"name": "New", "components": [{"type": "Recorder", "label": "two"}]}]})");
    ASSERT_TRUE(world.loadSceneNow("One"));
    // This frame takes the new objects through their start phase. The journal is cleared after it,
    // so the tests see what their own swap causes and not the lines of the set-up.
    world.frame(kFrame);
    journal().clear();
  }
  World world;
};

TEST_F(SceneSwap, LoadHappensAtTheEndOfTheFrameAndKeepsPersistentObjects) {
  // The pointer is used again after the swap, which holds good because Keeper is persistent. One
  // to Local would be left dangling.
  auto* keeper = world.findByName("Keeper")->getComponent<Recorder>();
  keeper->invokeRepeating("Tick", 0.1, 0.1);
  world.loadScene("Two");
  EXPECT_NE(world.findByName("Local"), nullptr) << "nothing changes before step 11";
  world.frame(kFrame);
  EXPECT_EQ(world.sceneName(), "Two");
  EXPECT_EQ(world.findByName("Local"), nullptr);
  EXPECT_NE(world.findByName("New"), nullptr);
  ASSERT_NE(world.findByName("Keeper"), nullptr);
  // The old scene is taken down completely before the new one is created. Keeper adds no line, and
  // "two.first" is missing because the new object's first frame is still to come.
  EXPECT_EQ(journal(), (Lines{"one.disabled", "one.destroyed", "two.created", "two.enabled"}));
  // With the swap frame this makes 31 frames, about 0.517 s, so calls are due at 0.1, 0.2, 0.3,
  // 0.4 and 0.5 s. Asking for at least 4 of the 5 leaves room for rounding.
  for (int i = 0; i < 30; ++i) world.frame(kFrame);
  EXPECT_GE(keeper->counter, 4) << "its scheduled call survived the swap";
}

// The frame that swaps scenes draws nothing: the new scene's objects stand as
// the file has them until their start phase, which comes in the next frame.
TEST_F(SceneSwap, TheFrameThatSwapsScenesDrawsNothing) {
  struct Drawing : EngineModule {
    int renders = 0;
    void render() override { ++renders; }
  };
  auto drawing = std::make_shared<Drawing>();
  world.addModule(drawing);
  world.setRendering(true);
  world.frame(kFrame);
  EXPECT_TRUE(world.frameDrawn());
  EXPECT_EQ(drawing->renders, 1);
  // The order of the passes matters to the counts. The world has drawn once; the plain load keeps
  // that at 1 and the next frame makes it 2. The background load then starts from 2 and ends at 3.
  for (bool background : {false, true}) {
    SCOPED_TRACE(background ? "background load" : "load");
    journal().clear();
    if (background) world.loadSceneAsync("One");
    else world.loadScene("Two");
    world.frame(kFrame);
    EXPECT_FALSE(world.frameDrawn());
    EXPECT_EQ(drawing->renders, background ? 2 : 1);
    world.frame(kFrame);
    EXPECT_TRUE(world.frameDrawn());
    EXPECT_EQ(journal().back(), background ? "one.first" : "two.first") << "its start phase came first";
    EXPECT_EQ(drawing->renders, background ? 3 : 2);
  }
  world.setRendering(false);
  world.frame(kFrame);
  EXPECT_FALSE(world.frameDrawn());
}

TEST_F(SceneSwap, BackgroundLoadWaitsForActivation) {
  auto op = world.loadSceneAsync("Two");
  // Has to be cleared before the first frame: with activation allowed, a background load swaps
  // within one frame, as the test above relies on.
  op->allowActivation = false;
  for (int i = 0; i < 10; ++i) world.frame(kFrame);
  EXPECT_EQ(world.sceneName(), "One");
  // Progress stops at 0.9 while the scene is ready but held back, however many frames pass. The
  // value 1.0 is kept for a load whose scene has been swapped in.
  EXPECT_NEAR(op->progress(), 0.9f, 1e-6);
  EXPECT_FALSE(op->isDone());
  op->allowActivation = true;
  world.frame(kFrame);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(world.sceneName(), "Two");
}

// The missing scene is noticed before anything of the current one is taken down, so a mistyped
// name leaves the game running where it was.
TEST_F(SceneSwap, UnknownSceneIsAnErrorAndNothingIsLost) {
  LogCapture log;
  world.loadScene("Nowhere");
  world.frame(kFrame);
  EXPECT_EQ(world.sceneName(), "One");
  EXPECT_NE(world.findByName("Local"), nullptr);
  EXPECT_EQ(log.count(LogLevel::Error,
                      "Scene 'Nowhere' couldn't be loaded: there is no such scene (no content folder is open)"),
            1);
}

TEST(FieldPaths, ReadWriteAndCallByName) {
  registerTestTypes();
  World world;
  SceneObject* o = world.createObject("O");
  auto* r = o->addComponent<Recorder>();
  auto* peer = world.createObject("P")->addComponent<Recorder>();
  peer->label = "peer";
  r->peer = peer;
  r->numbers = {5, 6, 7};
  // Indices count from 0, so numbers[1] of {5, 6, 7} is 6, and numbers[3] further down is the
  // first one out of range. A dot after a reference field goes on in the component it points to,
  // for reading and for writing alike.
  EXPECT_EQ(readPath(*r, "numbers[1]").number(), 6);
  EXPECT_EQ(readPath(*r, "peer.label").text(), "peer");
  EXPECT_EQ(readPath(*r, "numbers").list().size(), 3u);
  writePath(*r, "numbers[2]", Value(9));
  EXPECT_EQ(r->numbers[2], 9);
  writePath(*r, "peer.label", Value("changed"));
  EXPECT_EQ(peer->label, "changed");
  EXPECT_THROW(readPath(*r, "numbers[3]"), EngineError);
  EXPECT_THROW(readPath(*r, "missing"), EngineError);
  EXPECT_THROW(writePath(*r, "counter", Value("text")), EngineError);
  Value five(5);
  callOperation(*r, "Add", &five);
  EXPECT_EQ(r->counter, 5);
  // A direct call with a missing argument throws. Scheduling "Add" by name with invoke() is
  // different: there the operation runs with its default argument.
  EXPECT_THROW(callOperation(*r, "Add", nullptr), EngineError);
  EXPECT_THROW(callOperation(*r, "Nope", nullptr), EngineError);
}

// The same parser reads a path for a value and for its declared kind before anything runs.
TEST(FieldPaths, DeclaredKindsAndWhatIsWrongWithAPath) {
  registerTestTypes();
  const TypeInfo& recorder = *Registry::instance().find("Recorder");
  // Only the type is given, not an object, so there is no list whose length could limit the index.
  // numbers[4] is accepted here, while reading it from a list of three would throw.
  EXPECT_EQ(describeFieldPath(recorder, "numbers[4]").kind, Kind::Int);
  EXPECT_EQ(describeFieldPath(recorder, "peer.speed").kind, Kind::Float);
  const std::pair<const char*, const char*> wrong[] = {
      {"peer.nothing", "Recorder has no field \"nothing\""},
      {"label[0]", "\"label\" is not a list"},
      {"counter.x", "\"counter\" has no fields"},
      {"numbers[1", "unclosed [ in \"numbers[1\""},
      {"numbers[x]", "bad index \"x\" in \"numbers[x]\""},
      {"", "empty field path"},
  };
  // Written with try and catch instead of EXPECT_THROW because the wording is checked too.
  // ADD_FAILURE is reached only when a wrong path was accepted.
  for (const auto& [path, message] : wrong) {
    try {
      describeFieldPath(recorder, path);
      ADD_FAILURE() << path;
    } catch (const EngineError& e) {
      EXPECT_STREQ(e.what(), message) << path;
    }
  }
}

}  // namespace
}  // namespace sr::test
