// The sun's shadow map and the blob shadows that stand in for it (see shadow_pass.h).
#include "engine/render/renderer/shadow_pass.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer/camera_view.h"

namespace sr::renderer {

namespace {

// Casters larger than this (ground, roads, terrain tiles) only receive: they
// would fill the map with work and shadow nothing but themselves.
constexpr float kMaxCasterRadius = 15.0f;
// How far towards the sun, beyond the fitted sphere, casters are still drawn (a roof or a tree
// outside the view shading the road inside it).
constexpr float kSunward = 40.0f;
// Blob shadows fade out towards this distance from the camera.
constexpr float kBlobReach = 70.0f;
// At 12 bytes a position this holds the merged upload to about 4.8 MB. The caster loop stops at
// the first item that would pass it, so items later in the scene's order then cast nothing.
constexpr std::size_t kMaxCasterVertices = 400000;

// Positions arrive already in world space, so there is no model matrix and one draw covers casters
// with different transforms.
constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_viewProj;
void main() { gl_Position = u_viewProj * vec4(a_position, 1.0); }
)";
constexpr const char* kDepthFragment = R"(
void main() {}
)";

// The third component of a_uvFade is the distance fade; the first two run from -1 to 1 across the
// patch.
constexpr const char* kBlobVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_uvFade;
uniform mat4 u_viewProj;
out vec3 v_uvFade;
void main() {
  v_uvFade = a_uvFade;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";
// Darkness depends on the distance r from the patch's centre: alpha is 0.5 times the fade up to r
// = 0.3, half of that at r = 0.65, and zero from r = 1 on. The quad's corners lie at r = 1.41, so
// its square outline never shows.
constexpr const char* kBlobFragment = R"(
in vec3 v_uvFade;
out vec4 o_color;
void main() {
  float r = length(v_uvFade.xy);
  o_color = vec4(0.0, 0.0, 0.0, (1.0 - smoothstep(0.3, 1.0, r)) * 0.5 * v_uvFade.z);
}
)";

// Returns 0 after logging when the program does not build; the callers then set failed_, so the
// error is not logged again every frame.
GLuint build(const char* vertex, const char* fragment, const char* what) {
  std::string error;
  GLuint p = gl::buildProgram(std::string(glsl::kHeader) + vertex, std::string(glsl::kHeader) + fragment, error);
  if (!p) Log::error(std::string("render: program ") + what + ": " + error);
  return p;
}

}  // namespace

// The program and buffers are made once, the texture and framebuffer again whenever the size
// changes. A failure is remembered in failed_ and ends later attempts until forget() clears it.
bool ShadowMap::prepare(int size) {
  if (failed_) return false;
  if (!depthProgram_) {
    depthProgram_ = build(kDepthVertex, kDepthFragment, "shadow_depth");
    if (!depthProgram_) {
      failed_ = true;
      return false;
    }
    depthViewProj_ = glGetUniformLocation(depthProgram_, "u_viewProj");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array remembers this element buffer, so render() gets it back by binding vao_
    // alone before it uploads indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    glBindVertexArray(0);
  }
  if (size_ == size && fbo_) return true;
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (depth) glDeleteTextures(1, &depth);
  size_ = size;
  glGenTextures(1, &depth);
  glBindTexture(GL_TEXTURE_2D, depth);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Filtered comparison: four texels weighed per lookup, the soft edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // With comparison on, a lookup returns how much of the reference depth is less than or equal to
  // the stored depth, 1 meaning lit, instead of the depth itself.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  // Past the map's edge nothing is in shadow.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  // A border depth of 1 is the farthest there is, so the less-or-equal comparison passes outside
  // the map.
  const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  // There is no colour attachment, so the framebuffer must not name one for drawing or reading, or
  // it can count as incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    Log::error("render: the shadow map's frame buffer is incomplete; shadows are off");
    failed_ = true;
  }
  return complete;
}

