// Rendering under a real (or virtual) display: a small scene drawn, written
// to a PNG and checked at chosen pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <glm/gtc/matrix_transform.hpp>

#include "display.h"
#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/display_settings.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/overlay.h"
#include "engine/render/particles.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "png_image.h"
#include "render_setup.h"
#include "window_class.h"

// Sanitizer builds: the GL driver's and D-Bus's process-lifetime allocations are not leaks of ours.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace sr {
namespace {

using test::Image;
using test::readPng;

::testing::AssertionResult near(Vec3 got, Vec3 want, float tolerance = 6.0f / 255.0f) {
  Vec3 d = glm::abs(got - want);
  if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want (" << want.x
                                       << ", " << want.y << ", " << want.z << ")";
}

// Records the render hooks and overlay calls it receives, in order.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}
class HookProbe : public Component {
 public:
  std::string label;
  bool invert = false;
  void onBeforeRender() override {
    journal().push_back(label + ".before");
    if (invert) Graphics::invertCulling = true;
  }
  void onAfterRender() override {
    journal().push_back(label + ".after");
    if (invert) Graphics::invertCulling = false;
  }
  void onOverlay() override {
    journal().push_back(label + (overlay::isOpen() ? ".overlay" : ".overlay-closed"));
    overlay::label({10, 10, 300, 40}, "frame:" + caption, overlay::TextStyle{25, Color(1, 1, 1, 1)});
    slider = overlay::hscrollbar({10, 50, 200, 20}, slider, 0.1f, 0, 1);
    flag = overlay::toggle({10, 80, 200, 20}, flag, "Mirror reflection");
    overlay::layoutLabel("press w,s,a,d to move.");
  }
  float slider = 0.4f;
  bool flag = true;
  std::string caption;
};

class RenderWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::setupRender();
    static bool once = false;
    if (!once) {
      once = true;
      Registry::instance().add<HookProbe>("HookProbe");
      auto unlit = [](const char* name, Color c) {
        auto m = std::make_shared<Material>(name, Shader::find("Unlit"));
        m->setColor("_Color", c);
        Assets::add(m);
      };
      unlit("TestRed", Color(1, 0, 0, 1));
      unlit("TestGreen", Color(0, 1, 0, 1));
      unlit("TestBlue", Color(0, 0, 1, 1));
      auto sky = std::make_shared<Material>("TestSky", Shader::find("Skybox/Procedural"));
      sky->setColor("_Color", Color(0.5f, 0.5f, 0.5f, 1));
      sky->setColor("_HorizonColor", Color(0.5f, 0.5f, 0.5f, 1));
      sky->setColor("_GroundColor", Color(0.5f, 0.5f, 0.5f, 1));
      sky->setColor("_Tint", Color(0.9f, 0.3f, 0.2f, 0.5f));
      Assets::add(sky);
    }
  }
  void SetUp() override {
    std::string why = test::ensureDisplay();
    if (!why.empty()) GTEST_SKIP() << "no display server can run here: " << why;
    WindowOptions o;
    o.width = 640;
    o.height = 360;
    o.vsync = false;
    std::string error;
    window = Window::open(o, &error);
    if (!window) GTEST_SKIP() << "no GL window on this display: " << error;
    RenderSettings::reset();
    QualitySettings::setLevel(1);
    world = std::make_unique<World>();
    renderer = makeRenderModule();
    world->addModule(renderer);
    world->setRendering(true);
    journal().clear();
  }
  void TearDown() override {
    world.reset();
    renderer.reset();
    window.reset();
    Graphics::invertCulling = false;
    QualitySettings::setLevel(1);
    DisplaySettings::reset();
  }
  void loadFixture() {
    auto lib = std::make_shared<SceneLibrary>();
    lib->open(std::string(SR_SOURCE_DIR) + "/tests/render/fixtures");
    world->setContent(lib);
    ASSERT_TRUE(world->loadSceneNow("render_scene"));
  }
  void checkReflectionDrawnOnlyWhereRead(int waterLod);
  // The main camera, 3 m up and 6 m back, looking 30 degrees down at the origin, over black.
  Camera* overlookingCamera() {
    SceneObject* o = world->createObject("Cam");
    o->setTag("MainCamera");
    o->setPosition(Vec3(0, 3, -6));
    o->setEulerAngles(Vec3(30, 0, 0));
    auto* cam = o->addComponent<Camera>();
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = Color(0, 0, 0, 1);
    return cam;
  }
  Image frames(int n) {
    std::string path =
        (std::filesystem::temp_directory_path() / ("sr_render_" + std::to_string(getpid()) + ".png")).string();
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
  std::unique_ptr<Window> window;
  std::unique_ptr<World> world;
  std::shared_ptr<RenderModule> renderer;
};

TEST_F(RenderWindowTest, BoxSkyTintAndFogShowAtTheirPixels) {
  loadFixture();
  Image img = frames(3);
  ASSERT_EQ(img.w, window->drawableWidth());
  ASSERT_EQ(img.h, window->drawableHeight());
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);

  // Unlit red box about 9 m away in exponential fog of density 0.02.
  Vec3 box = cam->worldToScreenPoint(Vec3(0, 1, -0.5f));
  float d = glm::length(Vec3(0, 1, -0.5f) - cam->object().position());
  float f = std::exp(-0.02f * d);
  Vec3 fog(0.8f);
  EXPECT_TRUE(near(img.at(box), glm::mix(fog, Vec3(1, 0, 0), f), 10.0f / 255.0f));

  // The sky at the top edge is its grey times the tint times two: the tint itself.
  EXPECT_TRUE(near(img.at(img.w / 2, img.h - 3), Vec3(0.9f, 0.3f, 0.2f)));

  // The far green wall sits deep in the fog.
  Vec3 wall = img.at(cam->worldToScreenPoint(Vec3(0, 3, 149.5f)));
  EXPECT_TRUE(near(wall, fog, 0.06f));
  EXPECT_GT(wall.y, wall.x);

