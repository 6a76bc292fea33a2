// Model files: every shipped model reads with its named parts and materials,
// a missing or damaged file is reported and replaced by a visible stand-in,
// and an instance builds its parts as drawable children.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/asset_file.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "render_setup.h"

namespace sr {
namespace {

namespace fs = std::filesystem;
// The path leads into the source tree, so these tests read the shipped files themselves rather
// than copies.
const fs::path kModels = fs::path(SR_SOURCE_DIR) / "content" / "models";

// Walks the folder, so a newly added .glb is covered without touching the test. Other extensions
// are skipped.
TEST(Model, EveryShippedModelReadsWithTrianglesAndMaterials) {
  test::setupRender();
  // Counts the models tried, because an empty folder would otherwise pass with nothing checked.
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(kModels)) {
    if (entry.path().extension() != ".glb") continue;
    ++seen;
    std::string error;
    auto model = loadModel("T_" + entry.path().stem().string(), entry.path(), &error);
    // Has to be an ASSERT: the lines below dereference the model, so a failed load must end the
    // test here.
    ASSERT_TRUE(model) << entry.path() << ": " << error;
    EXPECT_FALSE(model->parts.empty()) << entry.path();
    for (const auto& part : model->parts) {
      ASSERT_TRUE(part.mesh) << part.name;
      EXPECT_GT(part.mesh->indices.size(), 0u) << entry.path() << " " << part.name;
      // Three indices make one triangle, so a remainder would mean an incomplete last triangle.
      EXPECT_EQ(part.mesh->indices.size() % 3, 0u);
      EXPECT_TRUE(part.material) << part.name;
    }
  }
  EXPECT_GT(seen, 0);
}

// Loading a model also registers its materials under "model name/material name", which is how they
// are looked up here. Renaming a material inside police_bus.glb breaks these lookups.
TEST(Model, TheBusKeepsItsSirenMaterialsAndTexturedLiveryByName) {
  test::setupRender();
  std::string error;
  auto bus = loadModel("BusUnderTest", kModels / "police_bus.glb", &error);
  ASSERT_TRUE(bus) << error;
  Material* red = Assets::find<Material>("BusUnderTest/SirenRed");
  Material* blue = Assets::find<Material>("BusUnderTest/SirenBlue");
  ASSERT_NE(red, nullptr);
  ASSERT_NE(blue, nullptr);
  EXPECT_GT(red->getColor("_Color").r, 0.6f);
  EXPECT_GT(blue->getColor("_Color").b, 0.6f);
  Material* livery = Assets::find<Material>("BusUnderTest/PoliceLivery");
  ASSERT_NE(livery, nullptr);
  Texture* tex = livery->getTexture("_MainTex");
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->width(), 64);
  // Four values per pixel: 64 * 64 * 4 = 16384.
  EXPECT_EQ(tex->pixels.size(), 64u * 64u * 4u);
}

TEST(Model, MissingAndDamagedFilesAreReportedAndStandInAsAPlaceholder) {
  test::setupRender();
  fs::path dir = fs::temp_directory_path() / "sr_model_test";
  fs::create_directories(dir);
  {
    // The inner block closes the input, and each temporary ofstream closes at the end of its
    // statement, so both damaged files are fully written before anything loads them.
    std::ifstream in(kModels / "cone.glb", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first half of a real model has a genuine start but ends too early, while the noise file
    // has only the leading "glTF" marker right.
    std::ofstream(dir / "cut.glb", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(dir / "noise.glb", std::ios::binary) << "glTF but not really";
  }
  struct Case {
    const char* file;
    const char* expected;  // part of the message
  };
  const Case cases[] = {
      {"absent.glb", "does not exist"}, {"cut.glb", "cannot be read"}, {"noise.glb", "cannot be read"}};
  for (const Case& c : cases) {
    // The first literal ends with the quote that opens the file name and the second starts with
    // the one that closes it, giving for example "file": "absent.glb".
    std::string text = R"({"models": [{"name": "Broken", "file": ")" + std::string(c.file) + R"("}]})";
    auto problems = loadRenderAssetsText(text, "assets.json", dir);
    // Exactly one problem per bad file; the checks below index problems[0], so an empty list must
    // stop the test.
    ASSERT_EQ(problems.size(), 1u) << c.file;
    EXPECT_NE(problems[0].find("assets.json: \"Broken\": the model file"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    Model* stand = Assets::find<Model>("Broken");
    ASSERT_NE(stand, nullptr);
    EXPECT_TRUE(stand->placeholder);
    ASSERT_EQ(stand->parts.size(), 1u);
    EXPECT_EQ(stand->parts[0].material->getColor("_Color"), Color(1, 0, 1, 1));
  }
  // An entry with no file at all is reported with a message of its own.
  auto noFile = loadRenderAssetsText(R"({"models": [{"name": "NoFile"}]})", "assets.json", dir);
  ASSERT_EQ(noFile.size(), 1u);
  EXPECT_NE(noFile[0].find("needs \"file\""), std::string::npos);
  fs::remove_all(dir);
}

TEST(Model, AnInstanceBuildsOneDrawableChildPerPartOnce) {
  test::setupRender();
  auto problems = loadRenderAssetsText(R"({"models": [{"name": "Cone", "file": "cone.glb"}]})", "assets.json", kModels);
  // The streamed problems[0] is evaluated only when the assertion fails, so an empty list is never
  // indexed.
  ASSERT_TRUE(problems.empty()) << problems[0];
  World world;
  SceneObject* o = world.createObject("Cone");
  auto* inst = o->addComponent<ModelInstance>();
  (void)inst;
  // Fields are set before creation in scene files; here the model is set, then the hook runs again.
  inst->model.reset(Assets::find<Model>("Cone"));
  // Two calls in a row: the first builds the parts now that the model is set, the second must
  // notice them and add nothing. Building twice would give six children.
  inst->onCreated();
  inst->onCreated();
  ASSERT_EQ(o->children().size(), 3u) << "base, cone and band, built once";
  SceneObject* band = o->findChild("Band");
  ASSERT_NE(band, nullptr);
  ASSERT_NE(band->getComponent<MeshFilter>(), nullptr);
  EXPECT_TRUE(band->getComponent<MeshFilter>()->mesh);
  // Compares pointers: the part uses the registered material itself, not a copy.
  EXPECT_EQ(band->getComponent<MeshRenderer>()->sharedMaterial(), Assets::find<Material>("Cone/ConeBand"));
}

}  // namespace
}  // namespace sr
