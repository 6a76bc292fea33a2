/*
 * Turns the laid-out canvases into one list of coloured, textured quads and draws them with
 * OpenGL. prepareRender walks the graphics in layout order, works in tints and fades, and sends
 * each to the drawer for its kind; the drawers fetch a texture and call quad, which appends six
 * vertices and extends or opens a batch. A hash of the result tells whether it differs from what
 * was last drawn. render then uploads the vertices and issues one draw call per batch. Both steps
 * need a current context, because textures are made while preparing.
 */
#include "engine/ui/ui_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/frame_hash.h"
#include "engine/core/log.h"
#include "engine/render/gl_program.h"
#include "engine/ui/controls.h"
#include "engine/ui/raw_image.h"

namespace sr {

namespace {

// Positions arrive in screen pixels with y upwards and are mapped to clip space: on a screen 1280
// wide, x = 320 gives 320 / 1280 * 2 - 1 = -0.5. The attribute locations must match the attrib
// calls in ensureGl.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aRect;
layout(location = 4) in vec4 aFill;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vRect;
flat out vec4 vFill;
void main() {
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
  vRect = aRect;
  vFill = aFill;
}
)";

// Whole quads: a software rasteriser runs every branch of the fill cut below
// for each pixel, the arc's atan() included, so they have a program without it.
const char* kPlainFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// Fill is cut per fragment from the position inside the element, so sliced
// and rotated images fill the same way as plain ones.
const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vRect;
flat in vec4 vFill;
uniform sampler2D uTex;
out vec4 fragColor;
const float kTau = 6.28318530718;
void main() {
  int method = int(vFill.x + 0.5);
  float amount = vFill.y;
  int origin = int(vFill.z + 0.5);
  if (method == 1) {
    float x = origin == 1 ? 1.0 - vRect.x : vRect.x;
    if (x > amount) discard;
  } else if (method == 2) {
    float y = origin == 1 ? 1.0 - vRect.y : vRect.y;
    if (y > amount) discard;
  } else if (method == 3 && amount < 1.0) {
    vec2 d = vRect - vec2(0.5);
    float a = atan(d.y, d.x);
    // Start directions: bottom, right, top, left.
    float start = origin == 0 ? -0.25 * kTau : origin == 1 ? 0.0 : origin == 2 ? 0.25 * kTau : 0.5 * kTau;
    float turned = vFill.w > 0.5 ? start - a : a - start;
    turned = mod(turned, kTau);
    if (turned > amount * kTau) discard;
  }
  fragColor = texture(uTex, vUv) * vColor;
}
)";

Color multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Leaves the new texture bound, which fontTexture relies on to set its swizzle.
unsigned makeTexture(int w, int h, GLenum internal, GLenum format, const void* data) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // Rows are tightly packed. With the default alignment of 4, a one-channel atlas whose width is
  // not a multiple of 4 would be read skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, format, GL_UNSIGNED_BYTE, data);
  // The default minifying filter expects mipmaps; none are made here, so without this the texture
  // would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return tex;
}

}  // namespace

UiRenderer::UiRenderer(World& world) : world_(world) {}
UiRenderer::~UiRenderer() = default;

// Makes the GL objects on first need. A failed shader build is remembered in failed_, so later
// frames neither retry nor log again.
bool UiRenderer::ensureGl() {
  if (initialized_) return true;
  if (failed_) return false;
  std::string error;
  program_ = gl::buildProgram(kVertexShader, kPlainFragmentShader, error);
  // Built only if the first succeeded, so error still holds the message of the one that failed.
  if (program_) fillProgram_ = gl::buildProgram(kVertexShader, kFragmentShader, error);
  if (!program_ || !fillProgram_) {
    Log::error("user-interface shader: " + error);
    glDeleteProgram(program_);
    program_ = 0;
    failed_ = true;
    return false;
  }
  screenLocation_ = glGetUniformLocation(program_, "uScreen");
  fillScreenLocation_ = glGetUniformLocation(fillProgram_, "uScreen");
  // Both programs sample texture unit 0, the one render binds to; set once, as uniform values stay
  // with their program.
  for (unsigned p : {program_, fillProgram_}) {
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "uTex"), 0);
  }

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  auto attrib = [stride](GLuint index, GLint size, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
  };
  // Each offset names the first float of a group, so the order of the fields inside Vertex must
  // stay as the sizes here assume. The vertex array also remembers vbo_ as the source.
  attrib(0, 2, offsetof(Vertex, x));
  attrib(1, 2, offsetof(Vertex, u));
  attrib(2, 4, offsetof(Vertex, r));
  attrib(3, 2, offsetof(Vertex, rx));
  attrib(4, 4, offsetof(Vertex, fillMethod));
  glBindVertexArray(0);

  const std::uint8_t white[4] = {255, 255, 255, 255};
  white_ = makeTexture(1, 1, GL_RGBA8, GL_RGBA, white);
  initialized_ = true;
  return true;
}