  // The blue box is on layer 3, which the camera's mask leaves out: sky shows there.
  Vec3 hidden = img.at(cam->worldToScreenPoint(Vec3(-3, 3, -0.5f)));
  EXPECT_LT(hidden.z, 0.5f);

  // The lit box is lit: brighter than ambient alone on some face, never black.
  Vec3 lit = img.at(cam->worldToScreenPoint(Vec3(3, 1.3f, -0.5f)));
  EXPECT_GT(lit.x, 0.3f);
  EXPECT_NEAR(lit.x, lit.y, 0.05f);  // a white material stays grey

  const auto& stats = renderer->lastFrameStats();
  EXPECT_EQ(stats.cameras, 1);
  EXPECT_GE(stats.drawCalls, 4);  // sky, red, lit, wall (+ rain)
  EXPECT_LE(stats.drawCalls, 6);
  EXPECT_GT(stats.particles, 0u);
}

TEST_F(RenderWindowTest, EveryFogModeFollowsItsCurve) {
  loadFixture();
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  const Vec3 at(0, 1, -0.5f);  // the unlit red box
  float d = glm::length(at - cam->object().position());
  struct Case {
    const char* what;
    bool on;
    FogMode mode;
    float density, start, end, expected;  // how much of the box shows through
  };
  const Case cases[] = {
      {"off", false, FogMode::Exponential, 0.5f, 0, 0, 1.0f},
      {"linear", true, FogMode::Linear, 0, 2.0f, 20.0f, (20.0f - d) / 18.0f},
      {"linear, past its end", true, FogMode::Linear, 0, 0.0f, 4.0f, 0.0f},
      {"exponential", true, FogMode::Exponential, 0.05f, 0, 0, std::exp(-0.05f * d)},
      {"exponential squared", true, FogMode::ExponentialSquared, 0.08f, 0, 0, std::exp(-(0.08f * d) * (0.08f * d))},
  };
  for (const Case& c : cases) {
    RenderSettings& rs = RenderSettings::current();
    rs.fog = c.on;
    rs.fogMode = c.mode;
    rs.fogDensity = c.density;
    rs.fogStartDistance = c.start;
    rs.fogEndDistance = c.end;
    rs.fogColor = Color(0.8f, 0.8f, 0.8f, 1.0f);
    Image img = frames(2);
    EXPECT_TRUE(
        near(img.at(cam->worldToScreenPoint(at)), glm::mix(Vec3(0.8f), Vec3(1, 0, 0), c.expected), 10.0f / 255.0f))
        << c.what;
  }
}

TEST_F(RenderWindowTest, OnlyTheBestQualityBlendsMipLevels) {
  loadFixture();
  frames(1);
  auto tex = Texture::checker("FilterProbe", Color(1, 1, 1, 1), Color(0, 0, 0, 1));
  auto minFilter = [&] {
    GLint f = 0;
    glBindTexture(GL_TEXTURE_2D, renderer->glTexture(*tex));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &f);
    return f;
  };
  // Set at upload from the preset in use, and again when the preset changes.
  EXPECT_EQ(minFilter(), GL_LINEAR_MIPMAP_NEAREST);
  QualitySettings::setLevel(QualitySettings::count() - 1);
  EXPECT_EQ(minFilter(), GL_LINEAR_MIPMAP_LINEAR);
  QualitySettings::setLevel(0);
  EXPECT_EQ(minFilter(), GL_LINEAR_MIPMAP_NEAREST);
  tex->smooth = false;
  tex->changed();
  EXPECT_EQ(minFilter(), GL_NEAREST);
}

// A material without gloss is drawn by the twin program that leaves the highlight
// out: it must shade exactly as the full program would with no highlight, and the
// choice must follow the material when its gloss changes in play.
TEST_F(RenderWindowTest, TheSunsHighlightFollowsTheGlossAndAMatteSurfaceShadesTheSame) {
  Camera* cam = overlookingCamera();
  // The sun mirrored in the ground at the origin, towards the camera.
  SceneObject* sun = world->createObject("Sun");
  sun->setEulerAngles(Vec3(26.565f, 180, 0));
  sun->addComponent<Light>()->color = Color(1, 1, 1, 1);
  auto mat = std::make_shared<Material>("GlossProbe", Shader::find("Standard"));
  mat->setColor("_Color", Color(0.4f, 0.4f, 0.4f, 1));
  Assets::add(mat);
  SceneObject* ground = world->createObject("Ground");
  ground->setLocalScale(Vec3(4, 1, 4));
  ground->addComponent<MeshFilter>()->mesh = Assets::find<Mesh>("Plane");
  ground->addComponent<MeshRenderer>()->setSharedMaterial(mat.get());

  auto shade = [&](float gloss) {
    mat->setFloat("_Glossiness", gloss);
    return frames(1).at(cam->worldToScreenPoint(Vec3(0, 0, 0))).x;
  };
  float glossy = shade(0.6f), matte = shade(0.0f), faint = shade(0.001f), again = shade(0.6f);
  EXPECT_GT(glossy, matte + 0.2f);           // the highlight shows at its mirror point
  EXPECT_NEAR(matte, faint, 2.0f / 255.0f);  // the matte twin adds nothing else and loses nothing
  EXPECT_GT(matte, 0.1f);                    // and it is still lit
  EXPECT_NEAR(again, glossy, 2.0f / 255.0f);
}

