#pragma once
// The frame's scene, gathered once before the first camera and shared by all
// of them: every mesh renderer's draw items with the program each material
// picks, the sun and the other lights, and the live particle systems (their
// particles uploaded in one buffer for every camera).
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine/render/renderer/gpu_resources.h"

namespace sr::renderer {

using FrameStats = RenderModule::Stats;

struct DrawItem {
  const Mesh* mesh;
  GpuMesh* gpu;
  const Material* material;
  Program* program;
  bool transparent;
  Mat4 model;
  glm::mat3 normal;
  Vec3 center;
  float radius;
  int layer;
  Vec3 scale;
  bool reflective;  // the water variant that samples "_ReflectionTex" through "_ProjMatrix"
};

struct ParticleBatch {
  const ParticleSystem* system;
  GLintptr offset;  // bytes into the particle buffer
  GLsizei count;
  Vec3 center;
  float radius;
  int layer;
  ParticleSystem::Settings settings;
};

struct PointLight {
  Vec3 pos;
  float range;
  Vec3 color;
  Vec4 spot;
  bool important = false;
};

struct FrameScene {
  std::vector<DrawItem> items;
  std::vector<ParticleBatch> particleBatches;
  Vec3 sunDir{0, -1, 0};
  Vec3 sunColor{0.0f};
  std::vector<PointLight> pointLights;

  // Collects the frame's items, lights and particles; meshes and particles
  // reach the GPU here (counted in `stats`).
  void gather(World& world, GpuResources& gpu, FrameStats& stats);

 private:
  std::vector<float> particleData;
};

}  // namespace sr::renderer
