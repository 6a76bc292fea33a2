// Environment and weather presets: sky by stored environment, weather by
// stored value, the season's material sets and trees planted at markers.
#include "game/core/prefs_keys.h"
#include "game/visuals/EnvironmentSetting.h"
#include "game/visuals/TreeSetting.h"
#include "game/visuals/WeatherSettings.h"
#include "visuals_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

// A bare list of objects for loadObjects(), without the enclosing scene. Rain and Dust start
// active, so a test that finds one of them off knows the component switched it off. The order of
// the skybox list matters: the stored environment picks from it by position, 0 for SkyVillage, 1
// for SkyTrack and 2 for SkyTerrain.
const char* kWeatherScene = R"(
  {"name": "Rain", "components": [{"type": "ParticleSystem", "preset": "Rain"}]},
  {"name": "Dust", "components": [{"type": "ParticleSystem", "preset": "DustStorm"}]},
  {"name": "Weather", "components": [{"type": "WeatherSettings", "RainingParticles": {"ref": "Rain"}, "Duststrom": {"ref": "Dust"},
      "skybox": [{"asset": "SkyVillage"}, {"asset": "SkyTrack"}, {"asset": "SkyTerrain"}]}]})";

// The sky materials are made while the fixture is constructed, so they exist under their asset
// names before a test body loads a scene that refers to them. The pointers let a test compare the
// sky in use by identity and read the colours the weather wrote into it.
struct PresetsTest : VisualsWorld {
  // These must stay above the three materials: members are initialised in declaration order, and
  // sky() reads both colours while village, track and terrain are being set up.
  Color original{0.3f, 0.5f, 0.9f, 1.0f}, originalTint{0.5f, 0.5f, 0.5f, 0.5f};
  Material* village = sky("SkyVillage");
  Material* track = sky("SkyTrack");
  Material* terrain = sky("SkyTerrain");
  Material* sky(const std::string& name) {
    Material* m = material(name, "Skybox/Procedural", original);
    m->setColor("_Tint", originalTint);
    return m;
  }
  // A missing object counts as inactive, so a false result does not tell a hidden object from a
  // removed one. Tests that care about the difference check find() themselves.
  bool active(const char* path) { return find(path) && find(path)->activeInHierarchy(); }
  // Matches the whole line and its level; a line that merely contains the text does not count.
  bool loggedAt(LogLevel level, const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const LogLine& l) { return l.level == level && l.text == text; });
  }
};

// Weather 0 keeps the dust and tints the sky, 1 keeps the rain and tints it darker, and any other
// value means fog. Exactly 2 also darkens _Color, while 7 and -3 get the fog with both sky colours
// unchanged.
TEST_F(PresetsTest, WeatherByStoredValue) {
  // Byte fractions: g is about 0.502 and d about 0.302. The starting tint is 0.5, so g differs
  // from it by just 0.002.
  const float g = 128.0f / 255.0f, d = 77.0f / 255.0f;
  struct Case {
    int weather;
    bool rain, dust, fog;
    Color tint, color;
    const char* extraLine;
  };
  // The order carries a check of its own, because village is the same material throughout. Weather
  // 2 darkens _Color, and the following case, 7, expects the original back; weather 1 changes
  // _Tint, and weather 2 after it expects the original tint.
  const Case cases[] = {
      {0, false, true, false, {g, g, g, g}, original, "SkyVillage"},
      {1, true, false, false, {d, d, d, g}, original, "Weather val"},
      {2, false, false, true, originalTint, {d, d, d, g}, nullptr},
      {7, false, false, true, originalTint, original, nullptr},
      {-3, false, false, true, originalTint, original, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "weather " << c.weather);
    // Without this, a line logged by an earlier case could satisfy the log checks of this one.
    lines.clear();
    keys::WeatherType.set(c.weather);
    // Starts the fog flag at the opposite of the expected value, so the check below passes only if
    // the component wrote it. For weather 0 it begins true and has to end false.
    RenderSettings::current().fog = !c.fog;
    ASSERT_TRUE(loadObjects(kWeatherScene));
    frames(1);
    EXPECT_EQ(active("Rain"), c.rain);
    EXPECT_EQ(active("Dust"), c.dust);
    EXPECT_EQ(RenderSettings::current().fog, c.fog);
    EXPECT_EQ(RenderSettings::current().skybox.tryGet(), village);
    EXPECT_EQ(village->getColor("_Tint"), c.tint);
    EXPECT_EQ(village->getColor("_Color"), c.color);
    // The stored number is logged as a line of its own, so for weather 7 the text is exactly "7".
    EXPECT_TRUE(loggedAt(LogLevel::Error, std::to_string(c.weather)));
    if (c.extraLine) {
      EXPECT_TRUE(loggedAt(LogLevel::Error, c.extraLine));
    }
    // Reads the field through the type information by its registered name, so the spelling in the
    // string is part of what is checked.
    EXPECT_EQ(component<WeatherSettings>("Weather")
                  ->typeInfo()
                  .findField("WeathertypeVar")
                  ->get(component<WeatherSettings>("Weather"))
                  .number(),
              c.weather);
    // The lines expected above arrive at Error level, so a count of zero here also relies on
    // warnings() leaving that level out.
    EXPECT_EQ(warnings(), 0);
  }
}

