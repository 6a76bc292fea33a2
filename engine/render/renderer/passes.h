#pragma once
// The passes of one camera and what they share. A PassContext lives through
// one camera's passes: it binds programs (setting their camera uniforms once
// per camera), sets material uniforms, issues instanced draws, counts draw
// calls and triangles, and hands queued work to the rasteriser. The order
// the passes run in, and why, is written once above renderCamera
// (renderer.cpp); each pass is in a file of its own.
#include <cstddef>
#include <string>

#include <epoxy/gl.h>

#include "engine/core/world.h"
#include "engine/render/renderer/camera_view.h"
#include "engine/render/renderer/draw_batch.h"
#include "engine/render/renderer/frame_scene.h"
#include "engine/render/renderer/gpu_resources.h"
#include "engine/render/renderer/render_targets.h"

namespace sr::renderer {

// Work is handed to the driver every this many triangles: a software
// rasteriser starts drawing what it was handed while the rest is queued (a
// GPU driver takes the extra flushes in its stride).
constexpr std::size_t kFlushTriangles = 1500;

struct PassContext {
  GpuResources& gpu;
  const CameraView& view;
  const FrameScene& scene;
  FrameStats& stats;
  Program* bound = nullptr;  // the program in use, as far as the passes know
  std::size_t flushed = 0;   // the triangle count at the last flush

  // Binds `p`, or its point-light twin going through `lights` (those of the camera's that may
  // reach what is drawn with it); returns the one bound.
  Program* use(Program* p, LightMask lights = kAllLights);
  void setCameraUniforms(Program& p);
  void setMaterialUniforms(Program& p, const Material& m);
  // `count` instances of one visible item's mesh, from `instanceIndex` on.
  void drawInstances(const Visible& first, std::size_t instanceIndex, GLsizei count, LightMask lights = kAllLights);
  // Hands what was queued since the last flush to the rasteriser.
  void handOver();

 private:
  void pointInstances(GLintptr base);
  // The point-light loop's uniforms: the lights of `lights`, in order.
  void setLights(Program& p, LightMask lights);
};

// opaque_pass.cpp
void drawOpaquePass(const CameraBatch& b, PassContext& pass);
// sky_pass.cpp
void drawSkyPass(const Material& sky, PassContext& pass);
// transparent_pass.cpp
void takeRenderTextureWait(const CameraBatch& b, PassContext& pass);
void drawTransparentPass(const CameraBatch& b, PassContext& pass);
// overlay_pass.cpp: after every camera.
void presentView(const ScreenView& screen, GpuResources& gpu, int w, int h);
void drawOverlay(World& world, const std::string& readout, const std::string& notice);

}  // namespace sr::renderer
