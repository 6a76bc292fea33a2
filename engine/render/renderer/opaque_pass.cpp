// The opaque pass: the draw runs in the order culling and batching left them
// (rule 4 above renderCamera), flushed every kFlushTriangles; a run no point
// light reaches (culling and batching tell) draws with the program without the light loop.
#include <cstdint>

#include "engine/render/renderer/passes.h"

namespace sr::renderer {

void drawOpaquePass(const CameraBatch& b, PassContext& pass) {
  for (const Run& run : b.runs) {
    if (pass.stats.triangles - pass.flushed >= kFlushTriangles) pass.handOver();
    const Visible& first = b.opaque[run.first];
    const LightMask lit = run.lights;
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