// The sun's shadow falls where its direction puts it, close up against the
// caster (no gap at the base), and nowhere else (no speckles on lit ground);
// without a shadow map the blob under the object stands in for it.
TEST_F(RenderWindowTest, TheSunsShadowFallsAwayFromTheSunOrABlobLiesUnderneath) {
  Camera* cam = overlookingCamera();
  SceneObject* sun = world->createObject("Sun");
  sun->setEulerAngles(Vec3(45, 90, 0));
  sun->addComponent<Light>()->color = Color(1, 1, 1, 1);
  RenderSettings::current().ambientLight = Color(0.2f, 0.2f, 0.2f, 1);
  auto mat = std::make_shared<Material>("ShadowProbe", Shader::find("Standard"));
  mat->setColor("_Color", Color(0.8f, 0.8f, 0.8f, 1));
  mat->setFloat("_Glossiness", 0.0f);
  Assets::add(mat);
  SceneObject* ground = world->createObject("Ground");
  ground->setLocalScale(Vec3(4, 1, 4));
  ground->addComponent<MeshFilter>()->mesh = Assets::find<Mesh>("Plane");
  ground->addComponent<MeshRenderer>()->setSharedMaterial(mat.get());
  // A box standing on the ground, 1.2 m tall, with a 2.4 m blob under it.
  SceneObject* box = world->createObject("Box");
  box->setPosition(Vec3(0, 0.6f, 0));
  box->setLocalScale(Vec3(1, 1.2f, 1));
  box->addComponent<MeshFilter>()->mesh = Assets::find<Mesh>("Cube");
  box->addComponent<MeshRenderer>()->setSharedMaterial(mat.get());
  auto* blob = box->addComponent<BlobShadow>();
  blob->size = Vec2(2.4f, 2.4f);
  blob->height = -0.49f;

  // Where the shadow of the box's top lands, and the spot as far on the sunny side.
  Vec3 d = sun->forward();
  ASSERT_LT(d.y, -0.1f);
  Vec3 tip = Vec3(0, 1.2f, 0) + d * (1.2f / -d.y);
  ASSERT_GT(tip.x, 1.0f);  // the test's premise: the shadow falls to the right, on open ground
  const Vec3 shade(tip.x * 0.85f, 0, -0.2f), sunny(-tip.x * 0.85f, 0, -0.2f), base(0.7f, 0, -0.2f);
  const Vec3 front(0, 0, -0.65f), open(-2.5f, 0, 1.0f);
  auto at = [&](const Image& img, Vec3 p) { return img.at(cam->worldToScreenPoint(p)).x; };

  QualitySettings::setLevel(0);
  Image fast = frames(2);
  float openFast = at(fast, open);
  EXPECT_GT(openFast, 0.5f);
  EXPECT_LT(at(fast, front), openFast - 0.1f) << "the blob under the box";
  EXPECT_NEAR(at(fast, shade), at(fast, sunny), 3.0f / 255.0f) << "no sun shadow without a map";

  for (int level : {1, 2}) {
    SCOPED_TRACE("quality " + std::to_string(level));
    QualitySettings::setLevel(level);
    Image img = frames(2);
    float lit = at(img, open);
    EXPECT_NEAR(lit, openFast, 3.0f / 255.0f) << "lit ground shades as without shadows";
    EXPECT_NEAR(at(img, sunny), lit, 3.0f / 255.0f);
    EXPECT_NEAR(at(img, front), lit, 3.0f / 255.0f) << "no blob beside a real shadow";
    // In shadow only the ambient light is left: 0.8 * 0.2.
    EXPECT_LT(at(img, shade), lit - 0.25f);
    EXPECT_LT(at(img, base), lit - 0.25f) << "the shadow reaches the foot of the box";
    EXPECT_NEAR(at(img, shade), 0.16f, 0.05f);
  }
}

// A puff of smoke or dust at arm's length would cover the screen in one blend: it
// fades out as the eye nears and is not drawn at all within half its size.
TEST_F(RenderWindowTest, BigParticlesFadeOutNearTheEye) {
  SceneObject* camObj = world->createObject("Cam");
  camObj->setTag("MainCamera");
  auto* cam = camObj->addComponent<Camera>();
  cam->clearFlags = CameraClear::SolidColor;
  cam->backgroundColor = Color(0, 0, 0, 1);
  // Particles live in world space, where they were emitted: a new system for each distance.
  auto puffsAt = [&](Vec3 at) {
    SceneObject* puffs = world->createObject("Puffs");
    puffs->setPosition(at);
    puffs->setActive(false);  // prewarmed when enabled: with these settings
    auto* ps = puffs->addComponent<ParticleSystem>();
    ps->preset = ParticlePreset::Custom;
    ps->area = Vec3(0.01f);
    ps->speed = 0;
    ps->size = 4;
    ps->lifetime = 100;
    ps->rate = 50;
    ps->color = Color(1, 0, 0, 1);
    puffs->setActive(true);
    return puffs;
  };
  const Vec3 ahead(0, 0, 1);
  struct Case {
    float distance;
    bool shows;
  };
  for (const Case& c : {Case{20, true}, Case{1.0f, false}, Case{0.3f, false}}) {
    SceneObject* puffs = puffsAt(ahead * c.distance);
    float red = frames(3).at(cam->worldToScreenPoint(ahead * c.distance)).x;
    world->destroyImmediate(puffs);
    if (c.shows) {
      EXPECT_GT(red, 0.5f) << c.distance << " m away";
    } else {
      EXPECT_LT(red, 0.02f) << c.distance << " m away";
    }
  }
}

TEST_F(RenderWindowTest, CamerasRenderInDepthOrderWithTheirHooksThenTheOverlay) {
  loadFixture();
  SceneObject* main = world->findByName("Main Camera");
  main->addComponent<HookProbe>()->label = "main";
  SceneObject* low = world->createObject("Low");
  auto* lowCam = low->addComponent<Camera>();
  lowCam->depth = -5;
  lowCam->targetTexture = RenderTexture::create("lowTarget", 64, 64).get();
  low->addComponent<HookProbe>()->label = "low";
  frames(1);
  std::vector<std::string> want = {"low.before", "low.after",    "main.before",
                                   "main.after", "main.overlay", "low.overlay"};
  EXPECT_EQ(journal(), want);
  EXPECT_EQ(renderer->lastFrameStats().cameras, 2);
}

