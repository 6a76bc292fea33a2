#pragma once
// The renderer: an engine module that draws every enabled camera at step 12
// (ascending depth; each camera's object gets onBeforeRender / onAfterRender
// around it), then opens the overlay frame and calls onOverlay on every live
// component. It also simulates particle systems at step 8, so it may be
// added headless: without a GL context its render() does nothing.
//
// Draw order per camera: clear (colour, depth or nothing), opaque geometry
// sorted by program, material and mesh (near to far inside a run) and drawn
// as one instanced call per run of equal mesh + material, then the sky
// (depth-tested at the far plane, so only uncovered pixels are shaded), then
// transparent geometry and particles back to front; opaque runs that sample
// a render texture go first. Objects outside the view
// volume or on layers the camera's culling mask leaves out are skipped.
//
// A camera rendering into a texture that only reflective water reads draws
// only the part the water looks up, found from the water materials'
// "_ProjMatrix" as it stands when that camera renders: set it before then
// (late update, or the mirror camera's onBeforeRender).
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/world.h"

namespace sr {

class RenderModule : public EngineModule {
 public:
  RenderModule();
  ~RenderModule() override;

  void motionPhase(double dt) override;
  // Gathers the frame's scene; true when what the cameras would draw differs
  // from the last frame drawn. While still frames are allowed and the cameras'
  // picture is unchanged, the overlay is built here (before the cameras, in
  // that frame only) and compared with the last one drawn.
  bool prepareRender() override;
  void render() override;

  struct Stats {
    int drawCalls = 0;
    int cameras = 0;
    int visibleObjects = 0;  // summed over cameras
    int culledObjects = 0;   // summed over cameras
    std::size_t triangles = 0;
    std::size_t particles = 0;
  };
  // Figures of the last rendered frame.
  const Stats& lastFrameStats() const;
  // True once GL resources were made; false before the first render or without a context.
  bool gpuReady() const;
  // The GL texture of `texture` (a render texture's colour target, made if need be),
  // for drawing it elsewhere; 0 before the GPU side is ready.
  unsigned glTexture(class Texture& texture);
  // A line drawn in the top-right corner over everything (the frame-time
  // readout); empty: none.
  void setReadout(std::string text) { readout_ = std::move(text); }
  // A short message near the bottom of the screen, over everything (where a
  // screenshot went); empty: none.
  void setNotice(std::string text) { notice_ = std::move(text); }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string readout_;
  std::string notice_;
};

std::shared_ptr<RenderModule> makeRenderModule();

}  // namespace sr
