// Scene and template files written to hurt: templates that contain themselves,
// numbers beyond any field's range, names declared twice, endless files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "engine/core/file_text.h"
#include "engine/core/log.h"
#include "engine/core/quote.h"
#include "engine/core/scene_file.h"
#include "recorder.h"
#include "tests/support/allocation_count.h"

namespace sr::test {
namespace {

using nlohmann::json;

// Most tests wrap object JSON into a one-scene document, parse and build it, then compare the
// collected problem texts and the objects that came out. Template tests first register their
// templates by name in Assets. Nothing here takes them out again, so the tests use names of their
// own, and "NoSuchTemplate" must stay unregistered. Tests on ContentFolder write real files into a
// temporary folder and go through checkContent, a World or readWholeFile instead. The last test
// checks the quoting that keeps messages short.
std::string scene(const std::string& objects) { return R"({"scene": "T", "objects": [)" + objects + "]}"; }

// What one build gave: roots stays empty when the text could not be parsed, and problems holds the
// message texts in the order they were reported.
struct Built {
  std::vector<std::shared_ptr<SceneObject>> roots;
  std::vector<std::string> problems;
};

// Parser and builder add to one issue list, so parse problems come before build problems. The
// fixed name "bad.json" is what the expected messages below begin with. Test types are registered
// first because the scenes name the Recorder component.
Built build(const std::string& text) {
  registerTestTypes();
  Built out;
  std::vector<LoadIssue> issues;
  if (auto doc = parseSceneText(text, "bad.json", issues)) out.roots = buildScene(*doc, &issues);
  for (const auto& i : issues) out.problems.push_back(i.text());
  return out;
}

// Takes the bare root object, not the "template"/"objects" wrapper that a template file on disk
// has. Messages about the template's inside start with name + ".json". Malformed JSON in root
// makes json::parse throw, so a typo in a test fails that test.
void addTemplate(const std::string& name, const std::string& root) {
  Assets::add(std::make_shared<Template>(name, name + ".json", json::parse(root)));
}

// Covers a template that holds itself (Loop) and two that hold each other (Ping and Pong). Ping is
// registered before the Pong it names, which works because names are looked up when a template is
// built.
TEST(HostileScene, TemplateCyclesAreReportedWithTheirChainAndTheInstanceKeepsItsOwnParts) {
  addTemplate("Loop", R"({"name": "Loop", "children": [{"name": "Again", "template": "Loop"}]})");
  addTemplate("Ping", R"({"name": "Ping", "children": [{"name": "P", "template": "Pong"}]})");
  addTemplate("Pong", R"({"name": "Pong", "children": [{"name": "Q", "template": "Ping"}]})");

  // Building a template on its own (as --check-content does) must not recurse forever.
  std::vector<LoadIssue> issues;
  // Ping builds P from Pong, and Pong's child Q asks for Ping, which is still being built. The one
  // issue is charged to Pong.json, the file holding the reference that closes the circle, and the
  // chain starts and ends with Ping.
  buildTemplate(*Assets::find<Template>("Ping"), &issues);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(
      issues[0].text(),
      "Pong.json: object \"Pong/Q\", field \"template\": template \"Ping\" contains itself: Ping -> Pong -> Ping");

  Built b =
      build(scene(R"({"name": "Bus", "template": "Loop", "components": [{"type": "Recorder", "label": "kept"}]})"));
  ASSERT_EQ(b.problems.size(), 1u);
  // The path starts with the template's own root name, Loop, although the instance is called Bus:
  // the message points into the template file, where the mistake can be mended.
  EXPECT_EQ(b.problems[0],
            "Loop.json: object \"Loop/Again\", field \"template\": template \"Loop\" contains itself: Loop -> Loop");
  ASSERT_EQ(b.roots.size(), 1u);
  EXPECT_EQ(b.roots[0]->name(), "Bus");
  EXPECT_EQ(b.roots[0]->getComponent<Recorder>()->label, "kept");
  ASSERT_NE(b.roots[0]->findChild("Again"), nullptr);  // the looping instance stays, empty
}

// Neither part breaks the limit of 64 alone: the tower has 40 levels and the scene 30. Only a
// depth count that carries on from the scene into the template sees 70.
TEST(HostileScene, TemplateObjectsCountTowardsTheNestingLimit) {
  std::string tower = R"({"name": "L0")";
  // Opens 39 children inside L0, so the levels run from L0 to L39. The next loop closes each child
  // and its list, and the last brace closes L0.
  for (int i = 1; i < 40; ++i) tower += R"(, "children": [{"name": "L)" + std::to_string(i) + "\"";
  for (int i = 1; i < 40; ++i) tower += "}]";
  tower += "}";
  addTemplate("Tower", tower);
  // A tower is 40 deep; one 30 levels down in a scene reaches 70, deeper than the limit of 64.
  std::string objects;
  for (int i = 0; i < 30; ++i) objects += R"({"name": "S", "children": [)";
  objects += R"({"template": "Tower"})";
  for (int i = 0; i < 30; ++i) objects += "]}";
  Built b = build(scene(objects));
  ASSERT_FALSE(b.problems.empty());
  EXPECT_NE(b.problems.front().find("objects are nested deeper than 64 levels (the objects of templates count)"),
            std::string::npos)
      << b.problems.front();
}

// The chain is only 25 templates deep, well under the nesting limit, so the object count has to
// stop it. Fan23 holds two Fan24, Fan22 holds four, and Fan0 reaches 2^24 = 16777216 leaves.
TEST(HostileScene, TemplatesThatMultiplyStopAtTheObjectLimit) {
  // Each level holds the next one twice: 2^24 objects if nothing stopped it.
  for (int i = 0; i < 24; ++i) {
    std::string next = "Fan" + std::to_string(i + 1);
    addTemplate("Fan" + std::to_string(i),
                R"({"name": "F", "children": [{"template": ")" + next + R"("}, {"template": ")" + next + R"("}]})");
  }
  addTemplate("Fan24", R"({"name": "Leaf"})");
  Built b = build(scene(R"({"name": "Root", "template": "Fan0"})"));
  ASSERT_FALSE(b.problems.empty());
  EXPECT_NE(b.problems.front().find("more than 200000 objects"), std::string::npos) << b.problems.front();
  // Reaching the limit is reported once, not again for each object left out.
  EXPECT_EQ(b.problems.size(), 1u);
}

// The bad field costs the object only what the template would have brought: its tag, its child and
// the child's component still load.
TEST(HostileScene, AMissingTemplateIsOneBadFieldAndTheObjectLoadsWithItsChildren) {
  Built b = build(scene(R"({"name": "Car", "template": "NoSuchTemplate", "tag": "PlayerCar",
                            "children": [{"name": "Wheel", "components": [{"type": "Recorder", "label": "w"}]}]})"));
  ASSERT_EQ(b.problems.size(), 1u);
  EXPECT_EQ(b.problems[0], "bad.json: object \"Car\", field \"template\": no template named \"NoSuchTemplate\"");
  ASSERT_EQ(b.roots.size(), 1u);
  EXPECT_EQ(b.roots[0]->tag(), "PlayerCar");
  ASSERT_NE(b.roots[0]->findChild("Wheel"), nullptr);
  EXPECT_EQ(b.roots[0]->findChild("Wheel")->getComponent<Recorder>()->label, "w");
}

// Each case puts the oversized text in another place a message quotes: object name, template name,
// component type, field name, number and reference. The first also names a missing template,
// because a long name alone would give no message to look at.
TEST(HostileScene, AHugeNameOrWordIsQuotedInPartOnly) {
  const std::string huge(1'000'000, 'x');
  const std::string cases[] = {
      R"({"name": ")" + huge + R"(", "template": "NoSuchTemplate"})",
      R"({"name": "A", "template": ")" + huge + R"("})",
      R"({"name": "A", "components": [{"type": ")" + huge + R"("}]})",
      R"({"name": "A", "components": [{"type": "Recorder", ")" + huge + R"(": 1}]})",
      R"({"name": "A", "components": [{"type": "Recorder", "speed": 1)" + std::string(100'000, '0') + R"(e400}]})",
      R"({"name": "A", "components": [{"type": "Recorder", "other": {"ref": ")" + huge + R"("}}]})",
  };
  for (const std::string& c : cases) {
    Built b = build(scene(c));
    // The failure output is cut with substr too, so that a failing case does not print a megabyte.
    ASSERT_EQ(b.problems.size(), 1u) << c.substr(0, 80);
    // 400 bytes leave room for the file name, the object path and the wording around a shortened
    // quote. The " bytes)" checked next ends the note giving the full length, which shows that the
    // text was cut.
    EXPECT_LT(b.problems[0].size(), 400u) << b.problems[0].substr(0, 300);
    EXPECT_NE(b.problems[0].find(" bytes)"), std::string::npos) << b.problems[0].substr(0, 300);
  }
}

// Each case puts one bad value between good data: the position before it, logUpdates after it in
// the same component, and object B after that. All of these must survive, with exactly one problem
// reported.
TEST(HostileScene, NumbersBeyondAFieldsRangeAreBadFieldsAndTheRestLoads) {
  struct Case {
    const char* field;
    const char* value;
    std::string expected;
  };
  const std::string at = "bad.json: object \"A\", component \"Recorder\", field ";
  // 1e400 is too big even for a double, so the message shows it as written. 1e300 fits a double
  // but not a float (about 3.4e38 at most) and is shown as parsed, 1e+300. For counter, 4294967296
  // is 2^32 and would wrap to 0 in 32 bits, and 18446744073709551615 is 2^64 - 1, which would read
  // as -1 if taken as signed. 4.0e9 is a whole number, so its range is at fault, not its form.
  const Case cases[] = {
      {"speed", "1e400", at + "\"speed\": the number 1e400 is out of range"},
      {"speed", "-1e400", at + "\"speed\": the number -1e400 is out of range"},
      {"speed", "1e300", at + "\"speed\": 1e+300 is out of range for a number field"},
      {"counter", "4294967296", at + "\"counter\": 4294967296 is out of range (from -2147483648 to 2147483647)"},
      {"counter", "-2147483649", at + "\"counter\": -2147483649 is out of range (from -2147483648 to 2147483647)"},
      {"counter", "18446744073709551615", at + "\"counter\": 18446744073709551615 is out of range"},
      {"counter", "1e30", at + "\"counter\": 1e+30 is out of range"},
      {"counter", "4.0e9", at + "\"counter\": 4000000000 is out of range (from -2147483648 to 2147483647)"},
      {"numbers", "[1, 99999999999]",
       at + "\"numbers\": [1]: 99999999999 is out of range (from -2147483648 to 2147483647)"},
      {"label", "1e400", at + "\"label\": the number 1e400 is out of range"},
  };
  for (const Case& c : cases) {
    Built b = build(scene(std::string(R"({"name": "A", "position": [1, 2, 3], "components": [{"type": "Recorder", ")") +
                          c.field + "\": " + c.value + R"(, "logUpdates": true}]}, {"name": "B"})"));
    ASSERT_EQ(b.problems.size(), 1u) << c.field << " " << c.value;
    EXPECT_EQ(b.problems[0], c.expected);
    ASSERT_EQ(b.roots.size(), 2u) << c.value;
    EXPECT_TRUE(b.roots[0]->getComponent<Recorder>()->logUpdates) << c.value;
    EXPECT_EQ(b.roots[0]->localPosition().z, 3.0f);
  }
  // In the object's own keys too, with the line the parser would have stopped at still right.
  Built pose = build(
      scene(R"({"name": "A", "position": [1e400, 0, 0], "scale": [1e39, 1, 1]}, {"name": "B", "layer": 4294967297})"));
  // 1e39 fits a double but not a float, so it is refused like 1e400. Layer 4294967297 is 2^32 + 1:
  // cut to 32 bits it would become 1, a valid layer, so the range must be checked before
  // narrowing.
  EXPECT_EQ(pose.problems, (std::vector<std::string>{
                               "bad.json: object \"A\", field \"position\": must be a list of 3 numbers within range",
                               "bad.json: object \"A\", field \"scale\": must be a list of 3 numbers within range",
                               "bad.json: object \"B\", field \"layer\": must be an integer from 0 to 31"}));
  Built later = build("{\"scene\": \"T\", \"objects\": [{\"name\": \"A\", \"speed\": 1e400}\n, ]}");
  ASSERT_FALSE(later.problems.empty());
  EXPECT_EQ(later.problems.back(), "bad.json: not valid JSON at line 2, column 4");
  // Another 2^32 + 1, which would pass for version 1 if it were cut to 32 bits before the check.
  Built format = build(R"({"format": 4294967297, "scene": "T", "objects": []})");
  ASSERT_EQ(format.problems.size(), 1u);
  EXPECT_NE(format.problems[0].find("unsupported format version"), std::string::npos);
}

// Gives each test a content folder of its own, with the scenes and templates subfolders that
// checkContent and SceneLibrary look in.
class ContentFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestTypes();
    // Process id plus test name keeps test programs running side by side out of each other's
    // folders.
    dir = std::filesystem::temp_directory_path() / ("sr-content-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "templates");
  }
  // The error_code form does not throw when removal fails. Links are removed as links, without
  // following them, so the looping one made below does no harm.
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // The temporary stream is closed at the end of the statement, so the whole text is on disk
  // before the next line of a test reads it.
  void write(const std::string& relative, const std::string& text) { std::ofstream(dir / relative) << text; }
  // Checking also registers the templates it reads, which the Cone test relies on when it looks
  // its template up afterwards.
  std::vector<std::string> check() {
    std::vector<std::string> out;
    for (const auto& i : checkContent(dir)) out.push_back(i.text());
    return out;
  }
  std::filesystem::path dir;
};

// Road.json declares "Highway", and that difference is no problem; only the second "Menu" is. The
// world must then find Road.json by the declared name, not by the file name.
TEST_F(ContentFolder, ASceneNameDeclaredTwiceIsReportedAndTheDeclaredNameLoads) {
  write("scenes/Menu.json", R"({"scene": "Menu", "objects": [{"name": "First"}]})");
  write("scenes/MenuCopy.json", R"({"scene": "Menu", "objects": [{"name": "Second"}]})");
  write("scenes/Road.json", R"({"scene": "Highway", "objects": [{"name": "Lane"}]})");
  auto got = check();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (dir / "scenes/MenuCopy.json").string() + ": field \"scene\": scene \"Menu\" is declared again; " +
                        (dir / "scenes/Menu.json").string() + " declares it too");