// Fits the map to the view, gathers casters on the CPU, then draws them in one call. When it
// returns true, worldToMap, texelWorld and depth describe this frame; when false they may still
// hold an earlier frame's values.
bool ShadowMap::render(Camera& cam, const FrameScene& scene, FrameStats& stats) {
  const QualityPreset& q = QualitySettings::current();
  if (q.shadowMapSize <= 0 || q.shadowDistance <= 0.0f) return false;
  if (cam.orthographic || cam.targetTexture || glm::length(scene.sunColor) <= 0.0f) return false;
  if (!prepare(std::clamp(q.shadowMapSize, 64, 4096))) return false;

  // The view's slice out to the shadow distance and a sphere around it: its
  // size does not change as the camera turns, so the map's texels stay put.
  Mat4 view = cam.worldToCameraMatrix();
  Mat4 toWorld = glm::inverse(view);
  Mat4 invProj = glm::inverse(cam.projectionMatrix());
  float nearD = std::max(cam.nearClipPlane, 0.01f);
  // The upper bound is raised to at least nearD + 1 because std::clamp needs its bounds in order.
  // With near 0.3 and a shadow distance of 50, a far plane at 1000 gives 50 and a far plane at 30
  // gives 30.
  float farD = std::clamp(q.shadowDistance, nearD + 1.0f, std::max(cam.farClipPlane, nearD + 1.0f));
  Vec3 corners[8];
  Vec3 center(0.0f);
  for (int i = 0; i < 4; ++i) {
    // The two low bits of i choose the screen corner: 0 is (-1,-1), 1 is (1,-1), 2 is (-1,1) and 3
    // is (1,1). Each ray is taken at the far plane and rescaled, so one unprojection yields both
    // the near and the far corner.
    Vec4 r = invProj * Vec4((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, 1.0f, 1.0f);
    Vec3 dir = Vec3(r) / r.w;
    dir /= std::max(-dir.z, 1e-5f);  // one unit of view depth
    corners[i] = Vec3(toWorld * Vec4(dir * nearD, 1.0f));
    corners[i + 4] = Vec3(toWorld * Vec4(dir * farD, 1.0f));
  }
  for (const Vec3& c : corners) center += c * 0.125f;
  float radius = 0.0f;
  for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - center));
  // Rounding up to whole metres absorbs small floating-point differences between frames, which
  // would otherwise change the texel size: 43.2 and 43.3 both become 44.
  radius = std::ceil(radius);

  Vec3 dir = glm::normalize(scene.sunDir);
  // lookAt breaks down when the up vector is parallel to the view direction, so a sun almost
  // overhead uses the z axis instead.
  Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // The eye stands this far back along the light, and the depth range ends at the sphere's far
  // side. A radius of 44 puts the eye 84 away and the far plane at 128.
  float back = radius + kSunward;
  Mat4 lightView = glm::lookAt(center - dir * back, center, up);
  Mat4 lightProj = glm::ortho(-radius, radius, -radius, radius, 0.0f, back + radius);
  Mat4 viewProj = lightProj * lightView;
  // Whole texels only: the map slides in texel steps as the camera moves, and edges do not crawl.
  Vec4 origin = viewProj * Vec4(0, 0, 0, 1);
  float half = static_cast<float>(size_) * 0.5f;
  Vec2 texel(origin.x * half, origin.y * half);
  // The world origin's position in texels is rounded, and the difference goes back into clip
  // units. At size 2048, half is 1024, so an x of 102.7 texels shifts the map by 0.3 / 1024. The
  // projection is orthographic, so w is 1 and needs no divide.
  Vec2 snap = (glm::round(texel) - texel) / half;
  viewProj = glm::translate(Mat4(1.0f), Vec3(snap, 0.0f)) * viewProj;
  texelWorld = 2.0f * radius / static_cast<float>(size_);
  // Clip space runs from -1 to 1: halving and then adding 0.5 gives the 0..1 range used for both
  // texture coordinates and depth.
  worldToMap = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f)) * viewProj;

  // Casters: the faces turned away from the sun (the lit side of a solid
  // then never shadows itself), merged in world space.
  positions_.clear();
  indices_.clear();
  for (const DrawItem& it : scene.items) {
    if (it.transparent || !it.program || !it.program->shadesLights) continue;
    if (it.program->fragmentSource == glsl::kWaterFragment || it.radius > kMaxCasterRadius) continue;
    Vec4 c = viewProj * Vec4(it.center, 1.0f);
    // The caster's radius in clip units, for a sphere test against the map's box. The depth range
    // is longer than the sphere is wide, so the same margin is generous in z and drops nothing
    // that reaches the box.
    float r = it.radius / radius;
    if (std::abs(c.x) > 1.0f + r || std::abs(c.y) > 1.0f + r || c.z > 1.0f + r || c.z < -1.0f - r) continue;
    // The level of detail is asked for by the caster's diameter in map texels, not its size on
    // screen.
    const Mesh& m = it.mesh->lodFor(2.0f * it.radius / texelWorld);
    if (positions_.size() + m.vertices.size() > kMaxCasterVertices) break;
    auto base = static_cast<std::uint32_t>(positions_.size());
    for (const Vertex& v : m.vertices) positions_.push_back(Vec3(it.model * Vec4(v.position, 1.0f)));
    // A mirroring transform reverses the triangles' winding, which would turn every normal inside
    // out and keep the wrong faces.
    float mirrored = glm::determinant(glm::mat3(it.model)) < 0.0f ? -1.0f : 1.0f;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      std::uint32_t a = m.indices[t], b = m.indices[t + 1], d = m.indices[t + 2];
      const Vec3& pa = positions_[base + a];
      Vec3 n = glm::cross(positions_[base + b] - pa, positions_[base + d] - pa) * mirrored;
      if (glm::dot(n, dir) < 0.0f) continue;  // faces the sun
      indices_.insert(indices_.end(), {base + a, base + b, base + d});
    }
  }

  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size_, size_);
  // The scissor rectangle would limit the clear as well as the draw, and the clear below also
  // needs depth writes on.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // Cleared even when nothing casts, so that last frame's shadows do not stay in the map.
  glClear(GL_DEPTH_BUFFER_BIT);
  if (!indices_.empty()) {
    // A little slope-scaled offset for faces seen edge-on from the sun.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depthProgram_);
    glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions_.size() * sizeof(Vec3)), positions_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)),
                 indices_.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++stats.drawCalls;
    stats.triangles += indices_.size() / 3;
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glFlush();  // the rasteriser draws the map while the view is culled and batched
  // The viewport is left at the map's size, so whoever draws next must set its own target and
  // viewport.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

