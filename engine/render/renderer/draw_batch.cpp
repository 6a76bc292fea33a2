#include "engine/render/renderer/draw_batch.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/render_settings.h"

namespace sr::renderer {

namespace {

constexpr std::size_t kMergeVertices = 300;  // meshes up to this size are merged per run instead of instanced
constexpr float kMinPixels = 1.0f;           // objects smaller than this on screen are skipped
constexpr std::uint32_t kUnused = ~0u;
// An item this large that a point light reaches (the ground, a road) is split by triangle into
// parts by the lights that can reach each, every part drawn with the light loop over just those
// (none: no loop): a street lamp lights a few metres of a ground hundreds of metres across, and
// the loop would otherwise run over every light for every pixel of it.
constexpr float kSplitRadius = 30.0f;

struct Frustum {
  std::array<Vec4, 6> planes;
  explicit Frustum(const Mat4& m) {
    // Rows of the view-projection matrix (glm is column-major).
    Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (auto& p : planes) {
      float len = glm::length(Vec3(p));
      if (len > 0) p /= len;
    }
  }
  bool sees(const Vec3& c, float r) const {
    for (const auto& p : planes) {
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    }
    return true;
  }
};

bool mergeable(const Visible& v) {
  return v.mesh->vertices.size() <= kMergeVertices && v.item->program->merged != nullptr;
}

}  // namespace

CameraBatch Batcher::cullAndBatch(Camera& cam, const ViewTarget& target, const CameraView& view,
                                  const FrameScene& scene, GpuResources& gpu, FrameStats& stats) {
  CameraBatch b;
  Mat4 cullMatrix = view.viewProj;
  if (target.readRect) {
    // The view volume narrowed to the read part: its rectangle mapped onto the whole clip square.
    const Vec4& rr = *target.readRect;
    Vec2 lo = Vec2(rr) * 2.0f - 1.0f, hi = Vec2(rr.z, rr.w) * 2.0f - 1.0f;
    Vec2 size = glm::max(hi - lo, Vec2(1e-6f));
    Mat4 narrow(1.0f);
    narrow[0][0] = 2.0f / size.x;
    narrow[1][1] = 2.0f / size.y;
    narrow[3][0] = -(lo.x + hi.x) / size.x;
    narrow[3][1] = -(lo.y + hi.y) / size.y;
    cullMatrix = narrow * view.viewProj;
  }
  Frustum frustum(cullMatrix);
  float pixelsPerUnit = std::abs(view.proj[1][1]) * 0.5f * static_cast<float>(target.viewportHeight);
  float lodBias = std::max(QualitySettings::current().lodBias, 0.01f);
  for (const DrawItem& it : scene.items) {
    if (!cam.drawsLayer(it.layer)) continue;
    if (!frustum.sees(it.center, it.radius)) {
      ++stats.culledObjects;
      continue;
    }
    float dist = glm::length(it.center - view.position);
    float pixels = 2.0f * it.radius * pixelsPerUnit / (view.ortho ? 1.0f : std::max(dist, 1e-3f));
    if (pixels < kMinPixels) {  // under a pixel across: it would only shimmer
      ++stats.culledObjects;
      continue;
    }
    ++stats.visibleObjects;
    const Mesh& m = it.mesh->lodFor(pixels * lodBias);
    GpuMesh* meshGpu = &m == it.mesh ? it.gpu : gpu.gpuMesh(m);
    (it.transparent ? b.transparent : b.opaque).push_back({&it, &m, meshGpu, dist, view.reaching(it.center, it.radius)});
  }
  // Runs by program, material and mesh; near to far inside each so depth testing rejects early.
  // Small meshes of one material merge whatever their mesh, so they sort by distance alone.
  std::sort(b.opaque.begin(), b.opaque.end(), [&](const Visible& x, const Visible& y) {
    if (x.item->program != y.item->program) return x.item->program < y.item->program;
    if (x.item->material != y.item->material) return x.item->material->id() < y.item->material->id();
    if (x.lights != y.lights) return x.lights < y.lights;
    bool mx = mergeable(x), my = mergeable(y);
    if (mx != my) return mx;
    if (!mx && x.mesh != y.mesh) return x.mesh->id() < y.mesh->id();
    return x.distance < y.distance;
  });
  for (const Visible& v : b.transparent) b.far.push_back({&v, nullptr, v.distance});
  for (const ParticleBatch& pb : scene.particleBatches) {
    if (!cam.particles || !cam.drawsLayer(pb.layer) || !frustum.sees(pb.center, pb.radius)) continue;
    b.far.push_back({nullptr, &pb, glm::length(pb.center - view.position)});
  }
  std::stable_sort(b.far.begin(), b.far.end(), [](const Far& x, const Far& y) { return x.distance > y.distance; });

  // Opaque runs: small meshes repeated in a run are put into world space here
  // and drawn as one mesh (software GL pays per instance); the others are
  // instanced. Water draws one at a time: it reads its own scale.
  std::vector<float>& data = instanceData;
  data.clear();
  mergedVertices.clear();
  mergedIndices.clear();
  for (std::size_t i = 0; i < b.opaque.size();) {
    const Visible& a = b.opaque[i];
    std::size_t j = i + 1;
    bool perObject = a.item->program->loc("u_objectScale") >= 0;
    if (a.lights && !perObject && a.item->program->merged && a.item->radius > kSplitRadius) {
      triangleLightSets(*a.mesh, a.item->model, view);
      for (LightMask part : lightSets) {
        std::size_t firstIndex = mergedIndices.size();
        appendWorld(*a.mesh, a.item->model, a.item->normal, view, &part);
        if (mergedIndices.size() > firstIndex)
          b.runs.push_back({i, 1, true, firstIndex, mergedIndices.size() - firstIndex, part});
      }
      ++i;
      continue;
    }
    bool merge = !perObject && mergeable(a);
    while (!perObject && j < b.opaque.size() && b.opaque[j].item->program == a.item->program &&
           b.opaque[j].item->material == a.item->material && b.opaque[j].lights == a.lights &&
           (merge ? mergeable(b.opaque[j]) : b.opaque[j].mesh == a.mesh)) {
      ++j;
    }
    merge = merge && j - i > 1;
    if (merge) {
      std::size_t firstIndex = mergedIndices.size();
      for (std::size_t k = i; k < j; ++k)
        appendWorld(*b.opaque[k].mesh, b.opaque[k].item->model, b.opaque[k].item->normal, view);
      b.runs.push_back({i, j - i, true, firstIndex, mergedIndices.size() - firstIndex, a.lights});
    } else {
      b.runs.push_back({i, j - i, false, data.size() / kInstanceFloats, 0, a.lights});
      for (std::size_t k = i; k < j; ++k) pushInstance(*b.opaque[k].item);
    }
    i = j;
  }
  // Runs go near to far by their nearest object, so that what is in front
  // (the water over the ground, say) fills the depth buffer first and hidden
  // pixels behind it are rejected before shading. Something the camera
  // stands inside (the ground, a terrain) counts as far as it reaches: its
  // centre says nothing of what it covers, and it lies under everything else.
  auto depthOrder = [&](const Run& run) {
    const Visible& v = b.opaque[run.first];
    return v.distance < v.item->radius ? v.item->radius : v.distance;
  };
  std::stable_sort(b.runs.begin(), b.runs.end(),
                   [&](const Run& x, const Run& y) { return depthOrder(x) < depthOrder(y); });
  // Except that runs sampling a render texture go first (rule 4 in renderer.cpp).
  std::stable_partition(b.runs.begin(), b.runs.end(),
                        [&](const Run& run) { return readsRenderTexture(*b.opaque[run.first].item->material); });
  b.transparentBase = data.size() / kInstanceFloats;
  for (const Far& f : b.far) {
    if (f.item) pushInstance(*f.item->item);
  }
  return b;
}

void Batcher::pushInstance(const DrawItem& it) {
  const float* m = glm::value_ptr(it.model);
  instanceData.insert(instanceData.end(), m, m + 16);
  const float* n = glm::value_ptr(it.normal);
  instanceData.insert(instanceData.end(), n, n + 9);
}

void Batcher::upload(GpuResources& gpu) {
  if (!instanceData.empty()) {
    auto bytes = static_cast<GLsizeiptr>(instanceData.size() * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, gpu.instanceBuffer);
    if (bytes > gpu.instanceCapacity) gpu.instanceCapacity = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, gpu.instanceCapacity, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instanceData.data());
  }
  if (!mergedIndices.empty()) {
    glBindVertexArray(gpu.mergedVao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.mergedVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mergedVertices.size() * sizeof(Vertex)),
                 mergedVertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mergedIndices.size() * sizeof(std::uint32_t)),
                 mergedIndices.data(), GL_STREAM_DRAW);
    glBindVertexArray(0);
  }
}

