#pragma once
// Culling and batching: what one camera sees of the frame's scene, at the
// level of detail its size on the view asks for, sorted and cut into draw
// runs (instanced, or small meshes merged in world space), with the far-to-
// near list of see-through items and particle systems. Owns the scratch
// buffers the instance data and merged vertices are written to, and their upload.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/renderer/camera_view.h"
#include "engine/render/renderer/frame_scene.h"
#include "engine/render/renderer/gpu_resources.h"
#include "engine/render/renderer/render_targets.h"

namespace sr::renderer {

// An item as one camera draws it.
struct Visible {
  const DrawItem* item;
  const Mesh* mesh;  // the level of detail for this view
  GpuMesh* gpu;
  float distance;
  LightMask lights;  // the camera's point lights that can reach it
};

// What one camera draws far to near after the opaque pass: see-through items and particle systems.
struct Far {
  const Visible* item;
  const ParticleBatch* particles;
  float distance;
};

// Opaque items drawn with one call: instanced, or merged in world space.
struct Run {
  std::size_t first, count;  // into CameraBatch::opaque
  bool merged;
  std::size_t offset;  // merged: first index in the merged buffer; else first instance
  std::size_t indexCount;
  LightMask lights;  // the lights the point-light loop goes through: those that can reach some of it
};

// A camera's view, culled, sorted and cut into runs.
struct CameraBatch {
  std::vector<Visible> opaque, transparent;
  std::vector<Far> far;  // points into transparent
  std::vector<Run> runs;
  std::size_t transparentBase = 0;  // first instance of the far items
};

class Batcher {
 public:
  // Culls and batches for one camera; instance data and merged vertices are
  // written to the scratch buffers (upload sends them). Culled and visible
  // objects are counted in `stats`.
  CameraBatch cullAndBatch(Camera& cam, const ViewTarget& target, const CameraView& view, const FrameScene& scene,
                           GpuResources& gpu, FrameStats& stats);
  // Sends the view's instance data and merged vertices to the driver.
  void upload(GpuResources& gpu);

 private:
  // Appends a mesh in world space: every triangle facing the camera, or with `only`, just those
  // the lights in *only (and no others) can reach.
  void appendWorld(const Mesh& mesh, const Mat4& model, const glm::mat3& normal, const CameraView& view,
                   const LightMask* only = nullptr);
  // The distinct sets of lights reaching the mesh's triangles (facing or not).
  void triangleLightSets(const Mesh& mesh, const Mat4& model, const CameraView& view);
  std::vector<LightMask> lightSets;
  void pushInstance(const DrawItem& it);

  std::vector<float> instanceData;
  std::vector<Vertex> mergedVertices;
  std::vector<std::uint32_t> mergedIndices;
  std::vector<Vec3> worldScratch;
  std::vector<std::uint32_t> remap;
};

}  // namespace sr::renderer
