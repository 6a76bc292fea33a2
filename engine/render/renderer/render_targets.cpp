/*
 * Makes the off-screen buffers of the 3D view and points each camera at the framebuffer it draws
 * into. ScreenView::prepare settles the sizes and remakes the buffers when they no longer fit;
 * bindTarget then reads its results to choose between a camera's render texture, the off-screen
 * view and the window, so prepare has to come first. For a render texture, bindTarget also asks
 * reflectionReadRect which part the scene's water can show and narrows the scissor to it. Apart
 * from forget and the material queries, this needs the GL context to be current.
 */
#include "engine/render/renderer/render_targets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "engine/core/log.h"
#include "engine/render/render_settings.h"

namespace sr::renderer {

// Keeps two sizes apart: w by h is what the buffers hold, vw by vh the corner drawn this frame.
// With a 1000 by 800 window, a render scale of 1 and a dynamic scale of 0.75, the buffers stay
// 1000 by 800 and the view is 750 by 600. A change of dynamic scale alone therefore reallocates
// nothing.
void ScreenView::prepare(int windowW, int windowH, bool keep) {
  const QualityPreset& q = QualitySettings::buffers();
  int want = std::max(q.msaaSamples, 0);
  if (want > 0) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    want = std::min(want, static_cast<int>(maxSamples));
  }
  // Rounds to at least one pixel and never past the window, so the drawn view stays within the
  // window's size even when a scale above 1 makes the buffers larger.
  auto side = [](int window, float scale) {
    return std::max(1, std::min(window, static_cast<int>(std::lround(static_cast<float>(window) * scale))));
  };
  const float bufferScale = std::clamp(q.renderScale, 0.25f, 2.0f);
  // The buffers are made at the preset's scale; the dynamic scale draws into a corner of them.
  const float viewScale = std::min(bufferScale, DynamicResolution::scale());
  int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(windowW) * bufferScale)));
  int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(windowH) * bufferScale)));
  const int viewW = std::min(sw, side(windowW, viewScale)), viewH = std::min(sh, side(windowH, viewScale));
  // Drawing straight to the window is possible only with no picture to keep, no multisampling and
  // a view of exactly the window's size.
  offscreen = keep || want > 0 || viewW != windowW || viewH != windowH;
  if (!offscreen) {
    // Must come before vw and vh are set, because free() zeroes them.
    if (fbo) free();
    vw = windowW;
    vh = windowH;
    return;
  }
  vw = viewW;
  vh = viewH;
  if (fbo && sw == w && sh == h && want == samples) return;
  free();
  // A new number tells whoever kept the last picture, such as PartialRedraw, that it went with the
  // old buffers.
  ++generation;
  vw = viewW;
  vh = viewH;
  w = sw;
  h = sh;
  samples = want;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  bool scaled = sw != windowW || sh != windowH || vw != windowW || vh != windowH;
  auto makeScaledTexture = [&] {
    glGenTextures(1, &scaledTexture);
    glBindTexture(GL_TEXTURE_2D, scaledTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sw, sh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scaledTexture, 0);
  };
  // Without multisampling the scene can be drawn straight into the texture that the present draw
  // samples. Otherwise colour goes to a renderbuffer, where a sample count of 0 means ordinary
  // single-sampled storage.
  if (samples == 0 && scaled) {
    makeScaledTexture();
  } else {
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, sw, sh);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  }
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  // Depth takes the same sample count and size as colour; a framebuffer with mixed sample counts
  // is incomplete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, sw, sh);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  // Checks the framebuffer bound now, so it has to happen before the resolve framebuffer is bound.
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (samples > 0 && scaled) {
    // Multisampled buffers resolve at their own size; the present draw scales the result.
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    // The texture is attached to whichever framebuffer is bound, here the resolve one.
    makeScaledTexture();
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    Log::error("render: the off-screen view cannot be made; drawing straight to the window");
    free();
    // bindTarget and presentView both go by this flag, so clearing it sends the frame to the
    // window.
    offscreen = false;
  }
}

// GL ignores the name 0 in deletes, so this also works on a set that was only partly made. Samples
// of -1 match no request, since those are 0 or more.
void ScreenView::free() {
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &color);
  glDeleteTextures(1, &scaledTexture);
  glDeleteRenderbuffers(1, &depth);
  glDeleteFramebuffers(1, &resolveFbo);
  fbo = color = depth = resolveFbo = scaledTexture = 0;
  w = h = vw = vh = 0;
  samples = -1;
}

// Drops the names without any GL call. Unlike free(), it clears `offscreen` too: prepare sets that
// flag before calling free() and still needs it afterwards.
void ScreenView::forget() {
  fbo = color = depth = resolveFbo = scaledTexture = 0;
  w = h = vw = vh = 0;
  samples = -1;
  offscreen = false;
}

namespace {

// The texture a material property holds, if it holds a live one.
const Texture* textureIn(const Material::Property& p) {
  const auto* t = std::get_if<Ref<Texture>>(&p.value);
  return t ? t->tryGet() : nullptr;
}

}  // namespace

bool readsRenderTexture(const Material& m) {
  return std::any_of(m.properties().begin(), m.properties().end(), [](const Material::Property& p) {
    const Texture* t = textureIn(p);
    return t && t->isRenderTexture();
  });
}