// Builds every patch in world space as two triangles and draws them together. failed_ is shared
// with prepare(), so a failure there stops the patches too.
void ShadowMap::drawBlobs(World& world, const CameraView& view, FrameStats& stats) {
  if (view.ortho || failed_) return;
  blobVerts_.clear();
  world.forEachComponent<BlobShadow>([&](BlobShadow& b) {
    if (!b.isActiveAndEnabled()) return;
    SceneObject& o = b.object();
    float fade = 1.0f - glm::length(o.position() - view.position) / kBlobReach;
    if (fade <= 0.0f) return;
    // Full strength holds for the first two thirds of the reach, about 47 metres, then falls in a
    // straight line: at 60 metres it is 3 * (1 - 60/70), about 0.43.
    fade = std::min(fade * 3.0f, 1.0f);
    Mat4 model = o.localToWorld();
    Vec2 h = b.size * 0.5f;
    const Vec2 uv[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const Vec2& c : uv) {
      // The same -1..1 pair places the corner and serves as its texture coordinate. The corner is
      // placed in the object's own space, so the patch turns and scales with it.
      Vec3 p = Vec3(model * Vec4(b.offset.x + c.x * h.x, b.height, b.offset.y + c.y * h.y, 1.0f));
      // Six floats a vertex: the attribute strides below and the division by 6 for the count
      // depend on this layout.
      blobVerts_.insert(blobVerts_.end(), {p.x, p.y, p.z, c.x, c.y, fade});
    }
  });
  if (blobVerts_.empty()) return;
  if (!blobProgram_) {
    blobProgram_ = build(kBlobVertex, kBlobFragment, "blob_shadow");
    if (!blobProgram_) {
      failed_ = true;
      return;
    }
    blobViewProj_ = glGetUniformLocation(blobProgram_, "u_viewProj");
    glGenVertexArrays(1, &blobVao_);
    glGenBuffers(1, &blobVbo_);
    glBindVertexArray(blobVao_);
    glBindBuffer(GL_ARRAY_BUFFER, blobVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
  }
  glUseProgram(blobProgram_);
  glUniformMatrix4fv(blobViewProj_, 1, GL_FALSE, glm::value_ptr(view.viewProj));
  glBindVertexArray(blobVao_);
  glBindBuffer(GL_ARRAY_BUFFER, blobVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobVerts_.size() * sizeof(float)), blobVerts_.data(),
               GL_STREAM_DRAW);
  // Over the ground it lies on, without writing depth; both sides (a patch may be mirrored).
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // A negative offset pulls the patch towards the camera in depth, so it wins against the ground
  // in the same plane.
  glPolygonOffset(-1.0f, -4.0f);
  auto count = static_cast<GLsizei>(blobVerts_.size() / 6);
  glDrawArrays(GL_TRIANGLES, 0, count);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
  ++stats.drawCalls;
  stats.triangles += static_cast<std::size_t>(count / 3);
}

// Needs the GL context that made these objects to be current. Deleting the name 0 is ignored, so
// vertex arrays and buffers go without a check.
void ShadowMap::release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (depth) glDeleteTextures(1, &depth);
  if (depthProgram_) glDeleteProgram(depthProgram_);
  if (blobProgram_) glDeleteProgram(blobProgram_);
  GLuint vaos[] = {vao_, blobVao_};
  glDeleteVertexArrays(2, vaos);
  GLuint buffers[] = {vbo_, ibo_, blobVbo_};
  glDeleteBuffers(3, buffers);
  forget();
}

// Drops the names without any GL call, for when the objects are already gone. Clearing failed_ and
// the programs lets the next frame build everything again.
void ShadowMap::forget() {
  fbo_ = depth = depthProgram_ = blobProgram_ = vao_ = vbo_ = ibo_ = blobVao_ = blobVbo_ = 0;
  size_ = 0;
  failed_ = false;
}

}  // namespace sr::renderer
