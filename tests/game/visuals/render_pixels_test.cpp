// The visuals as pixels under a real (or private virtual) display: the water
// shows the mirrored scene and nothing under its surface, and fog, rain and
// the dust storm change the picture of the test content.
#include <cstdio>
#include <filesystem>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "engine/core/scene_file.h"
#include "engine/render/asset_file.h"
#include "engine/render/overlay.h"
#include "engine/render/window.h"
#include "game/core/prefs_keys.h"
#include "game/visuals/FrameCount.h"
#include "game/visuals/MirrorReflection.h"
#include "tests/render/display.h"
#include "tests/render/png_image.h"
#include "visuals_fixture.h"

// Sanitizer builds: the GL driver's process-lifetime allocations are not leaks of ours.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace sr::test {
namespace {

using namespace sr::game;

// Pixels of the rows from y0 to y1 (from the bottom) that differ by more than `by` in some channel.
int differing(const Image& a, const Image& b, int y0, int y1, float by) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < a.w; ++x) {
      Vec3 d = glm::abs(a.at(x, y) - b.at(x, y));
      n += std::max({d.x, d.y, d.z}) > by ? 1 : 0;
    }
  return n;
}

class VisualsPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = ensureDisplay();
    if (!why.empty()) GTEST_SKIP() << "no display server can run here: " << why;
    WindowOptions o;
    o.width = 640;
    o.height = 360;
    o.vsync = false;
    std::string error;
    window = Window::open(o, &error);
    if (!window) GTEST_SKIP() << "no GL window on this display: " << error;
    registerEverythingForGameTests();
    registerRenderAssets();
    RenderSettings::reset();
    QualitySettings::setLevel(1);
    world = std::make_unique<World>();
    world->addModule(makeRenderModule());
    world->setRendering(true);
  }
  void TearDown() override {
    world.reset();
    window.reset();
    RenderSettings::reset();
    Graphics::invertCulling = false;
    if (Shader* water = Shader::find("Water")) water->maximumLOD = -1;
  }
  void openTestContent() {
    std::filesystem::path content(SR_SOURCE_DIR);
    content /= "tests/game/visuals/content";
    for (const auto& problem : loadRenderAssets(content / "assets.json")) ADD_FAILURE() << problem;
    auto lib = std::make_shared<SceneLibrary>();
    lib->open(content);
    world->setContent(lib);
  }
  Image frames(int n) {
    std::string path =
        (std::filesystem::temp_directory_path() / ("sr_visuals_" + std::to_string(getpid()) + ".png")).string();
    std::string error;
    for (int i = 0; i < n; ++i) {
      window->pollEvents(*world);
      world->frame(1.0 / 60.0);
      if (i + 1 < n) window->present();
    }
    EXPECT_TRUE(window->presentWithScreenshot(path, &error)) << error;
    Image img = readPng(path);
    std::remove(path.c_str());
    return img;
  }
  void checkMirror(float alpha);
  MemoryPrefStore prefs;
  Prefs::Scope prefsScope{prefs};
  std::unique_ptr<Window> window;
  std::unique_ptr<World> world;
};

// A red post stands behind the water and a green slab lies just under its surface,
// right where the post's mirror image falls, over a textured floor (another
// program's texture bound between the water's draws); the view is black around them.
const char* kMirrorScene = R"({"format": 1, "scene": "Mirror", "objects": [
  {"name": "Sun", "rotation": [60, 0, 0], "components": [{"type": "Light", "color": [1, 1, 1, 1]}]},
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -8], "rotation": [20, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 60, "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
  {"name": "Water", "layer": 4, "scale": [1.2, 1, 1.2], "components": [{"type": "MeshFilter", "mesh": {"asset": "Plane"}},
     {"type": "MeshRenderer", "materials": [{"asset": "MirrorWater"}]}, {"type": "MirrorReflection"}]},
  {"name": "Post", "position": [0, 2, 6], "scale": [2, 4, 0.5], "components": [{"type": "MeshFilter", "mesh": {"asset": "Cube"}},
     {"type": "MeshRenderer", "materials": [{"asset": "MirrorRed"}]}]},
  {"name": "Slab", "position": [0, -0.4, 3], "scale": [6, 0.3, 6], "components": [{"type": "MeshFilter", "mesh": {"asset": "Cube"}},
     {"type": "MeshRenderer", "materials": [{"asset": "MirrorGreen"}]}]},
  {"name": "Floor", "position": [0, -1, 0], "scale": [3, 1, 3], "components": [{"type": "MeshFilter", "mesh": {"asset": "Plane"}},
     {"type": "MeshRenderer", "materials": [{"asset": "MirrorFloor"}]}]}]})";

