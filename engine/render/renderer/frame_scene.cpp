/*
 * Flattens the world into plain arrays: a renderer gives one draw item per usable material, and
 * each item draws the whole mesh. Programs are chosen and meshes uploaded on the way, so a GL
 * context must be current. Lights are sorted into one sun and a list of the rest, and particles
 * are packed as floats and sent in a single upload at the end. The arrays are cleared and refilled
 * on each call, so nothing from the last frame carries over.
 */
#include "engine/render/renderer/frame_scene.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"

namespace sr::renderer {

void FrameScene::gather(World& world, GpuResources& gpu, FrameStats& stats) {
  items.clear();
  const Texture* white = Assets::find<Texture>("White");
  world.forEachComponent<MeshRenderer>([&](MeshRenderer& r) {
    if (!r.isActiveAndEnabled()) return;
    MeshFilter* f = r.getComponent<MeshFilter>();
    if (!f) return;
    Mesh* mesh = f->mesh.tryGet();
    if (!mesh || mesh->indices.empty()) return;
    SceneObject& o = r.object();
    Mat4 model = o.localToWorld();
    Vec3 scale = o.lossyScale();
    Vec3 center = Vec3(model * Vec4(mesh->boundsCenter(), 1.0f));
    // The largest absolute scale keeps the bounding sphere around the mesh when it is stretched
    // unevenly or mirrored: scale (1, -3, 2) turns a radius of 2 into 6.
    float maxScale = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    GpuMesh* meshGpu = nullptr;
    for (const Ref<Material>& ref : r.materials) {
      Material* m = ref.tryGet();
      if (!m) continue;
      Shader* s = m->shader();
      const ShaderVariant* variant = s ? &s->activeVariant() : nullptr;
      // Declared outside the test below because `variant` may point to it until the item is
      // pushed.
      ShaderVariant fallback;
      if (!variant) variant = &fallback;
      Texture* tex = m->getTexture("_MainTex");
      Program* p = gpu.programFor(*variant, tex && tex != white);
      if (!p) continue;
      if (m->getFloat("_Glossiness") <= 0.0f) p = gpu.matte(*p);
      // Uploaded at the first material that has a program, so a renderer with none costs no
      // upload.
      if (!meshGpu) meshGpu = gpu.gpuMesh(*mesh);
      items.push_back({mesh, meshGpu, m, p, variant->transparent, model, glm::inverseTranspose(glm::mat3(model)),
                       center, mesh->boundsRadius() * maxScale, o.layer(), scale,
                       variant->reflective && variant->program == "water"});
    }
  });

  // Lights: the sun, and every other enabled light for the cameras to pick from.
  sunColor = Vec3(0.0f);
  sunDir = glm::normalize(Vec3(0.3f, -1.0f, 0.4f));
  pointLights.clear();
  Light* sun = RenderSettings::current().sun.tryGet();
  if (sun && !sun->isActiveAndEnabled()) sun = nullptr;
  Light* brightest = nullptr;
  world.forEachComponent<Light>([&](Light& l) {
    if (!l.isActiveAndEnabled()) return;
    if (l.type == LightType::Directional) {
      // The strict comparison lets the first of equally bright lights win. The winner is used only
      // if the settings name no enabled sun; other directional lights are dropped.
      if (!brightest || l.intensity > brightest->intensity) brightest = &l;
      return;
    }
    Vec3 c = Vec3(l.color.r, l.color.g, l.color.b) * std::max(l.intensity, 0.0f);
    // A spot angle of 60 stores cos 30, about 0.87. Other lights store -2, which is below any
    // cosine.
    float cosHalf =
        l.type == LightType::Spot ? std::cos(glm::radians(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f)) : -2.0f;
    pointLights.push_back(
        {l.object().position(), std::max(l.range, 0.01f), c, Vec4(l.object().forward(), cosHalf), l.important});
  });
  if (!sun) sun = brightest;
  if (sun) {
    sunDir = glm::normalize(sun->object().forward());
    sunColor = Vec3(sun->color.r, sun->color.g, sun->color.b) * std::max(sun->intensity, 0.0f);
  }

  // Particles: one upload of every live system for all cameras.
  particleBatches.clear();
  std::vector<float>& data = particleData;
  data.clear();
  world.forEachComponent<ParticleSystem>([&](ParticleSystem& ps) {
    if (!ps.isActiveAndEnabled() || ps.particleCount() == 0) return;
    auto settings = ps.settings();
    // The offset is taken before this system's floats are appended. A particle is five floats, so
    // after 10 particles the next batch starts at byte 200.
    ParticleBatch b{&ps,
                    static_cast<GLintptr>(data.size() * sizeof(float)),
                    static_cast<GLsizei>(ps.particleCount()),
                    ps.object().position(),
                    glm::length(settings.area) * 0.5f + 2.0f,
                    ps.object().layer(),
                    settings};
    for (const Particle& p : ps.particles()) {
      float t = p.age / std::max(p.lifetime, 1e-4f);
      // Fades in over the first sixth of the life and out over the last quarter: t = 0.1 gives
      // 0.6, t = 0.9 gives 0.4.
      float fade = std::clamp(std::min(t * 6.0f, (1.0f - t) * 4.0f), 0.0f, 1.0f);
      data.insert(data.end(), {p.position.x, p.position.y, p.position.z, p.size, fade});
    }
    particleBatches.push_back(b);
    stats.particles += ps.particleCount();
  });
  if (!data.empty()) {
    auto bytes = static_cast<GLsizeiptr>(data.size() * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, gpu.particleBuffer);
    if (bytes > gpu.particleCapacity) {
      gpu.particleCapacity = bytes * 2;
      glBufferData(GL_ARRAY_BUFFER, gpu.particleCapacity, nullptr, GL_STREAM_DRAW);
    } else {
      glBufferData(GL_ARRAY_BUFFER, gpu.particleCapacity, nullptr, GL_STREAM_DRAW);  // orphan the old contents
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data.data());
  }
}

}  // namespace sr::renderer
