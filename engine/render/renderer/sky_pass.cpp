// The sky pass: one full-view triangle at the far plane, drawn once the
// opaque work is flushed (rule 5 above renderCamera).
#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/renderer/passes.h"

namespace sr::renderer {

void drawSkyPass(const Material& sky, PassContext& pass) {
  Program& p = pass.gpu.programs["sky"];
  glUseProgram(p.id);
  Mat4 inv = glm::inverse(pass.view.viewProj);
  glUniformMatrix4fv(p.loc("u_invViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
  float size = std::max(sky.getFloat("_SunSize"), 0.0f);
  glUniform2f(p.loc("u_sunEdge"), std::cos(size * 1.6f), std::cos(size));
  glUniform3fv(p.loc("u_sunDir"), 1, glm::value_ptr(pass.scene.sunDir));
  glUniform3fv(p.loc("u_sunColor"), 1, glm::value_ptr(pass.scene.sunColor));
  p.lastMaterial = nullptr;
  pass.setMaterialUniforms(p, sky);
  // Depth-tested at the far plane after the opaque pass: only uncovered pixels are shaded.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(pass.gpu.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++pass.stats.drawCalls;
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  pass.bound = nullptr;
}

}  // namespace sr::renderer
