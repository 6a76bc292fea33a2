#pragma once
// Textures, shaders and materials as plain data: no GL in here, so headless
// code and tests use them freely. The renderer turns them into GPU objects
// lazily, the first time it draws with them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace sr {

// An RGBA8 image, rows bottom-up as GL reads them.
class Texture : public Asset {
 public:
  Texture(std::string name, int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
  bool repeat = true;                // wrap (true) or clamp at the edges
  bool smooth = true;                // linear filtering with mipmaps, else nearest
  // Call after editing pixels so the renderer uploads them again.
  void changed() { ++version_; }
  std::uint64_t version() const { return version_; }
  virtual bool isRenderTexture() const { return false; }
  // A w x h texture of one colour.
  static std::shared_ptr<Texture> solid(std::string name, Color color, int width = 4, int height = 4);
  // Two-colour checker board with square cells of `cell` pixels.
  static std::shared_ptr<Texture> checker(std::string name, Color a, Color b, int size = 64, int cell = 8);
  // Reads a PNG/JPEG/TGA file; nullptr with *error set when it cannot be read.
  static std::shared_ptr<Texture> load(std::string name, const std::string& file, std::string* error);

 protected:
  int width_ = 0, height_ = 0;
  std::uint64_t version_ = 1;
};

// A texture that cameras render into (colour plus a depth buffer). Its GPU
// side is made at its first use and freed once it is destroyed or dropped.
class RenderTexture : public Texture {
 public:
  // Sizes are clamped to 1..8192; depthBits is 0, 16 or 24.
  RenderTexture(std::string name, int width, int height, int depthBits = 16);
  static std::shared_ptr<RenderTexture> create(std::string name, int width, int height, int depthBits = 16);
  int depthBits() const { return depthBits_; }
  bool isRenderTexture() const override { return true; }
  bool isPowerOfTwo() const;
  // Kept out of saved scenes (there is no saving; the flag is for tools).
  bool dontSave = false;
  // Ends it now: every handle to it goes empty and the renderer frees its GPU side.
  void destroy() { markDestroyed(); }

 private:
  int depthBits_ = 16;
};

// One level of detail of a shader: a GPU program the renderer knows by name.
struct ShaderVariant {
  int lod = 100;
  std::string program;       // "standard", "unlit", "water", "sky", "particles"
  bool transparent = false;  // alpha blended, drawn after opaque geometry back to front
  bool reflective = false;   // samples "_ReflectionTex" (water)
};

// A property a shader reads, with the value a material has until it sets one.
struct ShaderProperty {
  std::string name;
  std::variant<float, Color, Vec4, Mat4, std::string> fallback;  // string: name of a texture asset
};

class Shader : public Asset {
 public:
  Shader(std::string name, std::vector<ShaderVariant> variants, std::vector<ShaderProperty> properties = {});

  // Highest level of detail this shader may use; -1 for no limit.
  int maximumLOD = -1;
  // Limit for every shader at once (the smaller of the two applies); -1 for none.
  static int globalMaximumLOD;

  // The best variant with lod <= the limit; below every variant's lod, the lowest one.
  const ShaderVariant& activeVariant() const;
  const std::vector<ShaderVariant>& variants() const { return variants_; }
  const ShaderProperty* findProperty(std::string_view name) const;
  const std::vector<ShaderProperty>& properties() const { return properties_; }

  // A registered shader by name (the built-in ones: "Standard", "Standard (Transparent)",
  // "Unlit", "Water", "Skybox/Procedural", "Particles").
  static Shader* find(std::string_view name);

 private:
  std::vector<ShaderVariant> variants_;
  std::vector<ShaderProperty> properties_;
};

// A shader plus named property values ("_Color", "_EmissionColor", "_Tint",
// "_MainTex", "_ReflectionTex", "_ProjMatrix", ...). Game code sets them at
// run time; every renderer sharing the material sees the change.
class Material : public Asset {
 public:
  Material(std::string name, Shader* shader);

  Shader* shader() const { return shader_.tryGet(); }
  void setShader(Shader* shader) { shader_.reset(shader); }

  // Set on this material, or read by its shader.
  bool hasProperty(std::string_view name) const;

  void setColor(std::string_view name, const Color& c);
  void setFloat(std::string_view name, float f);
  void setVector(std::string_view name, const Vec4& v);
  void setMatrix(std::string_view name, const Mat4& m);
  void setTexture(std::string_view name, Texture* texture);
  void setInt(std::string_view name, int i) { setFloat(name, static_cast<float>(i)); }

  // The material's value, else the shader's default, else zero (black, 0, identity, none).
  Color getColor(std::string_view name) const;
  float getFloat(std::string_view name) const;
  Vec4 getVector(std::string_view name) const;
  Mat4 getMatrix(std::string_view name) const;
  Texture* getTexture(std::string_view name) const;

  // "_Color".
  Color color() const { return getColor("_Color"); }
  void setColor(const Color& c) { setColor("_Color", c); }

  // A copy with its own property values (same shader).
  std::shared_ptr<Material> clone(std::string name) const;
  // Bumped on every set; the renderer's batching keys on material identity, not this.
  std::uint64_t version() const { return version_; }

  using Value = std::variant<float, Color, Vec4, Mat4, Ref<Texture>>;
  struct Property {
    std::string name;
    Value value;
  };
  const std::vector<Property>& properties() const { return props_; }

 private:
  const Value* find(std::string_view name) const;
  void set(std::string_view name, Value v);
  Ref<Shader> shader_;
  std::vector<Property> props_;
  std::uint64_t version_ = 0;
};

}  // namespace sr
