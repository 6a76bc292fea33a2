#include "engine/render/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/overlay.h"
#include "engine/render/particles.h"
#include "engine/render/render_settings.h"

namespace sr {

namespace {

constexpr int kMaxLights = 8;
constexpr GLuint kInstanceFloats = 16 + 9;  // model matrix + normal matrix
constexpr std::size_t kMergeVertices = 300;  // meshes up to this size are merged per run instead of instanced
constexpr float kMinPixels = 1.0f;           // objects smaller than this on screen are skipped
// Work is handed to the driver every this many triangles: a software
// rasteriser starts drawing what it was handed while the rest is queued (a
// GPU driver takes the extra flushes in its stride).
constexpr std::size_t kFlushTriangles = 1500;

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  std::uint64_t version = 0;
  std::weak_ptr<const Object> owner;
};

struct GpuTexture {
  GLuint tex = 0;
  std::uint64_t version = 0;
  std::weak_ptr<const Object> owner;
};

struct GpuTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0;
  std::weak_ptr<const Object> owner;
};

struct MaterialUniform {
  std::string name;
  GLenum type;
  GLint location;
  GLint unit;  // samplers
};

struct Program {
  GLuint id = 0;
  Program* merged = nullptr;  // the same program for runs merged in world space
  std::unordered_map<std::string, GLint> locations;
  std::vector<MaterialUniform> material;
  std::uint64_t cameraPass = 0;
  const Material* lastMaterial = nullptr;
  std::uint64_t lastMaterialVersion = 0;
  GLint loc(const char* name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint l = glGetUniformLocation(id, name);
    locations.emplace(name, l);
    return l;
  }
};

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

// An item as one camera draws it.
struct Visible {
  const DrawItem* item;
  const Mesh* mesh;  // the level of detail for this view
  GpuMesh* gpu;
  float distance;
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
};

// A camera's view, culled, sorted and cut into runs.
struct CameraBatch {
  std::vector<Visible> opaque, transparent;
  std::vector<Far> far;  // points into transparent
  std::vector<Run> runs;
  std::size_t transparentBase = 0;  // first instance of the far items
};

// Where a camera draws: the target's size, the viewport's height in pixels,
// and for a reflection texture the part the water reads.
struct ViewTarget {
  int width = 0, height = 0;
  GLsizei viewportHeight = 1;
  std::optional<Vec4> readRect;
  bool nothingRead = false;  // a reflection the water does not show at all
};

// The program bound and the triangle count at the last flush, through one camera's passes.
struct PassState {
  Program* bound;
  std::size_t flushed;
};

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

// Position, normal and texture coordinates of the bound array buffer, as Vertex lays them out.
void pointVertexLayout() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
}

}  // namespace

struct RenderModule::Impl {
  bool ready = false;
  void* context = nullptr;        // the GL context the resources belong to
  void* failedContext = nullptr;  // a context init already failed on
  bool warnedNoContext = false;
  Stats stats, building;
  std::unordered_map<std::string, Program> programs;
  std::unordered_map<ObjectId, GpuMesh> meshes;
  std::unordered_map<ObjectId, GpuTexture> textures;
  std::unordered_map<ObjectId, GpuTarget> targets;
  GLuint emptyVao = 0;
  GLuint instanceBuffer = 0;
  GLsizeiptr instanceCapacity = 0;
  GLuint particleVao = 0, particleCorners = 0, particleBuffer = 0;
  GLsizeiptr particleCapacity = 0;
  GLuint whiteTex = 0;
  // The 3D view when it renders at another scale or multisampled.
  GLuint screenFbo = 0, screenColor = 0, screenDepth = 0, resolveFbo = 0;
  // The single-sampled image that reaches the window (a texture, scaled up by a draw), when scaled.
  GLuint scaledTexture = 0;
  int screenW = 0, screenH = 0, screenSamples = -1;
  bool screenOffscreen = false;
  std::uint64_t cameraPass = 0;
  std::uint64_t frame = 0;

  std::vector<DrawItem> items;
  std::vector<ParticleBatch> particleBatches;
  std::vector<float> instanceData;
  GLuint mergedVao = 0, mergedVbo = 0, mergedIbo = 0;
  std::vector<Vertex> mergedVertices;
  std::vector<std::uint32_t> mergedIndices;
  std::vector<Vec3> worldScratch;
  std::vector<std::uint32_t> remap;
  static constexpr std::uint32_t kUnused = ~0u;

  // Per-frame light set.
  Vec3 sunDir{0, -1, 0};
  Vec3 sunColor{0.0f};
  struct PointLight {
    Vec3 pos;
    float range;
    Vec3 color;
    Vec4 spot;
  };
  std::vector<PointLight> pointLights;
  std::vector<PointLight> cameraLights;

  // Per-camera state.
  Mat4 view{1.0f}, proj{1.0f}, viewProj{1.0f}, cameraToWorld{1.0f};
  bool cameraFog = true;
  Vec3 cameraPos{0.0f};
  Vec3 viewForward{0.0f, 0.0f, -1.0f};
  bool orthoView = false;

  ~Impl() { release(); }

  // Forgets GPU objects without deleting them (their context is gone).
  void forget() {
    programs.clear();
    meshes.clear();
    textures.clear();
    targets.clear();
    emptyVao = instanceBuffer = particleVao = particleCorners = particleBuffer = whiteTex = 0;
    mergedVao = mergedVbo = mergedIbo = 0;
    instanceCapacity = particleCapacity = 0;
    screenFbo = screenColor = screenDepth = resolveFbo = scaledTexture = 0;
    screenW = screenH = 0;
    screenSamples = -1;
    screenOffscreen = false;
    ready = false;
  }

