// The shipped "GamePlay" scene as the level controller needs it: every
// reference it uses is set, every list reaches the stored indexes, and each
// environment's levels start cleanly.
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/render/asset_file.h"
#include "engine/ui/canvas.h"
#include "game/frontend/MainMenuDialogs.h"
#include "gameplay_fixture.h"

namespace sr::test {
namespace {

using game::GameController;

TEST_F(GameWorld, ShippedControllerHasEveryReferenceItUses) {
  ASSERT_TRUE(loadShipped("GamePlay"));
  auto* gc = world.find<GameController>(true);
  ASSERT_NE(gc, nullptr);
  const std::set<std::string> unused = {"Vilege_Env",  "Vilege_Env_Pos", "pauseScreen",
                                        "Audiotoplay", "currentVehicle", "FadeinFadeOutScript"};
  for (const FieldInfo& f : gc->typeInfo().fields) {
    if (unused.count(f.name)) continue;
    Value v = f.get(gc);
    if (f.type.kind == Kind::Object || f.type.kind == Kind::Component) {
      EXPECT_NE(v.object(), nullptr) << f.name;
    } else if (f.type.kind == Kind::List && f.type.element->kind == Kind::Object) {
      EXPECT_FALSE(v.list().empty()) << f.name;
      for (std::size_t i = 0; i < v.list().size(); ++i)
        EXPECT_NE(v.list()[i].object(), nullptr) << f.name << "[" << i << "]";
    }
  }
  const std::size_t levels = gc->levelInfo.size();
  EXPECT_GE(levels, 3u);
  EXPECT_EQ(gc->NewLevelsTransform.size(), levels);
  EXPECT_EQ(gc->TerrainLevelsParent.size(), levels);
  EXPECT_EQ(gc->vehicleArray.size(), 5u);
  EXPECT_EQ(gc->RearCameras.size(), gc->vehicleArray.size());
  EXPECT_EQ(gc->EndingSceneDummyCars.size(), gc->vehicleArray.size());
  EXPECT_EQ(gc->WheelTypeToggles.size(), 3u);
}

TEST_F(GameWorld, EveryShippedLevelStartsWithoutAnError) {
  registerRenderAssets();
  ASSERT_TRUE(loadRenderAssets(std::string(SR_CONTENT_DIR) + "/assets.json").empty());
  for (int env = 0; env < 3; ++env) {
    for (int level = 0; level < 10; ++level) {
      // Every vehicle on the first four; the later levels reuse their courses.
      for (int vehicle = 0; vehicle < (level < 4 ? 5 : 1); ++vehicle) {
        lines.clear();
        game::keys::EnvironmentType.set(env);
        game::environmentKeysOrTerrain(env).selectedLevel.set(level);
        game::keys::SelectedVehicle.set(vehicle);
        ASSERT_TRUE(loadShipped("GamePlay"));
        frames(30);
        auto* gc = world.find<GameController>(true);
        EXPECT_EQ(gc->levelNumber(), level);
        EXPECT_NE(gc->vehicle(), nullptr);
        for (const LogLine& l : lines) {
          // Clips are made by the app at start-up, not in this world; everything else must be clean.
          bool asset = l.text.find("no asset named") != std::string::npos;
          // Traces written at error level by design: this controller's own, and the
          // environment presets' ("trees", the sky's name, the weather's index).
          bool number = !l.text.empty() && l.text.find_first_not_of("0123456789") == std::string::npos;
          bool diagnostic = l.text.rfind("ENVIRONMENT TYPE 0", 0) == 0 || l.text.rfind("PathArrows are", 0) == 0 ||
                            l.text == "trees" || (l.text.size() > 3 && l.text.ends_with("Sky")) || number;
          if (l.level == LogLevel::Error && !asset && !diagnostic)
            ADD_FAILURE() << env << "/" << level << ": " << l.text;
          if (l.level == LogLevel::Warning && !asset) ADD_FAILURE() << env << "/" << level << ": " << l.text;
        }
        EXPECT_FALSE(find("GameplayCanvas/LevelFailed")->activeInHierarchy()) << env << "/" << level;
      }
    }
  }
}

// The completion screen's offer: its dialog carries the answers' handler and a
// panel nothing shows through, drawn over the gameplay canvas.
TEST_F(GameWorld, TheInGameRateUsDialogIsOpaqueAndAnswers) {
  ASSERT_TRUE(loadShipped("GamePlay"));
  auto* offer = world.find<game::GamePlayRateUsHandler>(true);
  ASSERT_NE(offer, nullptr);
  offer->showRateUsDialog();
  SceneObject* dialog = find("GameplayRateUsDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dialog->getComponent<game::RateUsButtonsHandler>(), nullptr);
  auto* panel = world.findByPath(dialog->name() + "/Panel");
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->getComponent<Graphic>(), nullptr);
  EXPECT_FLOAT_EQ(panel->getComponent<Graphic>()->color.a, 1.0f);
  auto* canvas = find("GameplayCanvas")->getComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_GT(dialog->getComponent<Canvas>()->sortOrder, canvas->sortOrder);
}

TEST_F(GameplayWorld, EmptyReferenceIsReportedOnceAndSkipped) {
  start();
  gc().VCXCanvas.reset();
  gc().ChangeControlstoCar();
  gc().ChangeControlstoCar();
  EXPECT_EQ(logCount("GameController: \"VCXCanvas\" is empty in the scene data; skipped"), 1);
  EXPECT_TRUE(active("CamRig"));
}

}  // namespace
}  // namespace sr::test