TEST_F(RenderWindowTest, RenderTextureFeedsAMaterialAndInvertedCullingHidesFrontFaces) {
  auto target = RenderTexture::create("feed", 128, 128);
  // A camera that sees only a red background, into the texture.
  SceneObject* feedCam = world->createObject("Feed");
  auto* fc = feedCam->addComponent<Camera>();
  fc->clearFlags = CameraClear::SolidColor;
  fc->backgroundColor = Color(1, 0, 0, 1);
  fc->cullingMask = 0;
  fc->depth = -1;
  fc->targetTexture = target.get();
  // The main camera looks at a quad showing that texture.
  SceneObject* camObj = world->createObject("Cam");
  camObj->setTag("MainCamera");
  auto* cam = camObj->addComponent<Camera>();
  cam->clearFlags = CameraClear::SolidColor;
  cam->backgroundColor = Color(0, 0, 1, 1);
  auto screenMat = std::make_shared<Material>("Screen", Shader::find("Unlit"));
  screenMat->setTexture("_MainTex", target.get());
  SceneObject* quad = world->createObject("Quad");
  quad->setPosition(Vec3(0, 0, 3));
  quad->setLocalScale(Vec3(2, 2, 1));
  quad->addComponent<MeshFilter>()->mesh = Assets::find<Mesh>("Quad");
  quad->addComponent<MeshRenderer>()->setSharedMaterial(screenMat.get());
  Image img = frames(2);
  EXPECT_TRUE(near(img.at(img.w / 2, img.h / 2), Vec3(1, 0, 0)));
  EXPECT_TRUE(near(img.at(3, 3), Vec3(0, 0, 1)));

  // Inverted culling while the main camera renders: the quad's front face is culled.
  camObj->addComponent<HookProbe>()->invert = true;
  img = frames(1);
  EXPECT_TRUE(near(img.at(img.w / 2, img.h / 2), Vec3(0, 0, 1)));
  EXPECT_FALSE(Graphics::invertCulling);
}

TEST_F(RenderWindowTest, RepeatedMeshAndMaterialBatchIntoFewDrawCallsAndHiddenOnesAreCulled) {
  SceneObject* camObj = world->createObject("Cam");
  camObj->setTag("MainCamera");
  auto* cam = camObj->addComponent<Camera>();
  cam->clearFlags = CameraClear::SolidColor;
  Material* red = Assets::find<Material>("TestRed");
  for (int i = 0; i < 300; ++i) {
    SceneObject* o = world->createObject("Box");
    // 200 in front of the camera, 100 behind it.
    float z = i < 200 ? 10.0f + static_cast<float>(i % 20) : -10.0f - static_cast<float>(i % 20);
    o->setPosition(Vec3(static_cast<float>(i / 20 % 10) - 5.0f, 0, z));
    o->addComponent<MeshFilter>()->mesh = Assets::find<Mesh>("Cube");
    o->addComponent<MeshRenderer>()->setSharedMaterial(red);
  }
  frames(1);
  const auto& s = renderer->lastFrameStats();
  EXPECT_EQ(s.drawCalls, 1);
  EXPECT_EQ(s.visibleObjects, 200);
  EXPECT_EQ(s.culledObjects, 100);
  // Merged boxes go without the faces turned away from the camera: a box shows
  // at most three faces (six triangles) and at least one.
  EXPECT_GE(s.triangles, 200u * 2u);
  EXPECT_LE(s.triangles, 200u * 6u);
}

// A still picture costs nothing: with still frames allowed, a frame whose cameras, objects,
// materials, lights and sky are as last drawn draws nothing, and any change of them draws.
TEST_F(RenderWindowTest, StillFramesDrawOnlyWhatChanged) {
  Camera* cam = overlookingCamera();
  SceneObject* box = world->createObject("Box");
  box->addComponent<MeshFilter>()->mesh = Assets::find<Mesh>("Cube");
  auto red = std::make_shared<Material>("StillRed", Shader::find("Unlit"));
  red->setColor("_Color", Color(1, 0, 0, 1));
  std::shared_ptr<Texture> picture = Texture::solid("StillPicture", Color(1, 1, 1, 1));
  red->setTexture("_MainTex", picture.get());
  box->addComponent<MeshRenderer>()->setSharedMaterial(red.get());
  world->setStillFrames(true);
  // Other windows on a shared display (tests run side by side) uncover this one now and
  // then, and the window rightly asks for a redraw: such a frame proves nothing either way.
  bool displayAsked = false;
  auto step = [&] {
    window->pollEvents(*world);
    displayAsked = world->redrawRequested();
    world->frame(1.0 / 60.0);
    if (world->frameDrawn()) window->present();
    return world->frameDrawn();
  };
  auto still = [&] { return !step() || displayAsked; };
  EXPECT_TRUE(step()) << "the first frame";
  // A new window's own events (mapped, exposed) can come a few frames late on a busy
  // display and rightly ask for a redraw: let them pass before asking for stillness.
  int settling = 0;
  while (step() && ++settling < 60) {
  }
  ASSERT_LT(settling, 60) << "a still picture kept drawing";
  EXPECT_TRUE(still());
  EXPECT_TRUE(still());
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"object moved", [&] { box->setPosition(Vec3(0.5f, 0, 0)); }},
      {"material colour", [&] { red->setColor("_Color", Color(0, 1, 0, 1)); }},
      {"picture edited", [&] {
         picture->pixels.assign(picture->pixels.size(), 128);
         picture->changed();
       }},
      {"camera turned", [&] { cam->object().setEulerAngles(Vec3(31, 0, 0)); }},
      {"camera's field of view", [&] { cam->fieldOfView = 50.0f; }},
      {"background", [&] { cam->backgroundColor = Color(0, 0, 0.2f, 1); }},
      {"fog", [&] { RenderSettings::current().fog = true; }},
      {"object hidden", [&] { box->setActive(false); }},
      {"redraw asked for", [&] { world->requestRedraw(); }},
      {"overlay shown", [&] { cam->object().addComponent<HookProbe>()->label = "still"; }},
      {"overlay's text", [&] { cam->object().getComponent<HookProbe>()->caption = "2"; }},
      {"overlay gone", [&] { cam->object().getComponent<HookProbe>()->setEnabled(false); }},
  };
  for (const Change& c : changes) {
    c.apply();
    EXPECT_TRUE(step()) << c.what;
    EXPECT_TRUE(still()) << c.what << ", once drawn";
  }
  // Moving particles never make a still picture.
  box->setActive(true);
  SceneObject* puffs = world->createObject("Puffs");
  puffs->setPosition(Vec3(0, 1, 0));
  auto* ps = puffs->addComponent<ParticleSystem>();
  ps->preset = ParticlePreset::Custom;
  ps->rate = 50;
  ps->lifetime = 5;
  step();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(step()) << "particles, frame " << i;
  world->destroyImmediate(puffs);
  step();
  EXPECT_TRUE(still()) << "the particles gone";
  // Without still frames every frame draws.
  world->setStillFrames(false);
  EXPECT_TRUE(step());
  EXPECT_TRUE(step());
}