// With neither key stored, both environment and weather act as 0.
TEST_F(PresetsTest, NothingStoredMeansTheFirstSkyAndTheDustStorm) {
  ASSERT_TRUE(loadObjects(kWeatherScene));
  // Loading alone leaves the particles as the scene has them; the choice is made when the first
  // frame runs.
  EXPECT_TRUE(active("Rain")) << "untouched until the first frame";
  frames(1);
  EXPECT_EQ(RenderSettings::current().skybox.tryGet(), village);
  EXPECT_TRUE(active("Dust"));
  EXPECT_FALSE(active("Rain"));
  EXPECT_FALSE(RenderSettings::current().fog);
  EXPECT_TRUE(logged("SkyVillage"));
}

TEST_F(PresetsTest, EachEnvironmentGetsItsSkyAndOneOutsideTheListGetsTheFirstWithAWarning) {
  struct Case {
    int environment;
    Material* sky;
    int warnings;
  };
  // Three skies make 0 to 2 the valid range. 3 is the first value past the end and -1 the first
  // below it; both fall back to the first sky with exactly one warning.
  const Case cases[] = {{0, village, 0}, {1, track, 0},    {2, terrain, 0},
                        {3, village, 1}, {-1, village, 1}, {99, village, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "environment " << c.environment);
    lines.clear();
    keys::EnvironmentType.set(c.environment);
    ASSERT_TRUE(loadObjects(kWeatherScene));
    frames(1);
    EXPECT_EQ(RenderSettings::current().skybox.tryGet(), c.sky);
    EXPECT_EQ(warnings(), c.warnings);
    EXPECT_TRUE(active("Dust")) << "the weather still applies";
  }
}

// This scene gives the component no sky list and no particle objects, so environment 1 has nothing
// to pick and weather 0 has no dust to show. Both gaps are reported by name, and the sky set
// beforehand must survive.
TEST_F(PresetsTest, AMissingSkyEntryOrAnEmptyListNeverLeavesTheSceneWithoutASky) {
  Material* before = material("SceneSky", "Skybox/Procedural");
  RenderSettings::current().skybox = before;
  keys::EnvironmentType.set(1);
  ASSERT_TRUE(loadObjects(R"({"name": "Weather", "components": [{"type": "WeatherSettings"}]})"));
  frames(1);
  EXPECT_EQ(RenderSettings::current().skybox.tryGet(), before);
  EXPECT_TRUE(logged("WeatherSettings: no sky for environment 1, the scene's sky stays"));
  EXPECT_TRUE(logged("SceneSky")) << "weather 0 tints the sky in use";
  EXPECT_TRUE(logged("WeatherSettings on \"Weather\": Duststrom is not set, the effect cannot show"));
}

TEST_F(PresetsTest, ANewRunStartsFromTheSkysOwnLookNotThePreviousWeathers) {
  keys::WeatherType.set(2);
  ASSERT_TRUE(loadObjects(kWeatherScene));
  frames(1);
  // Proves the fog darkened the sky in the first run; otherwise the comparison after the second
  // run would pass without anything having been restored.
  ASSERT_NE(village->getColor("_Color"), original);
  // Weather 0 sets the tint but not _Color, so the original _Color can come back only by being
  // restored.
  keys::WeatherType.set(0);
  ASSERT_TRUE(loadObjects(kWeatherScene));
  frames(1);
  EXPECT_EQ(village->getColor("_Color"), original) << "the fog's dark sky does not carry over";
  const float g = 128.0f / 255.0f;
  EXPECT_EQ(village->getColor("_Tint"), Color(g, g, g, g));
}