// Opaque water (level 200) and see-through water (250) both mirror.
void VisualsPixels::checkMirror(float alpha) {
  auto unlit = [](const char* name, Color c) {
    auto m = std::make_shared<Material>(name, Shader::find("Unlit"));
    m->setColor("_Color", c);
    Assets::add(m);
  };
  unlit("MirrorRed", Color(1, 0, 0, 1));
  unlit("MirrorGreen", Color(0, 1, 0, 1));
  auto floor = std::make_shared<Material>("MirrorFloor", Shader::find("Standard"));
  floor->setTexture("_MainTex", Assets::find<Texture>("Checker"));
  Assets::add(floor);
  auto water = std::make_shared<Material>("MirrorWater", Shader::find("Water"));
  water->setColor("_Color", Color(0.05f, 0.05f, 0.1f, 1));
  water->setFloat("_ReflectionIntensity", 1.0f);
  water->setFloat("_ShoreLineIntensity", 0.0f);
  Assets::add(water);
  world->content().addScene("Mirror", kMirrorScene);
  ASSERT_TRUE(world->loadSceneNow("Mirror"));

  world->findByName("Water")->getComponent<MirrorReflection>()->alpha = alpha;
  Image on = frames(4);  // the first frame of the reflection camera goes to the screen
  auto* cam = world->findByName("Main Camera")->getComponent<Camera>();
  // The post's lower half mirrored in the plane 0.1 above the surface, where it meets the water.
  Vec3 mirrored = cam->worldToScreenPoint(Vec3(0, 2 * 0.1f - 1.0f, 5.0f));
  Vec3 water2 = cam->worldToScreenPoint(Vec3(0, 0, 5.0f));
  ASSERT_GT(mirrored.z, 0.0f);
  Vec3 seen = on.around(Vec3(water2.x, (mirrored.y + water2.y) * 0.5f, 0), 2);
  EXPECT_GT(seen.x, 0.55f) << "the post's red is mirrored in the water";
  if (alpha >= 1.0f) {
    EXPECT_LT(seen.y, 0.2f) << "the slab under the surface stays out of the reflection";
  }
  Vec3 direct = on.around(cam->worldToScreenPoint(Vec3(0, 3, 6)), 2);
  EXPECT_GT(direct.x, 0.9f);

  world->findByName("Water")->getComponent<MirrorReflection>()->enableMirrorReflection = false;
  Image off = frames(2);
  Vec3 plain = off.around(Vec3(water2.x, (mirrored.y + water2.y) * 0.5f, 0), 2);
  EXPECT_LT(plain.x, 0.3f) << "without the reflection the water is its own colour";
}

TEST_F(VisualsPixels, OpaqueWaterShowsTheMirroredPostAndNothingUnderItsSurface) { checkMirror(1.0f); }
TEST_F(VisualsPixels, SeeThroughWaterShowsTheMirroredPostAndNothingUnderItsSurface) { checkMirror(0.7f); }

TEST_F(VisualsPixels, FogRainAndDustStormEachChangeThePicture) {
  openTestContent();
  keys::SelectedSeason.set(1);  // sand under the fog, so the fog's grey stands out
  auto render = [&](int weather, const char* switchOff = nullptr) {
    keys::WeatherType.set(weather);
    EXPECT_TRUE(world->loadSceneNow("VisualsTest"));
    frames(1);
    if (switchOff) world->findByName(switchOff)->setActive(false);
    return frames(3);
  };
  Image fog = render(2);
  Image clear = render(1, "Rain");
  Image rain = render(1);
  Image dust = render(0);
  Image still = render(0, "DustStorm");
  ASSERT_EQ(fog.w, clear.w);
  auto* cam = world->findByName("Main Camera")->getComponent<Camera>();
  Vec3 farGround = cam->worldToScreenPoint(Vec3(20, 0, 90));
  Vec3 fogColour(0.62f, 0.64f, 0.66f);
  EXPECT_LT(glm::distance(fog.around(farGround), fogColour), 0.12f) << "far ground disappears into the fog";
  EXPECT_GT(glm::distance(clear.around(farGround), fogColour), 0.2f) << "and shows as sand without it";

  int h = clear.h;
  EXPECT_GT(differing(rain, clear, h / 2, h, 0.06f), 500) << "rain streaks over the sky";
  EXPECT_GT(differing(dust, still, 0, h, 0.1f), clear.w * h / 10) << "the dust storm covers much of the view";
  Vec3 dustMean(0.0f), stillMean(0.0f);
  for (int y = 0; y < h; y += 4)
    for (int x = 0; x < clear.w; x += 4) {
      dustMean += dust.at(x, y);
      stillMean += still.at(x, y);
    }
  EXPECT_GT(dustMean.x - dustMean.z, stillMean.x - stillMean.z) << "it pulls the picture towards ochre";
}

TEST_F(VisualsPixels, TheWaterOverlayDrawsWithoutDisturbingTheScene) {
  openTestContent();
  ASSERT_TRUE(world->loadSceneNow("WaterDiagnostics"));
  Image img = frames(4);
  ASSERT_GT(img.w, 0);
  auto* fc = world->findByName("Diagnostics")->getComponent<FrameCount>();
  EXPECT_TRUE(fc->mirrorReflection);
  EXPECT_FLOAT_EQ(fc->mirrorReflection->alpha, 0.7f) << "the overlay hands its opacity to the water";
  // The frame-rate strip along the bottom: white text over the scene somewhere in the lower tenth.
  int white = 0;
  for (int y = 0; y < img.h / 10; ++y)
    for (int x = 0; x < img.w / 3; ++x) white += glm::all(glm::greaterThan(img.at(x, y), Vec3(0.95f))) ? 1 : 0;
  EXPECT_GT(white, 20);
}

}  // namespace
}  // namespace sr::test