// One item turning in a still scene (a vehicle on a stand): once the view is kept off screen,
// only the rectangle the item and its shadow cover is drawn again, and the picture is the one
// a whole redraw gives, pixel for pixel, at every quality level.
TEST_F(RenderWindowTest, APartRedrawnLooksAsTheWholeViewWould) {
  Camera* cam = overlookingCamera();
  SceneObject* sun = world->createObject("Sun");
  sun->setEulerAngles(Vec3(45, 60, 0));
  sun->addComponent<Light>()->color = Color(1, 1, 1, 1);
  RenderSettings::current().ambientLight = Color(0.25f, 0.25f, 0.25f, 1);
  auto mat = std::make_shared<Material>("PartProbe", Shader::find("Standard"));
  mat->setColor("_Color", Color(0.8f, 0.7f, 0.6f, 1));
  Assets::add(mat);
  auto place = [&](const char* name, const char* mesh, Vec3 pos, Vec3 scale) {
    SceneObject* o = world->createObject(name);
    o->setPosition(pos);
    o->setLocalScale(scale);
    o->addComponent<MeshFilter>()->mesh = Assets::find<Mesh>(mesh);
    o->addComponent<MeshRenderer>()->setSharedMaterial(mat.get());
    return o;
  };
  place("Ground", "Plane", Vec3(0), Vec3(4, 1, 4));
  place("Still", "Cube", Vec3(1.5f, 0.5f, 1.0f), Vec3(1));
  SceneObject* turner = place("Turner", "Cube", Vec3(-1.0f, 0.6f, 0.0f), Vec3(1.4f, 1.2f, 0.6f));
  auto step = [&] {
    window->pollEvents(*world);
    world->frame(1.0 / 60.0);
    window->present();
  };
  for (int level : {0, 1}) {
    SCOPED_TRACE("quality " + std::to_string(level));
    QualitySettings::setLevel(level);
    for (int i = 0; i < 6; ++i) {  // steady frames: the view is kept, then drawn in part
      turner->setEulerAngles(Vec3(0, 10.0f * static_cast<float>(i + 10 * level), 0));
      step();
    }
    turner->setEulerAngles(Vec3(0, 75.0f + 10.0f * static_cast<float>(level), 0));
    Image part = frames(1);
    const int drawCalls = renderer->lastFrameStats().drawCalls;
    // An object added and taken away again: two whole redraws of the same scene into the same
    // kept view (nudging the camera would draw it to the window, which may round a colour
    // differently by one step).
    SceneObject* extra = place("Extra", "Cube", Vec3(0, 5, 20), Vec3(0.1f));
    step();
    world->destroyImmediate(extra);
    Image whole = frames(1);
    ASSERT_EQ(part.rgb.size(), whole.rgb.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < part.rgb.size(); ++i) differing += part.rgb[i] != whole.rgb[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(drawCalls, 0);
    // The turned box still shows where it stands.
    EXPECT_GT(part.at(cam->worldToScreenPoint(Vec3(-1.0f, 1.2f, 0.0f))).x, 0.1f);
  }
}

// Under load the 3D view draws into a corner of its buffers and is scaled up to the window:
// the same scene at every scale down to the lowest, at quality 0 and 1 but never at 2.
TEST_F(RenderWindowTest, DynamicResolutionDrawsTheSameSceneSmaller) {
  loadFixture();
  Camera* cam = Camera::main();
  Vec3 box = cam->worldToScreenPoint(Vec3(0, 1, -0.5f));
  auto slowFrames = [] {
    for (int i = 0; i < DynamicResolution::kFramesPerDecision; ++i) DynamicResolution::addFrame(0.05, 1.0 / 60.0);
  };
  for (int level : {1, 0}) {
    QualitySettings::setLevel(level, true);
    DynamicResolution::reset();
    const float full = DynamicResolution::scale();
    Image sharp = frames(2);
    slowFrames();
    slowFrames();
    EXPECT_FLOAT_EQ(DynamicResolution::scale(), DynamicResolution::kLowest) << "level " << level;
    Image img = frames(2);
    ASSERT_EQ(img.w, sharp.w);
    Vec3 c = img.at(box);
    EXPECT_GT(c.x, 0.85f) << "level " << level;
    EXPECT_LT(c.y, 0.3f) << "level " << level;
    // Apart from the edges of things, the picture is the sharp one's, to its corners.
    int differ = 0;
    for (int y = 0; y < img.h; y += 4)
      for (int x = 0; x < img.w; x += 4) differ += near(img.at(x, y), sharp.at(x, y), 0.1f) ? 0 : 1;
    EXPECT_LT(differ, (img.w / 4) * (img.h / 4) / 20) << "level " << level;
    EXPECT_TRUE(near(img.at(img.w - 1, img.h - 1), sharp.at(img.w - 1, img.h - 1), 0.1f)) << "level " << level;
    DynamicResolution::reset();
    EXPECT_FLOAT_EQ(DynamicResolution::scale(), full);
  }
  QualitySettings::setLevel(2, true);
  slowFrames();
  EXPECT_FALSE(DynamicResolution::active());
  EXPECT_FLOAT_EQ(DynamicResolution::scale(), 1.0f);
  QualitySettings::setLevel(1, true);
  DynamicResolution::reset();
}

TEST_F(RenderWindowTest, RoundMeshesCoarsenWithDistanceAndQuality) {
  SceneObject* camObj = world->createObject("Cam");
  camObj->setTag("MainCamera");
  auto* cam = camObj->addComponent<Camera>();
  cam->clearFlags = CameraClear::SolidColor;
  SceneObject* ball = world->createObject("Ball");
  ball->addComponent<MeshFilter>()->mesh = Assets::find<Mesh>("Sphere");
  ball->addComponent<MeshRenderer>()->setSharedMaterial(Assets::find<Material>("TestRed"));
  auto trianglesAt = [&](float z) {
    ball->setPosition(Vec3(0, 0, z));
    frames(1);
    return renderer->lastFrameStats().triangles;
  };
  QualitySettings::setLevel(1, true);
  std::size_t nearBall = trianglesAt(2), midBall = trianglesAt(20), farBall = trianglesAt(120);
  EXPECT_EQ(nearBall, Assets::find<Mesh>("Sphere")->triangleCount());
  EXPECT_LT(midBall, nearBall);
  EXPECT_LT(farBall, midBall);
  EXPECT_EQ(trianglesAt(5000), 0u) << "under a pixel across: not drawn";
  EXPECT_EQ(renderer->lastFrameStats().culledObjects, 1);
  QualitySettings::setLevel(2, true);
  EXPECT_GE(trianglesAt(20), midBall) << "the highest quality keeps more detail";
  QualitySettings::setLevel(1, true);
}

TEST_F(RenderWindowTest, EveryQualityLevelDrawsTheSameScene) {
  loadFixture();
  Camera* cam = Camera::main();
  for (int level : {0, 2, 1}) {
    QualitySettings::setLevel(level, true);
    Image img = frames(2);
    Vec3 box = cam->worldToScreenPoint(Vec3(0, 1, -0.5f));
    Vec3 c = img.at(box);
    EXPECT_GT(c.x, 0.85f) << "level " << level;
    EXPECT_LT(c.y, 0.3f) << "level " << level;
    EXPECT_TRUE(near(img.at(img.w / 2, img.h - 3), Vec3(0.9f, 0.3f, 0.2f), 0.05f)) << "level " << level;
  }
}

TEST_F(RenderWindowTest, WaterLevelsOfDetailDrawAndReflectionTextureIsRead) {
  Camera* cam = overlookingCamera();
  auto reflection = Texture::solid("FakeReflection", Color(1, 1, 0, 1));
  auto water = std::make_shared<Material>("TestWater", Shader::find("Water"));
  water->setTexture("_ReflectionTex", reflection.get());
  water->setFloat("_ReflectionIntensity", 1.0f);
  water->setFloat("_ShoreLineIntensity", 0.0f);
  SceneObject* plane = world->createObject("Water");
  plane->addComponent<MeshFilter>()->mesh = Assets::find<Mesh>("Plane");
  plane->addComponent<MeshRenderer>()->setSharedMaterial(water.get());
  water->shader()->maximumLOD = 200;  // reflective, opaque
  Image first = frames(1);
  Vec3 centre = cam->worldToScreenPoint(Vec3(0, 0, 0));  // after a frame: the screen size is the window's
  Vec3 reflective = first.at(centre);
  water->shader()->maximumLOD = 100;  // plain
  Vec3 plain = frames(1).at(centre);
  water->setFloat("_Alpha", 0.0f);
  water->shader()->maximumLOD = 150;  // plain, see-through: the black background shows
  Vec3 clear = frames(1).at(centre);
  water->shader()->maximumLOD = -1;
  EXPECT_GT(reflective.x, 0.6f);
  EXPECT_GT(reflective.y, 0.6f);
  EXPECT_LT(plain.x, 0.4f);
  EXPECT_LT(clear.x + clear.y + clear.z, 0.05f);
}

// A camera drawing into a texture that only reflective water reads draws just
// the part the water looks up; the water shows the same pixels as when the
// whole texture is drawn (forced here by a second, ordinary reader).
void RenderWindowTest::checkReflectionDrawnOnlyWhereRead(int waterLod) {
  world->setTimeScale(0.0);  // ripples still, so two frames can be compared pixel for pixel
  Camera* cam = overlookingCamera();
  // The mirror here sees what the main camera sees: enough to know which texels the water reads.
  auto reflection = RenderTexture::create("__TestReflection", 256, 256, 16);
  SceneObject* mirrorObj = world->createObject("Mirror");
  mirrorObj->setPosition(cam->object().position());
  mirrorObj->setEulerAngles(Vec3(30, 0, 0));
  auto* mirror = mirrorObj->addComponent<Camera>();
  mirror->depth = -1;
  mirror->cullingMask = ~(1 << 4);
  mirror->clearFlags = CameraClear::SolidColor;
  mirror->backgroundColor = Color(0, 1, 0, 1);
  mirror->targetTexture = reflection.get();

  auto water = std::make_shared<Material>("MirrorWater", Shader::find("Water"));
  water->setTexture("_ReflectionTex", reflection.get());
  water->setFloat("_ReflectionIntensity", 1.0f);
  water->setFloat("_ShoreLineIntensity", 0.0f);
  water->setFloat("_Alpha", 0.7f);
  water->shader()->maximumLOD = waterLod;
  SceneObject* plane = world->createObject("Water");
  plane->setLayer(4);
  plane->setLocalScale(Vec3(0.4f, 1, 0.4f));
  plane->addComponent<MeshFilter>()->mesh = Assets::find<Mesh>("Plane");
  plane->addComponent<MeshRenderer>()->setSharedMaterial(water.get());
  auto box = [&](const char* name, Vec3 pos, const char* material) {
    SceneObject* o = world->createObject(name);
    o->setPosition(pos);
    o->addComponent<MeshFilter>()->mesh = Assets::find<Mesh>("Cube");
    o->addComponent<MeshRenderer>()->setSharedMaterial(Assets::find<Material>(material));
    return o;
  };
  box("Under", Vec3(0.5f, -1.2f, 0), "TestRed");  // seen through the water's part of the texture
  box("Aside", Vec3(-8, 1.5f, 14), "TestBlue");   // in view, far from the water on screen

  Image first = frames(1);  // sizes the screen, so the matrix below matches the main view
  Vec3 s = plane->lossyScale();
  Mat4 toTexture = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f)) * cam->projectionMatrix() *
                   cam->worldToCameraMatrix() * glm::scale(Mat4(1), 1.0f / s);
  water->setMatrix("_ProjMatrix", toTexture);
  mirror->setAspect(cam->aspect());
  Image part = frames(1);
  int partVisible = renderer->lastFrameStats().visibleObjects;

  auto screenMat = std::make_shared<Material>("ReflectionScreen", Shader::find("Unlit"));
  screenMat->setTexture("_MainTex", reflection.get());
  SceneObject* screen = box("Screen", Vec3(0, 0, -40), "TestRed");  // behind the camera: only reads the texture
  screen->getComponent<MeshRenderer>()->setSharedMaterial(screenMat.get());
  Image whole = frames(1);
  int wholeVisible = renderer->lastFrameStats().visibleObjects;
  water->shader()->maximumLOD = -1;

  // Main view: water and both boxes either way. Mirror: the box under the water, and the other one only when drawn
  // whole.
  EXPECT_EQ(partVisible, 4) << "level " << waterLod;
  EXPECT_EQ(wholeVisible, 5) << "level " << waterLod;
  int red = 0;
  for (float x = -1.8f; x <= 1.81f; x += 0.6f) {
    for (float z = -1.8f; z <= 1.81f; z += 0.6f) {
      Vec3 p = cam->worldToScreenPoint(Vec3(x, 0, z));
      EXPECT_TRUE(near(part.at(p), whole.at(p), 1.5f / 255.0f))
          << "level " << waterLod << ", water at " << x << ", " << z;
      if (part.at(p).x > 0.5f) ++red;
    }
  }
  EXPECT_GT(red, 0) << "level " << waterLod;  // the box under the water does show in it
}

