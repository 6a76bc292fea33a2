/*
 * Checks materials, shader variants, meshes and the asset file loader through their values alone,
 * without drawing. Shaders, meshes and textures are looked up by name in a shared registry, which
 * has to be filled first: by setupRender in the fixture and the loader test, or by
 * registerRenderAssets. Because registered objects are shared, a test that changes one, such as a
 * shader's level limit, puts it back. The loader test goes the whole way from JSON text to
 * registered objects, and expects bad entries to come back as a list of issues while good ones
 * still load.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/register.h"
#include "render_setup.h"

namespace sr {
namespace {

// The global level limit is static and would leak into later tests, so it is lifted (-1) both
// before and after each one.
class MaterialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::setupRender();
    Shader::globalMaximumLOD = -1;
  }
  void TearDown() override { Shader::globalMaximumLOD = -1; }
};

TEST_F(MaterialTest, PropertiesSetAtRunTimeAreReadBackAndSharedByEveryUser) {
  Material m("Siren", Shader::find("Standard"));
  m.setColor("_Color", Color(1, 0, 0, 1));
  m.setColor("_EmissionColor", Color(0, 0, 0, 1));
  m.setFloat("_Alpha", 0.25f);
  Mat4 proj = glm::translate(Mat4(1), Vec3(1, 2, 3));
  m.setMatrix("_ProjMatrix", proj);
  auto tex = Texture::solid("t", Color(0, 1, 0, 1));
  m.setTexture("_ReflectionTex", tex.get());

  EXPECT_EQ(m.getColor("_Color"), Color(1, 0, 0, 1));
  m.setColor("_EmissionColor", m.getColor("_Color"));  // glow in the base colour
  EXPECT_EQ(m.getColor("_EmissionColor"), Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(m.getFloat("_Alpha"), 0.25f);
  EXPECT_EQ(m.getMatrix("_ProjMatrix"), proj);
  EXPECT_EQ(m.getTexture("_ReflectionTex"), tex.get());
  m.setFloat("_Alpha", 0.75f);  // replaces, not appends
  EXPECT_FLOAT_EQ(m.getFloat("_Alpha"), 0.75f);
  // The five names set above. Writing _EmissionColor and _Alpha a second time added no entry.
  EXPECT_EQ(m.properties().size(), 5u);
  // The material does not keep the texture alive: this was its owner, and the stored reference
  // goes empty instead of dangling.
  tex.reset();
  EXPECT_EQ(m.getTexture("_ReflectionTex"), nullptr);  // a dropped texture reads as none
}

TEST_F(MaterialTest, UnsetPropertiesFallBackToTheShaderThenToZero) {
  Material sky("Sky", Shader::find("Skybox/Procedural"));
  EXPECT_TRUE(sky.hasProperty("_Tint"));
  EXPECT_TRUE(sky.hasProperty("_Color"));
  EXPECT_FALSE(sky.hasProperty("_Nope"));
  // Nobody set _Tint on the material, so this value comes from the shader's own defaults.
  EXPECT_EQ(sky.getColor("_Tint"), Color(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(sky.getColor("_Nope"), Color(0, 0, 0, 0));
  EXPECT_FLOAT_EQ(sky.getFloat("_Nope"), 0.0f);
  // An unknown matrix reads as identity, not as zeros like the other kinds, so multiplying by it
  // changes nothing.
  EXPECT_EQ(sky.getMatrix("_Nope"), Mat4(1.0f));
  Material lit("Lit", Shader::find("Standard"));
  EXPECT_EQ(lit.getTexture("_MainTex"), Assets::find<Texture>("White"));
  // Without a shader there are no defaults to fall back on, but values set on the material itself
  // still count.
  Material none("None", nullptr);
  EXPECT_FALSE(none.hasProperty("_Color"));
  none.setColor("_Color", Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_TRUE(none.hasProperty("_Color"));
}

TEST_F(MaterialTest, CloneHasItsOwnValues) {
  Material a("A", Shader::find("Standard"));
  a.setColor("_Color", Color(1, 1, 0, 1));
  auto b = a.clone("B");
  b->setColor("_Color", Color(0, 0, 1, 1));
  EXPECT_EQ(a.getColor("_Color"), Color(1, 1, 0, 1));
  EXPECT_EQ(b->getColor("_Color"), Color(0, 0, 1, 1));
  // Only the values are copied; both materials point at the same shader.
  EXPECT_EQ(b->shader(), a.shader());
}

TEST_F(MaterialTest, MaximumLodPicksTheBestVariantAtOrBelowIt) {
  Shader* water = Shader::find("Water");
  ASSERT_NE(water, nullptr);
  struct Case {
    int max;
    int lod;
    bool reflective;
    bool transparent;
  };
  // The variants sit at 100, 150, 200 and 250. A limit of 199 falls to 150, the highest not above
  // it; -1 means no limit and gives 250; 50 is below them all and still gives the lowest, so there
  // is always something to draw.
  const Case cases[] = {{100, 100, false, false}, {150, 150, false, true}, {200, 200, true, false},
                        {250, 250, true, true},   {-1, 250, true, true},   {199, 150, false, true},
                        {1000, 250, true, true},  {50, 100, false, false}};
  for (const Case& c : cases) {
    water->maximumLOD = c.max;
    const ShaderVariant& v = water->activeVariant();
    EXPECT_EQ(v.lod, c.lod) << "maximumLOD " << c.max;
    EXPECT_EQ(v.reflective, c.reflective) << "maximumLOD " << c.max;
    EXPECT_EQ(v.transparent, c.transparent) << "maximumLOD " << c.max;
  }
  water->maximumLOD = 250;
  // The limit in force is min(250, 200) = 200 here, then min(150, 200) = 150 below, so neither
  // limit can raise the other.
  Shader::globalMaximumLOD = 200;  // the smaller limit wins
  EXPECT_EQ(water->activeVariant().lod, 200);
  water->maximumLOD = 150;
  EXPECT_EQ(water->activeVariant().lod, 150);
  // TearDown resets only the global limit, so the shader's own has to be lifted here.
  water->maximumLOD = -1;
}

TEST_F(MaterialTest, RenderTexturesClampTheirSizeAndGoEmptyWhenDestroyed) {
  auto rt = RenderTexture::create("__MirrorReflection7", 512, 512, 16);
  EXPECT_TRUE(rt->isPowerOfTwo());
  EXPECT_EQ(rt->depthBits(), 16);
  Ref<RenderTexture> ref(rt.get());
  // The object itself is still held by rt; destroy alone is enough to make references to it read
  // as gone.
  rt->destroy();
  EXPECT_FALSE(ref.live());
  // Out-of-range requests are adjusted, not refused: width 0 becomes 1, height 100000 becomes
  // 8192, and a depth of 7 bits becomes 16.
  auto odd = RenderTexture::create("odd", 0, 100000, 7);
  EXPECT_EQ(odd->width(), 1);
  EXPECT_EQ(odd->height(), 8192);
  EXPECT_EQ(odd->depthBits(), 16);
  EXPECT_FALSE(RenderTexture::create("npot", 300, 256)->isPowerOfTwo());
}

TEST_F(MaterialTest, MissingImageFileIsAnErrorNotACrash) {
  std::string error;
  EXPECT_EQ(Texture::load("x", "/nonexistent/road.png", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/road.png"), std::string::npos);
}

// Every built-in mesh: valid indices, every face wound to be seen from the
// side its normals point to (clockwise from outside in our left-handed world).
TEST(MeshTest, BuiltInMeshesAreClosedOverValidIndicesAndWoundOutwards) {
  // The size checks at the end pick meshes by their place in this list, so new ones belong after
  // the last.
  std::vector<std::shared_ptr<Mesh>> all = {
      meshes::box("b", Vec3(1, 2, 3)),
      meshes::plane("p", Vec2(4, 6), 3),
      meshes::quad("q"),
      meshes::cylinder("c"),
      meshes::sphere("s"),
      meshes::capsule("k"),
      meshes::heightField("h", {0, 1, 0, 1, 2, 1, 0, 1, 0}, 3, 3, Vec3(10, 2, 10)),
      meshes::roadStrip("r", {Vec3(0, 0, 0), Vec3(0, 0, 10), Vec3(10, 0, 20)}, 6.0f)};
  for (const auto& m : all) {
    ASSERT_GT(m->triangleCount(), 0u) << m->name();
    ASSERT_EQ(m->indices.size() % 3, 0u);
    int wrong = 0;
    for (std::size_t i = 0; i < m->indices.size(); i += 3) {
      // Must stop the test on a bad index, since the lines below read the vertices through it.
      for (int k = 0; k < 3; ++k) ASSERT_LT(m->indices[i + static_cast<std::size_t>(k)], m->vertices.size());
      const Vertex& a = m->vertices[m->indices[i]];
      const Vertex& b = m->vertices[m->indices[i + 1]];
      const Vertex& c = m->vertices[m->indices[i + 2]];
      // With clockwise faces this product points against the normals. For a floor triangle
      // (0,0,0), (1,0,0), (0,0,1) with normals up it is (0,-1,0), and the dot product is -3, so it
      // passes. Slivers of almost no area have no reliable direction and are skipped.
      Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      if (glm::length(face) > 1e-6f && glm::dot(face, a.normal + b.normal + c.normal) > 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << m->name();
  }
  EXPECT_EQ(all[0]->boundsMax(), Vec3(0.5f, 1, 1.5f));
  EXPECT_NEAR(all[3]->boundsMax().y, 1.0f, 1e-5);  // cylinder: 2 high
  EXPECT_NEAR(all[5]->boundsMax().y, 1.0f, 1e-5);  // capsule: 2 high including its caps
  EXPECT_NEAR(all[6]->boundsMax().y, 4.0f, 1e-5);  // height 2 * scale 2
}

// The registered round meshes' coarser levels: fewer triangles each, the same
// size (so swapping them does not make objects jump), picked by projected size.
TEST(MeshTest, LevelsOfDetailShrinkAndArePickedBySize) {
  // These tests have no fixture to fill the registry, so the lookups by name below depend on this
  // call.
  registerRenderAssets();
  for (const char* name : {"Sphere", "Cylinder", "Capsule"}) {
    const Mesh* m = Assets::find<Mesh>(name);
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->lods.empty()) << name;
    std::size_t last = m->triangleCount();
    // Starts above any real threshold so that the first level passes. Thresholds must fall from
    // level to level, as each one takes over below its own size.
    float lastPixels = 1e9f;
    for (const Mesh::Lod& l : m->lods) {
      EXPECT_LT(l.mesh->triangleCount(), last) << l.mesh->name();
      EXPECT_LT(l.pixels, lastPixels) << l.mesh->name();
      EXPECT_NEAR(l.mesh->boundsMax().y, m->boundsMax().y, 1e-4f) << l.mesh->name();
      // Looser than the height: with fewer segments around, the outermost corner may fall a little
      // short of the full radius.
      EXPECT_NEAR(l.mesh->boundsMax().x, m->boundsMax().x, 0.02f) << l.mesh->name();
      last = l.mesh->triangleCount();
      lastPixels = l.pixels;
    }
  }
  auto fine = meshes::sphere("fine");
  auto mid = meshes::sphere("mid", 0.5f, 4, 6);
  auto empty = std::make_shared<Mesh>("empty");
  // A level takes over strictly below its threshold: 30 still gives fine and 29 gives mid. At 2
  // pixels the empty mesh would be due, so the choice stays with mid.
  fine->lods = {{mid, 30.0f}, {empty, 10.0f}};
  struct Case {
    float pixels;
    const Mesh* expected;
  } cases[] = {{500.0f, fine.get()}, {30.0f, fine.get()}, {29.0f, mid.get()}, {2.0f, mid.get()}};
  for (const Case& c : cases)
    EXPECT_EQ(&fine->lodFor(c.pixels), c.expected) << c.pixels;  // an empty level is never drawn
}

// What a driver reads of a road: its middle line (closed loops come back to their start) and width.
TEST(MeshTest, RoadStripKeepsItsCentreLine) {
  auto loop =
      meshes::roadStrip("loop", {Vec3(0, 0, 0), Vec3(0, 0, 10), Vec3(0, 0, 10), Vec3(10, 0, 10)}, 6.0f, 0.05f, true);
  // The doubled point (0, 0, 10) is dropped and the start is added again at the end, so four
  // points in give four out. A repeated point would leave a stretch of no length and no direction.
  EXPECT_EQ(loop->centreLine, (std::vector<Vec3>{Vec3(0, 0, 0), Vec3(0, 0, 10), Vec3(10, 0, 10), Vec3(0, 0, 0)}));
  EXPECT_FLOAT_EQ(loop->stripWidth, 6.0f);
  EXPECT_TRUE(meshes::box("b")->centreLine.empty());
  EXPECT_TRUE(meshes::roadStrip("dot", {Vec3(1, 0, 1)}, 5)->centreLine.empty());
}

TEST(MeshTest, BadInputGivesAHarmlessMesh) {
  // A 5 by 5 grid needs 25 heights and gets 3, so a flat piece with four corners stands in for it.
  auto flat = meshes::heightField("h", {1, 2, 3}, 5, 5, Vec3(10, 1, 10));  // table of the wrong size
  EXPECT_EQ(flat->vertices.size(), 4u);
  // Two equal points give no direction to lay the strip along, hence no triangles.
  auto road = meshes::roadStrip("r", {Vec3(1, 0, 1), Vec3(1, 0, 1)}, 5);
  EXPECT_EQ(road->triangleCount(), 0u);
  Mesh m("m");
  m.vertices.resize(3);
  m.indices = {0, 1, 2, 0, 1, 9, 4};  // one bad triangle and a stray index
  std::uint64_t before = m.version();
  // Meshes can be edited directly, so changed() is where the indices are made valid again: the
  // triangle with index 9 of 3 vertices goes, and so does the 4 that completes no triple. The
  // version rises to show that the content differs.
  m.changed();
  EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_GT(m.version(), before);
}

}  // namespace
}  // namespace sr

#include "engine/render/asset_file.h"

namespace sr {
namespace {

TEST(RenderAssetFile, LoadsEntriesAndReportsEachBadOneWithoutLosingTheRest) {
  test::setupRender();
  auto issues = loadRenderAssetsText(R"({
    "textures": [{"name": "FileTiles", "checker": ["#ffffff", "#000000"], "size": 16, "cell": 4},
                 {"name": "Missing", "file": "no/such.png"}],
    "materials": [{"name": "FileRed", "shader": "Standard",
                   "properties": {"_Color": "#ff0000", "_Glossiness": 0.5, "_MainTex": {"texture": "FileTiles"},
                                  "_MainTex_ST": {"vector": [2, 2, 0, 0]}, "_Bad": {"what": 1}}},
                  {"name": "FileNoShader", "shader": "Nope"}],
    "meshes": [{"name": "FileRoad", "kind": "road", "width": 8, "path": [[0, 0, 0], [0, 0, 20]]},
               {"name": "FileHills", "kind": "heightField", "columns": 2, "rows": 2, "heights": [0, 1]},
               {"name": "FileBlob", "kind": "blob"}]
  })",
                                     "assets.json", "/tmp");
  // One issue for each bad entry, with textures first, then materials, then meshes. FileHills is
  // among them because 2 by 2 needs four heights and it has two.
  ASSERT_EQ(issues.size(), 5u);
  EXPECT_NE(issues[0].find("\"Missing\""), std::string::npos);
  EXPECT_NE(issues[1].find("_Bad"), std::string::npos);
  EXPECT_NE(issues[2].find("Nope"), std::string::npos);
  EXPECT_NE(issues[3].find("FileHills"), std::string::npos);
  EXPECT_NE(issues[4].find("blob"), std::string::npos);
  Material* red = Assets::find<Material>("FileRed");
  // One bad property costs only that property: FileRed is registered with the rest of its values,
  // whereas the faulty FileHills is not registered at all.
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->getColor("_Color"), Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(red->getFloat("_Glossiness"), 0.5f);
  EXPECT_EQ(red->getTexture("_MainTex"), Assets::find<Texture>("FileTiles"));
  EXPECT_EQ(red->getVector("_MainTex_ST"), Vec4(2, 2, 0, 0));
  ASSERT_NE(Assets::find<Mesh>("FileRoad"), nullptr);
  // Two path points make one stretch of road, which is two triangles.
  EXPECT_EQ(Assets::find<Mesh>("FileRoad")->triangleCount(), 2u);
  EXPECT_EQ(Assets::find<Mesh>("FileHills"), nullptr);
  // Text that does not parse gives a single issue, as there are no entries to report on.
  EXPECT_EQ(loadRenderAssetsText("{not json", "x.json", "/tmp").size(), 1u);

  // Levels of detail name meshes of the same file (in any order) or built-in ones.
  issues = loadRenderAssetsText(R"({"meshes": [
    {"name": "FileTower", "kind": "cylinder", "segments": 24,
     "lods": [{"mesh": "FileTowerLow", "pixels": 40}, {"mesh": "Cube", "pixels": 8}]},
    {"name": "FileTowerLow", "kind": "cylinder", "segments": 6},
    {"name": "FileBad", "kind": "box",
     "lods": [{"mesh": "Nowhere", "pixels": 10}, {"mesh": "FileBad", "pixels": 5}, {"mesh": "Cube", "pixels": -1},
              {"mesh": "Cube"}, {"mesh": "FileTowerLow", "pixels": 4}]},
    {"name": "FileNotAList", "kind": "box", "lods": 3}
  ]})",
                                "lods.json", "/tmp");
  // Four of these come from FileBad's list, in its order, and the fifth from a "lods" that is no
  // list.
  ASSERT_EQ(issues.size(), 5u);
  EXPECT_NE(issues[0].find("\"Nowhere\" does not exist"), std::string::npos) << issues[0];
  EXPECT_NE(issues[1].find("its own level"), std::string::npos) << issues[1];
  EXPECT_NE(issues[2].find("above 0"), std::string::npos) << issues[2];
  EXPECT_NE(issues[3].find("\"pixels\""), std::string::npos) << issues[3];
  EXPECT_NE(issues[4].find("FileNotAList"), std::string::npos) << issues[4];
  const Mesh* tower = Assets::find<Mesh>("FileTower");
  ASSERT_NE(tower, nullptr);
  EXPECT_EQ(&tower->lodFor(100), tower);
  // FileTower names FileTowerLow before the file defines it, so levels can only be linked once the
  // meshes are known. Its thresholds are 40 and 8: 100 keeps the tower, 20 takes the low one and 2
  // the Cube.
  EXPECT_EQ(&tower->lodFor(20), Assets::find<Mesh>("FileTowerLow"));
  EXPECT_EQ(&tower->lodFor(2), Assets::find<Mesh>("Cube"));
  ASSERT_EQ(Assets::find<Mesh>("FileBad")->lods.size(), 1u) << "the good level of a bad list is kept";
  EXPECT_EQ(loadRenderAssets("/no/such/file.json").size(), 1u);
}

}  // namespace
}  // namespace sr
