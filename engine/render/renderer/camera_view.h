#pragma once
// One camera's view as its passes share it: the matrices, the lights it
// picked, the fixed-function state every pass starts from and the clear.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/renderer/frame_scene.h"

namespace sr::renderer {

constexpr int kMaxLights = 8;
// A set of the camera's picked lights, one bit each (by their place in CameraView::lights).
using LightMask = std::uint8_t;
constexpr LightMask kAllLights = 0xff;

struct ShadowMap;

// The lights a view draws with: the important ones first, then by how near their
// reach comes to the eye, at most `slots` of them.
std::vector<PointLight> nearestLights(std::vector<PointLight> lights, const Vec3& eye, std::size_t slots);

struct CameraView {
  // Counts camera passes through the frame: a program's camera uniforms are
  // set once per value.
  std::uint64_t pass = 0;
  Mat4 view{1.0f}, proj{1.0f}, viewProj{1.0f}, cameraToWorld{1.0f};
  bool fog = true;
  Vec3 position{0.0f};
  Vec3 forward{0.0f, 0.0f, -1.0f};
  bool ortho = false;
  std::vector<PointLight> lights;
  const ShadowMap* shadow = nullptr;  // the sun's map this view draws with, if any

  // The view matrices and the fixed-function state every pass starts from.
  void set(Camera& cam);
  // Clears as the camera asks; returns the sky material to draw after the opaque pass, if any.
  const Material* clear(Camera& cam) const;
  // The lights nearest this camera, as many as the quality preset allows.
  void pickLights(const FrameScene& scene);
  // The picked lights that can reach some point of a sphere: within its range, and for a spot
  // within its cone.
  LightMask reaching(const Vec3& centre, float radius) const;
};

}  // namespace sr::renderer
