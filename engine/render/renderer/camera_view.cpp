#include "engine/render/renderer/camera_view.h"

#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>

#include "engine/render/render_settings.h"

namespace sr::renderer {

void CameraView::set(Camera& cam) {
  fog = cam.fog;
  view = cam.worldToCameraMatrix();
  proj = cam.projectionMatrix();
  viewProj = proj * view;
  cameraToWorld = glm::inverse(view);
  position = Vec3(cameraToWorld[3]);
  if (!cam.hasExplicitWorldToCamera()) position = cam.object().position();
  ortho = proj[3][3] != 0.0f;
  forward = -glm::normalize(Vec3(cameraToWorld[2]));

  glFrontFace(Graphics::invertCulling ? GL_CW : GL_CCW);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

const Material* CameraView::clear(Camera& cam) const {
  const Material* sky = nullptr;
  if (cam.clearFlags == CameraClear::Skybox) {
    Skybox* own = cam.getComponent<Skybox>();
    if (own && own->isActiveAndEnabled() && own->material) sky = own->material.tryGet();
    else sky = RenderSettings::current().skybox.tryGet();
  }
  const Color& bg = cam.backgroundColor;
  switch (cam.clearFlags) {
    // Stencil is cleared with depth: they share a word, and a software
    // rasteriser clears the whole word as a fill but depth alone word by word.
    case CameraClear::Skybox:
      if (sky) {  // the sky covers every pixel nothing else does; a colour clear would be overwritten
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
      }
      [[fallthrough]];
    case CameraClear::SolidColor:
      glClearColor(bg.r, bg.g, bg.b, bg.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      break;
    case CameraClear::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); break;
    case CameraClear::Nothing: break;
  }
  return sky;
}

std::vector<PointLight> nearestLights(std::vector<PointLight> lights, const Vec3& eye, std::size_t slots) {
  // Stable, so lights that tie keep the scene's order and the picture does not flicker between them.
  std::stable_sort(lights.begin(), lights.end(), [&](const PointLight& a, const PointLight& b) {
    if (a.important != b.important) return a.important;
    return glm::length(a.pos - eye) - a.range < glm::length(b.pos - eye) - b.range;
  });
  if (lights.size() > slots) lights.resize(slots);
  return lights;
}

void CameraView::pickLights(const FrameScene& scene) {
  lights = nearestLights(scene.pointLights, position,
                         static_cast<std::size_t>(std::clamp(QualitySettings::current().maxPointLights, 0, kMaxLights)));
}

LightMask CameraView::reaching(const Vec3& centre, float radius) const {
  LightMask mask = 0;
  for (std::size_t i = 0; i < lights.size() && i < static_cast<std::size_t>(kMaxLights); ++i) {
    const PointLight& l = lights[i];
    const Vec3 v = centre - l.pos;
    const float reach = radius + l.range;
    if (glm::dot(v, v) >= reach * reach) continue;
    const float cosCone = l.spot.w;  // a spot's outer edge; -2 for a point light
    if (cosCone > 0.0f && cosCone < 1.0f) {
      // Distance from the centre to the cone's side, or less (behind the apex the apex is
      // nearer still): a sphere wholly outside the cone gets no light from it.
      const Vec3 axis = Vec3(l.spot);
      const float along = glm::dot(v, axis);
      const float across = glm::length(v - axis * along);
      const float sinCone = std::sqrt(1.0f - cosCone * cosCone);
      if (across * cosCone - along * sinCone > radius) continue;
    }
    mask = static_cast<LightMask>(mask | (1u << i));
  }
  return mask;
}

}  // namespace sr::renderer
