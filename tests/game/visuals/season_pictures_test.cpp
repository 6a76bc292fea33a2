// Every map in every weather and season loads and draws a picture a player
// could read: not one flat colour, and the road shows (hiding it changes a
// good part of the view).
#include <cstdio>
#include <filesystem>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "engine/render/asset_file.h"
#include "engine/render/window.h"
#include "game/core/prefs_keys.h"
#include "tests/render/display.h"
#include "tests/render/png_image.h"
#include "visuals_fixture.h"

// (Leak checking for the GL driver is turned off once for this binary, in render_pixels_test.cpp.)

namespace sr::test {
namespace {

using namespace sr::game;

// One stored setting for each of map, weather and season, plus the path of that map's road, which
// the test hides to measure how much of the view it fills.
struct Combination {
  int environment;
  const char* roadPath;
  int weather;
  int season;
};

// The numbers index the name lists directly without a range check, so each must be 0 to 2, and the
// lists must keep the order of the stored values.
std::string describe(const Combination& c) {
  const char* maps[] = {"village", "track", "terrain"};
  const char* weathers[] = {"dust storm", "rain", "fog"};
  const char* seasons[] = {"snow", "desert", "summer"};
  return std::string(maps[c.environment]) + ", " + weathers[c.weather] + ", " + seasons[c.season];
}

class SeasonPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = ensureDisplay();
    // Skipping returns from SetUp with window and world still null, which the resets in TearDown
    // accept.
    if (!why.empty()) GTEST_SKIP() << "no display server can run here: " << why;
    WindowOptions o;
    o.width = 480;
    o.height = 270;
    o.vsync = false;
    std::string error;
    window = Window::open(o, &error);
    if (!window) GTEST_SKIP() << "no GL window on this display: " << error;
    registerEverythingForGameTests();
    registerRenderAssets();
    for (const auto& problem : loadRenderAssets(std::filesystem::path(SR_CONTENT_DIR) / "assets.json"))
      ADD_FAILURE() << problem;
    RenderSettings::reset();
    QualitySettings::setLevel(1);
    world = std::make_unique<World>();
    world->addModule(makePhysicsModule(*world));
    world->addModule(makeUiEventModule(*world));
    AudioModule::install(*world, true);
    world->addModule(makeRenderModule());
    auto library = std::make_shared<SceneLibrary>();
    library->open(SR_CONTENT_DIR);
    world->setContent(library);
  }
  void TearDown() override {
    // The world goes first, while the window its render module draws in is still open.
    world.reset();
    window.reset();
    RenderSettings::reset();
  }
  // Runs n frames, drawing only the last two, and reads the last one back.
  Image frames(int n) {
    // The process id keeps test processes running side by side from overwriting each other's
    // picture.
    std::string path =
        (std::filesystem::temp_directory_path() / ("sr_seasons_" + std::to_string(getpid()) + ".png")).string();
    std::string error;
    for (int i = 0; i < n; ++i) {
      // Of 150 frames, 148 and 149 are drawn, counting from 0; the rest just advance the world,
      // which saves time. With n = 2 both are drawn.
      world->setRendering(i >= n - 2);
      window->pollEvents(*world);
      world->frame(1.0 / 60.0);
      // The last frame is left for presentWithScreenshot() below, which presents it and saves it
      // in one step.
      if (i + 1 < n) window->present();
    }
    EXPECT_TRUE(window->presentWithScreenshot(path, &error)) << error;
    Image img = readPng(path);
    std::remove(path.c_str());
    return img;
  }
  MemoryPrefStore prefs;
  Prefs::Scope prefsScope{prefs};
  std::unique_ptr<Window> window;
  std::unique_ptr<World> world;
};

// Spread of the picture's brightness: near zero for one flat colour.
float brightnessSpread(const Image& img) {
  // Standard deviation from running sums. A picture half black and half white has mean 0.5 and
  // mean square 0.5, giving sqrt(0.5 - 0.25) = 0.5. An empty image would divide by zero, so the
  // caller checks the width first.
  double sum = 0, sq = 0;
  int n = 0;
  for (int y = 0; y < img.h; y += 3)
    for (int x = 0; x < img.w; x += 3) {
      Vec3 c = img.at(x, y);
      double l = (c.x + c.y + c.z) / 3.0;
      sum += l;
      sq += l * l;
      ++n;
    }
  double mean = sum / n;
  // Rounding can push the difference slightly below zero for a flat picture, and the square root
  // would then be NaN.
  return static_cast<float>(std::sqrt(std::max(0.0, sq / n - mean * mean)));
}

// Both images must have the same size, since the loop takes its bounds from the first.
int changedPixels(const Image& a, const Image& b) {
  int n = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      Vec3 d = glm::abs(a.at(x, y) - b.at(x, y));
      // The largest channel difference decides; 0.04 is about ten steps out of 255, so slight
      // shading noise does not count.
      n += std::max({d.x, d.y, d.z}) > 0.04f ? 1 : 0;
    }
  return n;
}

TEST_F(SeasonPictures, EveryMapWeatherAndSeasonDrawsASensiblePictureWithTheRoadInIt) {
  const struct {
    int environment;
    const char* road;
  } maps[] = {{0, "BiggerEnvironment/LoopRoad"},
              {1, "SmallRacingTrackEnvironment/Track"},
              {2, "TerrainEnviroment/DirtRing"}};
  // Three maps, three weathers and three seasons make 27 combinations.
  std::vector<Combination> all;
  for (const auto& m : maps)
    for (int weather = 0; weather < 3; ++weather)
      for (int season = 0; season < 3; ++season) all.push_back({m.environment, m.road, weather, season});
  for (const Combination& c : all) {
    SCOPED_TRACE(describe(c));
    // Stored before the load so that the scene starts with this combination.
    keys::EnvironmentType.set(c.environment);
    keys::WeatherType.set(c.weather);
    keys::SelectedSeason.set(c.season);
    keys::FreeMode.set(1);
    keys::SelectedVehicle.set(0);
    ASSERT_TRUE(world->loadSceneNow("GamePlay"));
    // The opening fade and the chase camera settle first.
    Image shot = frames(150);
    // Stops before the brightness average divides by a pixel count of zero.
    ASSERT_GT(shot.w, 0);
    EXPECT_GT(brightnessSpread(shot), 0.04f) << "a picture, not one flat colour";
    SceneObject* road = world->findByPath(c.roadPath);
    ASSERT_NE(road, nullptr);
    road->setActive(false);
    Image bare = frames(2);
    // At 480 by 270 this asks for more than 6480 changed pixels, a twentieth of the picture.
    EXPECT_GT(changedPixels(shot, bare), shot.w * shot.h / 20) << "the road covers a good part of the view";
  }
}

}  // namespace
}  // namespace sr::test