TEST_F(RenderWindowTest, ReflectionIsDrawnOnlyWhereTheWaterReadsIt) { checkReflectionDrawnOnlyWhereRead(200); }
TEST_F(RenderWindowTest, ReflectionIsDrawnOnlyWhereSeeThroughWaterReadsIt) { checkReflectionDrawnOnlyWhereRead(250); }

// With no camera covering the screen (a scene without a 3D camera, one whose
// camera is switched off for a moment) the frame is black, at every quality:
// neither the back buffer of earlier frames nor the off-screen view shows.
TEST_F(RenderWindowTest, AFrameNoCameraCoversIsBlack) {
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    QualitySettings::setLevel(level);
    Camera* cam = overlookingCamera();
    cam->backgroundColor = Color(1, 0, 0, 1);
    Image lit = frames(3);
    EXPECT_TRUE(near(lit.at(lit.w / 2, lit.h / 2), Vec3(1, 0, 0)));
    cam->object().setActive(false);
    Image dark = frames(3);
    EXPECT_TRUE(near(dark.at(dark.w / 2, dark.h / 2), Vec3(0, 0, 0)));
    EXPECT_TRUE(near(dark.at(2, 2), Vec3(0, 0, 0)));
    world->destroy(&cam->object());
    world->frame(1.0 / 60.0);
  }
}

