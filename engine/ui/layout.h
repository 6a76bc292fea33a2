#pragma once
// One pass over every active canvas: each graphic with its frame, in drawing
// order. Hit tests walk it backwards, the renderer forwards.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace sr::ui {

struct LaidOutGraphic {
  Graphic* graphic;
  SceneObject* object;
  ElementFrame frame;
  float canvasScale;
  UiRect bounds;     // on screen
  bool axisAligned;  // unrotated: the bounds are the element
  // The hit test: a rectangle test unless the element is turned.
  bool contains(const Vec2& screen) const {
    return axisAligned ? bounds.contains(screen) : frame.containsScreenPoint(screen);
  }
};

struct LaidOutCanvas {
  Canvas* canvas;
  float scale;
  std::vector<LaidOutGraphic> graphics;  // parents before children, earlier siblings first
};

// Active, enabled root canvases of the world in drawing order (camera canvases,
// then overlays; by sort order, ties in hierarchy order), with their active graphics.
std::vector<LaidOutCanvas> layoutWorld(const World& world);

// A world's layout kept between calls: laid out again only when something it
// was made from changed (the tree, an activation or enabling, a rectangle's
// anchors, size or pivot, an object's scale or turn, a canvas's settings, the
// screen size). Checking costs a comparison per element, far less than the
// layout.
class LayoutCache {
 public:
  const std::vector<LaidOutCanvas>& get(const World& world);
  // How often it laid out (for tests).
  std::uint64_t layouts() const { return layouts_; }
  // The next get() lays out whatever it finds.
  void invalidate() { valid_ = false; }

  // What one element's place was made from.
  // (The pointers stay good while the world's structure version is the same.)
  struct Watch {
    const SceneObject* object;
    const RectTransform* rect;  // nullptr: a grouping node that fills its parent
    std::array<float, 16> inputs;
  };
  static Watch watch(const SceneObject& object);
  static std::array<float, 16> inputsOf(const SceneObject& object, const RectTransform* rect);

 private:
  bool stillValid(const World& world) const;
  std::vector<LaidOutCanvas> canvases_;
  std::vector<Watch> watches_;
  struct CanvasWatch {
    const Canvas* canvas;
    float scale;
    int sortOrder;
    int renderMode;
    bool operator==(const CanvasWatch&) const = default;
  };
  std::vector<CanvasWatch> canvasWatches_;
  const World* world_ = nullptr;
  std::uint64_t structure_ = 0;
  Vec2 screen_{0.0f};
  bool valid_ = false;
  std::uint64_t layouts_ = 0;
  friend std::vector<LaidOutCanvas> layoutWorld(const World& world);
  static std::vector<LaidOutCanvas> layout(const World& world, std::vector<Watch>* watches);
};

}  // namespace sr::ui