TEST_F(PresetsTest, WeatherActsOnceBeforeItsFirstFrame) {
  ASSERT_TRUE(loadObjects(kWeatherScene));
  frames(1);
  // Stored after the component has acted, so five more frames must still show the dust storm
  // chosen from the absent value.
  keys::WeatherType.set(1);
  frames(5);
  EXPECT_TRUE(active("Dust"));
  EXPECT_FALSE(active("Rain"));
}

// Built around edge cases: Road has a second material that must survive, Rock1 has a renderer with
// no material, and Trees and Snow start inactive so that finding them active proves they were
// switched on. Material names are the piece plus the season, which lets the tests build the
// expected name, such as "Ground" + "Snow".
const char* kSeasonScene = R"(
  {"name": "Ground", "components": [{"type": "MeshFilter", "mesh": {"asset": "Plane"}}, {"type": "MeshRenderer", "materials": [{"asset": "Plain"}]}]},
  {"name": "Road", "components": [{"type": "MeshRenderer", "materials": [{"asset": "Plain"}, {"asset": "Extra"}]}]},
  {"name": "Garage", "components": [{"type": "MeshRenderer", "materials": [{"asset": "Plain"}]}]},
  {"name": "Rock0", "components": [{"type": "MeshRenderer", "materials": [{"asset": "Plain"}]}]},
  {"name": "Rock1", "components": [{"type": "MeshRenderer"}]},
  {"name": "House0", "components": [{"type": "MeshRenderer", "materials": [{"asset": "Plain"}]}]},
  {"name": "Trees", "active": false, "children": [{"name": "Oak"}]},
  {"name": "Snow", "active": false, "components": [{"type": "ParticleSystem", "preset": "Snow"}]},
  {"name": "Season", "components": [{"type": "EnvironmentSetting", "ground": {"ref": "Ground"}, "road": {"ref": "Road"},
      "garageGround": {"ref": "Garage"}, "trees": {"ref": "Trees"}, "rocks": [{"ref": "Rock0"}, {"ref": "Rock1"}],
      "houses": [{"ref": "House0"}], "snowParticles": {"ref": "Snow"},
      "groundSnowMaterial": {"asset": "GroundSnow"}, "roadSnowMaterial": {"asset": "RoadSnow"}, "rockSnowMaterial": {"asset": "RockSnow"},
      "houseSnowMaterial": {"asset": "HouseSnow"}, "garageGroundSnowMaterial": {"asset": "GarageSnow"},
      "groundDesertMaterial": {"asset": "GroundDesert"}, "roadDesertMaterial": {"asset": "RoadDesert"}, "rockDesertMaterial": {"asset": "RockDesert"},
      "houseDesertMaterial": {"asset": "HouseDesert"}, "garageGroundDesertMaterial": {"asset": "GarageDesert"},
      "groundSummerMaterial": {"asset": "GroundSummer"}, "roadSummerMaterial": {"asset": "RoadSummer"},
      "rockSummerMaterial": {"asset": "RockSummer"}, "houseSummerMaterial": {"asset": "HouseSummer"},
      "garageGroundSummerMaterial": {"asset": "GarageSummer"}}]})";

struct SeasonTest : PresetsTest {
  SeasonTest() {
    // Plain and Extra are what the pieces wear at the start; the other fifteen are five pieces in
    // three seasons. They must exist before the scene that names them is loaded.
    for (const char* n : {"Plain", "Extra", "GroundSnow", "RoadSnow", "RockSnow", "HouseSnow", "GarageSnow",
                          "GroundDesert", "RoadDesert", "RockDesert", "HouseDesert", "GarageDesert", "GroundSummer",
                          "RoadSummer", "RockSummer", "HouseSummer", "GarageSummer"})
      material(n, "Standard");
  }
  // Returns "none" for a renderer without a material, so a failed comparison prints a readable
  // name instead of following a null pointer. The object and its renderer must exist.
  std::string first(const char* path) {
    Material* m = component<MeshRenderer>(path)->sharedMaterial();
    return m ? m->name() : "none";
  }
};

