#pragma once
// Render targets: the screen's off-screen 3D view (made when the quality
// preset renders at another scale or multisampled, presented by the present
// pass), binding a camera's target and viewport, and the reflection
// rectangles: the part of a render texture reflective water will read.
#include <cstdint>
#include <optional>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer/frame_scene.h"
#include "engine/render/renderer/gpu_resources.h"

namespace sr::renderer {

// The 3D view when it renders at another scale (the preset's, or the dynamic
// resolution's) or multisampled.
struct ScreenView {
  GLuint fbo = 0, color = 0, depth = 0, resolveFbo = 0;
  // The single-sampled image that reaches the window (a texture, scaled up by a draw), when scaled.
  GLuint scaledTexture = 0;
  int w = 0, h = 0, samples = -1;
  // The part of the buffers the 3D view draws (from the bottom-left corner): smaller than
  // w x h while the dynamic resolution scale is below the preset's.
  int vw = 0, vh = 0;
  bool offscreen = false;
  // Counts the buffers made: a picture kept in them is gone when this changes.
  std::uint64_t generation = 0;

  // Makes, remakes or drops the view for a window of w x h as the quality preset asks; `keep`
  // keeps it off screen even at the window's size, so that its picture lasts to the next frame.
  void prepare(int windowW, int windowH, bool keep = false);
  void free();
  void forget();
};

// Where a camera draws: the target's size, the viewport's height in pixels,
// and for a reflection texture the part the water reads.
struct ViewTarget {
  int width = 0, height = 0;
  GLsizei viewportHeight = 1;
  std::optional<Vec4> readRect;
  bool nothingRead = false;  // a reflection the water does not show at all
};

// Binds the camera's framebuffer, viewport and scissor (narrowed to the
// reflection rectangle when there is one).
ViewTarget bindTarget(World& world, Camera& cam, GpuResources& gpu, const ScreenView& screen,
                      const std::vector<DrawItem>& items);

// Where this frame will read a render texture, as (min u, min v, max u, max v),
// when its only readers are reflective water surfaces: they look it up at
// their own outline projected through "_ProjMatrix" (plus the ripples'
// offset and a filter tap), so the rest of it need not be drawn. Empty when
// it may be read anywhere, or is read nowhere the renderer can see.
std::optional<Vec4> reflectionReadRect(const RenderTexture& rt, int width, int height,
                                       const std::vector<DrawItem>& items);

// True when a material samples a live render texture: its first draw waits for
// all drawing queued before it.
bool readsRenderTexture(const Material& m);

}  // namespace sr::renderer