  World world;
  auto library = std::make_shared<SceneLibrary>();
  library->open(dir);
  world.setContent(library);
  ASSERT_TRUE(world.loadSceneNow("Highway"));
  EXPECT_EQ(world.sceneName(), "Highway");
  EXPECT_NE(world.findByName("Lane"), nullptr);
}

// The report alone would not show which template won, so the registered one is built: "Orange"
// comes from a.json, "Blue" would mean that b.json had replaced it.
TEST_F(ContentFolder, ATemplateNameDeclaredTwiceKeepsTheFirst) {
  write("templates/a.json", R"({"template": "Cone", "objects": [{"name": "Orange"}]})");
  write("templates/b.json", R"({"template": "Cone", "objects": [{"name": "Blue"}]})");
  auto got = check();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (dir / "templates/b.json").string() +
                        ": field \"template\": template \"Cone\" is declared again; the one in " +
                        (dir / "templates/a.json").string() + " is kept");
  EXPECT_EQ(buildTemplate(*Assets::find<Template>("Cone")).front()->name(), "Orange");
}

TEST_F(ContentFolder, ASceneThatCannotBeLoadedSaysWhy) {
  write("scenes/Broken.json", "{\"scene\": \"Broken\",\n \"objects\": [");
  World world;
  auto library = std::make_shared<SceneLibrary>();
  library->open(dir);
  world.setContent(library);
  // Capturing starts after the library is opened, so the three lines counted below come from the
  // three failed loads alone.
  LogCapture log;
  EXPECT_FALSE(world.loadSceneNow("Missing"));
  EXPECT_FALSE(world.loadSceneNow("Broken"));
  EXPECT_FALSE(world.loadSceneNow("../escape"));
  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text,
            "Scene 'Missing' couldn't be loaded: there is no scene file " + (dir / "scenes/Missing.json").string());
  // The second line of Broken.json has 13 characters, so column 14 is just past its end, where the
  // text ran out inside the list.
  EXPECT_EQ(lines[1].text, "Scene 'Broken' couldn't be loaded: " + (dir / "scenes/Broken.json").string() +
                               ": not valid JSON at line 2, column 14");
  EXPECT_EQ(lines[2].text, "Scene '../escape' couldn't be loaded: \"../escape\" is not a scene name");
}