TEST_F(RenderWindowTest, OverlayCallsPassValuesThroughOutsideAFrame) {
  EXPECT_FALSE(overlay::isOpen());
  EXPECT_FLOAT_EQ(overlay::hscrollbar({0, 0, 200, 20}, 0.37f, 0.1f, 0, 1), 0.37f);
  EXPECT_TRUE(overlay::toggle({0, 0, 200, 20}, true, "Mirror reflection"));
  EXPECT_FLOAT_EQ(overlay::layoutHScrollbar(4.8f, 0.2f, 0, 5, 200), 4.8f);
}

// Desktops match a window to its launcher by class (X11) or app id (Wayland): the app's desktop id.
TEST_F(RenderWindowTest, TheWindowsClassIsTheAppsDesktopId) {
  window.reset();
  WindowOptions o;
  o.width = 200;
  o.height = 120;
  o.vsync = false;
  o.appId = "io.sirenroute.classtest";
  std::string error;
  window = Window::open(o, &error);
  ASSERT_NE(window, nullptr) << error;
  auto wmClass = test::x11WindowClass(window->handle());
  if (!wmClass) GTEST_SKIP() << "not an X11 display";
  EXPECT_EQ(wmClass->first, "io.sirenroute.classtest");
  EXPECT_EQ(wmClass->second, "io.sirenroute.classtest");
}

TEST_F(RenderWindowTest, RunWindowedWritesTheScreenshotAndQuits) {
  window.reset();  // runWindowed opens its own
  loadFixture();
  WindowOptions o;
  o.width = 320;
  o.height = 200;
  o.vsync = false;
  o.screenshotPath =
      (std::filesystem::temp_directory_path() / ("sr_shot_" + std::to_string(getpid()) + ".png")).string();
  o.screenshotAfter = 0.2;
  EXPECT_EQ(runWindowed(*world, o), 0);
  EXPECT_TRUE(world->quitRequested());
  Image img = readPng(o.screenshotPath);
  EXPECT_EQ(img.w, 320);
  EXPECT_EQ(img.h, 200);
  if (img.w > 0) {
    EXPECT_TRUE(near(img.at(img.w / 2, img.h - 2), Vec3(0.9f, 0.3f, 0.2f), 0.05f));
  }
  std::remove(o.screenshotPath.c_str());
  o.screenshotPath = "/nonexistent-dir/shot.png";
  World second;
  EXPECT_EQ(runWindowed(second, o), 1);  // reported, not claimed
}