// Returns the low and high corners in texture coordinates from 0 to 1. No value means no bound is
// known and the whole texture must be drawn: something other than reflective water reads it, a
// corner lies behind the viewer, or no item reads it at all.
std::optional<Vec4> reflectionReadRect(const RenderTexture& rt, int width, int height,
                                       const std::vector<DrawItem>& items) {
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  bool read = false;
  for (const DrawItem& it : items) {
    bool mirrors = false;
    for (const Material::Property& p : it.material->properties()) {
      if (textureIn(p) != &rt) continue;
      // Any other use may show any part of the texture, so one such reader rules out a bound.
      if (!it.reflective || p.name != "_ReflectionTex") return std::nullopt;
      mirrors = true;
    }
    if (!mirrors) continue;
    read = true;
    Mat4 toTexture = it.material->getMatrix("_ProjMatrix");
    Vec3 a = it.mesh->boundsMin(), b = it.mesh->boundsMax();
    for (int c = 0; c < 8; ++c) {
      Vec3 local((c & 1) ? b.x : a.x, (c & 2) ? b.y : a.y, (c & 4) ? b.z : a.z);
      Vec3 world = Vec3(it.model * Vec4(local, 1.0f));
      Vec4 q = toTexture * Vec4(world * it.scale, 1.0f);  // as the water shader does
      if (q.w < 1e-4f) return std::nullopt;               // behind the viewer: no bound
      Vec2 uv = Vec2(q) / q.w;
      lo = glm::min(lo, uv);
      hi = glm::max(hi, uv);
    }
  }
  if (!read) return std::nullopt;
  // Ripples move the lookup by up to 0.006; bilinear filtering reads a texel further.
  Vec2 margin = Vec2(0.006f) + 2.0f / Vec2(static_cast<float>(width), static_cast<float>(height));
  // At a width of 500 the margin is 0.006 + 0.004 = 0.01. Water wholly off one side collapses: 1.2
  // to 1.5 clamps to 1 at both ends, which bindTarget reports as nothingRead.
  lo = glm::clamp(lo - margin, Vec2(0.0f), Vec2(1.0f));
  hi = glm::clamp(hi + margin, Vec2(0.0f), Vec2(1.0f));
  return Vec4(lo, hi);
}

// Leaves the framebuffer bound, the viewport set and the scissor test on for the passes that
// follow.
ViewTarget bindTarget(World& world, Camera& cam, GpuResources& gpu, const ScreenView& screen,
                      const std::vector<DrawItem>& items) {
  ViewTarget t;
  int w = world.screenWidth(), h = world.screenHeight();
  RenderTexture* rt = cam.targetTexture.tryGet();
  t.width = w;
  t.height = h;
  if (rt) {
    GpuTarget* g = gpu.gpuTarget(*rt);
    glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
    t.width = g->w;
    t.height = g->h;
  } else if (screen.offscreen) {
    glBindFramebuffer(GL_FRAMEBUFFER, screen.fbo);
    t.width = screen.vw;
    t.height = screen.vh;
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  const int tw = t.width, th = t.height;
  Vec4 r = glm::clamp(cam.rect, Vec4(0.0f), Vec4(1.0f));
  // The rectangle holds x, y, width and height as fractions: (0.5, 0, 0.5, 1) on an 800 by 600
  // target starts at 400 and is 400 wide. Width and height are kept to at least one pixel.
  auto vx = static_cast<GLint>(r.x * static_cast<float>(tw)), vy = static_cast<GLint>(r.y * static_cast<float>(th));
  GLsizei vw = std::max(1, static_cast<GLsizei>(r.z * static_cast<float>(tw)));
  t.viewportHeight = std::max(1, static_cast<GLsizei>(r.w * static_cast<float>(th)));
  glViewport(vx, vy, vw, t.viewportHeight);
  // Clears ignore the viewport but obey the scissor, so this keeps one camera's clear out of
  // another's part.
  glScissor(vx, vy, vw, t.viewportHeight);
  glEnable(GL_SCISSOR_TEST);
  // A reflection texture is drawn only where the water will read it.
  if (rt && r == Vec4(0.0f, 0.0f, 1.0f, 1.0f)) t.readRect = reflectionReadRect(*rt, tw, th, items);
  // The bound is in fractions of the whole texture, which fits only a camera that fills it; hence
  // the test of `r` above.
  if (t.readRect) {
    Vec4 q = *t.readRect;
    // Rounded outwards so that partly covered texels are drawn: 0.101 to 0.305 of 500 becomes 50
    // to 153.
    auto x0 = static_cast<GLint>(std::floor(q.x * static_cast<float>(tw)));
    auto y0 = static_cast<GLint>(std::floor(q.y * static_cast<float>(th)));
    auto x1 = static_cast<GLint>(std::ceil(q.z * static_cast<float>(tw)));
    auto y1 = static_cast<GLint>(std::ceil(q.w * static_cast<float>(th)));
    if (x1 <= x0 || y1 <= y0) {  // the water is out of sight: nothing of it is read
      t.nothingRead = true;
      return t;
    }
    // Only the scissor shrinks. Narrowing the viewport as well would squeeze the picture and move
    // it from where the water looks it up.
    glScissor(x0, y0, x1 - x0, y1 - y0);
  }
  return t;
}

}  // namespace sr::renderer