TEST_F(SeasonTest, SeasonZeroOrAbsentDressesForSnowTwoForSummerAndAnyOtherForTheDesert) {
  struct Case {
    std::optional<int> season;
    const char* set;
    bool snowExists, trees;
  };
  // Absent and 0 give the same result, and 1, 3 and -5 share the desert. Trees stay hidden in the
  // desert alone, while the snowfall survives in the snow season alone.
  const Case cases[] = {{std::nullopt, "Snow", true, true},
                        {0, "Snow", true, true},
                        {1, "Desert", false, false},
                        {2, "Summer", false, true},
                        {3, "Desert", false, false},
                        {-5, "Desert", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "season " << (c.season ? std::to_string(*c.season) : "absent"));
    // A new store for each case keeps "absent" truly absent, whatever an earlier case stored. The
    // scope is declared after the store, so it ends before the store it refers to is destroyed.
    MemoryPrefStore fresh;
    Prefs::Scope scope(fresh);
    if (c.season) keys::SelectedSeason.set(*c.season);
    ASSERT_TRUE(loadObjects(kSeasonScene));
    frames(2);
    std::string s = c.set;
    EXPECT_EQ(first("Ground"), "Ground" + s);
    EXPECT_EQ(first("Road"), "Road" + s);
    EXPECT_EQ(component<MeshRenderer>("Road")->materials.size(), 2u) << "only the first material is replaced";
    EXPECT_EQ(first("Garage"), "Garage" + s);
    EXPECT_EQ(first("Rock0"), "Rock" + s);
    EXPECT_EQ(first("Rock1"), "Rock" + s) << "a renderer without a material gets one";
    EXPECT_EQ(first("House0"), "House" + s);
    // Looks for the object itself, since being switched off would not be enough in the desert or
    // summer.
    EXPECT_EQ(find("Snow") != nullptr, c.snowExists) << "the desert and the summer remove the snowfall";
    if (c.snowExists) {
      EXPECT_TRUE(active("Snow"));
    }
    EXPECT_EQ(active("Trees"), c.trees);
  }
}

TEST_F(SeasonTest, AMissingPieceIsNamedAndTheRestOfTheSetStillApplies) {
  std::string scene = kSeasonScene;
  // The search text must match kSeasonScene character for character. If it is no longer found,
  // replace() gets npos and throws std::out_of_range, so a change to the scene text cannot quietly
  // turn this edit into nothing.
  scene.replace(scene.find(R"("ground": {"ref": "Ground"})"), std::string(R"("ground": {"ref": "Ground"})").size(),
                R"("ground": null)");
  // House0 stays as an object but loses its renderer, so the reference resolves and the failure
  // comes one step later than for the ground, with a different message.
  scene.replace(
      scene.find(R"({"name": "House0", "components": [{"type": "MeshRenderer", "materials": [{"asset": "Plain"}]}]})"),
      std::string(R"({"name": "House0", "components": [{"type": "MeshRenderer", "materials": [{"asset": "Plain"}]}]})")
          .size(),
      R"({"name": "House0"})");
  ASSERT_TRUE(loadObjects(scene));
  frames(1);
  EXPECT_TRUE(logged("EnvironmentSetting on \"Season\": ground is not set, its material stays"));
  EXPECT_TRUE(logged("EnvironmentSetting on \"Season\": houses[0] has no mesh renderer, its material stays"));
  // No season is stored, so the surviving pieces wear the snow set.
  EXPECT_EQ(first("Road"), "RoadSnow");
  EXPECT_EQ(first("Garage"), "GarageSnow");
  EXPECT_TRUE(active("Trees"));
}

struct WetRoadsTest : PresetsTest {};

TEST_F(WetRoadsTest, RainWetsEachRoadInItsSeasonsColoursAndOtherWeathersLeaveItDry) {
  // The checks below are worked out from this red of 0.5 and gloss of 0.1.
  Material* dry = material("t_wet_dry_road", "Standard", Color(0.5f, 0.4f, 0.3f, 1));
  dry->setFloat("_Glossiness", 0.1f);
  // Road and Lane share one material to show that the wet copy is shared too, and Bare has no
  // renderer at all.
  const char* scene = R"(
    {"name": "Road", "components": [{"type": "MeshRenderer", "materials": [{"asset": "t_wet_dry_road"}]}]},
    {"name": "Lane", "components": [{"type": "MeshRenderer", "materials": [{"asset": "t_wet_dry_road"}]}]},
    {"name": "Bare"},
    {"name": "Rain", "components": [{"type": "WetRoads", "roads": [{"ref": "Road"}, {"ref": "Lane"}, {"ref": "Bare"}]}]})";
  for (int weather : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "weather " << weather);
    MemoryPrefStore fresh;
    Prefs::Scope scope(fresh);
    keys::WeatherType.set(weather);
    ASSERT_TRUE(loadObjects(scene));
    frames(2);
    Material* road = component<MeshRenderer>("Road")->sharedMaterial();
    Material* lane = component<MeshRenderer>("Lane")->sharedMaterial();
    // In dry weather the road must keep the very same material object, not an equal copy, and the
    // wet checks do not apply.
    if (weather != 1) {
      EXPECT_EQ(road, dry);
      continue;
    }
    ASSERT_NE(road, dry);
    EXPECT_EQ(road->name(), "t_wet_dry_roadWet");
    EXPECT_EQ(lane, road) << "roads of one surface share one wet copy";
    // The limit is 0.5 * 0.7 = 0.35.
    EXPECT_LT(road->color().r, 0.5f * 0.7f) << "darker";
    EXPECT_GT(road->getFloat("_Glossiness"), 0.5f) << "and glossier";
    EXPECT_FLOAT_EQ(dry->color().r, 0.5f) << "the dry material is left as it was";
    EXPECT_TRUE(logged("WetRoads on \"Rain\": roads[2] has no material to wet, it stays dry"));
  }
}