  void release() {
    if (!ready) return;
    if (SDL_GL_GetCurrentContext() != context) {
      forget();
      return;
    }
    for (auto& [id, m] : meshes) freeMesh(m);
    for (auto& [id, t] : textures) glDeleteTextures(1, &t.tex);
    for (auto& [id, t] : targets) freeTarget(t);
    for (auto& [name, p] : programs) glDeleteProgram(p.id);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &mergedVao);
    GLuint merged[] = {mergedVbo, mergedIbo};
    glDeleteBuffers(2, merged);
    glDeleteVertexArrays(1, &particleVao);
    GLuint buffers[] = {instanceBuffer, particleCorners, particleBuffer};
    glDeleteBuffers(3, buffers);
    glDeleteTextures(1, &whiteTex);
    freeScreen();
    forget();
  }

  static void freeMesh(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  static void freeTarget(GpuTarget& t) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
    t = GpuTarget{};
  }
  void freeScreen() {
    glDeleteFramebuffers(1, &screenFbo);
    glDeleteRenderbuffers(1, &screenColor);
    glDeleteTextures(1, &scaledTexture);
    glDeleteRenderbuffers(1, &screenDepth);
    glDeleteFramebuffers(1, &resolveFbo);
    screenFbo = screenColor = screenDepth = resolveFbo = scaledTexture = 0;
    screenW = screenH = 0;
    screenSamples = -1;
  }

  // --- set-up ---

  Program* build(const std::string& name, const char* vertex, const char* fragment, const std::string& defines,
                 bool lit) {
    std::string vs = std::string(glsl::kHeader) + defines + vertex;
    std::string fs = std::string(glsl::kHeader) + defines + (lit ? glsl::kLightingFragment : "") + fragment;
    std::string error;
    GLuint p = gl::buildProgram(vs, fs, error);
    if (!p) {
      Log::error("render: program " + name + ": " + error);
      return nullptr;
    }
    Program prog;
    prog.id = p;
    GLint count = 0;
    glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
    GLint unit = 0;
    glUseProgram(p);
    for (GLint i = 0; i < count; ++i) {
      char nameBuf[128];
      GLsizei len = 0;
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(p, static_cast<GLuint>(i), sizeof nameBuf, &len, &size, &type, nameBuf);
      if (nameBuf[0] != '_') continue;
      MaterialUniform u{nameBuf, type, glGetUniformLocation(p, nameBuf), -1};
      if (type == GL_SAMPLER_2D) {
        u.unit = unit++;
        glUniform1i(u.location, u.unit);
      }
      prog.material.push_back(u);
    }
    glUseProgram(0);
    return &(programs[name] = std::move(prog));
  }

  bool init() {
    context = SDL_GL_GetCurrentContext();
    if (epoxy_gl_version() < 33) {
      Log::error("render: OpenGL 3.3 is needed, this context offers " + std::to_string(epoxy_gl_version()));
      return false;
    }
    struct Def {
      const char* name;
      const char* vs;
      const char* fs;
      const char* defines;
      bool lit;
      bool mergedTwin = false;  // also built for opaque runs merged in world space
    };
    const Def defs[] = {
        {"standard", glsl::kMeshVertex, glsl::kStandardFragment, "", true, true},
        {"standard_t", glsl::kMeshVertex, glsl::kStandardFragment, "#define TRANSPARENT\n", true},
        {"unlit", glsl::kMeshVertex, glsl::kStandardFragment, "#define UNLIT\n", true, true},
        {"unlit_t", glsl::kMeshVertex, glsl::kStandardFragment, "#define UNLIT\n#define TRANSPARENT\n", true},
        {"standard_x", glsl::kMeshVertex, glsl::kStandardFragment, "#define TEXTURED\n", true, true},
        {"standard_t_x", glsl::kMeshVertex, glsl::kStandardFragment, "#define TEXTURED\n#define TRANSPARENT\n", true},
        {"unlit_x", glsl::kMeshVertex, glsl::kStandardFragment, "#define TEXTURED\n#define UNLIT\n", true, true},
        {"unlit_t_x", glsl::kMeshVertex, glsl::kStandardFragment, "#define TEXTURED\n#define UNLIT\n#define TRANSPARENT\n",
         true},
        {"water", glsl::kMeshVertex, glsl::kWaterFragment, "", true},
        {"water_t", glsl::kMeshVertex, glsl::kWaterFragment, "#define TRANSPARENT\n", true},
        {"water_r", glsl::kMeshVertex, glsl::kWaterFragment, "#define REFLECTIVE\n", true},
        {"water_t_r", glsl::kMeshVertex, glsl::kWaterFragment, "#define TRANSPARENT\n#define REFLECTIVE\n", true},
        {"sky", glsl::kSkyVertex, glsl::kSkyFragment, "", false},
        {"present", glsl::kPresentVertex, glsl::kPresentFragment, "", false},
        {"particles", glsl::kParticleVertex, glsl::kParticleFragment, "", true},
    };
    for (const Def& d : defs) {
      if (!build(d.name, d.vs, d.fs, d.defines, d.lit)) return false;
      if (d.mergedTwin && !build(std::string(d.name) + "_m", d.vs, d.fs, std::string(d.defines) + "#define MERGED\n", d.lit))
        return false;
    }
    for (auto& [name, prog] : programs) {
      auto twin = programs.find(name + "_m");
      if (twin != programs.end()) prog.merged = &twin->second;
    }
    glGenVertexArrays(1, &emptyVao);
    // Merged runs: world-space vertices, no instance arrays.
    glGenVertexArrays(1, &mergedVao);
    glGenBuffers(1, &mergedVbo);
    glGenBuffers(1, &mergedIbo);
    glBindVertexArray(mergedVao);
    glBindBuffer(GL_ARRAY_BUFFER, mergedVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mergedIbo);
    pointVertexLayout();
    glBindVertexArray(0);
    glGenBuffers(1, &instanceBuffer);
    // Particles: one quad of corners, instanced.
    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleCorners);
    glGenBuffers(1, &particleBuffer);
    glBindVertexArray(particleVao);
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex);
    glBindTexture(GL_TEXTURE_2D, whiteTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    ready = true;
    return true;
  }

  // --- GPU copies of assets ---

  GpuMesh* gpuMesh(const Mesh& mesh) {
    GpuMesh& g = meshes[mesh.id()];
    if (g.vao && g.version == mesh.version()) return &g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
    }
    g.owner = mesh.weak_from_this();
    g.version = mesh.version();
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)), mesh.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    pointVertexLayout();
    for (GLuint a = 3; a < 10; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(mesh.indices.size());
    return &g;
  }

  GpuTarget* gpuTarget(const RenderTexture& rt) {
    GpuTarget& t = targets[rt.id()];
    if (t.fbo && t.w == rt.width() && t.h == rt.height()) return &t;
    if (t.fbo) freeTarget(t);
    t.owner = rt.weak_from_this();
    t.w = rt.width();
    t.h = rt.height();
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (rt.depthBits() > 0) {
      glGenRenderbuffers(1, &t.depth);
      glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
      // 24-bit depth comes with stencil: see the clear in renderCamera.
      bool deep = rt.depthBits() > 16;
      glRenderbufferStorage(GL_RENDERBUFFER, deep ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16, t.w, t.h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, deep ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                t.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::error("render: render texture \"" + rt.name() + "\" cannot be made");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return &t;
  }

  GLuint gpuTexture(Texture* tex) {
    if (!tex || tex->isDestroyed()) return whiteTex;
    if (tex->isRenderTexture()) {
      auto* rt = static_cast<RenderTexture*>(tex);
      return gpuTarget(*rt)->color;
    }
    GpuTexture& g = textures[tex->id()];
    if (g.tex && g.version == tex->version()) return g.tex;
    std::size_t need = static_cast<std::size_t>(tex->width()) * static_cast<std::size_t>(tex->height()) * 4;
    if (tex->pixels.size() < need) return whiteTex;  // edited to a wrong size: draw plain rather than read past it
    if (!g.tex) glGenTextures(1, &g.tex);
    g.owner = tex->weak_from_this();
    g.version = tex->version();
    glBindTexture(GL_TEXTURE_2D, g.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, tex->pixels.data());
    GLint wrap = tex->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (tex->smooth) {
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return g.tex;
  }

  // Frees GPU copies of assets that are gone.
  void sweep() {
    auto gone = [](const std::weak_ptr<const Object>& w) {
      auto p = w.lock();
      return !p || p->isDestroyed();
    };
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (gone(it->second.owner)) {
        freeMesh(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (gone(it->second.owner)) {
        glDeleteTextures(1, &it->second.tex);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = targets.begin(); it != targets.end();) {
      if (gone(it->second.owner)) {
        freeTarget(it->second);
        it = targets.erase(it);
      } else {
        ++it;
      }
    }
  }

  // --- the screen's 3D view ---

  void prepareScreen(int w, int h) {
    const QualityPreset& q = QualitySettings::buffers();
    int samples = std::max(q.msaaSamples, 0);
    if (samples > 0) {
      GLint maxSamples = 0;
      glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
      samples = std::min(samples, static_cast<int>(maxSamples));
    }
    int sw = std::max(1, static_cast<int>(static_cast<float>(w) * std::clamp(q.renderScale, 0.25f, 2.0f) + 0.5f));
    int sh = std::max(1, static_cast<int>(static_cast<float>(h) * std::clamp(q.renderScale, 0.25f, 2.0f) + 0.5f));
    screenOffscreen = samples > 0 || sw != w || sh != h;
    if (!screenOffscreen) {
      if (screenFbo) freeScreen();
      return;
    }
    if (screenFbo && sw == screenW && sh == screenH && samples == screenSamples) return;
    freeScreen();
    screenW = sw;
    screenH = sh;
    screenSamples = samples;
    glGenFramebuffers(1, &screenFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    bool scaled = sw != w || sh != h;
    auto makeScaledTexture = [&] {
      glGenTextures(1, &scaledTexture);
      glBindTexture(GL_TEXTURE_2D, scaledTexture);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sw, sh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glBindTexture(GL_TEXTURE_2D, 0);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scaledTexture, 0);
    };
    if (samples == 0 && scaled) {
      makeScaledTexture();
    } else {
      glGenRenderbuffers(1, &screenColor);
      glBindRenderbuffer(GL_RENDERBUFFER, screenColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, sw, sh);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenColor);
    }
    glGenRenderbuffers(1, &screenDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, screenDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, sw, sh);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, screenDepth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (samples > 0 && (sw != w || sh != h)) {
      // Multisampled buffers resolve at their own size; the present draw scales the result.
      glGenFramebuffers(1, &resolveFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
      makeScaledTexture();
      ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      Log::error("render: the off-screen view cannot be made; drawing straight to the window");
      freeScreen();
      screenOffscreen = false;
    }
  }

  void presentScreen(int w, int h) {
    if (!screenOffscreen) return;
    GLuint src = screenFbo;
    if (resolveFbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
      glBlitFramebuffer(0, 0, screenW, screenH, 0, 0, screenW, screenH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      src = resolveFbo;
    }
    if (!scaledTexture) {  // multisampled at the window's size: the resolve is the copy
      glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, screenW, screenH, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return;
    }
    // Scaled up by one full-screen triangle fetching the nearest texel: a
    // software rasteriser does this far faster than a filtered blit.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    Program& p = programs["present"];
    glUseProgram(p.id);
    glUniform2f(p.loc("u_scale"), static_cast<float>(screenW) / static_cast<float>(w),
                static_cast<float>(screenH) / static_cast<float>(h));
    glUniform2i(p.loc("u_max"), screenW - 1, screenH - 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scaledTexture);
    glUniform1i(p.loc("u_image"), 0);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  // --- per frame ---

  // `textured`: the material's main texture is a real one, so the program that samples it is picked.
  Program* programFor(const ShaderVariant& v, bool textured) {
    std::string key = v.program;
    if (v.transparent) key += "_t";
    if (v.reflective && v.program == "water") key += "_r";
    if (textured && (v.program == "standard" || v.program == "unlit")) key += "_x";
    auto it = programs.find(key);
    if (it != programs.end()) return &it->second;
    it = programs.find(v.transparent ? "standard_t" : "standard");
    return it == programs.end() ? nullptr : &it->second;
  }

  void gather(World& world) {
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
      float maxScale = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
      GpuMesh* gpu = nullptr;
      for (const Ref<Material>& ref : r.materials) {
        Material* m = ref.tryGet();
        if (!m) continue;
        Shader* s = m->shader();
        const ShaderVariant* variant = s ? &s->activeVariant() : nullptr;
        ShaderVariant fallback;
        if (!variant) variant = &fallback;
        Texture* tex = m->getTexture("_MainTex");
        Program* p = programFor(*variant, tex && tex != white);
        if (!p) continue;
        if (!gpu) gpu = gpuMesh(*mesh);
        items.push_back({mesh, gpu, m, p, variant->transparent, model, glm::inverseTranspose(glm::mat3(model)), center,
                         mesh->boundsRadius() * maxScale, o.layer(), scale,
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
        if (!brightest || l.intensity > brightest->intensity) brightest = &l;
        return;
      }
      Vec3 c = Vec3(l.color.r, l.color.g, l.color.b) * std::max(l.intensity, 0.0f);
      float cosHalf = l.type == LightType::Spot ? std::cos(glm::radians(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f)) : -2.0f;
      pointLights.push_back({l.object().position(), std::max(l.range, 0.01f), c, Vec4(l.object().forward(), cosHalf)});
    });
    if (!sun) sun = brightest;
    if (sun) {
      sunDir = glm::normalize(sun->object().forward());
      sunColor = Vec3(sun->color.r, sun->color.g, sun->color.b) * std::max(sun->intensity, 0.0f);
    }

    // Particles: one upload of every live system for all cameras.
    particleBatches.clear();
    std::vector<float>& data = instanceData;
    data.clear();
    world.forEachComponent<ParticleSystem>([&](ParticleSystem& ps) {
      if (!ps.isActiveAndEnabled() || ps.particleCount() == 0) return;
      auto settings = ps.settings();
      ParticleBatch b{&ps, static_cast<GLintptr>(data.size() * sizeof(float)), static_cast<GLsizei>(ps.particleCount()),
                      ps.object().position(), glm::length(settings.area) * 0.5f + 2.0f, ps.object().layer(), settings};
      for (const Particle& p : ps.particles()) {
        float t = p.age / std::max(p.lifetime, 1e-4f);
        float fade = std::clamp(std::min(t * 6.0f, (1.0f - t) * 4.0f), 0.0f, 1.0f);
        data.insert(data.end(), {p.position.x, p.position.y, p.position.z, p.size, fade});
      }
      particleBatches.push_back(b);
      building.particles += ps.particleCount();
    });
    if (!data.empty()) {
      auto bytes = static_cast<GLsizeiptr>(data.size() * sizeof(float));
      glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
      if (bytes > particleCapacity) {
        particleCapacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, particleCapacity, nullptr, GL_STREAM_DRAW);
      } else {
        glBufferData(GL_ARRAY_BUFFER, particleCapacity, nullptr, GL_STREAM_DRAW);  // orphan the old contents
      }
      glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data.data());
    }
  }

  void setCameraUniforms(Program& p) {
    if (p.cameraPass == cameraPass) return;
    p.cameraPass = cameraPass;
    p.lastMaterial = nullptr;
    const RenderSettings& rs = RenderSettings::current();
    glUniformMatrix4fv(p.loc("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(p.loc("u_cameraPos"), 1, glm::value_ptr(cameraPos));
    glUniform3fv(p.loc("u_sunDir"), 1, glm::value_ptr(sunDir));
    glUniform3fv(p.loc("u_sunColor"), 1, glm::value_ptr(sunColor));
    Vec3 ambient(rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b);
    glUniform3fv(p.loc("u_ambient"), 1, glm::value_ptr(ambient));
    int n = static_cast<int>(cameraLights.size());
    glUniform1i(p.loc("u_lightCount"), n);
    if (n > 0) {
      Vec4 pos[kMaxLights];
      Vec3 col[kMaxLights];
      Vec4 spot[kMaxLights];
      for (int i = 0; i < n; ++i) {
        const auto& l = cameraLights[static_cast<std::size_t>(i)];
        pos[i] = Vec4(l.pos, l.range);
        col[i] = l.color;
        spot[i] = l.spot;
      }
      glUniform4fv(p.loc("u_lightPosRange"), n, glm::value_ptr(pos[0]));
      glUniform3fv(p.loc("u_lightColor"), n, glm::value_ptr(col[0]));
      glUniform4fv(p.loc("u_lightSpot"), n, glm::value_ptr(spot[0]));
    }
    int mode = 0;
    if (rs.fog && cameraFog) mode = rs.fogMode == FogMode::Linear ? 1 : rs.fogMode == FogMode::Exponential ? 2 : 3;
    glUniform1i(p.loc("u_fogMode"), mode);
    glUniform3f(p.loc("u_fogParams"), rs.fogDensity, rs.fogStartDistance, rs.fogEndDistance);
    glUniform3f(p.loc("u_fogColor"), rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
    // Game time: ripples stand still while the game is paused.
    glUniform1f(p.loc("u_time"), static_cast<float>(Time::time()));
  }

  void setMaterialUniforms(Program& p, const Material& m) {
    // Uniform values live in the program, but texture units are shared by every
    // program: another program's draw since this material was set may have
    // rebound them, so samplers are bound again even when the values are cached.
    bool cached = p.lastMaterial == &m && p.lastMaterialVersion == m.version();
    p.lastMaterial = &m;
    p.lastMaterialVersion = m.version();
    for (const MaterialUniform& u : p.material) {
      if (cached && u.type != GL_SAMPLER_2D) continue;
      switch (u.type) {
        case GL_FLOAT:
          glUniform1f(u.location, m.getFloat(u.name));
          break;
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
          glBindTexture(GL_TEXTURE_2D, gpuTexture(t));
          break;
        }
        default:
          break;
      }
    }
    glActiveTexture(GL_TEXTURE0);
  }

  // Appends a mesh in world space, leaving out the triangles that face away
  // from the camera (the rasteriser would cull them, but only after paying for
  // their vertices) and the vertices only they use.
  void appendWorld(const Mesh& mesh, const Mat4& model, const glm::mat3& normal) {
    worldScratch.resize(mesh.vertices.size());
    remap.assign(mesh.vertices.size(), kUnused);
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) worldScratch[i] = Vec3(model * Vec4(mesh.vertices[i].position, 1.0f));
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
      const Vec3& a = worldScratch[mesh.indices[t]];
      Vec3 facing = glm::cross(worldScratch[mesh.indices[t + 1]] - a, worldScratch[mesh.indices[t + 2]] - a);
      Vec3 toEye = orthoView ? -viewForward : cameraPos - a;
      if (glm::dot(facing, toEye) >= 0.0f) continue;  // left-handed world: front faces run clockwise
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

  void pointInstances(GLintptr base) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    auto stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
    for (GLuint c = 0; c < 4; ++c) {
      glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
    }
    for (GLuint c = 0; c < 3; ++c) {
      glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + (16 + c * 3) * sizeof(float)));
    }
  }

  void drawSky(const Material* sky) {
    Program& p = programs["sky"];
    glUseProgram(p.id);
    Mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(p.loc("u_invViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    float size = std::max(sky->getFloat("_SunSize"), 0.0f);
    glUniform2f(p.loc("u_sunEdge"), std::cos(size * 1.6f), std::cos(size));
    glUniform3fv(p.loc("u_sunDir"), 1, glm::value_ptr(sunDir));
    glUniform3fv(p.loc("u_sunColor"), 1, glm::value_ptr(sunColor));
    p.lastMaterial = nullptr;
    setMaterialUniforms(p, *sky);
    // Depth-tested at the far plane after the opaque pass: only uncovered pixels are shaded.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++building.drawCalls;
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
  }

  void drawParticles(const ParticleBatch& b) {
    Program& p = programs["particles"];
    glUseProgram(p.id);
    setCameraUniforms(p);
    Mat4 camToWorld = glm::inverse(view);
    Vec3 right = glm::normalize(Vec3(camToWorld[0])), up = glm::normalize(Vec3(camToWorld[1]));
    Vec3 forward = -glm::normalize(Vec3(camToWorld[2]));
    glUniform3fv(p.loc("u_camRight"), 1, glm::value_ptr(right));
    glUniform3fv(p.loc("u_camUp"), 1, glm::value_ptr(up));
    glUniform3fv(p.loc("u_camForward"), 1, glm::value_ptr(forward));
    bool streak = b.system->preset == ParticlePreset::Rain;
    Vec3 fall = Vec3(0, -b.settings.speed, 0) + b.system->wind;
    Vec3 stretch = fall * 0.05f;
    glUniform3fv(p.loc("u_stretch"), 1, glm::value_ptr(stretch));
    glUniform1i(p.loc("u_streak"), streak ? 1 : 0);
    const Color& c = b.settings.color;
    glUniform4f(p.loc("u_color"), c.r, c.g, c.b, c.a);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(b.offset));
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(b.offset + 4 * sizeof(float)));
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, b.count);
    ++building.drawCalls;
  }

  // The texture a material property holds, if it holds a live one.
  static const Texture* textureIn(const Material::Property& p) {
    const auto* t = std::get_if<Ref<Texture>>(&p.value);
    return t ? t->tryGet() : nullptr;
  }

  static bool readsRenderTexture(const Material& m) {
    return std::any_of(m.properties().begin(), m.properties().end(), [](const Material::Property& p) {
      const Texture* t = textureIn(p);
      return t && t->isRenderTexture();
    });
  }

  // Where this frame will read a render texture, as (min u, min v, max u, max v),
  // when its only readers are reflective water surfaces: they look it up at
  // their own outline projected through "_ProjMatrix" (plus the ripples'
  // offset and a filter tap), so the rest of it need not be drawn. Empty when
  // it may be read anywhere, or is read nowhere the renderer can see.
  std::optional<Vec4> reflectionReadRect(const RenderTexture& rt, int width, int height) const {
    Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    bool read = false;
    for (const DrawItem& it : items) {
      bool mirrors = false;
      for (const Material::Property& p : it.material->properties()) {
        if (textureIn(p) != &rt) continue;
        if (!it.reflective || p.name != "_ReflectionTex") return std::nullopt;
        mirrors = true;
      }
      if (!mirrors) continue;
      read = true;
      Mat4 toTexture = it.material->getMatrix("_ProjMatrix");
      Vec3 a = it.mesh->boundsMin(), b = it.mesh->boundsMax();
      for (int c = 0; c < 8; ++c) {
        Vec3 local((c & 1) ? b.x : a.x, (c & 2) ? b.y : a.y, (c & 4) ? b.z : a.z);
        Vec3 world = Vec3(it.model * Vec4(local, 1.0f));
        Vec4 q = toTexture * Vec4(world * it.scale, 1.0f);  // as the water shader does
        if (q.w < 1e-4f) return std::nullopt;                // behind the viewer: no bound
        Vec2 uv = Vec2(q) / q.w;
        lo = glm::min(lo, uv);
        hi = glm::max(hi, uv);
      }
    }
    if (!read) return std::nullopt;
    // Ripples move the lookup by up to 0.006; bilinear filtering reads a texel further.
    Vec2 margin = Vec2(0.006f) + 2.0f / Vec2(static_cast<float>(width), static_cast<float>(height));
    lo = glm::clamp(lo - margin, Vec2(0.0f), Vec2(1.0f));
    hi = glm::clamp(hi + margin, Vec2(0.0f), Vec2(1.0f));
    return Vec4(lo, hi);
  }

  // --- one camera's view ---
  //
  // The passes of a camera, in the order renderCamera runs them, and why:
  //  1. Target: the screen (or the off-screen view) or a render texture. A
  //     texture only reflective water reads is drawn just inside the rectangle
  //     the water will look up, and the view is culled to it.
  //  2. Culling and batching, before any draw: every instance and merged
  //     vertex of the view is uploaded in one go.
  //  3. A see-through reader of a render texture takes its wait for that
  //     texture first, with a zero-area triangle, while little is queued.
  //  4. Opaque runs: those sampling a render texture first (the first draw
  //     reading one waits for everything queued before it), the rest near to
  //     far so that depth testing rejects hidden pixels before shading;
  //     flushed every kFlushTriangles so the rasteriser starts early.
  //  5. The sky, once the opaque work is flushed: depth-tested at the far
  //     plane, it shades only the pixels nothing covered.
  //  6. Transparent geometry and particles, far to near, blended, without
  //     depth writes.
  // The overlay follows every camera (RenderModule::render).
  void renderCamera(World& world, Camera& cam) {
    ++cameraPass;
    cameraFog = cam.fog;
    ViewTarget target = bindTarget(world, cam);
    if (target.nothingRead) {
      glDisable(GL_SCISSOR_TEST);
      ++building.cameras;
      return;
    }
    setView(cam);
    const Material* sky = clearView(cam);
    pickLights();
    CameraBatch batch = cullAndBatch(cam, target);
    uploadBatch();
    PassState pass{nullptr, building.triangles};
    takeRenderTextureWait(batch, pass);
    drawOpaquePass(batch, pass);
    if (sky) drawSkyPass(sky, pass);
    drawTransparentPass(batch, pass);
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    ++building.cameras;
  }

  // --- reflection targets and the viewport ---

  ViewTarget bindTarget(World& world, Camera& cam) {
    ViewTarget t;
    int w = world.screenWidth(), h = world.screenHeight();
    RenderTexture* rt = cam.targetTexture.tryGet();
    t.width = w;
    t.height = h;
    if (rt) {
      GpuTarget* g = gpuTarget(*rt);
      glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
      t.width = g->w;
      t.height = g->h;
    } else if (screenOffscreen) {
      glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
      t.width = screenW;
      t.height = screenH;
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    const int tw = t.width, th = t.height;
    Vec4 r = glm::clamp(cam.rect, Vec4(0.0f), Vec4(1.0f));
    auto vx = static_cast<GLint>(r.x * static_cast<float>(tw)), vy = static_cast<GLint>(r.y * static_cast<float>(th));
    GLsizei vw = std::max(1, static_cast<GLsizei>(r.z * static_cast<float>(tw)));
    t.viewportHeight = std::max(1, static_cast<GLsizei>(r.w * static_cast<float>(th)));
    glViewport(vx, vy, vw, t.viewportHeight);
    glScissor(vx, vy, vw, t.viewportHeight);
    glEnable(GL_SCISSOR_TEST);
    // A reflection texture is drawn only where the water will read it.
    if (rt && r == Vec4(0.0f, 0.0f, 1.0f, 1.0f)) t.readRect = reflectionReadRect(*rt, tw, th);
    if (t.readRect) {
      Vec4 q = *t.readRect;
      auto x0 = static_cast<GLint>(std::floor(q.x * static_cast<float>(tw)));
      auto y0 = static_cast<GLint>(std::floor(q.y * static_cast<float>(th)));
      auto x1 = static_cast<GLint>(std::ceil(q.z * static_cast<float>(tw)));
      auto y1 = static_cast<GLint>(std::ceil(q.w * static_cast<float>(th)));
      if (x1 <= x0 || y1 <= y0) {  // the water is out of sight: nothing of it is read
        t.nothingRead = true;
        return t;
      }
      glScissor(x0, y0, x1 - x0, y1 - y0);
    }
    return t;
  }

  // The view matrices and the fixed-function state every pass starts from.
  void setView(Camera& cam) {
    view = cam.worldToCameraMatrix();
    proj = cam.projectionMatrix();
    viewProj = proj * view;
    cameraToWorld = glm::inverse(view);
    cameraPos = Vec3(cameraToWorld[3]);
    if (!cam.hasExplicitWorldToCamera()) cameraPos = cam.object().position();
    orthoView = proj[3][3] != 0.0f;
    viewForward = -glm::normalize(Vec3(cameraToWorld[2]));

    glFrontFace(Graphics::invertCulling ? GL_CW : GL_CCW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  // Clears as the camera asks; returns the sky material to draw after the opaque pass, if any.
  const Material* clearView(Camera& cam) {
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
      case CameraClear::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
      case CameraClear::Nothing:
        break;
    }
    return sky;
  }

  // The lights nearest this camera, as many as the quality preset allows.
  void pickLights() {
    cameraLights = pointLights;
    std::sort(cameraLights.begin(), cameraLights.end(), [&](const PointLight& a, const PointLight& b) {
      return glm::length(a.pos - cameraPos) - a.range < glm::length(b.pos - cameraPos) - b.range;
    });
    std::size_t maxLights = static_cast<std::size_t>(std::clamp(QualitySettings::current().maxPointLights, 0, kMaxLights));
    if (cameraLights.size() > maxLights) cameraLights.resize(maxLights);
  }

  // --- culling and batching ---

  static bool mergeable(const Visible& v) {
    return v.mesh->vertices.size() <= kMergeVertices && v.item->program->merged != nullptr;
  }

  // What the camera sees, at the level of detail its size on this view asks
  // for, sorted and cut into runs; instance data and merged vertices are
  // written to the scratch buffers (uploadBatch sends them).
  CameraBatch cullAndBatch(Camera& cam, const ViewTarget& target) {
    CameraBatch b;
    Mat4 cullMatrix = viewProj;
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
      cullMatrix = narrow * viewProj;
    }
    Frustum frustum(cullMatrix);
    float pixelsPerUnit = std::abs(proj[1][1]) * 0.5f * static_cast<float>(target.viewportHeight);
    float lodBias = std::max(QualitySettings::current().lodBias, 0.01f);
    for (const DrawItem& it : items) {
      if (!cam.drawsLayer(it.layer)) continue;
      if (!frustum.sees(it.center, it.radius)) {
        ++building.culledObjects;
        continue;
      }
      float dist = glm::length(it.center - cameraPos);
      float pixels = 2.0f * it.radius * pixelsPerUnit / (orthoView ? 1.0f : std::max(dist, 1e-3f));
      if (pixels < kMinPixels) {  // under a pixel across: it would only shimmer
        ++building.culledObjects;
        continue;
      }
      ++building.visibleObjects;
      const Mesh& m = it.mesh->lodFor(pixels * lodBias);
      GpuMesh* gpu = &m == it.mesh ? it.gpu : gpuMesh(m);
      (it.transparent ? b.transparent : b.opaque).push_back({&it, &m, gpu, dist});
    }
    // Runs by program, material and mesh; near to far inside each so depth testing rejects early.
    // Small meshes of one material merge whatever their mesh, so they sort by distance alone.
    std::sort(b.opaque.begin(), b.opaque.end(), [&](const Visible& x, const Visible& y) {
      if (x.item->program != y.item->program) return x.item->program < y.item->program;
      if (x.item->material != y.item->material) return x.item->material->id() < y.item->material->id();
      bool mx = mergeable(x), my = mergeable(y);
      if (mx != my) return mx;
      if (!mx && x.mesh != y.mesh) return x.mesh->id() < y.mesh->id();
      return x.distance < y.distance;
    });
    for (const Visible& v : b.transparent) b.far.push_back({&v, nullptr, v.distance});
    for (const ParticleBatch& pb : particleBatches) {
      if (!cam.particles || !cam.drawsLayer(pb.layer) || !frustum.sees(pb.center, pb.radius)) continue;
      b.far.push_back({nullptr, &pb, glm::length(pb.center - cameraPos)});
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
      bool merge = !perObject && mergeable(a);
      while (!perObject && j < b.opaque.size() && b.opaque[j].item->program == a.item->program &&
             b.opaque[j].item->material == a.item->material &&
             (merge ? mergeable(b.opaque[j]) : b.opaque[j].mesh == a.mesh)) {
        ++j;
      }
      merge = merge && j - i > 1;
      if (merge) {
        std::size_t firstIndex = mergedIndices.size();
        for (std::size_t k = i; k < j; ++k) appendWorld(*b.opaque[k].mesh, b.opaque[k].item->model, b.opaque[k].item->normal);
        b.runs.push_back({i, j - i, true, firstIndex, mergedIndices.size() - firstIndex});
      } else {
        b.runs.push_back({i, j - i, false, data.size() / kInstanceFloats, 0});
        for (std::size_t k = i; k < j; ++k) pushInstance(*b.opaque[k].item);
      }
      i = j;
    }
    // Runs go near to far by their nearest object, so that what is in front
    // (the water over the ground, say) fills the depth buffer first and hidden
    // pixels behind it are rejected before shading.
    std::stable_sort(b.runs.begin(), b.runs.end(),
                     [&](const Run& x, const Run& y) { return b.opaque[x.first].distance < b.opaque[y.first].distance; });
    // Except that runs sampling a render texture go first (rule 4 above).
    std::stable_partition(b.runs.begin(), b.runs.end(),
                          [&](const Run& run) { return readsRenderTexture(*b.opaque[run.first].item->material); });
    b.transparentBase = data.size() / kInstanceFloats;
    for (const Far& f : b.far) {
      if (f.item) pushInstance(*f.item->item);
    }
    return b;
  }

  void pushInstance(const DrawItem& it) {
    const float* m = glm::value_ptr(it.model);
    instanceData.insert(instanceData.end(), m, m + 16);
    const float* n = glm::value_ptr(it.normal);
    instanceData.insert(instanceData.end(), n, n + 9);
  }

  // Sends the view's instance data and merged vertices to the driver.
  void uploadBatch() {
    if (!instanceData.empty()) {
      auto bytes = static_cast<GLsizeiptr>(instanceData.size() * sizeof(float));
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
      if (bytes > instanceCapacity) instanceCapacity = bytes * 2;
      glBufferData(GL_ARRAY_BUFFER, instanceCapacity, nullptr, GL_STREAM_DRAW);
      glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instanceData.data());
    }
    if (!mergedIndices.empty()) {
      glBindVertexArray(mergedVao);
      glBindBuffer(GL_ARRAY_BUFFER, mergedVbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mergedVertices.size() * sizeof(Vertex)), mergedVertices.data(),
                   GL_STREAM_DRAW);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mergedIndices.size() * sizeof(std::uint32_t)),
                   mergedIndices.data(), GL_STREAM_DRAW);
      glBindVertexArray(0);
    }
  }

  // --- the passes ---

  void use(PassState& pass, Program* p) {
    if (p == pass.bound) return;
    pass.bound = p;
    glUseProgram(p->id);
    setCameraUniforms(*p);
  }

  // `count` instances of one visible item's mesh, from `instanceIndex` on.
  void drawInstances(PassState& pass, const Visible& first, std::size_t instanceIndex, GLsizei count) {
    use(pass, first.item->program);
    setMaterialUniforms(*first.item->program, *first.item->material);
    if (GLint l = first.item->program->loc("u_objectScale"); l >= 0) glUniform3fv(l, 1, glm::value_ptr(first.item->scale));
    glBindVertexArray(first.gpu->vao);
    pointInstances(static_cast<GLintptr>(instanceIndex * kInstanceFloats * sizeof(float)));
    glDrawElementsInstanced(GL_TRIANGLES, first.gpu->count, GL_UNSIGNED_INT, nullptr, count);
    ++building.drawCalls;
    building.triangles += static_cast<std::size_t>(first.gpu->count / 3) * static_cast<std::size_t>(count);
  }

  // Hands what was queued since the last flush to the rasteriser.
  void handOver(PassState& pass) {
    if (building.triangles == pass.flushed) return;
    glFlush();
    pass.flushed = building.triangles;
  }

  // Rule 3: a see-through reader of a render texture (transparent water)
  // draws last, and its wait for that texture would then cover the whole
  // view; a zero-area triangle with its program and material takes it now.
  void takeRenderTextureWait(const CameraBatch& b, PassState& pass) {
    for (const Far& f : b.far) {
      if (!f.item || !readsRenderTexture(*f.item->item->material)) continue;
      use(pass, f.item->item->program);
      setMaterialUniforms(*f.item->item->program, *f.item->item->material);
      glBindVertexArray(emptyVao);  // every attribute at its constant default: one point, three times
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++building.drawCalls;
      break;
    }
  }

  // Rule 4, in the order cullAndBatch left the runs.
  void drawOpaquePass(const CameraBatch& b, PassState& pass) {
    for (const Run& run : b.runs) {
      if (building.triangles - pass.flushed >= kFlushTriangles) handOver(pass);
      const Visible& first = b.opaque[run.first];
      if (!run.merged) {
        drawInstances(pass, first, run.offset, static_cast<GLsizei>(run.count));
        continue;
      }
      Program* prog = first.item->program->merged;
      use(pass, prog);
      setMaterialUniforms(*prog, *first.item->material);
      glBindVertexArray(mergedVao);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(run.offset * sizeof(std::uint32_t)));
      ++building.drawCalls;
      building.triangles += run.indexCount / 3;
    }
    handOver(pass);
  }

  // Rule 5.
  void drawSkyPass(const Material* sky, PassState& pass) {
    drawSky(sky);
    pass.bound = nullptr;
  }

  // Rule 6.
  void drawTransparentPass(const CameraBatch& b, PassState& pass) {
    if (b.far.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    std::size_t index = b.transparentBase;
    for (const Far& f : b.far) {
      if (f.item) {
        drawInstances(pass, *f.item, index++, 1);
      } else {
        glDisable(GL_CULL_FACE);
        drawParticles(*f.particles);
        pass.bound = nullptr;
        glEnable(GL_CULL_FACE);
      }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  void run(World& world) {
    void* current = SDL_GL_GetCurrentContext();
    if (ready && current != context) forget();
    if (!current) {
      if (!warnedNoContext) Log::warning("render: no GL context; nothing is drawn");
      warnedNoContext = true;
      return;
    }
    if (!ready) {
      if (current == failedContext) return;
      if (!init()) {
        failedContext = current;
        forget();
        return;
      }
    }
    ++frame;
    building = Stats{};
    if (frame % 120 == 0) sweep();
    int w = std::max(world.screenWidth(), 1), h = std::max(world.screenHeight(), 1);
    prepareScreen(w, h);
    gather(world);

    std::vector<Camera*> cams = Camera::allCameras();
    for (Camera* cam : cams) {
      Ref<Camera> keep(cam);
      SceneObject& o = cam->object();
      auto hooks = [&](bool before) {
        std::vector<Ref<Component>> comps;
        for (const auto& c : o.components()) comps.emplace_back(c.get());
        for (const auto& ref : comps) {
          Component* c = ref.tryGet();
          if (!c || !c->isActiveAndEnabled()) continue;
          if (before) World::guarded(c, "onBeforeRender", [c] { c->onBeforeRender(); });
          else World::guarded(c, "onAfterRender", [c] { c->onAfterRender(); });
        }
      };
      hooks(true);
      // A hook may have switched the camera off or removed it.
      if (keep && keep->isActiveAndEnabled()) renderCamera(world, *keep);
      if (keep) hooks(false);
    }
    presentScreen(w, h);
    glFrontFace(GL_CCW);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glUseProgram(0);
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    stats = building;
  }
};

RenderModule::RenderModule() : impl_(std::make_unique<Impl>()) {}
RenderModule::~RenderModule() = default;

void RenderModule::motionPhase(double dt) {
  World* world = World::current();
  if (!world) return;
  auto fdt = static_cast<float>(dt);
  world->forEachComponent<ParticleSystem>([&](ParticleSystem& ps) {
    if (ps.isActiveAndEnabled()) ps.simulate(fdt);
  });
}

void RenderModule::render() {
  World* world = World::current();
  if (!world) return;
  impl_->run(*world);
  // The overlay: on top of every camera, each rendered frame.
  overlay::detail::beginFrame(world->screenWidth(), world->screenHeight());
  world->forEachComponent<Component>([](Component& c) {
    if (!c.isActiveAndEnabled()) return;
    World::guarded(&c, "onOverlay", [&c] { c.onOverlay(); });
  });
  if (!readout_.empty()) {
    overlay::TextStyle style;
    style.fontSize = 18;
    style.alignment = overlay::TextAnchor::UpperRight;
    style.color = Color(1.0f, 1.0f, 0.6f, 1.0f);
    overlay::label({0, 4, static_cast<float>(world->screenWidth()) - 8, 24}, readout_, style);
  }
  overlay::detail::endFrame();
}

const RenderModule::Stats& RenderModule::lastFrameStats() const { return impl_->stats; }
bool RenderModule::gpuReady() const { return impl_->ready; }

unsigned RenderModule::glTexture(Texture& texture) {
  if (!impl_->ready) return 0;
  return impl_->gpuTexture(&texture);
}

std::shared_ptr<RenderModule> makeRenderModule() { return std::make_shared<RenderModule>(); }

}  // namespace sr
