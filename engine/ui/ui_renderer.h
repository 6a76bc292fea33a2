#pragma once
// Draws every active canvas over the 3D scene at step 12 with OpenGL 3.3
// core: one vertex stream of quads, cut into batches where the texture
// changes. Assumes the window's context is current and the viewport is the
// whole drawable (World::screenWidth x screenHeight). Draws into whatever
// framebuffer is bound.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/font.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"

namespace sr {

class UiRenderer : public EngineModule {
 public:
  explicit UiRenderer(World& world);
  // Leaves GL objects alone (the context may be gone); call releaseGl() first while it is current.
  ~UiRenderer() override;
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Lays the canvases out into quads; true when they differ from the last drawn ones.
  bool prepareRender() override;
  void render() override;
  // Frees textures, buffers and the shader; the next render() makes them again.
  void releaseGl();

  // What the last render drew.
  int drawCalls() const { return drawCalls_; }
  int quads() const { return quads_; }
  // False once the shader failed to build (reported once).
  bool usable() const { return !failed_; }

 private:
  struct Vertex {
    float x, y, u, v;
    float r, g, b, a;
    float rx, ry;                                             // position inside the element's rectangle, 0..1
    float fillMethod, fillAmount, fillOrigin, fillClockwise;  // fillMethod 0: none, else FillMethod + 1
  };
  struct Batch {
    unsigned texture;
    std::size_t first, count;
    bool fill;  // some quad is cut by a fill amount: drawn with the program that cuts
  };
  struct TextureEntry {
    unsigned texture = 0;
    std::uint64_t version = 0;
    Ref<Sprite> sprite;
  };

  bool ensureGl();
  unsigned spriteTexture(Sprite& sprite);
  unsigned fontTexture(Font& font, const FontAtlas& atlas);
  void quad(unsigned texture, const ui::LaidOutGraphic& g, Vec2 localMin, Vec2 localMax, Vec2 uvMin, Vec2 uvMax,
            Vec2 rectMin, Vec2 rectMax, const Color& color, const float fill[4]);
  void drawImage(const ui::LaidOutGraphic& g, const Color& color);
  void drawRawImage(const class RawImage& raw, const ui::LaidOutGraphic& g, const Color& color);
  void drawText(const ui::LaidOutGraphic& g, const Color& color);

  World& world_;
  ui::LayoutCache layout_;
  bool initialized_ = false;
  bool failed_ = false;
  // Two programs: a plain one for whole quads (nearly every pixel) and one that cuts fills.
  unsigned program_ = 0, fillProgram_ = 0, vao_ = 0, vbo_ = 0, white_ = 0;
  int screenLocation_ = -1, fillScreenLocation_ = -1;
  std::map<std::uint64_t, TextureEntry> sprites_;
  std::map<std::pair<std::uint64_t, int>, unsigned> fonts_;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  int drawCalls_ = 0;
  int quads_ = 0;
  bool prepared_ = false;
  bool texturesChanged_ = false;  // a sprite's texture was made again while preparing
  std::uint64_t drawnHash_ = 0;   // of the quads last drawn
  std::uint64_t preparedHash_ = 0;
};

}  // namespace sr
