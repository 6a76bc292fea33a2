// The siren lights seen on screen: both glow while flashing, go dark when off.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "../../render/display.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/register.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "game/gameplay/PoliceSiren.h"
#include "game_fixture.h"

// Renders the siren in a real window and judges it by the pixels. SetUp opens the window, builds a
// world with a render module and loads two cubes that wear the siren's materials. after() advances
// game time and returns the last frame as a Picture, and light() finds the pixel in front of one
// cube. Without a display or a GL window the test is skipped. AddressSanitizer reads its defaults
// from this function, which turns leak detection off for the whole program.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace sr::test {
namespace {

// Three bytes per pixel, with the top row first, as the image loader delivers them. at() needs a
// picture that is not empty.
struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
  Vec3 at(Vec3 screen) const {
    const int x = std::clamp(static_cast<int>(screen.x), 0, w - 1);
    // Screen y counts up from the bottom while the rows count down from the top. With h = 180, y =
    // 0 gives row 179.
    const int y = std::clamp(h - 1 - static_cast<int>(screen.y), 0, h - 1);
    // In a picture 320 wide, x = 10 and y = 2 give (2 * 320 + 10) * 3 = 1950, the red byte of that
    // pixel.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
    return Vec3(rgb[i], rgb[i + 1], rgb[i + 2]) / 255.0f;
  }
};

class SirenOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = ensureDisplay();
    if (!why.empty()) GTEST_SKIP() << "no display server can run here: " << why;
    WindowOptions o;
    o.width = 320;
    o.height = 180;
    o.vsync = false;
    std::string error;
    window = Window::open(o, &error);
    if (!window) GTEST_SKIP() << "no GL window on this display: " << error;
    registerEverythingForGameTests();
    registerRenderAssets();
    // These settings are shared by the whole program, so values left by an earlier test must not
    // affect the brightness.
    RenderSettings::reset();
    world = std::make_unique<World>();
    renderer = makeRenderModule();
    world->addModule(renderer);
    world->setRendering(true);
    // Registered before the scene loads, because its JSON names them for both the siren and the
    // cubes.
    for (auto [name, color] : {std::pair{"t_screen_red", Color(0.8f, 0.05f, 0.05f, 1)},
                               std::pair{"t_screen_blue", Color(0.05f, 0.15f, 0.8f, 1)}}) {
      auto m = std::make_shared<Material>(name, Shader::find("Standard"));
      m->setColor("_Color", color);
      Assets::add(m);
    }
    world->content().addScene("Siren", R"({"scene": "Siren", "objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -4], "components": [
        {"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
      {"name": "Bar", "components": [{"type": "PoliceSiren", "siren": [{"asset": "t_screen_red"}, {"asset": "t_screen_blue"}]}],
       "children": [
        {"name": "Left", "position": [-0.8, 0, 0], "components": [{"type": "MeshFilter", "mesh": {"asset": "Cube"}},
          {"type": "MeshRenderer", "materials": [{"asset": "t_screen_red"}]}]},
        {"name": "Right", "position": [0.8, 0, 0], "components": [{"type": "MeshFilter", "mesh": {"asset": "Cube"}},
          {"type": "MeshRenderer", "materials": [{"asset": "t_screen_blue"}]}]}]}]})");
    ASSERT_TRUE(world->loadSceneNow("Siren"));
  }
  void TearDown() override {
    // The order matters: the world and the renderer let go of their GL resources while the
    // window's context still exists. After a skip these pointers may be null, and reset() accepts
    // that.
    world.reset();
    renderer.reset();
    window.reset();
  }
  // Runs frames for that much game time and reads the last one back.
  Picture after(double seconds) {
    // The process id keeps test programs running at the same time from overwriting each other's
    // picture.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("sr_siren_" + std::to_string(getpid()) + ".png")).string();
    // Rounds to whole frames of 1/60 s, with at least one so there is something to read: 0.3 s
    // gives 18 frames and 0.05 s gives 3.
    const int n = std::max(1, static_cast<int>(seconds * 60.0 + 0.5));
    for (int i = 0; i < n; ++i) {
      window->pollEvents(*world);
      world->frame(1.0 / 60.0);
      // The last frame is left for presentWithScreenshot(), which shows and saves it.
      if (i + 1 < n) window->present();
    }
    std::string error;
    EXPECT_TRUE(window->presentWithScreenshot(path, &error)) << error;
    Picture p;
    int channels = 0;
    // The final 3 asks for RGB whatever the file holds. If loading fails, the picture stays 0 by
    // 0.
    if (stbi_uc* data = stbi_load(path.c_str(), &p.w, &p.h, &channels, 3)) {
      p.rgb.assign(data, data + static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h) * 3);
      stbi_image_free(data);
    }
    std::remove(path.c_str());
    return p;
  }
  // z = -0.5 is the cube face turned towards the camera at z = -4. The projection uses the live
  // camera, so the world must still exist.
  Vec3 light(const Picture& p, float x) { return p.at(Camera::main()->worldToScreenPoint(Vec3(x, 0, -0.5f))); }

  std::unique_ptr<Window> window;
  std::unique_ptr<World> world;
  std::shared_ptr<RenderModule> renderer;
};

TEST_F(SirenOnScreen, LightsGlowInTheirOwnColoursOnlyWhileFlashing) {
  const Picture dark = after(0.1);
  ASSERT_GT(dark.w, 0);
  auto* siren = world->find<game::PoliceSiren>();
  siren->PlaySiren();
  const Picture glowing = after(0.3);  // 0.3 s in: the first glowing half-period
  siren->StopSiren();
  const Picture off = after(0.05);

  const Vec3 redDark = light(dark, -0.8f), redGlow = light(glowing, -0.8f), redOff = light(off, -0.8f);
  const Vec3 blueDark = light(dark, 0.8f), blueGlow = light(glowing, 0.8f);
  // Compared with the same spot when dark, since the base colour already gives some red under the
  // scene's light.
  EXPECT_GT(redGlow.x, redDark.x + 0.3f) << "the red light glows red";
  // A low blue part shows that the light glows in its own colour and not white.
  EXPECT_LT(redGlow.z, 0.5f);
  EXPECT_GT(blueGlow.z, blueDark.z + 0.3f) << "the blue light glows blue";
  EXPECT_LT(blueGlow.x, 0.5f);
  // The tolerance of 0.05 is about 13 of the 255 steps of a colour byte.
  EXPECT_NEAR(redOff.x, redDark.x, 0.05f) << "switched off, it is dark again";
}

}  // namespace
}  // namespace sr::test