// First a folder with a scene file's name goes through the content check, then readWholeFile is
// called directly on each kind of path it must refuse.
TEST_F(ContentFolder, FoldersPipesDevicesAndHugeFilesAreRefusedWithTheReason) {
  std::filesystem::create_directories(dir / "scenes/Folder.json");
  auto got = check();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (dir / "scenes/Folder.json").string() + ": is a folder, not a file");

  // Nothing but a regular file is read: a pipe with no writer would otherwise be waited on for ever.
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  // The relative target "loop" is looked up in the link's own folder, so the link leads to itself.
  // The "dangling" link points at a name that is never created.
  std::filesystem::create_symlink("loop", dir / "loop");
  std::filesystem::create_symlink("nowhere", dir / "dangling");
  write("small.txt", "12345");
  // /dev/zero never ends, so reading up to its end would not finish. small.txt holds 5 bytes
  // against a limit of 4, one too many.
  struct Case {
    std::filesystem::path file;
    std::size_t limit;
    const char* why;
  } cases[] = {
      {"/dev/zero", kMiB, "is a device, not a file"},
      {dir / "pipe", kMiB, "is a pipe, not a file"},
      {dir / "loop", kMiB, "cannot be opened: its symbolic links go round in a loop"},
      {dir / "dangling", kMiB, "does not exist"},
      {dir / "none.json", kMiB, "does not exist"},
      {dir / "scenes", kMiB, "is a folder, not a file"},
      {dir / "small.txt", 4, "is larger than 4 bytes"},
  };
  for (const Case& c : cases) {
    std::string text = "kept";
    EXPECT_EQ(readWholeFile(c.file, text, c.limit), c.why) << c.file;
    EXPECT_EQ(text, "kept") << "a refusal leaves the text as it was";
  }
  std::string text;
  // The limit is inclusive: 5 bytes pass a limit of 5. An empty result means success.
  EXPECT_EQ(readWholeFile(dir / "small.txt", text, 5), "");
  EXPECT_EQ(text, "12345");
}

