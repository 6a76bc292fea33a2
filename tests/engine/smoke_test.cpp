/*
 * Drives a component through its whole life in a world, then checks how the type registry takes
 * types, fields and enumerations. The lifecycle test compares a shared journal, which it clears
 * first, with an exact list of lines. The registry tests all work on one instance that outlives
 * each of them, so their module and type names must not collide. The last test follows an
 * enumeration from its declaration through registration to a scene text that is parsed and built.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_file.h"
#include "recorder.h"

namespace sr::test {

TEST(Smoke, CreateUpdateDestroy) {
  registerTestTypes();
  journal().clear();
  World world;
  SceneObject* o = world.createObject("A");
  auto* r = o->addComponent<Recorder>();
  // The label changes only after addComponent has returned, so the journal shows what ran inside
  // that call: created and enabled still carry "r", while first, written by the frame, carries
  // "a".
  r->label = "a";
  world.frame(1.0 / 60);
  world.destroy(o);
  world.frame(1.0 / 60);
  std::vector<std::string> want = {"r.created", "r.enabled", "a.first", "a.disabled", "a.destroyed"};
  EXPECT_EQ(journal(), want);
}

}  // namespace sr::test

namespace sr::test {
namespace {

class Twice : public Component {
 public:
  int value = 0;
  static void bind(Binder<Twice>& b) { b.field("value", &Twice::value); }
};
class OtherTwice : public Component {};
SR_ENUM(TwiceEnum, A, B);

TEST(Registry, ASecondRegistrationOfANameIsRefusedAndTheFirstKept) {
  Registry& r = Registry::instance();
  ASSERT_TRUE(r.registerModule("first module", [](Registry& reg) {
    reg.add<Twice>("Twice");
    reg.defineEnum<TwiceEnum>();
  }));
  // Kept as a pointer so that the later comparison proves the very same entry survived, not just
  // one of the same name.
  const TypeInfo* kept = r.find("Twice");
  ASSERT_NE(kept, nullptr);
  EXPECT_THROW(r.registerModule("first module", [](Registry&) { FAIL() << "a namesake never runs"; }), EngineError)
      << "another module of a name already taken would lose its types silently";
  try {
    r.registerModule("second module", [](Registry& reg) { reg.add<OtherTwice>("Twice"); });
    FAIL() << "no error";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(),
                 "type \"Twice\" is registered twice: first by module \"first module\", again by module "
                 "\"second module\" (the first registration is kept)");
  }
  EXPECT_EQ(r.find("Twice"), kept);
  EXPECT_NE(kept->findField("value"), nullptr);
  // The clash also works the other way round: a C++ type that is already registered cannot take a
  // second name, and the new name stays unknown.
  EXPECT_THROW(r.registerModule("third", [](Registry& reg) { reg.add<Twice>("TwiceAgain"); }), EngineError);
  EXPECT_EQ(r.find("TwiceAgain"), nullptr);
  EXPECT_THROW(r.registerModule("fourth", [](Registry& reg) { reg.defineEnum<TwiceEnum>(); }), EngineError);
  EXPECT_EQ(findEnumInfo(typeid(TwiceEnum))->names.front(), "A");
  // Several registrations above ended in an exception, so the current module name must be reset on
  // that path too.
  EXPECT_EQ(r.currentModule(), "");
}

}  // namespace
}  // namespace sr::test

namespace sr::test {
namespace {

class Hidden : public Component {
 public:
  static void bind(Binder<Hidden>& b) { b.readOnly("secret", &Hidden::secret); }

 private:
  int secret = 4;
};

// One named function gives both calls below the same address. That makes the second call a repeat,
// which returns false, and not a namesake, which throws.
void addHidden(Registry& r) { r.add<Hidden>("Hidden"); }

TEST(Registry, ReadOnlyFieldsReadButRefuseWrites) {
  EXPECT_TRUE(Registry::instance().registerModule("read-only test", addHidden));
  EXPECT_FALSE(Registry::instance().registerModule("read-only test", addHidden)) << "the same module registers once";
  Hidden h;
  const FieldInfo* f = Registry::instance().find("Hidden")->findField("secret");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->get(&h).number(), 4);
  // A refused write comes back as a text, not as an exception, and leaves the 4 in place.
  EXPECT_EQ(f->set(&h, Value(std::int64_t{9})), "the field is read-only");
  EXPECT_EQ(f->get(&h).number(), 4);
}

}  // namespace
}  // namespace sr::test

namespace sr::test {
namespace {

SR_ENUM(Weather, Clear, Rain, Fog);

class Forecast : public Component {
 public:
  Weather weather = Weather::Clear;
  static void bind(Binder<Forecast>& b) { b.field("weather", &Forecast::weather); }
};

TEST(Registry, EnumerationNamesComeFromTheDeclarationAndFormerNamesStillRead) {
  EXPECT_EQ(enumNames<Weather>(), (std::vector<std::string>{"Clear", "Rain", "Fog"}));
  Registry::instance().registerModule("enum test", [](Registry& r) {
    // "Mist" is accepted when reading and gives Fog, but it does not join the list of names, which
    // stays at three.
    r.defineEnum<Weather>({{"Mist", Weather::Fog}});
    r.add<Forecast>("Forecast");
  });
  const EnumInfo* info = findEnumInfo(typeid(Weather));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name, "Weather");
  EXPECT_EQ(info->names, enumNames<Weather>());

  std::vector<LoadIssue> issues;
  auto doc = parseSceneText(R"({"scene": "S", "objects": [{"name": "A", "components": [
      {"type": "Forecast", "weather": "Mist"}]}, {"name": "B", "components": [
      {"type": "Forecast", "weather": "Sleet"}]}]})",
                            "s.json", issues);
  ASSERT_NE(doc, nullptr);
  auto roots = buildScene(*doc, &issues);
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0]->getComponent<Forecast>()->weather, Weather::Fog);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].text(),
            "s.json: object \"B\", component \"Forecast\", field \"weather\": unknown value "
            "\"Sleet\" of Weather");
}

// The registry keeps index = value, so a declaration with values is refused when it compiles.
static_assert(isPlainEnumList("A, B,C"));
// One trailing comma passes, as in a C++ enumerator list, but an empty item in the middle does
// not.
static_assert(isPlainEnumList("A, B,"));
static_assert(!isPlainEnumList("A = 2, B"));
static_assert(!isPlainEnumList("A,, B"));
static_assert(!isPlainEnumList(""));

}  // namespace
}  // namespace sr::test