void UiRenderer::releaseGl() {
  if (!initialized_) return;
  for (auto& [id, e] : sprites_) glDeleteTextures(1, &e.texture);
  for (auto& [key, tex] : fonts_) glDeleteTextures(1, &tex);
  sprites_.clear();
  fonts_.clear();
  glDeleteTextures(1, &white_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
  glDeleteProgram(fillProgram_);
  program_ = fillProgram_ = vao_ = vbo_ = white_ = 0;
  initialized_ = false;
}

// Returns the sprite's texture, uploading it on first use or when its version has moved on. A
// sprite with no area gets the white texel instead.
unsigned UiRenderer::spriteTexture(Sprite& sprite) {
  if (sprite.width() <= 0 || sprite.height() <= 0) return white_;
  TextureEntry& e = sprites_[sprite.id()];
  if (e.texture && e.version == sprite.version()) return e.texture;
  if (e.texture) glDeleteTextures(1, &e.texture);
  // The driver may hand out the deleted texture's name again, which would leave the hash in
  // prepareRender unchanged; this flag forces a redraw regardless.
  texturesChanged_ = true;
  e.texture = makeTexture(sprite.width(), sprite.height(), GL_RGBA8, GL_RGBA, sprite.pixels().data());
  e.version = sprite.version();
  e.sprite.reset(&sprite);
  return e.texture;
}

unsigned UiRenderer::fontTexture(Font& font, const FontAtlas& atlas) {
  // One texture for each font and pixel size, kept until releaseGl.
  auto key = std::make_pair(static_cast<std::uint64_t>(font.id()), atlas.pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  unsigned tex = makeTexture(atlas.width, atlas.height, GL_R8, GL_RED, atlas.alpha.data());
  // One channel of coverage, read as white with that alpha.
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  fonts_[key] = tex;
  return tex;
}

void UiRenderer::quad(unsigned texture, const ui::LaidOutGraphic& g, Vec2 localMin, Vec2 localMax, Vec2 uvMin,
                      Vec2 uvMax, Vec2 rectMin, Vec2 rectMax, const Color& c, const float fill[4]) {
  const bool cut = fill[0] > 0.5f;  // method 0 draws the whole quad
  // Only the last batch can grow, which keeps the drawing order: textures A, B, A make three
  // batches, since merging the two A runs would change what covers what.
  if (batches_.empty() || batches_.back().texture != texture || batches_.back().fill != cut)
    batches_.push_back({texture, vertices_.size(), 0, cut});
  auto vert = [&](Vec2 local, Vec2 uv, Vec2 r) {
    Vec2 s = g.frame.screenPoint(local);
    vertices_.push_back({s.x, s.y, uv.x, uv.y, c.r, c.g, c.b, c.a, r.x, r.y, fill[0], fill[1], fill[2], fill[3]});
  };
  Vec2 p00 = localMin, p11 = localMax, p10{localMax.x, localMin.y}, p01{localMin.x, localMax.y};
  Vec2 t00 = uvMin, t11 = uvMax, t10{uvMax.x, uvMin.y}, t01{uvMin.x, uvMax.y};
  Vec2 r00 = rectMin, r11 = rectMax, r10{rectMax.x, rectMin.y}, r01{rectMin.x, rectMax.y};
  // Two triangles sharing the diagonal from p00 to p11.
  vert(p00, t00, r00);
  vert(p10, t10, r10);
  vert(p11, t11, r11);
  vert(p11, t11, r11);
  vert(p01, t01, r01);
  vert(p00, t00, r00);
  batches_.back().count += 6;
  ++quads_;
}

void UiRenderer::drawRawImage(const RawImage& raw, const ui::LaidOutGraphic& lg, const Color& color) {
  Asset* asset = raw.texture.tryGet();
  unsigned tex = asset ? ui::textureFor(*asset) : 0u;
  // No source, or no GPU texture for this asset: nothing is drawn, where an Image without a sprite
  // would show plain white.
  if (!tex) return;
  const UiRect& r = lg.frame.rect;
  if (r.size().x <= 0 || r.size().y <= 0) return;
  float fill[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  quad(tex, lg, r.min, r.max, raw.uvMin, raw.uvMax, Vec2(0.0f), Vec2(1.0f), color, fill);
}

void UiRenderer::drawImage(const ui::LaidOutGraphic& lg, const Color& color) {
  const auto& img = static_cast<const Image&>(*lg.graphic);
  float amount = img.fillAmount();
  if (amount <= 0.0f) return;
  // The method is shifted by one so that 0 can mean no cut. A full image also gets 0 and so goes
  // through the plain program, batching with uncut quads of the same texture.
  float fill[4] = {amount >= 1.0f ? 0.0f : static_cast<float>(img.fillMethod) + 1.0f, amount,
                   static_cast<float>(img.fillOrigin), img.fillClockwise ? 1.0f : 0.0f};
  Sprite* sprite = img.sprite.tryGet();
  unsigned tex = sprite ? spriteTexture(*sprite) : white_;
  const UiRect& r = lg.frame.rect;
  Vec2 size = r.size();
  if (size.x <= 0 || size.y <= 0) return;
  bool sliced = img.type == ImageType::Sliced && sprite && sprite->border != Vec4(0.0f);
  if (!sliced) {
    quad(tex, lg, r.min, r.max, Vec2(0.0f), Vec2(1.0f), Vec2(0.0f), Vec2(1.0f), color, fill);
    return;
  }
  // Nine pieces: corners keep their size (one sprite pixel per canvas unit), edges and the middle stretch.
  Vec2 spriteSize(static_cast<float>(sprite->width()), static_cast<float>(sprite->height()));
  Vec4 b = sprite->border;
  // Borders wider than the element are scaled down together. With borders of 16 and an element 20
  // wide and 100 high, shrink is 20 / 32 = 0.625, so each corner is 10 units and the middle column
  // has no width. The tiny minimum avoids dividing by zero when there is no border along an axis.
  float shrink = std::min({1.0f, size.x / std::max(b.x + b.z, 1e-6f), size.y / std::max(b.y + b.w, 1e-6f)});
  float xs[4] = {r.min.x, r.min.x + b.x * shrink, r.max.x - b.z * shrink, r.max.x};
  float ys[4] = {r.min.y, r.min.y + b.y * shrink, r.max.y - b.w * shrink, r.max.y};
  // Texture coordinates use the unshrunk border, so a squeezed corner still shows its whole
  // picture: 16 of 64 pixels is 0.25 at any size.
  float us[4] = {0.0f, b.x / spriteSize.x, 1.0f - b.z / spriteSize.x, 1.0f};
  float vs[4] = {0.0f, b.y / spriteSize.y, 1.0f - b.w / spriteSize.y, 1.0f};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      Vec2 lmin(xs[i], ys[j]), lmax(xs[i + 1], ys[j + 1]);
      if (lmax.x <= lmin.x || lmax.y <= lmin.y) continue;
      // The last pair of corners is relative to the whole element, so a fill cut runs across all
      // nine pieces as one.
      quad(tex, lg, lmin, lmax, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, (lmin - r.min) / size, (lmax - r.min) / size,
           color, fill);
    }
  }
}

void UiRenderer::drawText(const ui::LaidOutGraphic& lg, const Color& color) {
  const auto& label = static_cast<const Text&>(*lg.graphic);
  if (label.text.empty() || label.fontSize <= 0) return;
  Font* font = label.resolvedFont();
  if (!font) return;
  // Pixels per canvas unit along the element's x axis.
  float s = glm::length(Vec2(lg.frame.toScreen[0]));
  // Glyphs are rasterised at their size on screen to stay sharp. Size 13 at scale 1.25 is 16.25,
  // rounded to 16 pixels; unitsPerPixel is then 13 / 16 = 0.8125, which turns atlas pixels back
  // into canvas units.
  int px = static_cast<int>(std::lround(static_cast<float>(label.fontSize) * s));
  if (px < 1 || s <= 0) return;
  const FontAtlas& atlas = font->atlas(px);
  if (atlas.alpha.empty()) return;
  unsigned tex = fontTexture(*font, atlas);
  const UiRect& r = lg.frame.rect;
  float unitsPerPixel = static_cast<float>(label.fontSize) / static_cast<float>(px);
  auto quads =
      layoutText(*font, label.text, px, r.size() / unitsPerPixel, label.alignment, label.wrap, label.lineSpacing);
  const float noFill[4] = {0, 1, 0, 0};
  for (const GlyphQuad& q : quads) {
    quad(tex, lg, r.min + q.min * unitsPerPixel, r.min + q.max * unitsPerPixel, q.uvMin, q.uvMax, Vec2(0.0f),
         Vec2(1.0f), color, noFill);
  }
}

bool UiRenderer::prepareRender() {
  prepared_ = true;
  drawCalls_ = 0;
  quads_ = 0;
  vertices_.clear();
  batches_.clear();
  texturesChanged_ = false;
  // Laid out again only when something the layout was made from changed.
  const auto& canvases = layout_.get(world_);
  // GL objects are made only once there is a canvas to show. If that fails the lists stay empty
  // and render draws nothing.
  if (!canvases.empty() && ensureGl()) {
    // Tints of controls, by the graphic they colour.
    std::unordered_map<const Graphic*, Color> tints;
    world_.forEachComponent<Selectable>([&](Selectable& s) {
      // If several controls colour the same graphic, the last one visited wins.
      if (Graphic* g = s.resolvedTargetGraphic()) tints[g] = s.currentTint();
    });
    for (const auto& canvas : canvases) {
      for (const auto& g : canvas.graphics) {
        Color c = g.graphic->color;
        if (auto it = tints.find(g.graphic); it != tints.end()) c = multiply(c, it->second);
        c.a *= g.graphic->crossFadeAlpha();
        if (c.a <= 0.0f) continue;
        // A graphic of none of these three kinds draws nothing.
        if (dynamic_cast<const Image*>(g.graphic)) drawImage(g, c);
        else if (dynamic_cast<const Text*>(g.graphic)) drawText(g, c);
        else if (auto* raw = dynamic_cast<const RawImage*>(g.graphic)) drawRawImage(*raw, g, c);
      }
    }
    // Textures of sprites that are gone.
    for (auto it = sprites_.begin(); it != sprites_.end();) {
      // Done after the quads are built; sprites drawn in this pass are still live, so no batch
      // loses its texture.
      if (!it->second.sprite.live()) {
        glDeleteTextures(1, &it->second.texture);
        it = sprites_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The screen size is included because the same vertices land elsewhere when it changes. Vertex
  // is made of floats alone, with no padding bytes to disturb the hash.
  FrameHash hash;
  hash.add(world_.screenWidth());
  hash.add(world_.screenHeight());
  hash.bytes(vertices_.data(), vertices_.size() * sizeof(Vertex));
  for (const Batch& b : batches_) {
    hash.add(b.texture);
    hash.add(b.count);
  }
  preparedHash_ = hash.value();
  return texturesChanged_ || preparedHash_ != drawnHash_;
}

void UiRenderer::render() {
  // Prepares by itself when the caller did not. Clearing the flag makes the next render prepare
  // afresh.
  if (!prepared_) prepareRender();
  prepared_ = false;
  // Stored before the early return, so an emptied interface also counts as drawn and is not
  // reported as a change again.
  drawnHash_ = preparedHash_;
  if (vertices_.empty()) return;

  // The scene's switches are noted here and put back at the end.
  GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE), blend = glIsEnabled(GL_BLEND),
            scissor = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  // Alpha is accumulated with a factor of one: a half-transparent quad over an opaque pixel leaves
  // 0.5 + 1 * 0.5 = 1. Using source alpha there too would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, world_.screenWidth(), world_.screenHeight());

  const auto sw = static_cast<float>(world_.screenWidth()), sh = static_cast<float>(world_.screenHeight());
  // Each program holds its own uScreen. The plain one is set last, so it is in use when the loop
  // starts, matching cutting = false.
  glUseProgram(fillProgram_);
  glUniform2f(fillScreenLocation_, sw, sh);
  glUseProgram(program_);
  glUniform2f(screenLocation_, sw, sh);
  bool cutting = false;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  for (const Batch& b : batches_) {
    if (b.fill != cutting) {
      cutting = b.fill;
      glUseProgram(cutting ? fillProgram_ : program_);
    }
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    ++drawCalls_;
  }
  glBindVertexArray(0);
  glUseProgram(0);
  if (depth) glEnable(GL_DEPTH_TEST);
  if (cull) glEnable(GL_CULL_FACE);
  if (!blend) glDisable(GL_BLEND);
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

}  // namespace sr
