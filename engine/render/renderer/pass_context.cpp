// What the passes share (see passes.h).
#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/render_settings.h"
#include "engine/render/renderer/passes.h"
#include "engine/render/renderer/shadow_pass.h"

namespace sr::renderer {

// The shadow twin is chosen first and the light twin is built from it, so a run can have both.
// Callers must go on with the returned program, since uniforms set next belong to that one.
Program* PassContext::use(Program* p, LightMask lights) {
  if (view.shadow) p = gpu.withShadows(*p);
  // One bit for each light the view has: three lights give (1 << 3) - 1 = 7. This cuts kAllLights
  // down to real lights, and to 0 when there are none, which keeps the program without the loop.
  const auto picked = static_cast<LightMask>((1u << std::min(view.lights.size(), std::size_t{kMaxLights})) - 1u);
  lights = static_cast<LightMask>(lights & picked);
  if (lights) p = gpu.withPointLights(*p);
  if (p != bound) {
    bound = p;
    glUseProgram(p->id);
    // Uniform calls write to the program in use, so this follows glUseProgram. It may also clear
    // lightsSet, so the light check comes after it.
    setCameraUniforms(*p);
  }
  if (lights && p->lightsSet != lights) setLights(*p, lights);
  return p;
}

// Packs the chosen lights without gaps, as the count tells the shader how many leading entries to
// read: a mask of binary 101 puts lights 0 and 2 in slots 0 and 1 with a count of 2.
void PassContext::setLights(Program& p, LightMask lights) {
  p.lightsSet = lights;
  Vec4 pos[kMaxLights];
  Vec3 col[kMaxLights];
  Vec4 spot[kMaxLights];
  int n = 0;
  for (std::size_t i = 0; i < view.lights.size() && i < std::size_t{kMaxLights}; ++i) {
    if (!(lights & (1u << i))) continue;
    const auto& l = view.lights[i];
    pos[n] = Vec4(l.pos, l.range);
    col[n] = l.color;
    spot[n] = l.spot;
    ++n;
  }
  glUniform1i(p.loc("u_lightCount"), n);
  if (n == 0) return;
  glUniform4fv(p.loc("u_lightPosRange"), n, glm::value_ptr(pos[0]));
  glUniform3fv(p.loc("u_lightColor"), n, glm::value_ptr(col[0]));
  glUniform4fv(p.loc("u_lightSpot"), n, glm::value_ptr(spot[0]));
}

// The material and object scale come from `first` alone, so every instance in the range must share
// them.
void PassContext::drawInstances(const Visible& first, std::size_t instanceIndex, GLsizei count, LightMask lights) {
  Program* p = use(first.item->program, lights);
  setMaterialUniforms(*p, *first.item->material);
  if (GLint l = p->loc("u_objectScale"); l >= 0) glUniform3fv(l, 1, glm::value_ptr(first.item->scale));
  glBindVertexArray(first.gpu->vao);
  // The pointers are recorded in the bound vertex array, so it is bound first. They are set again
  // for each draw because the offset differs: instance 10 starts at byte 10 * 25 * 4 = 1000.
  pointInstances(static_cast<GLintptr>(instanceIndex * kInstanceFloats * sizeof(float)));
  glDrawElementsInstanced(GL_TRIANGLES, first.gpu->count, GL_UNSIGNED_INT, nullptr, count);
  ++stats.drawCalls;
  stats.triangles += static_cast<std::size_t>(first.gpu->count / 3) * static_cast<std::size_t>(count);
}

void PassContext::handOver() {
  if (stats.triangles == flushed) return;
  glFlush();
  flushed = stats.triangles;
}

void PassContext::setCameraUniforms(Program& p) {
  // Each program takes the camera's values once per pass, however often it is bound again.
  // Clearing lastMaterial makes the next material send all its values.
  if (p.cameraPass == view.pass) return;
  p.cameraPass = view.pass;
  p.lastMaterial = nullptr;
  const RenderSettings& rs = RenderSettings::current();
  glUniformMatrix4fv(p.loc("u_viewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProj));
  glUniform3fv(p.loc("u_cameraPos"), 1, glm::value_ptr(view.position));
  glUniform3fv(p.loc("u_sunDir"), 1, glm::value_ptr(scene.sunDir));
  glUniform3fv(p.loc("u_sunColor"), 1, glm::value_ptr(scene.sunColor));
  Vec3 ambient(rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b);
  glUniform3fv(p.loc("u_ambient"), 1, glm::value_ptr(ambient));
  // The lights go with each run (setLights): each draws with those that reach it.
  p.lightsSet = 0;
  // Agrees with lightsSet at 0, so the first run with lights differs from it and sends its own.
  glUniform1i(p.loc("u_lightCount"), 0);
  if (view.shadow) {
    glUniformMatrix4fv(p.loc("u_shadowMatrix"), 1, GL_FALSE, glm::value_ptr(view.shadow->worldToMap));
    glUniform1f(p.loc("u_shadowOffset"), view.shadow->texelWorld);
    glUniform1f(p.loc("u_shadowTexel"), 1.0f / static_cast<float>(std::max(view.shadow->size(), 1)));
    glUniform1i(p.loc("u_shadowMap"), kShadowUnit);
  }
  // The fog curve of the mode (see fogFactor): exp(-x) = exp2(-x log2 e).
  constexpr float kLog2e = 1.4426950f;
  // The curve for no fog. It is uploaded as well, so a program does not keep the fog of an earlier
  // camera.
  Vec4 curve(0.0f, 0.0f, 0.0f, 1.0f);
  float linear = 0.0f;
  if (rs.fog && view.fog) {
    if (rs.fogMode == FogMode::Linear) {
      float span = std::max(rs.fogEndDistance - rs.fogStartDistance, 1e-4f);
      // The last two terms give z * d + w, 1 at the start distance and 0 at the end. For 50 to 150
      // they are -0.01 and 1.5, so a distance of 100 gives 0.5. The floor on the span avoids
      // dividing by zero when both distances are equal.
      curve = Vec4(0.0f, 0.0f, -1.0f / span, rs.fogEndDistance / span);
      linear = 1.0f;
    } else if (rs.fogMode == FogMode::Exponential) {
      curve.x = rs.fogDensity * kLog2e;
    } else {
      // Squared because this term goes with the squared distance: exp(-(density * d)^2).
      curve.y = rs.fogDensity * rs.fogDensity * kLog2e;
    }
  }
  glUniform4fv(p.loc("u_fogCurve"), 1, glm::value_ptr(curve));
  glUniform1f(p.loc("u_fogLinear"), linear);
  glUniform3f(p.loc("u_fogColor"), rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
  // Game time: ripples stand still while the game is paused.
  glUniform1f(p.loc("u_time"), static_cast<float>(Time::time()));
}

void PassContext::setMaterialUniforms(Program& p, const Material& m) {
  // Uniform values live in the program, but texture units are shared by every
  // program: another program's draw since this material was set may have
  // rebound them, so samplers are bound again even when the values are cached.
  bool cached = p.lastMaterial == &m && p.lastMaterialVersion == m.version();
  // Stored only after the comparison above has used the old values. The version catches edits to
  // the same material object.
  p.lastMaterial = &m;
  p.lastMaterialVersion = m.version();
  for (const MaterialUniform& u : p.material) {
    if (cached && u.type != GL_SAMPLER_2D) continue;
    switch (u.type) {
      case GL_FLOAT: glUniform1f(u.location, m.getFloat(u.name)); break;
      case GL_FLOAT_VEC4: {
        Vec4 v = m.getVector(u.name);
        glUniform4fv(u.location, 1, glm::value_ptr(v));
        break;
      }
      case GL_FLOAT_MAT4: {
        Mat4 v = m.getMatrix(u.name);
        glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(v));
        break;
      }
      case GL_SAMPLER_2D: {
        Texture* t = m.getTexture(u.name);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
        glBindTexture(GL_TEXTURE_2D, gpu.gpuTexture(t));
        break;
      }
      default: break;
    }
  }
  // Leaves unit 0 active, so a later bind that selects no unit does not replace one of this
  // material's textures.
  glActiveTexture(GL_TEXTURE0);
}

// One instance is 25 floats, 100 bytes: the model matrix in attributes 3 to 6, then the normal
// matrix in 7 to 9, whose last column starts at float 16 + 2 * 3 = 22. Only pointers are set here;
// the vertex array must already have these attributes enabled and advancing per instance.
void PassContext::pointInstances(GLintptr base) {
  glBindBuffer(GL_ARRAY_BUFFER, gpu.instanceBuffer);
  auto stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
  for (GLuint c = 0; c < 4; ++c) {
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + std::size_t{c} * 4 * sizeof(float)));
  }
  for (GLuint c = 0; c < 3; ++c) {
    glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + (16 + std::size_t{c} * 3) * sizeof(float)));
  }
}

}  // namespace sr::renderer