// Appends a mesh in world space, leaving out the triangles that face away
// from the camera (the rasteriser would cull them, but only after paying for
// their vertices) and the vertices only they use.
namespace {
// The lights that can reach a triangle (by the sphere around it).
LightMask triangleLights(const Vec3& a, const Vec3& b, const Vec3& c, const CameraView& view) {
  const Vec3 centre = (a + b + c) / 3.0f;
  const float radius = std::sqrt(
      std::max({glm::dot(a - centre, a - centre), glm::dot(b - centre, b - centre), glm::dot(c - centre, c - centre)}));
  return view.reaching(centre, radius);
}
}  // namespace

void Batcher::triangleLightSets(const Mesh& mesh, const Mat4& model, const CameraView& view) {
  lightSets.clear();
  worldScratch.resize(mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
    worldScratch[i] = Vec3(model * Vec4(mesh.vertices[i].position, 1.0f));
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    LightMask m = triangleLights(worldScratch[mesh.indices[t]], worldScratch[mesh.indices[t + 1]],
                                 worldScratch[mesh.indices[t + 2]], view);
    if (std::find(lightSets.begin(), lightSets.end(), m) == lightSets.end()) lightSets.push_back(m);
  }
  std::sort(lightSets.begin(), lightSets.end());
}

void Batcher::appendWorld(const Mesh& mesh, const Mat4& model, const glm::mat3& normal, const CameraView& view,
                          const LightMask* only) {
  worldScratch.resize(mesh.vertices.size());
  remap.assign(mesh.vertices.size(), kUnused);
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
    worldScratch[i] = Vec3(model * Vec4(mesh.vertices[i].position, 1.0f));
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const Vec3& a = worldScratch[mesh.indices[t]];
    Vec3 facing = glm::cross(worldScratch[mesh.indices[t + 1]] - a, worldScratch[mesh.indices[t + 2]] - a);
    Vec3 toEye = view.ortho ? -view.forward : view.position - a;
    if (glm::dot(facing, toEye) >= 0.0f) continue;  // left-handed world: front faces run clockwise
    if (only && triangleLights(a, worldScratch[mesh.indices[t + 1]], worldScratch[mesh.indices[t + 2]], view) != *only)
      continue;
    for (std::size_t k = 0; k < 3; ++k) {
      std::uint32_t src = mesh.indices[t + k];
      if (remap[src] == kUnused) {
        remap[src] = static_cast<std::uint32_t>(mergedVertices.size());
        const Vertex& v = mesh.vertices[src];
        mergedVertices.push_back({worldScratch[src], normal * v.normal, v.uv});
      }
      mergedIndices.push_back(remap[src]);
    }
  }
}

}  // namespace sr::renderer
