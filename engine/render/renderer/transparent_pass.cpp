// The transparent pass: see-through items and particle systems far to near,
// blended, without depth writes (rule 6 above renderCamera), and the early
// wait a see-through reader of a render texture takes (rule 3).
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/renderer/passes.h"

namespace sr::renderer {

// Rule 3: a see-through reader of a render texture (transparent water)
// draws last, and its wait for that texture would then cover the whole
// view; a zero-area triangle with its program and material takes it now.
void takeRenderTextureWait(const CameraBatch& b, PassContext& pass) {
  for (const Far& f : b.far) {
    if (!f.item || !readsRenderTexture(*f.item->item->material)) continue;
    Program* p = pass.use(f.item->item->program);
    pass.setMaterialUniforms(*p, *f.item->item->material);
    glBindVertexArray(pass.gpu.emptyVao);  // every attribute at its constant default: one point, three times
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++pass.stats.drawCalls;
    break;
  }
}

namespace {

void drawParticles(const ParticleBatch& b, PassContext& pass) {
  Program& p = pass.gpu.programs["particles"];
  glUseProgram(p.id);
  pass.setCameraUniforms(p);
  Mat4 camToWorld = glm::inverse(pass.view.view);
  Vec3 right = glm::normalize(Vec3(camToWorld[0])), up = glm::normalize(Vec3(camToWorld[1]));
  Vec3 forward = -glm::normalize(Vec3(camToWorld[2]));
  glUniform3fv(p.loc("u_camRight"), 1, glm::value_ptr(right));
  glUniform3fv(p.loc("u_camUp"), 1, glm::value_ptr(up));
  glUniform3fv(p.loc("u_camForward"), 1, glm::value_ptr(forward));
  bool streak = b.system->preset == ParticlePreset::Rain;
  Vec3 fall = Vec3(0, -b.settings.speed, 0) + b.system->wind;
  Vec3 stretch = fall * 0.05f;
  glUniform3fv(p.loc("u_stretch"), 1, glm::value_ptr(stretch));
  glUniform1i(p.loc("u_streak"), streak ? 1 : 0);
  const Color& c = b.settings.color;
  glUniform4f(p.loc("u_color"), c.r, c.g, c.b, c.a);
  glBindVertexArray(pass.gpu.particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, pass.gpu.particleBuffer);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(b.offset));
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                        reinterpret_cast<void*>(b.offset + 4 * sizeof(float)));
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, b.count);
  ++pass.stats.drawCalls;
}

}  // namespace

void drawTransparentPass(const CameraBatch& b, PassContext& pass) {
  if (b.far.empty()) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  std::size_t index = b.transparentBase;
  for (const Far& f : b.far) {
    if (f.item) {
      pass.drawInstances(*f.item, index++, 1);
    } else {
      glDisable(GL_CULL_FACE);
      drawParticles(*f.particles, pass);
      pass.bound = nullptr;
      glEnable(GL_CULL_FACE);
    }
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace sr::renderer
