/*
 * Turns anchors, pivots, scales and rotations into rectangles on screen. The core step is
 * childFrame, which derives one element's frame from its parent's; frameOf repeats it down a
 * single ancestor chain, while the layout pass repeats it over whole trees and gathers the
 * graphics it meets. Both start from the root canvas's rootFrame, so a single query and the full
 * pass agree on where an element sits. LayoutCache keeps the result of the pass together with the
 * inputs it came from, and lays out again once they differ.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/ui/layout.h"

namespace sr {

// --- frames ---

UiRect ElementFrame::screenBounds() const {
  // All four corners are mapped because a rotation can make any of them the extreme one, and a
  // negative scale swaps min and max.
  Vec2 corners[4] = {screenPoint(rect.min), screenPoint({rect.max.x, rect.min.y}), screenPoint(rect.max),
                     screenPoint({rect.min.x, rect.max.y})};
  UiRect out{corners[0], corners[0]};
  for (const Vec2& c : corners) {
    out.min = glm::min(out.min, c);
    out.max = glm::max(out.max, c);
  }
  return out;
}

bool ElementFrame::screenToLocal(const Vec2& screen, Vec2& local) const {
  // A NaN or nearly zero determinant has no usable inverse; local is then left untouched, so
  // callers must check the result first.
  float det = glm::determinant(toScreen);
  if (!std::isfinite(det) || std::abs(det) < 1e-12f) return false;
  local = Vec2(glm::inverse(toScreen) * glm::vec3(screen, 1.0f));
  return true;
}

bool ElementFrame::containsScreenPoint(const Vec2& screen) const {
  // The common case (no rotation) needs no inverse.
  if (toScreen[0][1] == 0.0f && toScreen[1][0] == 0.0f) {
    // This path also accepts a zero scale: the bounds collapse to a line or point instead of
    // failing to invert.
    UiRect r = screenBounds();
    return r.contains(screen);
  }
  Vec2 local;
  return screenToLocal(screen, local) && rect.contains(local);
}

// --- Canvas ---

float Canvas::scaleFor(const Vec2& screen) const {
  // The floor keeps rootFrame's division by the scale finite; a NaN factor fails the comparison
  // and also ends up at 1e-4.
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 1e-4f ? scaleFactor : 1e-4f;
  // Sizes of zero or less would give the logarithms below no finite value.
  if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blending in log space keeps a 2x wider and 2x shorter screen at scale 1 with match 0.5.
  float logW = std::log2(screen.x / referenceResolution.x);
  float logH = std::log2(screen.y / referenceResolution.y);
  // A 2560x720 screen against 1280x720 gives logW 1 and logH 0: match 0 yields 2, match 1 yields
  // 1, and match 0.5 yields about 1.41.
  return std::exp2(logW + (logH - logW) * m);
}

float Canvas::scale() const { return scaleFor(ui::screenSize(object().world())); }

bool Canvas::isRoot() const {
  for (SceneObject* p = object().parent(); p; p = p->parent()) {
    if (p->getComponent<Canvas>()) return false;
  }
  return true;
}

ElementFrame Canvas::rootFrame(const Vec2& screen) const {
  float s = scaleFor(screen);
  ElementFrame f;
  // At 1920x1080 with scale 1.5 the canvas is 1280x720 units, and toScreen multiplies back to
  // pixels.
  f.rect = {Vec2(0.0f), screen / s};
  f.toScreen = glm::mat3(s, 0, 0, 0, s, 0, 0, 0, 1);
  return f;
}

void Canvas::bind(Binder<Canvas>& b) {
  b.field("renderMode", &Canvas::renderMode).field("sortOrder", &Canvas::sortOrder);
  b.field("scaleMode", &Canvas::scaleMode).field("referenceResolution", &Canvas::referenceResolution);
  b.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight).field("scaleFactor", &Canvas::scaleFactor);
  b.field("worldCamera", &Canvas::worldCamera).field("planeDistance", &Canvas::planeDistance);
}

// --- RectTransform ---

UiRect RectTransform::rect() const { return ui::frameOf(object()).rect; }
ElementFrame RectTransform::frame() const { return ui::frameOf(object()); }
UiRect RectTransform::screenRect() const { return frame().screenBounds(); }
bool RectTransform::containsScreenPoint(const Vec2& screen) const { return frame().containsScreenPoint(screen); }
Canvas* RectTransform::canvas() const { return ui::rootCanvasOf(object()); }

void RectTransform::bind(Binder<RectTransform>& b) {
  b.field("anchorMin", &RectTransform::anchorMin).field("anchorMax", &RectTransform::anchorMax);
  b.field("pivot", &RectTransform::pivot).field("anchoredPosition", &RectTransform::anchoredPosition);
  b.field("sizeDelta", &RectTransform::sizeDelta);
}

namespace ui {

Vec2 screenSize(const World* world) {
  if (!world) world = World::current();
  if (!world) return {1280.0f, 720.0f};
  return {static_cast<float>(world->screenWidth()), static_cast<float>(world->screenHeight())};
}

Canvas* rootCanvasOf(const SceneObject& object) {
  Canvas* top = nullptr;
  for (const SceneObject* o = &object; o; o = o->parent()) {
    // Overwriting on the way up leaves the outermost canvas, the same choice frameOf makes.
    if (auto* c = o->getComponent<Canvas>()) top = c;
  }
  return top;
}

ElementFrame childFrame(const ElementFrame& parent, const SceneObject& child) {
  const auto* rt = child.getComponent<RectTransform>();
  // A grouping node passes on the parent's frame unchanged, so its own scale and rotation have no
  // effect here.
  if (!rt) return parent;
  Vec2 psize = parent.rect.size();
  Vec2 amin = parent.rect.min + rt->anchorMin * psize;
  Vec2 amax = parent.rect.min + rt->anchorMax * psize;
  Vec2 size = (amax - amin) + rt->sizeDelta;
  // With a 1280x720 parent starting at 0,0 and default fields, both anchors land on (640, 360),
  // the size is 100x100 and the pivot sits at (640, 360).
  Vec2 pivotPos = amin + (amax - amin) * rt->pivot + rt->anchoredPosition;
  ElementFrame f;
  // The rectangle is measured from the pivot, so the origin is the point that scale and rotation
  // leave fixed; the default gives -50 to 50 on both axes.
  f.rect = {-rt->pivot * size, (Vec2(1.0f) - rt->pivot) * size};
  Vec3 s = child.localScale();
  // glm takes columns: the x axis, the y axis, then the translation.
  glm::mat3 local(s.x, 0, 0, 0, s.y, 0, pivotPos.x, pivotPos.y, 1);
  Quat q = child.localRotation();
  // Without rotation the off-diagonal terms stay exactly zero, which the axis-aligned tests
  // compare against with no tolerance.
  if (q.x != 0.0f || q.y != 0.0f || q.z != 0.0f) {
    float radians = glm::radians(eulerFromQuat(q).z);
    float c = std::cos(radians), sn = std::sin(radians);
    local = glm::mat3(c * s.x, sn * s.x, 0, -sn * s.y, c * s.y, 0, pivotPos.x, pivotPos.y, 1);
  }
  // The child's map applies first, then the parent's; swapping the factors would scale and turn
  // offsets wrongly.
  f.toScreen = parent.toScreen * local;
  return f;
}

ElementFrame frameOf(const SceneObject& object) {
  std::vector<const SceneObject*> chain;
  const Canvas* root = nullptr;
  std::size_t rootIndex = 0;
  for (const SceneObject* o = &object; o; o = o->parent()) {
    chain.push_back(o);
    if (auto* c = o->getComponent<Canvas>()) {
      root = c;
      rootIndex = chain.size() - 1;
    }
  }
  Vec2 screen = screenSize(object.world());
  ElementFrame f;
  std::size_t start;
  if (root) {
    f = root->rootFrame(screen);
    start = rootIndex;  // the canvas object itself is the root frame
  } else {
    f.rect = {Vec2(0.0f), screen};
    // With no canvas the topmost object is an ordinary child of the screen, so it goes through
    // childFrame too.
    start = chain.size();
  }
  // The chain runs from the object upwards, so it is walked backwards. For label, panel, canvas,
  // start is 2 and the panel is placed before the label.
  for (std::size_t i = start; i-- > 0;) f = childFrame(f, *chain[i]);
  return f;
}

UiRect screenRect(const SceneObject& object) { return frameOf(object).screenBounds(); }
bool containsScreenPoint(const SceneObject& object, const Vec2& screen) {
  return frameOf(object).containsScreenPoint(screen);
}

namespace {

void collectGraphics(SceneObject& o, const ElementFrame& frame, LaidOutCanvas& out,
                     std::vector<LayoutCache::Watch>* watches) {
  // Objects without graphics are watched as well, since their transform moves everything below
  // them.
  if (watches) watches->push_back(LayoutCache::watch(o));
  for (const auto& c : o.components()) {
    if (c->isDestroyed()) continue;
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) {
      const bool axisAligned = frame.toScreen[0][1] == 0.0f && frame.toScreen[1][0] == 0.0f;
      out.graphics.push_back({g, &o, frame, out.scale, frame.screenBounds(), axisAligned});
    }
  }
  for (SceneObject* child : o.children()) {
    if (!child->activeInHierarchy() || child->pendingDestroy()) continue;
    collectGraphics(*child, childFrame(frame, *child), out, watches);
  }
}

void findCanvases(SceneObject& o, const Vec2& screen, std::vector<LaidOutCanvas>& out,
                  std::vector<LayoutCache::Watch>* watches) {
  if (!o.activeInHierarchy() || o.pendingDestroy()) return;
  if (auto* canvas = o.getComponent<Canvas>()) {
    // A disabled canvas hides its whole tree (nested canvases draw with their root).
    if (!canvas->enabled()) return;
    LaidOutCanvas lc{canvas, canvas->scaleFor(screen), {}};
    // The canvas object's own RectTransform is not consulted; its graphics fill the root frame.
    collectGraphics(o, canvas->rootFrame(screen), lc, watches);
    out.push_back(std::move(lc));
    return;
  }
  for (SceneObject* child : o.children()) findCanvases(*child, screen, out, watches);
}

}  // namespace

std::vector<LaidOutCanvas> LayoutCache::layout(const World& world, std::vector<Watch>* watches) {
  std::vector<LaidOutCanvas> out;
  Vec2 screen = screenSize(&world);
  for (SceneObject* root : world.roots()) findCanvases(*root, screen, out, watches);
  // Stability matters: canvases with equal mode and sort order keep the hierarchy order
  // findCanvases produced.
  std::stable_sort(out.begin(), out.end(), [](const LaidOutCanvas& a, const LaidOutCanvas& b) {
    int ma = a.canvas->renderMode == CanvasRenderMode::ScreenSpaceOverlay ? 1 : 0;
    int mb = b.canvas->renderMode == CanvasRenderMode::ScreenSpaceOverlay ? 1 : 0;
    if (ma != mb) return ma < mb;
    return a.canvas->sortOrder < b.canvas->sortOrder;
  });
  return out;
}

std::vector<LaidOutCanvas> layoutWorld(const World& world) { return LayoutCache::layout(world, nullptr); }

LayoutCache::Watch LayoutCache::watch(const SceneObject& o) {
  const auto* rt = o.getComponent<RectTransform>();
  return {&o, rt, inputsOf(o, rt)};
}

std::array<float, 16> LayoutCache::inputsOf(const SceneObject& o, const RectTransform* rt) {
  std::array<float, 16> in{};
  std::size_t i = 0;
  if (rt) {
    for (const Vec2* v : {&rt->anchorMin, &rt->anchorMax, &rt->pivot, &rt->anchoredPosition, &rt->sizeDelta}) {
      in[i++] = v->x;
      in[i++] = v->y;
    }
  }
  // Scale and rotation always occupy slots 10 to 15; without a RectTransform the first ten stay
  // zero. Any new input childFrame reads must be added here, or changes to it would leave a stale
  // layout.
  i = 10;
  const Vec3 s = o.localScale();
  const Quat q = o.localRotation();
  for (float f : {s.x, s.y, q.x, q.y, q.z, q.w}) in[i++] = f;
  return in;
}

bool LayoutCache::stillValid(const World& world) const {
  // The structure version must be compared before the loops below, because the stored pointers are
  // only good while it is unchanged.
  if (!valid_ || world_ != &world || structure_ != world.structureVersion() || screen_ != screenSize(&world))
    return false;
  const Vec2 screen = screenSize(&world);
  for (const CanvasWatch& c : canvasWatches_) {
    if (!(c == CanvasWatch{c.canvas, c.canvas->scaleFor(screen), c.canvas->sortOrder,
                           static_cast<int>(c.canvas->renderMode)}))
      return false;
  }
  for (const Watch& w : watches_) {
    const auto now = inputsOf(*w.object, w.rect);
    // Bitwise: a NaN someone set still matches itself, and -0 differs from 0 harmlessly.
    if (std::memcmp(now.data(), w.inputs.data(), sizeof now) != 0) return false;  // NOLINT(bugprone-suspicious-memory-comparison)
  }
  return true;
}

const std::vector<LaidOutCanvas>& LayoutCache::get(const World& world) {
  if (stillValid(world)) return canvases_;
  // The layout pass appends to this list, so old entries, whose pointers may be stale, have to go
  // first.
  watches_.clear();
  canvases_ = layout(world, &watches_);
  canvasWatches_.clear();
  const Vec2 screen = screenSize(&world);
  for (const LaidOutCanvas& c : canvases_) {
    canvasWatches_.push_back(
        {c.canvas, c.canvas->scaleFor(screen), c.canvas->sortOrder, static_cast<int>(c.canvas->renderMode)});
  }
  world_ = &world;
  structure_ = world.structureVersion();
  screen_ = screen;
  valid_ = true;
  ++layouts_;
  // The reference is to the cache's own vector, so a later call that lays out again replaces its
  // contents.
  return canvases_;
}

}  // namespace ui
}  // namespace sr
