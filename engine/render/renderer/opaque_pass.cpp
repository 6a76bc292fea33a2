// The opaque pass: the draw runs in the order culling and batching left them
// (rule 4 above renderCamera), flushed every kFlushTriangles; a run no point
// light reaches draws with the program without the light loop.
#include <cstdint>

#include "engine/render/renderer/passes.h"

namespace sr::renderer {

namespace {
// Whether any of the camera's point lights can reach an item of the run: the others draw
// without the per-pixel light loop.
bool lightsReach(const CameraBatch& b, const Run& run, const CameraView& view) {
  if (view.lights.empty()) return false;
  for (std::size_t i = run.first; i < run.first + run.count; ++i) {
    const DrawItem& item = *b.opaque[i].item;
    for (const PointLight& l : view.lights) {
      const float reach = item.radius + l.range;
      const Vec3 d = item.center - l.pos;
      if (glm::dot(d, d) < reach * reach) return true;
    }
  }
  return false;
}
}  // namespace

void drawOpaquePass(const CameraBatch& b, PassContext& pass) {
  for (const Run& run : b.runs) {
    if (pass.stats.triangles - pass.flushed >= kFlushTriangles) pass.handOver();
    const Visible& first = b.opaque[run.first];
    const bool lit = lightsReach(b, run, pass.view);
    if (!run.merged) {
      pass.drawInstances(first, run.offset, static_cast<GLsizei>(run.count), lit);
      continue;
    }
    Program* prog = pass.use(first.item->program->merged, lit);
    pass.setMaterialUniforms(*prog, *first.item->material);
    glBindVertexArray(pass.gpu.mergedVao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(run.offset * sizeof(std::uint32_t)));
    ++pass.stats.drawCalls;
    pass.stats.triangles += run.indexCount / 3;
  }
  pass.handOver();
}

}  // namespace sr::renderer
