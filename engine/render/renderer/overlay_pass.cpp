// After every camera: the present pass (the off-screen 3D view to the
// window, resolved and scaled) and the overlay pass (each live component's
// onOverlay and the frame-time readout, over everything).
#include "engine/render/overlay.h"
#include "engine/render/renderer/passes.h"

namespace sr::renderer {

void presentView(const ScreenView& screen, GpuResources& gpu, int w, int h) {
  if (!screen.offscreen) return;
  GLuint src = screen.fbo;
  if (screen.resolveFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screen.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screen.resolveFbo);
    glBlitFramebuffer(0, 0, screen.vw, screen.vh, 0, 0, screen.vw, screen.vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    src = screen.resolveFbo;
  }
  if (!screen.scaledTexture) {  // multisampled at the window's size: the resolve is the copy
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, screen.vw, screen.vh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return;
  }
  // Scaled up by one full-screen triangle fetching the nearest texel: a
  // software rasteriser does this far faster than a filtered blit.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  Program& p = gpu.programs["present"];
  glUseProgram(p.id);
  glUniform2f(p.loc("u_scale"), static_cast<float>(screen.vw) / static_cast<float>(w),
              static_cast<float>(screen.vh) / static_cast<float>(h));
  glUniform2i(p.loc("u_max"), screen.vw - 1, screen.vh - 1);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, screen.scaledTexture);
  glUniform1i(p.loc("u_image"), 0);
  glBindVertexArray(gpu.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void drawOverlay(World& world, const std::string& readout) {
  overlay::detail::beginFrame(world.screenWidth(), world.screenHeight());
  world.forEachComponent<Component>([](Component& c) {
    if (!c.isActiveAndEnabled()) return;
    World::guarded(&c, "onOverlay", [&c] { c.onOverlay(); });
  });
  if (!readout.empty()) {
    // Bottom left, in the margin under the on-screen controls: the top corners and the top
    // centre are where banners go.
    overlay::TextStyle style;
    style.fontSize = 18;
    style.alignment = overlay::TextAnchor::LowerLeft;
    style.color = Color(1.0f, 1.0f, 0.6f, 1.0f);
    const float w = static_cast<float>(world.screenWidth()), h = static_cast<float>(world.screenHeight());
    overlay::label({8, h - 26, w - 16, 24}, readout, style);
  }
  overlay::detail::endFrame();
}

}  // namespace sr::renderer