namespace sr::test {
namespace {

// The vehicle catalogue the generators read is the one list the shipped scenes
// follow: the gameplay scene's per-vehicle lists and the garage, index by index.
nlohmann::json readJson(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  return nlohmann::json::parse(in, nullptr, false);
}

const nlohmann::json* findComponent(const nlohmann::json& objects, const std::string& type) {
  for (const auto& o : objects) {
    if (auto components = o.find("components"); components != o.end()) {
      for (const auto& c : *components) {
        if (c.value("type", "") == type) return &c;
      }
    }
    if (o.contains("children")) {
      if (const nlohmann::json* found = findComponent(o["children"], type)) return found;
    }
  }
  return nullptr;
}

TEST(VehicleCatalogue, TheShippedScenesListTheCataloguesVehiclesInItsOrder) {
  const std::string content = SR_CONTENT_DIR;
  nlohmann::json catalogue = readJson(content + "/../tools/vehicles/catalogue.json");
  ASSERT_TRUE(catalogue.contains("vehicles"));
  const auto& vehicles = catalogue["vehicles"];
  ASSERT_FALSE(vehicles.empty());

  nlohmann::json gameplay = readJson(content + "/scenes/GamePlay.json");
  const nlohmann::json* gc = findComponent(gameplay["objects"], "GameController");
  ASSERT_NE(gc, nullptr);
  ASSERT_EQ((*gc)["vehicleArray"].size(), vehicles.size());
  for (const char* list : {"EndingSceneDummyCars", "RearCameras", "RearCameraPlanners"})
    EXPECT_EQ((*gc)[list].size(), vehicles.size()) << list;

  nlohmann::json garage = readJson(content + "/scenes/VehicleSelection.json");
  const nlohmann::json* shown = findComponent(garage["objects"], "Carselection");
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ((*shown)["Vehicles"].size(), vehicles.size());
  for (std::size_t i = 0; i < vehicles.size(); ++i) {
    const auto& v = vehicles[i];
    SCOPED_TRACE(v["name"].get<std::string>());
    EXPECT_EQ((*gc)["vehicleArray"][i]["template"], v["templates"]["gameplay"]);
    EXPECT_EQ((*shown)["Vehicles"][i]["ref"], "Vehicles/" + v["name"].get<std::string>());
    EXPECT_EQ((*shown)["VehiclesName"][i], v["garage"]["title"]);
    std::ifstream drive(content + "/templates/" + v["templates"]["gameplay"].get<std::string>() + ".json");
    std::ifstream display(content + "/templates/" + v["templates"]["garage"].get<std::string>() + ".json");
    EXPECT_TRUE(drive);
    EXPECT_TRUE(display);
  }
}

}  // namespace
}  // namespace sr::test
