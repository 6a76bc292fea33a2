// After every camera: the present pass (the off-screen 3D view to the
// window, resolved and scaled) and the overlay pass (each live component's
// onOverlay and the frame-time readout, over everything).
#include <algorithm>
#include <string>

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

void drawOverlay(World& world, const std::string& readout, const std::string& notice) {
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
  if (!notice.empty()) {
    // On a dark strip of its own, so it reads over snow and sky alike; a line too wide for the
    // screen keeps its end (a path's file and folder) behind an ellipsis.
    constexpr float kFont = 20.0f, kPad = 10.0f;
    const auto screenW = static_cast<float>(world.screenWidth()), screenH = static_cast<float>(world.screenHeight());
    const float room = std::max(screenW - 4 * kPad, 40.0f);
    std::string text;
    std::size_t start = 0;
    while (start <= notice.size()) {
      std::size_t end = notice.find('\n', start);
      if (end == std::string::npos) end = notice.size();
      std::string line = notice.substr(start, end - start);
      if (overlay::textSize(line, kFont).x > room) {
        while (line.size() > 1 && overlay::textSize("..." + line, kFont).x > room) line.erase(0, 1);
        line = "..." + line;
      }
      text += (text.empty() ? "" : "\n") + line;
      start = end + 1;
    }
    const Vec2 size = overlay::textSize(text, kFont);
    const float w = std::min(size.x + 2 * kPad, screenW), h = size.y + 2 * kPad;
    const overlay::Rect strip{(screenW - w) * 0.5f, screenH - h - 24.0f, w, h};
    overlay::box(strip, Color(0.03f, 0.05f, 0.1f, 0.85f), 8.0f);
    overlay::TextStyle style;
    style.fontSize = kFont;
    style.alignment = overlay::TextAnchor::MiddleCenter;
    overlay::label(strip, text, style);
  }
  overlay::detail::endFrame();
}

}  // namespace sr::renderer
