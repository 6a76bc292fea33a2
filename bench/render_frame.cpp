// Frame time of a 500-mesh scene with sky, fog, one directional light, a
// reflective water plane whose mirrored view renders into a texture and a
// full in-game canvas, at 1280x720 at each quality level (software GL under
// Xvfb where there is no GPU).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/register.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "tests/render/display.h"
#ifdef SR_HAS_UI
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_renderer.h"
#endif

namespace {

using namespace sr;

// The water's mirrored camera, set up the way the game's reflection does it:
// mirrored view, oblique near plane at the water, culling inverted while it renders.
class BenchMirror : public Component {
 public:
  // Plain pointers that this component does not own. All four have to be set before the first late
  // update, which uses them without a check.
  Camera* source = nullptr;
  Camera* mirror = nullptr;
  Material* water = nullptr;
  RenderTexture* texture = nullptr;
  void onLateUpdate() override {
    Vec3 pos = object().position(), n = object().up();
    // The plane is n.x + d = 0, lifted 0.1 along the normal. For the water at y = 0.2 facing up, d
    // = -0.3, which is the plane y = 0.3.
    float d = -glm::dot(n, pos) - 0.1f;
    Vec4 plane(n, d);
    // Reflection about that plane, indexed [column][row]; it holds only for a unit normal. With n
    // = (0, 1, 0) and d = -0.3, y becomes -y + 0.6, so a point at y = 1 lands at -0.4, as far
    // below 0.3 as it was above.
    Mat4 r(1.0f);
    r[0][0] = 1 - 2 * plane.x * plane.x;
    r[1][0] = -2 * plane.x * plane.y;
    r[2][0] = -2 * plane.x * plane.z;
    r[3][0] = -2 * plane.x * plane.w;
    r[0][1] = -2 * plane.y * plane.x;
    r[1][1] = 1 - 2 * plane.y * plane.y;
    r[2][1] = -2 * plane.y * plane.z;
    r[3][1] = -2 * plane.y * plane.w;
    r[0][2] = -2 * plane.z * plane.x;
    r[1][2] = -2 * plane.z * plane.y;
    r[2][2] = 1 - 2 * plane.z * plane.z;
    r[3][2] = -2 * plane.z * plane.w;
    // The reflection applies to world points first, then the source camera's view. It also
    // reverses triangle winding, which is why CullFlip sits on the mirror camera.
    Mat4 view = source->worldToCameraMatrix() * r;
    mirror->setWorldToCameraMatrix(view);
    // Carries the plane into the mirror camera's space: a point on it with w = 1, and the normal
    // with w = 0 so that translation does not touch it.
    Vec3 cpos = Vec3(view * Vec4(pos + n * 0.1f, 1)), cn = glm::normalize(Vec3(view * Vec4(n, 0)));
    Vec4 c(cn, -glm::dot(cpos, cn));
    Mat4 p = source->projectionMatrix();
    auto sgn = [](float a) { return a > 0 ? 1.0f : a < 0 ? -1.0f : 0.0f; };
    // The view-space corner of the far plane that lies on the side the clip plane faces.
    // Projecting it gives back (sgn(c.x), sgn(c.y), 1, 1).
    Vec4 q = glm::inverse(p) * Vec4(sgn(c.x), sgn(c.y), 1, 1);
    // Scaled so that the plane's dot product with q is 2. With the row change below, q then gets a
    // clip z of 2 - 1 = 1, equal to its w, and so stays on the far plane.
    Vec4 cc = c * (2.0f / glm::dot(c, q));
    // Only the depth row changes, so the picture keeps its x and y. OpenGL's near test, z + w >=
    // 0, becomes a test against cc, which cuts off what lies below the water plane instead of
    // drawing it into the reflection.
    for (int col = 0; col < 4; ++col) p[col][2] = cc[col] - p[col][3];
    mirror->setProjectionMatrix(p);
    // Maps clip coordinates to texture coordinates: halve, then add 0.5, so -1 becomes 0 and 1
    // becomes 1.
    Mat4 t = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
    Vec3 s = object().lossyScale();
    // Read right to left: a point is divided by the object's scale, then taken through the source
    // camera's view and projection, then into texture range. A zero in any part of the scale would
    // make this matrix infinite.
    water->setMatrix("_ProjMatrix",
                     t * source->projectionMatrix() * source->worldToCameraMatrix() * glm::scale(Mat4(1), 1.0f / s));
    water->setTexture("_ReflectionTex", texture);
  }
};

#ifdef SR_HAS_UI
// A driving screen's canvas: top bar with level, timer and coins, a fuel-style
// bar at half, a minimap ring, pause and camera buttons, a message panel and
// the on-screen pedals and arrows.
int buildHud(World& world) {
  registerUiTypes(Registry::instance());
  // Has to come before the image() calls below, which look sprites up by name.
  ui::registerBuiltinSprites();
  // Counts what element() creates, labels included but not the canvas root: 22 for this layout.
  int elements = 0;
  SceneObject* root = world.createObject("HUD");
  root->addComponent<Canvas>();
  auto element = [&](const char* name, SceneObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
    SceneObject* o = world.createObject(name, parent);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = Vec2(0.5f);
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    ++elements;
    return o;
  };
  // A null sprite leaves the image's sprite as it is. The null test in the second condition also
  // keeps std::string from being built from a null pointer. The image is returned so that callers
  // can set its fill.
  auto image = [&](SceneObject* o, const char* sprite, Color c) {
    auto* img = o->addComponent<Image>();
    if (sprite) img->sprite = Assets::find<Sprite>(sprite);
    if (sprite && std::string(sprite) == "RoundedRect") img->type = ImageType::Sliced;
    img->color = c;
    return img;
  };
  auto label = [&](SceneObject* parent, const char* text, int size, Vec2 pos, Vec2 box) {
    SceneObject* o = element("Label", parent, Vec2(0.5f), Vec2(0.5f), pos, box);
    auto* t = o->addComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color(1, 1, 1, 1);
  };
  SceneObject* bar = element("Top Bar", root, Vec2(0, 1), Vec2(1, 1), Vec2(0, -40), Vec2(0, 80));
  image(bar, nullptr, Color(0.05f, 0.08f, 0.15f, 0.75f));
  label(bar, "LEVEL 12", 30, Vec2(-480, 0), Vec2(260, 60));
  label(bar, "01:42", 40, Vec2(0, 0), Vec2(200, 60));
  label(bar, "COINS 12,450", 28, Vec2(470, 0), Vec2(300, 60));
  SceneObject* fuel = element("Fuel", root, Vec2(0, 1), Vec2(0, 1), Vec2(180, -120), Vec2(300, 28));
  image(fuel, "RoundedRect", Color(0.1f, 0.1f, 0.1f, 0.8f));
  SceneObject* fill = element("Fill", fuel, Vec2(0), Vec2(1), Vec2(0), Vec2(-6, -6));
  image(fill, nullptr, Color(0.2f, 0.8f, 0.3f, 1))->setFillAmount(0.5f);
  SceneObject* map = element("Minimap", root, Vec2(1, 1), Vec2(1, 1), Vec2(-120, -200), Vec2(200, 200));
  image(map, "Circle", Color(0.1f, 0.2f, 0.15f, 0.7f));
  Image* ring = image(element("Ring", map, Vec2(0), Vec2(1), Vec2(0), Vec2(0)), "Circle", Color(1, 0.8f, 0.2f, 0.6f));
  ring->fillMethod = FillMethod::Radial360;
  ring->setFillAmount(0.7f);
  const char* buttons[] = {"PAUSE", "CAMERA", "HORN", "SIREN"};
  // Centres fall at x = 90, 260, 430 and 600; at 150 wide, that leaves gaps of 20.
  for (int i = 0; i < 4; ++i) {
    SceneObject* b =
        element("Button", root, Vec2(0, 1), Vec2(0, 1), Vec2(90 + 170 * static_cast<float>(i), -190), Vec2(150, 56));
    image(b, "RoundedRect", Color(0.15f, 0.35f, 0.8f, 0.9f));
    b->addComponent<Button>();
    label(b, buttons[i], 22, Vec2(0), Vec2(140, 50));
  }
  SceneObject* panel = element("Message", root, Vec2(0.5f), Vec2(0.5f), Vec2(0, 40), Vec2(620, 110));
  image(panel, "RoundedRect", Color(0, 0, 0, 0.55f));
  label(panel, "Checkpoint reached! +10 seconds. Follow the arrows to the next one.", 26, Vec2(0), Vec2(580, 100));
  // Offsets from the anchor chosen in the loop: the first two count from the left corner, the last
  // two from the right, hence their negative x.
  const Vec2 arrows[] = {{110, 110}, {270, 110}, {-270, 110}, {-110, 110}};
  for (int i = 0; i < 4; ++i) {
    Vec2 anchor = i < 2 ? Vec2(0, 0) : Vec2(1, 0);
    SceneObject* a = element("Arrow", root, anchor, anchor, arrows[i], Vec2(130, 130));
    image(a, "Arrow", Color(1, 1, 1, 0.8f));
    a->addComponent<Button>();
  }
  return elements;
}
#endif

// Goes on the mirror camera's object. The flag is global to all drawing, so it must be cleared
// after that camera renders, or the main view would be drawn with the wrong faces culled.
class CullFlip : public Component {
 public:
  void onBeforeRender() override { Graphics::invertCulling = true; }
  void onAfterRender() override { Graphics::invertCulling = false; }
};

// Builds the scene once per call, draws a few warm-up frames and then times whole frames. The
// counters come from the last frame drawn, not from an average.
void BM_render_Frame500(benchmark::State& state) {
  std::string why = sr::test::ensureDisplay();
  if (!why.empty()) {
    state.SkipWithError(("no display: " + why).c_str());
    return;
  }
  WindowOptions opts;
  // With vsync on, present() could wait for the display's refresh, and the figure would show that
  // wait instead of the cost of the frame.
  opts.vsync = false;
  std::string error;
  auto window = Window::open(opts, &error);
  if (!window) {
    state.SkipWithError(("no GL window: " + error).c_str());
    return;
  }
  registerRenderTypes(Registry::instance());
  registerRenderAssets();
  // The benchmark runs once per quality level and possibly more often, while the registry is
  // shared by the whole process, so these two types are added only the first time.
  static bool registered = false;
  if (!registered) {
    registered = true;
    Registry::instance().add<BenchMirror>("BenchMirror");
    Registry::instance().add<CullFlip>("CullFlip");
  }
  QualitySettings::setLevel(static_cast<int>(state.range(0)), true);
  // These settings are global, so each run starts again from the defaults before setting its own
  // sky and fog.
  RenderSettings::reset();
  RenderSettings& rs = RenderSettings::current();
  rs.skybox = Assets::find<Material>("Default-Skybox");
  rs.fog = true;
  rs.fogDensity = 0.008f;
  rs.fogColor = Color(0.7f, 0.75f, 0.8f, 1);

  // Declared after the window, so it is destroyed before it, while the window still exists.
  World world;
  auto renderer = makeRenderModule();
  world.addModule(renderer);
  world.setRendering(true);

  SceneObject* camObj = world.createObject("Main Camera");
  camObj->setTag("MainCamera");
  camObj->setPosition(Vec3(0, 12, -60));
  camObj->setEulerAngles(Vec3(12, 0, 0));
  Camera* cam = camObj->addComponent<Camera>();
  cam->farClipPlane = 400;

  SceneObject* sun = world.createObject("Sun");
  sun->setEulerAngles(Vec3(50, -30, 0));
  sun->addComponent<Light>();

  // Owns the materials. The renderers are given plain pointers, so this vector has to live until
  // the last frame is drawn.
  std::vector<std::shared_ptr<Material>> mats;
  for (int i = 0; i < 10; ++i) {
    auto m = std::make_shared<Material>("bench" + std::to_string(i), Shader::find("Standard"));
    m->setColor("_Color", Color(0.3f + 0.07f * static_cast<float>(i), 0.5f, 0.9f - 0.06f * static_cast<float>(i), 1));
    mats.push_back(m);
  }
  const char* meshNames[] = {"Cube", "Cylinder", "Sphere"};
  for (int i = 0; i < 500; ++i) {
    SceneObject* o = world.createObject("Prop");
    // A grid of 25 columns and 20 rows, 6 apart, with x from -72 to 72 and z from -20 to 94. The
    // integer division picks the row: prop 27 is column 2, row 1, at x = -60, z = -14.
    float x = static_cast<float>(i % 25) * 6.0f - 72.0f, z = static_cast<float>(i / 25) * 6.0f - 20.0f;
    o->setPosition(Vec3(x, 1.5f, z));
    o->setLocalScale(Vec3(2, 1 + static_cast<float>(i % 4), 2));
    // Mesh repeats every 3 props and material every 10, so the scene holds 30 different pairs and
    // neighbours never share one.
    o->addComponent<MeshFilter>()->mesh = Assets::find<Mesh>(meshNames[i % 3]);
    o->addComponent<MeshRenderer>()->setSharedMaterial(mats[static_cast<std::size_t>(i % 10)].get());
  }
  SceneObject* ground = world.createObject("Ground");
  ground->setPosition(Vec3(0, -0.5f, 40));
  ground->setLocalScale(Vec3(20, 1, 20));
  ground->addComponent<MeshFilter>()->mesh = Assets::find<Mesh>("Plane");
  ground->addComponent<MeshRenderer>()->setSharedMaterial(Assets::find<Material>("Default"));

  auto reflection = RenderTexture::create("__MirrorReflectionBench", 512, 512, 16);
  auto water = std::make_shared<Material>("BenchWater", Shader::find("Water"));
  // Set on the shared shader, not on this material, so it would outlast the run; the end of the
  // function sets it back to -1.
  Shader::find("Water")->maximumLOD = 200;
  SceneObject* waterObj = world.createObject("Water");
  waterObj->setLayer(4);
  waterObj->setPosition(Vec3(0, 0.2f, -35));
  waterObj->setLocalScale(Vec3(8, 1, 2));
  waterObj->addComponent<MeshFilter>()->mesh = Assets::find<Mesh>("Plane");
  waterObj->addComponent<MeshRenderer>()->setSharedMaterial(water.get());

  SceneObject* mirrorObj = world.createObject("Mirror Refl Camera");
  Camera* mirror = mirrorObj->addComponent<Camera>();
  mirror->depth = cam->depth - 1;
  // Clears bit 4, the water's layer (1 << 4 = 16). The mirror camera thus skips the water, whose
  // material samples the very texture this camera draws into.
  mirror->cullingMask = ~16;
  mirror->targetTexture = reflection.get();
  mirrorObj->addComponent<CullFlip>();
  // Placed on the water object because the component takes the mirror plane from its own object's
  // position and up direction.
  auto* bm = waterObj->addComponent<BenchMirror>();
  bm->source = cam;
  bm->mirror = mirror;
  bm->water = water.get();
  bm->texture = reflection.get();

  int canvasElements = 0;
#ifdef SR_HAS_UI
  canvasElements = buildHud(world);
  // The cast is unchecked and relies on makeUiRenderer() returning a UiRenderer; that type is
  // needed below for drawCalls() and releaseGl().
  auto hud = std::static_pointer_cast<UiRenderer>(makeUiRenderer(world));
  world.addModule(hud);
#endif

  for (int i = 0; i < 5; ++i) {  // uploads and first-use costs stay out of the figure
    window->pollEvents(world);
    world.frame(1.0 / 60.0);
    window->present();
  }
  for (auto _ : state) {
    window->pollEvents(world);
    world.frame(1.0 / 60.0);
    window->present();
    // Waits until GL has finished the frame, so the time covers the drawing itself and not just
    // the queuing of commands.
    glFinish();
  }
  const auto& s = renderer->lastFrameStats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["cameras"] = s.cameras;
  state.counters["visible"] = s.visibleObjects;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["width"] = window->drawableWidth();
  state.counters["canvas_elements"] = canvasElements;
#ifdef SR_HAS_UI
  state.counters["canvas_draw_calls"] = hud->drawCalls();
  // Called while the window is still open, since GL objects can only be freed with their context
  // alive.
  hud->releaseGl();
#endif
  Shader::find("Water")->maximumLOD = -1;
}
// The argument is the quality level; the target (16.7 ms, under 300 draw calls) is for level 1.
BENCHMARK(BM_render_Frame500)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