// The odd 123 bytes keep the size off a round number, and the limit of 8 MiB is well above it, so
// a buffer sized by the limit instead of the file would fail as well.
TEST_F(ContentFolder, AFileIsReadIntoNoMoreThanItsOwnSize) {
  const std::size_t size = 5 * kMiB + 123;
  write("big.txt", std::string(size, 'x'));
  std::string text;
  // Measuring starts after the file is written, when the string used to fill it is already freed.
  // The 64 KiB of slack below covers small allocations beside the text itself.
  test::PeakAllocation peak;
  ASSERT_EQ(readWholeFile(dir / "big.txt", text, 8 * kMiB), "");
  EXPECT_EQ(text.size(), size);
  // Grown by doubling, the string would have held 8 MiB and copied from 4 MiB on the way.
  EXPECT_LT(peak.aboveStart(), size + 64 * 1024);
}

// The number in brackets is the full length of the input, not of the part shown.
TEST(Quote, InputIsShownCutToAReadableLengthWithControlCharactersSpelledOut) {
  const std::string longText = std::string(kQuoteLimit, 'a') + "bbbb";
  // A two-byte character across the cut is left out whole.
  const std::string accents = std::string(kQuoteLimit - 1, 'a') + "\xc3\xa9zz";
  struct Case {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"Garage", "\"Garage\""},
      {"", "\"\""},
      {"two\nlines\tand\x1b[2J", "\"two\\nlines\\tand\\x1b[2J\""},
      {longText, "\"" + std::string(kQuoteLimit, 'a') + "...\" (" + std::to_string(longText.size()) + " bytes)"},
      {accents, "\"" + std::string(kQuoteLimit - 1, 'a') + "...\" (" + std::to_string(accents.size()) + " bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(quote(c.text), c.quoted);
  EXPECT_EQ(excerpt("Garage"), "Garage");
  // Even 20 million bytes come back as kQuoteLimit characters plus the note, without the quote
  // marks that quote() adds.
  EXPECT_EQ(excerpt(std::string(20'000'000, 'x')).size(), kQuoteLimit + std::string("... (20000000 bytes)").size());
}

}  // namespace
}  // namespace sr::test