struct TreeTest : VisualsWorld {};

TEST_F(TreeTest, PlantsOneTreeAtEachMarkerOnEveryActivation) {
  ASSERT_TRUE(loadObjects(R"(
    {"name": "Model", "position": [0, -50, 0], "children": [{"name": "Canopy", "position": [0, 3, 0]}]},
    {"name": "M0", "position": [1, 0, 2], "rotation": [0, 90, 0]},
    {"name": "M1", "position": [-4, 1, 0]},
    {"name": "M2", "position": [0, 0, 9], "rotation": [0, 45, 0]},
    {"name": "Planter", "components": [{"type": "TreeSetting", "TreesTransform": [{"ref": "M0"}, {"ref": "M1"}, {"ref": "M2"}],
        "ModelTemplate": {"ref": "Model"}}]})"));
  // No frame has run yet, so the planting happens while the objects are loaded and activated.
  EXPECT_EQ(logCount("trees"), 3);
  std::vector<SceneObject*> trees;
  // The copies are recognised by the Canopy child they took from the template, which is itself
  // skipped. They are collected in root order, and the checks below expect that to be the order of
  // the markers.
  for (SceneObject* r : world.roots())
    if (r != find("Model") && r->findChild("Canopy")) trees.push_back(r);
  ASSERT_EQ(trees.size(), 3u);
  // Positions and turns come from the markers, not from the template at height -50; M1 gives no
  // rotation, hence yaw 0.
  const Vec3 at[] = {{1, 0, 2}, {-4, 1, 0}, {0, 0, 9}};
  const float yaw[] = {90, 0, 45};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(glm::distance(trees[static_cast<std::size_t>(i)]->position(), at[i]), 0.0f, 1e-4f);
    EXPECT_NEAR(trees[static_cast<std::size_t>(i)]->eulerAngles().y, yaw[i], 1e-3f);
    EXPECT_EQ(trees[static_cast<std::size_t>(i)]->parent(), nullptr) << "at the top level";
  }
  // Switching the planter off leaves the log count alone, and switching it on plants again: 3 + 3
  // = 6.
  find("Planter")->setActive(false);
  find("Planter")->setActive(true);
  EXPECT_EQ(logCount("trees"), 6) << "a second set beside the first";
}

TEST_F(TreeTest, AMissingMarkerOrModelPlantsNothingThereAndSaysSo) {
  ASSERT_TRUE(loadObjects(R"(
    {"name": "Model"},
    {"name": "M0", "position": [1, 0, 2]},
    {"name": "Planter", "components": [{"type": "TreeSetting", "TreesTransform": [null, {"ref": "M0"}], "ModelTemplate": {"ref": "Model"}}]},
    {"name": "Bare", "components": [{"type": "TreeSetting", "TreesTransform": [{"ref": "M0"}]}]})"));
  // One line is logged per marker entry even where nothing is planted: two for Planter, with its
  // null entry, and one for Bare.
  EXPECT_EQ(logCount("trees"), 3);
  EXPECT_TRUE(logged("TreeSetting on \"Planter\": TreesTransform[0] is not set, no tree planted there"));
  EXPECT_TRUE(logged("TreeSetting on \"Bare\": ModelTemplate is not set, no tree planted there"));
  int models = 0;
  // A planted copy keeps the template's name and sits at the top level, so counting roots called
  // Model finds both.
  for (SceneObject* r : world.roots()) models += r->name() == "Model" ? 1 : 0;
  EXPECT_EQ(models, 2) << "the template and the one tree";
}

}  // namespace
}  // namespace sr::test
