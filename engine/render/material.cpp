/*
 * Builds textures in memory or from image files, picks the shader variant to draw with, and stores
 * and looks up material properties. A lookup tries the material's own values first and, for
 * colours, vectors, floats and textures, then the fallback its shader declares. Shader keeps its
 * variants sorted and never empty from construction on, which the choice of variant depends on.
 * Changes to a material go through one private set, which also counts its version.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <cmath>

// Internal linkage: other modules may carry their own copy of the decoder.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "engine/core/file_text.h"
#include "engine/core/quote.h"
#include "engine/render/gltf_check.h"

namespace sr {

// Negative means no limit, as with each shader's own maximumLOD.
int Shader::globalMaximumLOD = -1;

// Sizes outside 1..8192 are clamped, so callers should read width() and height() back instead of
// relying on what they asked for. The pixels are sized from the clamped values and start as opaque
// white.
Texture::Texture(std::string name, int width, int height)
    : Asset(std::move(name)), width_(std::clamp(width, 1, 8192)), height_(std::clamp(height, 1, 8192)) {
  pixels.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 255);
}

namespace {
// An image file larger than this is not a texture the game could show.
constexpr std::size_t kMaxImageFileBytes = 64 * kMiB;

// Rounds to the nearest step, so 0.5 becomes 127.5 and then 128; the clamp keeps out-of-range
// colours from wrapping round in the byte.
std::uint8_t byteOf(float f) { return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

std::shared_ptr<Texture> Texture::solid(std::string name, Color color, int width, int height) {
  auto t = std::make_shared<Texture>(std::move(name), width, height);
  for (std::size_t i = 0; i + 3 < t->pixels.size(); i += 4) {
    t->pixels[i] = byteOf(color.r);
    t->pixels[i + 1] = byteOf(color.g);
    t->pixels[i + 2] = byteOf(color.b);
    t->pixels[i + 3] = byteOf(color.a);
  }
  return t;
}

std::shared_ptr<Texture> Texture::checker(std::string name, Color a, Color b, int size, int cell) {
  auto t = std::make_shared<Texture>(std::move(name), size, size);
  // A cell of 0 or less would divide by zero below.
  cell = std::max(cell, 1);
  for (int y = 0; y < t->height(); ++y) {
    for (int x = 0; x < t->width(); ++x) {
      // Adding the column and row of the cell makes neighbours alternate. With cells of 8, pixel
      // (8, 0) is in cell (1, 0), an odd sum, so it takes b; (8, 8) sums to 2 and takes a.
      const Color& c = ((x / cell + y / cell) % 2 == 0) ? a : b;
      std::size_t i =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(t->width()) + static_cast<std::size_t>(x)) * 4;
      t->pixels[i] = byteOf(c.r);
      t->pixels[i + 1] = byteOf(c.g);
      t->pixels[i + 2] = byteOf(c.b);
      t->pixels[i + 3] = byteOf(c.a);
    }
  }
  return t;
}

// Works from the cheapest check to the dearest: file size, then the header's dimensions, then the
// full decode. Each failure returns nullptr, and the reason is written only if error is not null.
std::shared_ptr<Texture> Texture::load(std::string name, const std::string& file, std::string* error) {
  std::string bytes;
  if (std::string why = readWholeFile(file, bytes, kMaxImageFileBytes); !why.empty()) {
    if (error) *error = "cannot read image " + quote(file) + ": it " + why;
    return nullptr;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  // Fits an int because the read is capped at 64 MiB.
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // The size the header gives, before any pixel is decoded.
  if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
    if (error)
      *error = "cannot read image " + quote(file) + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return nullptr;
  }
  if (std::string why = textureSizeProblem(w, h); !why.empty()) {
    if (error) *error = "image " + quote(file) + ": " + why;
    return nullptr;
  }
  // stb decodes the top row first, while textures are kept bottom-up. The flag is global to this
  // copy of stb and stays set.
  stbi_set_flip_vertically_on_load(1);
  // The final 4 forces RGBA output whatever the file holds; channels still reports the file's own
  // count, so the copy below must use 4 and not channels.
  stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  if (!pixels) {
    if (error)
      *error = "cannot read image " + quote(file) + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
    return nullptr;
  }
  auto t = std::make_shared<Texture>(std::move(name), w, h);
  // The copy relies on w and h passing through the constructor's clamp unchanged, so the size
  // check above must not admit a side over 8192.
  std::copy(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, t->pixels.begin());
  stbi_image_free(pixels);
  return t;
}

// The depth is rounded up to a supported step: 8 becomes 16, 17 becomes 24, and larger requests
// such as 32 also end at 24.
RenderTexture::RenderTexture(std::string name, int width, int height, int depthBits)
    : Texture(std::move(name), width, height),
      depthBits_(depthBits <= 0    ? 0
                 : depthBits <= 16 ? 16
                                   : 24) {
  pixels.clear();  // lives on the GPU only
  repeat = false;
}

std::shared_ptr<RenderTexture> RenderTexture::create(std::string name, int width, int height, int depthBits) {
  return std::make_shared<RenderTexture>(std::move(name), width, height, depthBits);
}

bool RenderTexture::isPowerOfTwo() const {
  // A power of two has a single bit set, so clearing the lowest one leaves nothing: 64 & 63 is 0,
  // but 96 & 95 is 64.
  auto pot = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
  return pot(width_) && pot(height_);
}

Shader::Shader(std::string name, std::vector<ShaderVariant> variants, std::vector<ShaderProperty> properties)
    : Asset(std::move(name)), variants_(std::move(variants)), properties_(std::move(properties)) {
  // Guarantees at least one variant, since activeVariant takes front() and back() without
  // checking.
  if (variants_.empty()) variants_.push_back({100, "standard", false, false});
  std::sort(variants_.begin(), variants_.end(),
            [](const ShaderVariant& a, const ShaderVariant& b) { return a.lod < b.lod; });
}

// Variants are in ascending lod, so the last one within the limit wins. With lods 100, 200 and
// 400, a maximumLOD of 300 and a global limit of 200, the limit is 200 and picks 200; a limit of
// 50 matches none and leaves the first, 100.
const ShaderVariant& Shader::activeVariant() const {
  int limit = maximumLOD;
  // A plain min would let -1, meaning no limit, win over a real global limit, so that case is
  // taken apart.
  if (globalMaximumLOD >= 0) limit = limit < 0 ? globalMaximumLOD : std::min(limit, globalMaximumLOD);
  if (limit < 0) return variants_.back();
  const ShaderVariant* best = &variants_.front();
  for (const ShaderVariant& v : variants_) {
    if (v.lod <= limit) best = &v;
  }
  return *best;
}

const ShaderProperty* Shader::findProperty(std::string_view name) const {
  for (const auto& p : properties_) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

Shader* Shader::find(std::string_view name) { return Assets::find<Shader>(name); }

Material::Material(std::string name, Shader* shader) : Asset(std::move(name)), shader_(shader) {}

// The result points into props_, so setting a new property may leave it dangling.
const Material::Value* Material::find(std::string_view name) const {
  for (const auto& p : props_) {
    if (p.name == name) return &p.value;
  }
  return nullptr;
}

// Replaces the whole value, its type included: a float set over a colour leaves a float. The
// version goes up even when the value is the same.
void Material::set(std::string_view name, Value v) {
  ++version_;
  for (auto& p : props_) {
    if (p.name == name) {
      p.value = std::move(v);
      return;
    }
  }
  props_.push_back({std::string(name), std::move(v)});
}

bool Material::hasProperty(std::string_view name) const {
  if (find(name)) return true;
  Shader* s = shader();
  return s && s->findProperty(name);
}

void Material::setColor(std::string_view name, const Color& c) { set(name, c); }
void Material::setFloat(std::string_view name, float f) { set(name, f); }
void Material::setVector(std::string_view name, const Vec4& v) { set(name, v); }
void Material::setMatrix(std::string_view name, const Mat4& m) { set(name, m); }
void Material::setTexture(std::string_view name, Texture* texture) { set(name, Ref<Texture>(texture)); }

namespace {
// Colours and vectors read each other; a float reads as a grey colour.
template <class Fallback>
Vec4 asVec4(const Fallback& v, bool& ok) {
  // ok tells a real value from the zero returned for types that don't convert, such as matrices,
  // textures and texture names.
  ok = true;
  if (auto* c = std::get_if<Color>(&v)) return c->toVec4();
  if (auto* x = std::get_if<Vec4>(&v)) return *x;
  if (auto* f = std::get_if<float>(&v)) return Vec4(*f);
  ok = false;
  return Vec4(0.0f);
}
}  // namespace

// A value of a type that doesn't convert counts as unset, so the search goes on to the shader's
// fallback and then to zero.
Vec4 Material::getVector(std::string_view name) const {
  bool ok = false;
  if (const Value* v = find(name)) {
    Vec4 out = asVec4(*v, ok);
    if (ok) return out;
  }
  if (Shader* s = shader()) {
    if (const ShaderProperty* p = s->findProperty(name)) {
      Vec4 out = asVec4(p->fallback, ok);
      if (ok) return out;
    }
  }
  return Vec4(0.0f);
}

Color Material::getColor(std::string_view name) const { return Color::fromVec4(getVector(name)); }

// Unlike getVector this converts nothing: a colour stored under the name is passed over in favour
// of the shader's fallback.
float Material::getFloat(std::string_view name) const {
  if (const Value* v = find(name)) {
    if (auto* f = std::get_if<float>(v)) return *f;
  }
  if (Shader* s = shader()) {
    if (const ShaderProperty* p = s->findProperty(name)) {
      if (auto* f = std::get_if<float>(&p->fallback)) return *f;
    }
  }
  return 0.0f;
}

Mat4 Material::getMatrix(std::string_view name) const {
  if (const Value* v = find(name)) {
    if (auto* m = std::get_if<Mat4>(v)) return *m;
  }
  return Mat4(1.0f);
}

Texture* Material::getTexture(std::string_view name) const {
  if (const Value* v = find(name)) {
    // A texture set on the material decides the result even when its handle is empty; the shader's
    // fallback is not tried then.
    if (auto* t = std::get_if<Ref<Texture>>(v)) return t->tryGet();
  }
  if (Shader* s = shader()) {
    if (const ShaderProperty* p = s->findProperty(name)) {
      // The fallback is an asset name looked up on each call, so a texture registered later is
      // still found.
      if (auto* n = std::get_if<std::string>(&p->fallback)) return Assets::findAny<Texture>(*n);
    }
  }
  return nullptr;
}

// Texture values are copied as handles, so both materials refer to the same textures. The copy's
// version starts again at 0.
std::shared_ptr<Material> Material::clone(std::string name) const {
  auto m = std::make_shared<Material>(std::move(name), shader());
  m->props_ = props_;
  return m;
}

}  // namespace sr
