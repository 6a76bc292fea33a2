// Draws canvases into an offscreen framebuffer of a hidden window and reads
// the pixels back. Needs a display (under Xvfb: DISPLAY=:97 LIBGL_ALWAYS_SOFTWARE=1).
#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <cstdlib>
#include <functional>

#include "engine/ui/ui_renderer.h"
#include "ui_fixture.h"

// The session bus connection SDL opens is never freed; not ours to fix.
extern "C" const char* __lsan_default_suppressions();
// LeakSanitizer looks this hook up by its plain C name, hence extern "C". Each line of the
// returned string is one rule, and a leak is dropped when a frame of its allocation stack matches
// the pattern.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace sr::test {

namespace {
// One size serves the colour texture, the viewport, the world's screen and the readback buffer.
// They must agree, or the pixel positions the tests probe no longer match the layout.
constexpr int kW = 320, kH = 240;

// The constructor stops at the first step that fails and leaves the reason in problem. An empty
// problem means the context is current and the framebuffer is complete.
struct GlContext {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::string problem;
  GLuint fbo = 0, colour = 0;

  GlContext() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      problem = std::string("no display could be opened (") + SDL_GetError() + ")";
      return;
    }
    // These attributes only affect windows and contexts created afterwards, so they come before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // The window exists only to give the context a surface. Its 64x64 size doesn't limit the
    // tests, because drawing goes to the 320x240 texture attached below.
    window = SDL_CreateWindow("ui render test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
      problem = std::string("no window (") + SDL_GetError() + ")";
      return;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
      problem = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")";
      return;
    }
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      problem = "offscreen framebuffer incomplete";
  }
};

// Kept for the whole run and never torn down: display libraries keep state past SDL_Quit
// that leak checkers would otherwise report as ours.
GlContext& gl() {
  // Built on the first call, so the context is current on the thread that made it. Later calls
  // return the same object, including a failed one, so every test then skips for the same reason.
  static GlContext* c = new GlContext;
  return *c;
}
}  // namespace

class UiRender : public UiTest {
 protected:
  std::unique_ptr<UiRenderer> renderer;
  std::vector<std::uint8_t> pixels;