SDL_Event keyDown(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  return e;
}

TEST_F(RenderWindowTest, F11AndAltEnterSwitchFullScreenAndSayWhatTheyDid) {
  ASSERT_FALSE(window->isFullscreen());
  SDL_Event f11 = keyDown(SDLK_F11, SDL_SCANCODE_F11);
  SDL_PushEvent(&f11);
  window->pollEvents(*world);
  world->frame(1.0 / 60.0);
  EXPECT_TRUE(window->isFullscreen());
  EXPECT_TRUE(DisplaySettings::fullscreen()) << "a settings screen sees it";
  EXPECT_EQ(window->takeFullscreenToggle(), std::optional<bool>(true)) << "for the app to store";
  EXPECT_FALSE(window->takeFullscreenToggle());
  SDL_Event altEnter = keyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  SDL_PushEvent(&altEnter);
  window->pollEvents(*world);
  world->frame(1.0 / 60.0);
  EXPECT_FALSE(window->isFullscreen());
  EXPECT_FALSE(DisplaySettings::fullscreen());
  EXPECT_FALSE(world->input().getKeyDown(Key::Return)) << "the window's Return is not a press in the game";
  SDL_Event plainReturn = keyDown(SDLK_RETURN, SDL_SCANCODE_RETURN);
  SDL_PushEvent(&plainReturn);
  window->pollEvents(*world);
  world->frame(1.0 / 60.0);
  EXPECT_FALSE(window->isFullscreen());
  EXPECT_TRUE(world->input().getKeyDown(Key::Return));
}

TEST_F(RenderWindowTest, ADisplayRequestChangesTheWindow) {
  DisplaySettings::requestWindowSize(400, 300);
  window->pollEvents(*world);
  int w = 0, h = 0;
  SDL_GetWindowSize(window->handle(), &w, &h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
  DisplaySettings::requestFullscreen(true);
  window->pollEvents(*world);
  EXPECT_TRUE(window->isFullscreen());
  DisplaySettings::requestFullscreen(false);
  window->pollEvents(*world);
  EXPECT_FALSE(window->isFullscreen());
  DisplaySettings::reset();
}

// Presses F12 a few frames in, then ends the run.
class ScreenshotKey : public Component {
 public:
  int frame = 0;
  void onUpdate() override {
    ++frame;
    if (frame == 3) {
      SDL_Event e = keyDown(SDLK_F12, SDL_SCANCODE_F12);
      SDL_PushEvent(&e);
    }
    if (frame == 600) world().requestQuit();  // the picture of --screenshot ends the run first
  }
};

TEST_F(RenderWindowTest, F12WritesTheNextNumberedPictureAndSaysWhere) {
  window.reset();  // runWindowed opens its own
  loadFixture();
  const auto folder = std::filesystem::temp_directory_path() / ("sr_f12_" + std::to_string(getpid())) / "Shots";
  std::filesystem::remove_all(folder.parent_path());
  std::filesystem::create_directories(folder);
  for (const char* name : {"screenshot-0041.png", "screenshot-12ab.png", "holiday.png"})
    std::ofstream(folder / name) << "x";
  world->createObject("Presser")->addComponent<ScreenshotKey>();
  WindowOptions o;
  o.width = 320;
  o.height = 200;
  o.vsync = false;
  o.screenshotFolder = folder;
  // A picture a moment later shows the line saying where the first one went.
  o.screenshotPath = (folder.parent_path() / "after.png").string();
  o.screenshotAfter = 0.5;
  LogCapture log;
  EXPECT_EQ(runWindowed(*world, o), 0);
  const auto shot = folder / "screenshot-0042.png";
  EXPECT_TRUE(log.contains("screenshot saved to " + shot.string()));
  Image img = readPng(shot.string());
  EXPECT_EQ(img.w, 320);
  EXPECT_EQ(img.h, 200);
  Image after = readPng(o.screenshotPath);
  ASSERT_EQ(after.h, 200);
  // The line's dark strip stands over the red ground, just above the bottom edge (rows count from the bottom).
  int dark = 0;
  for (int x = 40; x < after.w - 40; ++x) dark += glm::all(glm::lessThan(after.at(x, 28), Vec3(0.2f))) ? 1 : 0;
  EXPECT_GT(dark, (after.w - 80) / 2) << "no notice on screen";
  Image first = readPng(shot.string());
  EXPECT_TRUE(near(first.at(first.w / 2, 28), Vec3(0.9f, 0.3f, 0.2f), 0.08f)) << "and none in the picture";
  std::filesystem::remove_all(folder.parent_path());
}

TEST(ScreenshotNames, NumberedOnFromTheHighestAndRefusedWhereNoFolderCanBe) {
  const auto folder = std::filesystem::temp_directory_path() / ("sr_names_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::string error;
  EXPECT_EQ(nextScreenshotPath(folder / "new", &error), folder / "new" / "screenshot-0001.png") << "made if missing";
  std::ofstream(folder / "new" / "screenshot-0009.png") << "x";
  std::ofstream(folder / "new" / "screenshot-0003.png") << "x";
  EXPECT_EQ(nextScreenshotPath(folder / "new", &error), folder / "new" / "screenshot-0010.png");
  std::ofstream(folder / "file") << "x";
  EXPECT_TRUE(nextScreenshotPath(folder / "file" / "below", &error).empty());
  EXPECT_NE(error.find("cannot make the folder"), std::string::npos) << error;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace sr
