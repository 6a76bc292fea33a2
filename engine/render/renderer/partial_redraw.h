#pragma once
// Redrawing part of a view. When the one camera drawing to the screen, its
// lights, sky and fog stay as they were and only some items moved or changed
// (a vehicle turning on a stand in a still room), the 3D view is kept off
// screen between frames and only the rectangle those items covered and now
// cover (with the ground their shadows may fall on) is drawn again, scissored;
// the rest of the picture is the last frame's, pixel for pixel. Anything else
// (the camera moving, particles, reflective water, another camera, a change of
// size or buffers) draws the whole view.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/renderer/frame_scene.h"

namespace sr::renderer {

// A rectangle of the view in pixels from its lower-left corner.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

class PartialRedraw {
 public:
  enum class Plan { Whole, Part, Nothing };

  // Whether the view should be kept off screen this frame so that it persists: it was steady
  // (only items changing) for the last frames.
  bool wantsKeptView() const { return steady_ >= kSteadyFrames; }

  // What this frame needs drawn: the whole view, the rectangle `part` of it, or nothing (what
  // the kept view holds is what would be drawn). `signature` covers everything but the items
  // (the cameras, lights, sky, fog and sizes); `kept` names the off-screen buffers the view
  // draws into (ScreenView::generation; 0: none, it draws to the window), a picture lasting
  // only while they do; `eligible` whether this frame's cameras and scene allow a part at all.
  // `patches` are the corners, four each, of what else is drawn where things stand (blob
  // shadows); `shadowMargin` how far past its geometric edge a soft shadow reaches, in metres.
  Plan plan(std::uint64_t signature, std::uint64_t kept, bool eligible, const Camera& cam, const FrameScene& scene,
            const std::vector<Vec3>& patches, float shadowMargin, int viewW, int viewH, PixelRect& part);
  // Forgets the last frame: the next one draws whole.
  void reset();

 private:
  static constexpr int kSteadyFrames = 2;
  struct ItemState {
    const Mesh* mesh;
    const Material* material;
    const void* program;
    int layer;
    bool transparent;
    std::uint64_t look;  // the mesh's, material's and textures' versions
    Mat4 model;
    PixelRect rect;  // what it (and its shadow) covered
    bool whole;      // it covered the view's edge or stood behind the eye: the whole view
  };
  std::vector<ItemState> last_, now_;
  std::vector<Vec3> corners_;
  std::vector<Vec3> lastPatches_;
  std::vector<PixelRect> lastPatchRects_, patchRects_;
  std::uint64_t signature_ = 0;
  std::uint64_t kept_ = 0;  // the buffers holding the last frame's picture (0: none)
  int steady_ = 0;
};

}  // namespace sr::renderer