  void SetUp() override {
    // GTEST_SKIP returns from SetUp, but TearDown still runs. The renderer is null then, which is
    // why TearDown tests it.
    if (!gl().problem.empty()) GTEST_SKIP() << "skipping drawing tests: " << gl().problem;
    UiTest::SetUp();
    world.setScreenSize(kW, kH);
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    renderer = std::make_unique<UiRenderer>(world);
  }
  void TearDown() override {
    if (renderer) renderer->releaseGl();
  }
  // Anchors from (0,0) to (1,1) with zero offset and size stretch the image over the whole canvas.
  Image* fullImage(Color c) {
    SceneObject* o = element("Full", nullptr, {0, 0}, {0, 0}, Vec2(0.0f), Vec2(1.0f));
    auto* img = o->addComponent<Image>();
    img->color = c;
    return img;
  }
  // The clear to opaque black makes any non-black pixel proof of drawing. A failed ASSERT_EQ
  // leaves only this function; the calling test carries on.
  void draw() {
    glBindFramebuffer(GL_FRAMEBUFFER, gl().fbo);
    glViewport(0, 0, kW, kH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->render();
    glFinish();
    // Zeroing first keeps an earlier frame's pixels from passing for this one's if the read fails.
    pixels.assign(static_cast<std::size_t>(kW * kH * 4), 0);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

 public:
  // Needs a draw() first and coordinates inside the frame. OpenGL returns the bottom row first, so
  // y grows upwards: (80, 120) starts at byte (120 * 320 + 80) * 4 = 153920. Alpha is left out.
  std::array<int, 3> at(int x, int y) const {
    std::size_t i = (static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  // The limits here and in black() leave a gap, so a half-covered edge pixel such as (128, 0, 0)
  // counts as neither.
  bool red(int x, int y) const {
    auto p = at(x, y);
    return p[0] > 200 && p[1] < 40 && p[2] < 40;
  }
  bool black(int x, int y) const {
    auto p = at(x, y);
    return p[0] < 10 && p[1] < 10 && p[2] < 10;
  }
  // Counts over x0 to x1 - 1 and y0 to y1 - 1. The predicates have to be public: a test class
  // derived from UiRender may not form &UiRender::red for a protected member.
  int count(bool (UiRender::*test)(int, int) const, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += (this->*test)(x, y) ? 1 : 0;
    return n;
  }
  bool lit(int x, int y) const { return !black(x, y); }
};

TEST_F(UiRender, FillAmountCutsTheImage) {
  Image* img = fullImage({1, 0, 0, 1});
  img->setFillAmount(0.5f);
  draw();
  EXPECT_TRUE(red(80, 120));
  EXPECT_TRUE(black(240, 120));
  int filled = count(&UiRender::red, 0, 0, kW, kH);
  // Half of 76800 pixels is 38400; the slack of 480 is two pixel columns along the vertical cut.
  EXPECT_NEAR(filled, kW * kH / 2, kH * 2) << "half the screen";

  img->fillMethod = FillMethod::Vertical;
  img->fillOrigin = 1;  // from the top
  img->setFillAmount(0.25f);
  draw();
  // A quarter of 240 rows is 60, so rows 180 to 239 are filled and 220 lies among them.
  EXPECT_TRUE(red(160, 220));
  EXPECT_TRUE(black(160, 120));
  EXPECT_NEAR(count(&UiRender::red, 0, 0, kW, kH), kW * kH / 4, kW * 2);

  img->fillMethod = FillMethod::Radial360;
  img->fillOrigin = 0;  // from the bottom, clockwise: the bottom-left quarter first
  draw();
  // The amount is still 0.25 from the step before. The four probes take one point in each quarter
  // around the centre (160, 120).
  EXPECT_TRUE(red(100, 80));
  EXPECT_TRUE(black(220, 80));
  EXPECT_TRUE(black(220, 160));
  EXPECT_TRUE(black(100, 160));
  EXPECT_NEAR(count(&UiRender::red, 0, 0, kW, kH), kW * kH / 4, kW * 3);

  img->setFillAmount(0.0f);
  draw();
  EXPECT_EQ(count(&UiRender::red, 0, 0, kW, kH), 0);
}

TEST_F(UiRender, LabelsDrawTextInsideTheirRectangle) {
  if (!Font::defaultFont()) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  SceneObject* o = element("Label", nullptr, {0, 0}, {0, 0}, Vec2(0.0f), Vec2(0.5f, 1.0f));
  auto* label = o->addComponent<Text>();
  label->text = "HELLO";
  label->fontSize = 40;
  label->alignment = TextAnchor::MiddleCenter;
  draw();
  int inside = count(&UiRender::lit, 0, 0, kW / 2, kH);
  EXPECT_GT(inside, 300) << "glyph pixels in the left half";
  // The limit is 19200, half of the 38400 pixels in the label's area.
  EXPECT_LT(inside, kW * kH / 4) << "text, not a filled box";
  EXPECT_EQ(count(&UiRender::lit, kW / 2, 0, kW, kH), 0);
  EXPECT_EQ(count(&UiRender::lit, 0, 0, kW / 2, 80), 0) << "centred vertically";
}

TEST_F(UiRender, SpritesTintsAndBatches) {
  Image* img = fullImage({1, 1, 1, 1});
  img->sprite = Assets::find<Sprite>("Circle");
  draw();
  EXPECT_FALSE(black(160, 120));
  EXPECT_TRUE(black(2, 2)) << "outside the disc";

  img->sprite = nullptr;
  auto* b = img->object().addComponent<Button>();
  b->interactable = false;  // disabled tint: 0.78 at half alpha over black
  draw();
  auto p = at(160, 120);
  // About 99 of 255, give or take 8. The result relies on draw() having cleared to black, since
  // the tint is blended over it.
  EXPECT_NEAR(p[0], 0.78 * 0.5 * 255, 8);
  // Two plain images share one texture: one draw call.
  SceneObject* second = element("Second", nullptr, {0, 0}, {10, 10});
  second->addComponent<Image>();
  draw();
  EXPECT_EQ(renderer->drawCalls(), 1);
  EXPECT_EQ(renderer->quads(), 2);
  // Hidden canvases draw nothing.
  canvas->setEnabled(false);
  draw();
  EXPECT_EQ(renderer->quads(), 0);
  EXPECT_EQ(count(&UiRender::lit, 0, 0, kW, kH), 0);
}

// Still frames rest on this: a canvas laid out as last drawn says so, and any change of
// what it would draw (colour, place, size, text, a hidden element) says it changed.
TEST_F(UiRender, PrepareTellsAChangedCanvasFromAnUnchangedOne) {
  Image* img = fullImage({1, 0, 0, 1});
  SceneObject* box = element("Box", nullptr, {0, 0}, {40, 20});
  box->addComponent<Image>();
  SceneObject* labelObject = element("Label", nullptr, {0, 60}, {200, 30});
  auto* label = labelObject->addComponent<Text>();
  label->text = "Ready";
  EXPECT_TRUE(renderer->prepareRender()) << "nothing was drawn yet";
  draw();
  EXPECT_FALSE(renderer->prepareRender());
  draw();
  // draw() has just cleared the frame, so red here can't be left over from the first one.
  EXPECT_TRUE(red(2, 2)) << "an unchanged canvas still draws when asked to";
  // The changes run in this order and add up. Hiding the box comes after moving and resizing it,
  // so those two act on an element that is still drawn.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"colour", [&] { img->color = Color(0, 1, 0, 1); }},
      {"place", [&] { box->getComponent<RectTransform>()->anchoredPosition = Vec2(5, 0); }},
      {"size", [&] { box->getComponent<RectTransform>()->sizeDelta = Vec2(41, 20); }},
      {"text", [&] { label->text = "Go"; }},
      {"hidden", [&] { box->setActive(false); }},
      {"screen", [&] { world.setScreenSize(kW - 1, kH); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    EXPECT_TRUE(renderer->prepareRender()) << what;
    draw();
    // Drawing makes the new state the one to compare with, so the next entry's result comes from
    // its own change alone.
    EXPECT_FALSE(renderer->prepareRender()) << what << ", once drawn";
  }
  world.setScreenSize(kW, kH);
}

}  // namespace sr::test
