// Redrawing part of a view (see partial_redraw.h).
#include "engine/render/renderer/partial_redraw.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "engine/core/frame_hash.h"

namespace sr::renderer {

namespace {

// A part larger than this share of the view draws whole: the scissor saves little there.
constexpr float kMostOfTheView = 0.6f;
// Pixels around a part: the rasteriser's coverage of an edge and a soft shadow's reach.
constexpr int kPad = 3;

// The texture versions are folded in beside the mesh's and material's, so repainting a texture
// changes the look of an item that stands still. A property whose texture is gone adds nothing to
// the hash.
std::uint64_t lookOf(const DrawItem& it) {
  FrameHash h;
  h.add(it.mesh->version());
  h.add(it.material->version());
  for (const Material::Property& p : it.material->properties()) {
    if (const auto* t = std::get_if<Ref<Texture>>(&p.value); t && t->tryGet()) h.add(t->tryGet()->version());
  }
  return h.value();
}

// Grows a box around projected points. The limits start inverted, so the first point replaces
// both.
struct Bounds {
  Vec2 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
  bool behind = false;
  void add(const Mat4& viewProj, const Vec3& p, Vec2 size) {
    Vec4 c = viewProj * Vec4(p, 1.0f);
    // A point level with or behind the eye has no usable projection: dividing by its w would
    // mirror it or throw it far away. One such point marks the whole box, and the mark is not
    // cleared.
    if (c.w <= 1e-3f) {
      behind = true;
      return;
    }
    // From clip space to pixels: x/w of 0.5 in a view 800 wide gives (0.25 + 0.5) * 800 = 600.
    Vec2 px = (Vec2(c) / c.w * 0.5f + 0.5f) * size;
    lo = glm::min(lo, px);
    hi = glm::max(hi, px);
  }
  // The pixels covered, padded, within the view.
  PixelRect rect(int viewW, int viewH) const {
    // Empty here does not mean out of sight, so callers must test `behind` as well.
    if (behind) return {};
    const int x0 = std::max(static_cast<int>(std::floor(lo.x)) - kPad, 0);
    const int y0 = std::max(static_cast<int>(std::floor(lo.y)) - kPad, 0);
    const int x1 = std::min(static_cast<int>(std::ceil(hi.x)) + kPad, viewW);
    const int y1 = std::min(static_cast<int>(std::ceil(hi.y)) + kPad, viewH);
    // A box beside the view comes out with no width: points from 810 to 820 in a view 800 wide
    // give x0 = 807 and x1 = 800, clamped to 0.
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
  }
};

// An empty rectangle is neutral; otherwise a default one at the origin would stretch every union
// to the view's corner.
PixelRect unite(const PixelRect& a, const PixelRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// With kept_ at 0 the next plan cannot match the last frame, and the steady count has to build up
// again.
void PartialRedraw::reset() {
  kept_ = 0;
  steady_ = 0;
  last_.clear();
}

// Compares this frame with the last, then stores it for the next whatever the outcome. `part` is
// written only for Plan::Part. An ineligible frame leaves no item states and kept_ at 0, so the
// frame after it draws whole too.
PartialRedraw::Plan PartialRedraw::plan(std::uint64_t signature, std::uint64_t kept, bool eligible, const Camera& cam,
                                        const FrameScene& scene, const std::vector<Vec3>& patches, float shadowMargin,
                                        int viewW, int viewH, PixelRect& part) {
  now_.clear();
  Plan result = Plan::Whole;
  const Vec2 size(static_cast<float>(viewW), static_cast<float>(viewH));
  if (eligible) {
    const Mat4 viewProj = cam.projectionMatrix() * cam.worldToCameraMatrix();
    // Each item by the corners of its mesh's box in the world. Shadows fall from it towards the
    // sun's direction down to the lowest thing in the scene, and a blob shadow straight under
    // it: both are in its rectangle.
    corners_.resize(scene.items.size() * 8);
    // The lowest corner of all items must be known before any shadow can be projected, hence two
    // loops with the world corners kept between them.
    float floorY = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < scene.items.size(); ++i) {
      const DrawItem& it = scene.items[i];
      const Vec3 lo = it.mesh->boundsMin(), hi = it.mesh->boundsMax();
      for (int c = 0; c < 8; ++c) {
        const Vec3 local((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
        const Vec3 world = Vec3(it.model * Vec4(local, 1.0f));
        corners_[i * 8 + static_cast<std::size_t>(c)] = world;
        floorY = std::min(floorY, world.y);
      }
    }
    const Vec3 sun = glm::length(scene.sunDir) > 0.0f ? glm::normalize(scene.sunDir) : Vec3(0.0f, -1.0f, 0.0f);
    now_.reserve(scene.items.size());
    for (std::size_t i = 0; i < scene.items.size(); ++i) {
      const DrawItem& it = scene.items[i];
      Bounds b;
      for (std::size_t c = i * 8; c < i * 8 + 8; ++c) {
        const Vec3& p = corners_[c];
        // The distance along the sun's ray to the floor: a corner 2 above it with sun.y = -0.5
        // travels 2 / 0.5 = 4. The 0.1 keeps a level or rising sun from dividing by zero, and 500
        // caps the long shadows of a low one.
        const float along = std::min(std::max(p.y - floorY, 0.0f) / std::max(-sun.y, 0.1f), 500.0f);
        b.add(viewProj, p, size);
        for (const Vec3& land : {p + sun * along, Vec3(p.x, floorY, p.z)}) {
          for (int k = 0; k < 4; ++k)
            b.add(viewProj, land + Vec3((k & 1) ? shadowMargin : -shadowMargin, 0.0f, (k & 2) ? shadowMargin : -shadowMargin),
                  size);
        }
      }
      now_.push_back({it.mesh, it.material, it.program, it.layer, it.transparent, lookOf(it), it.model,
                      b.rect(viewW, viewH), b.behind});
    }
    patchRects_.clear();
    // A patch with a corner behind the eye takes the full view as its rectangle, so once it moves
    // the area test below chooses the whole view.
    for (std::size_t i = 0; i + 3 < patches.size(); i += 4) {
      Bounds b;
      for (std::size_t k = i; k < i + 4; ++k) b.add(viewProj, patches[k], size);
      patchRects_.push_back(b.behind ? PixelRect{0, 0, viewW, viewH} : b.rect(viewW, viewH));
    }
    // The old picture counts only if it lies in the same buffers and was drawn under the same
    // signature.
    if (kept != 0 && kept == kept_ && signature == signature_ && now_.size() == last_.size()) {
      PixelRect dirty;
      bool whole = false;
      for (std::size_t i = 0; i < now_.size() && !whole; ++i) {
        const ItemState &a = last_[i], &n = now_[i];
        if (a.mesh != n.mesh || a.material != n.material || a.program != n.program || a.layer != n.layer ||
            a.transparent != n.transparent) {
          whole = true;  // the scene itself changed
          break;
        }
        if (a.look == n.look && a.model == n.model) continue;
        if (a.whole || n.whole) whole = true;
        // The old rectangle is needed as well as the new one, to repaint what the item has
        // uncovered.
        dirty = unite(dirty, unite(a.rect, n.rect));
      }
      if (patches.size() != lastPatches_.size()) whole = true;
      for (std::size_t i = 0; !whole && i < patchRects_.size(); ++i) {
        bool moved = false;
        for (std::size_t k = i * 4; k < i * 4 + 4; ++k) moved = moved || patches[k] != lastPatches_[k];
        if (moved) dirty = unite(dirty, unite(lastPatchRects_[i], patchRects_[i]));
      }
      if (!whole) {
        const double area = static_cast<double>(dirty.w) * static_cast<double>(dirty.h);
        // Also reached when items did change but both their rectangles lie outside the view.
        if (dirty.empty()) {
          result = Plan::Nothing;
        } else if (area <= kMostOfTheView * static_cast<double>(viewW) * static_cast<double>(viewH)) {
          result = Plan::Part;
          part = dirty;
        }
      }
    }
  }
  // Must run before signature_ is overwritten. Moving items do not break the count, nor does
  // drawing straight to the window, which is how wantsKeptView can come true before any buffers
  // are kept.
  steady_ = eligible && signature == signature_ ? steady_ + 1 : 0;
  signature_ = signature;
  last_.swap(now_);
  lastPatches_ = patches;
  lastPatchRects_.swap(patchRects_);
  kept_ = eligible ? kept : 0;
  return result;
}

}  // namespace sr::renderer
