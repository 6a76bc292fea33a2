// The sky pass: one full-view triangle at the far plane, drawn once the
// opaque work is flushed (rule 5 above renderCamera).
#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/render_settings.h"
#include "engine/render/renderer/passes.h"
#include "engine/render/renderer/shadow_pass.h"

namespace sr::renderer {

void drawSkyPass(const Material& sky, PassContext& pass) {
  Program& p = pass.gpu.programs["sky"];
  glUseProgram(p.id);
  // A ray per corner, scaled to one unit of view depth: so scaled, rays are linear in screen
  // position for any projection whose last row divides by depth (oblique mirror views included),
  // and the pixels interpolate three numbers instead of unprojecting two points each.
  Mat4 inv = glm::inverse(pass.view.viewProj);
  const Mat4& v = pass.view.view;
  Vec3 ahead = -Vec3(v[0][2], v[1][2], v[2][2]);  // the view's depth axis in the world
  const Vec2 corners[3] = {{-1.0f, -1.0f}, {3.0f, -1.0f}, {-1.0f, 3.0f}};
  Vec3 rays[3];
  for (int i = 0; i < 3; ++i) {
    Vec4 n = inv * Vec4(corners[i], -1.0f, 1.0f), f = inv * Vec4(corners[i], 1.0f, 1.0f);
    Vec3 d = Vec3(f) / f.w - Vec3(n) / n.w;
    float along = glm::dot(d, ahead);
    rays[i] = std::abs(along) > 1e-6f ? d / along : d;
  }
  glUniform3fv(p.loc("u_cornerRays"), 3, glm::value_ptr(rays[0]));
  float size = std::max(sky.getFloat("_SunSize"), 0.0f);
  glUniform2f(p.loc("u_sunEdge"), std::cos(size * 1.6f), std::cos(size));
  glUniform3fv(p.loc("u_sunDir"), 1, glm::value_ptr(pass.scene.sunDir));
  glUniform3fv(p.loc("u_sunColor"), 1, glm::value_ptr(pass.scene.sunColor));
  const RenderSettings& rs = RenderSettings::current();
  bool fog = rs.fog && pass.view.fog;
  glUniform3f(p.loc("u_fogColor"), rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
  glUniform1f(p.loc("u_skyFog"), fog ? 1.0f : 0.0f);
  // The clouds drift in game time (still while paused), wrapped in whole tiles of the noise to
  // keep precision without a jump.
  const double t = Time::time();
  auto wrap = [](double x) { return static_cast<float>(x - std::floor(x)); };
  glUniform2f(p.loc("u_cloudDrift"), wrap(t * 0.0031), wrap(t * 0.0012));
  p.lastMaterial = nullptr;
  pass.setMaterialUniforms(p, sky);
  // The material's own textures take the first units; the noise goes on one they never use.
  glActiveTexture(GL_TEXTURE0 + kCloudUnit);
  glBindTexture(GL_TEXTURE_2D, pass.gpu.cloudTex);
  glUniform1i(p.loc("u_clouds"), kCloudUnit);
  glActiveTexture(GL_TEXTURE0);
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
