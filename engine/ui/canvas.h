#pragma once
// Screen layout of the user interface: a Canvas at the root of each screen
// and RectTransforms that place elements by anchors inside their parent.
//
// Coordinates: screen pixels with the origin at the bottom-left, as
// sr::Input reports the pointer. A canvas lays out in its own units: the
// screen size divided by the canvas scale. An object under a canvas without a
// RectTransform fills its parent (a plain grouping node). The scene object's
// local scale (x, y) and rotation about z apply around the element's pivot;
// its local position does not (anchoredPosition places elements).
#include <glm/mat3x3.hpp>

#include "engine/core/enum.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace sr {

class Canvas;

struct UiRect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool contains(const Vec2& p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
  bool operator==(const UiRect&) const = default;
};

// Where an element sits: its rectangle in its own units (around its pivot)
// and the affine map from those units to screen pixels.
struct ElementFrame {
  UiRect rect;
  glm::mat3 toScreen{1.0f};
  Vec2 screenPoint(const Vec2& local) const { return Vec2(toScreen * glm::vec3(local, 1.0f)); }
  // Bounds of the transformed rectangle (exact unless rotated).
  UiRect screenBounds() const;
  // False when the map cannot be inverted (zero scale).
  bool screenToLocal(const Vec2& screen, Vec2& local) const;
  bool containsScreenPoint(const Vec2& screen) const;
};

SR_ENUM(CanvasRenderMode, ScreenSpaceOverlay, ScreenSpaceCamera);
SR_ENUM(CanvasScaleMode, ConstantPixelSize, ScaleWithScreenSize);

class Canvas : public Component {
 public:
  // Overlay canvases draw over camera canvases; within a mode, higher sort orders draw later (on top).
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  int sortOrder = 0;
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  // The screen size the layout was designed for (ScaleWithScreenSize).
  Vec2 referenceResolution{1280.0f, 720.0f};
  // 0 scales with the width, 1 with the height, between: a weighted blend in log space.
  float matchWidthOrHeight = 0.5f;
  // Fixed scale for ConstantPixelSize.
  float scaleFactor = 1.0f;
  // The camera a ScreenSpaceCamera canvas belongs to (drawing only).
  Ref<SceneObject> worldCamera;
  float planeDistance = 100.0f;

  // Canvas units to pixels for a screen of that size.
  float scaleFor(const Vec2& screen) const;
  // Scale for the screen of this canvas's world (1280x720 without one).
  float scale() const;
  // Not nested in another canvas.
  bool isRoot() const;
  // The frame of the whole canvas: (0,0) to screen / scale.
  ElementFrame rootFrame(const Vec2& screen) const;

  static void bind(Binder<Canvas>& b);
};

class RectTransform : public Component {
 public:
  // Fractions of the parent rectangle; equal min and max pin a point, unequal ones stretch.
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  // Fraction of this rectangle that anchoredPosition places and scale and rotation turn about.
  Vec2 pivot{0.5f, 0.5f};
  // Offset of the pivot from the anchor reference point, in canvas units.
  Vec2 anchoredPosition{0.0f, 0.0f};
  // Size added to the anchor box (the whole size when the anchors meet).
  Vec2 sizeDelta{100.0f, 100.0f};

  // This element's rectangle in its own units, around the pivot.
  UiRect rect() const;
  ElementFrame frame() const;
  // Pixels on screen (axis-aligned bounds).
  UiRect screenRect() const;
  bool containsScreenPoint(const Vec2& screen) const;
  // The root canvas above, or nullptr.
  Canvas* canvas() const;

  void setAnchors(const Vec2& min, const Vec2& max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Fills the parent, with no margin.
  void stretch() {
    anchorMin = Vec2(0.0f);
    anchorMax = Vec2(1.0f);
    sizeDelta = Vec2(0.0f);
    anchoredPosition = Vec2(0.0f);
  }

  static void bind(Binder<RectTransform>& b);
};

namespace ui {

// The screen size of a world (1280x720 without one).
Vec2 screenSize(const World* world);
// The root canvas above object (the object itself included), or nullptr.
Canvas* rootCanvasOf(const SceneObject& object);
// The frame of any object; objects outside a canvas lay out against the whole screen at scale 1.
ElementFrame frameOf(const SceneObject& object);
// A child's frame inside its parent's.
ElementFrame childFrame(const ElementFrame& parent, const SceneObject& child);
// Bounds on screen and point test for any object.
UiRect screenRect(const SceneObject& object);
bool containsScreenPoint(const SceneObject& object, const Vec2& screen);

}  // namespace ui
}  // namespace sr
