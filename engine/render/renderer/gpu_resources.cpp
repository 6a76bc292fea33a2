/*
 * Builds and caches the GL objects the renderer draws with: shader programs by name, and meshes,
 * textures and render targets by the id of the engine object they mirror. init compiles the base
 * programs and makes the shared buffers and textures, and must succeed before the lookups are
 * used. Meshes and textures are sent again when their version changes, targets are rebuilt when
 * their size does, and sweep frees those whose owner is gone. Further program variants are
 * compiled on first request by adding a define to an existing program, and are remembered in that
 * program.
 */
#include "engine/render/renderer/gpu_resources.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/concat.h"
#include "engine/core/log.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/render_settings.h"

namespace sr::renderer {

// Call with the target vertex array and its vertex buffer both bound: glVertexAttribPointer
// records the buffer bound at that moment in the bound vertex array.
void pointVertexLayout() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
}

// Makes no GL calls: the names are dropped, not deleted. Pointers handed out earlier to programs,
// meshes or targets dangle afterwards.
void GpuResources::forget() {
  programs.clear();
  meshes.clear();
  textures.clear();
  targets.clear();
  emptyVao = instanceBuffer = particleVao = particleCorners = particleBuffer = whiteTex = cloudTex = 0;
  mergedVao = mergedVbo = mergedIbo = 0;
  instanceCapacity = particleCapacity = 0;
}

// Needs a current context. Names still zero are ignored by the glDelete calls, so a partly filled
// set can be released too. The maps and fields keep their old values until forget clears them.
void GpuResources::release() {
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
  glDeleteTextures(1, &cloudTex);
}

void GpuResources::freeMesh(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
}
// Resetting the whole entry brings it back to the unbuilt state, so gpuTarget can fill it again in
// place.
void GpuResources::freeTarget(GpuTarget& t) {
  glDeleteFramebuffers(1, &t.fbo);
  glDeleteTextures(1, &t.color);
  glDeleteRenderbuffers(1, &t.depth);
  t = GpuTarget{};
}

// Compiles, links and registers a program under `name`; a failure is logged and gives null, and
// nothing is registered. The source pointers and defines are kept so that twin can compile the
// same program with one more define.
Program* GpuResources::build(const std::string& name, const char* vertex, const char* fragment,
                             const std::string& defines, bool lit) {
  // Lit programs fog per pixel; particles per corner (their sprites are small against the fog).
  bool vertexFog = vertex == glsl::kParticleVertex;
  // The defines come ahead of the shared pieces because a macro affects only the text after it.
  std::string vs = concat({glsl::kHeader, defines, vertexFog ? glsl::kFogCurve : "", vertex});
  std::string fs =
      concat({glsl::kHeader, defines, lit ? glsl::kFogCurve : "", lit ? glsl::kLightingFragment : "", fragment});
  std::string error;
  GLuint p = gl::buildProgram(vs, fs, error);
  if (!p) {
    Log::error("render: program " + name + ": " + error);
    return nullptr;
  }
  Program prog;
  prog.id = p;
  prog.vertexSource = vertex;
  prog.fragmentSource = fragment;
  prog.defines = defines;
  prog.shadesLights = lit && defines.find("UNLIT") == std::string::npos;
  GLint count = 0;
  glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
  GLint unit = 0;
  // glUniform1i writes to the program in use, so it must be bound while the sampler units are set.
  glUseProgram(p);
  for (GLint i = 0; i < count; ++i) {
    char nameBuf[128];
    GLsizei len = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(p, static_cast<GLuint>(i), sizeof nameBuf, &len, &size, &type, nameBuf);
    // Only uniforms whose name starts with an underscore are listed as material properties; the
    // others are left to the code that draws.
    if (nameBuf[0] != '_') continue;
    MaterialUniform u{nameBuf, type, glGetUniformLocation(p, nameBuf), -1};
    if (type == GL_SAMPLER_2D) {
      // Samplers take units 0, 1, 2 in the order GL lists them, and other uniforms keep -1. The
      // program remembers the unit, so drawing only has to bind the right texture to it.
      u.unit = unit++;
      glUniform1i(u.location, u.unit);
    }
    prog.material.push_back(u);
  }
  glUseProgram(0);
  return &(programs[name] = std::move(prog));
}

// Stops at the first program that fails, before any buffer or texture is made.
bool GpuResources::init() {
  struct Def {
    const char* name;
    const char* vs;
    const char* fs;
    const char* defines;
    bool lit;
    bool mergedTwin = false;  // also built for opaque runs merged in world space
  };
  // The name suffixes are the keys programFor puts together, in the same order: _t, then _r or _x.
  // A new variant needs its row here and its suffix there.
  const Def defs[] = {
      {"standard", glsl::kMeshVertex, glsl::kStandardFragment, "", true, true},
      {"standard_t", glsl::kMeshVertex, glsl::kStandardFragment, "#define TRANSPARENT\n", true},
      {"unlit", glsl::kMeshVertex, glsl::kStandardFragment, "#define UNLIT\n", true, true},
      {"unlit_t", glsl::kMeshVertex, glsl::kStandardFragment, "#define UNLIT\n#define TRANSPARENT\n", true},
      {"standard_x", glsl::kMeshVertex, glsl::kStandardFragment, "#define TEXTURED\n", true, true},
      {"standard_t_x", glsl::kMeshVertex, glsl::kStandardFragment, "#define TEXTURED\n#define TRANSPARENT\n", true},
      {"unlit_x", glsl::kMeshVertex, glsl::kStandardFragment, "#define TEXTURED\n#define UNLIT\n", true, true},
      {"unlit_t_x", glsl::kMeshVertex, glsl::kStandardFragment,
       "#define TEXTURED\n#define UNLIT\n#define TRANSPARENT\n", true},
      {"water", glsl::kMeshVertex, glsl::kWaterFragment, "", true},
      {"water_t", glsl::kMeshVertex, glsl::kWaterFragment, "#define TRANSPARENT\n", true},
      {"water_r", glsl::kMeshVertex, glsl::kWaterFragment, "#define REFLECTIVE\n", true},
      {"water_t_r", glsl::kMeshVertex, glsl::kWaterFragment, "#define TRANSPARENT\n#define REFLECTIVE\n", true},
      {"sky", glsl::kSkyVertex, glsl::kSkyFragment, "", false},
      {"present", glsl::kPresentVertex, glsl::kPresentFragment, "", false},
      {"particles", glsl::kParticleVertex, glsl::kParticleFragment, "", false},
  };
  for (const Def& d : defs) {
    if (!build(d.name, d.vs, d.fs, d.defines, d.lit)) return false;
    if (d.mergedTwin &&
        !build(std::string(d.name) + "_m", d.vs, d.fs, std::string(d.defines) + "#define MERGED\n", d.lit))
      return false;
  }
  // Linked once all are built: "standard" gets "standard_m". Names without such a partner are left
  // unlinked.
  for (auto& [name, prog] : programs) {
    auto twin = programs.find(name + "_m");
    if (twin != programs.end()) prog.merged = &twin->second;
  }
  glGenVertexArrays(1, &emptyVao);
  // Merged runs: world-space vertices, no instance arrays.
  glGenVertexArrays(1, &mergedVao);
  glGenBuffers(1, &mergedVbo);
  glGenBuffers(1, &mergedIbo);
  // The element buffer binding belongs to the vertex array, so the array is bound first and merged
  // draws need only bind it again.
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
  // Two triangles forming a unit square centred on the origin, so a scale by the particle's size
  // keeps it centred.
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glBindBuffer(GL_ARRAY_BUFFER, particleCorners);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  // Attributes 1 and 2 advance once per particle. Their pointers are not set here, so a draw has
  // to set them first, at its batch's offset.
  glEnableVertexAttribArray(1);
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribDivisor(2, 1);
  glBindVertexArray(0);
  // One white texel leaves a colour multiplied by it unchanged; gpuTexture returns it wherever
  // there is no usable image.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex);
  glBindTexture(GL_TEXTURE_2D, whiteTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  makeCloudNoise();
  return true;
}

// Value noise of three octaves on a 64-texel tile that wraps, smoothed by
// bilinear filtering when read: soft cloud shapes. The green channel holds the
// same noise at three times the frequency, so one read gives the clouds both
// their large shapes and their finer detail.
void GpuResources::makeCloudNoise() {
  constexpr int kSize = 64;
  // A repeatable pseudo-random value from 0 to 1 for a lattice point. Adding the period before the
  // second modulo also wraps negative coordinates: -1 with period 4 becomes 3. The period is
  // hashed in, so the octaves differ from each other.
  auto lattice = [](int x, int y, int period) {
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(period) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
  };
  // The noise at (x, y) in texels of a tile `repeat` times smaller.
  auto noise = [&](int x, int y, int repeat) {
    float v = 0.0f, weight = 0.5f;
    for (int period : {4, 8, 16}) {
      const int cells = period * repeat;  // lattice cells across the texture
      // With period 4 and repeat 1 a cell is 16 texels wide, so x = 8 lies halfway through cell 0;
      // with repeat 3 there are 12 cells and x = 8 falls at 1.5.
      float fx = static_cast<float>(x) * static_cast<float>(cells) / kSize;
      float fy = static_cast<float>(y) * static_cast<float>(cells) / kSize;
      int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
      float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
      // Eases the blend so that its slope is zero at cell borders, which hides the lattice lines:
      // 0.25 becomes about 0.156.
      tx = tx * tx * (3.0f - 2.0f * tx);
      ty = ty * ty * (3.0f - 2.0f * ty);
      // The last cell's right neighbour has index `cells` and wraps to 0, which makes the tile
      // seamless. As `cells` is a multiple of the period, the pattern repeats a whole number of
      // times.
      auto at = [&](int cx, int cy) { return lattice(cx % cells, cy % cells, period); };
      float top = at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx;
      float bottom = at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx;
      v += weight * (top * (1 - ty) + bottom * ty);
      weight *= 0.5f;
    }
    // The octave weights 0.5, 0.25 and 0.125 add up to 0.875, so the division stretches the sum to
    // the full 0 to 1 range.
    return static_cast<std::uint8_t>(std::clamp(v / 0.875f, 0.0f, 1.0f) * 255.0f);
  };
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(kSize) * static_cast<std::size_t>(kSize) * 2);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(kSize) + static_cast<std::size_t>(x)) * 2;
      texels[at] = noise(x, y, 1);
      texels[at + 1] = noise(x, y, 3);
    }
  }
  glGenTextures(1, &cloudTex);
  glBindTexture(GL_TEXTURE_2D, cloudTex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, kSize, kSize, 0, GL_RG, GL_UNSIGNED_BYTE, texels.data());
  // Unpack alignment is context state, so it goes back to GL's default of 4 for later uploads.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Returns the cached copy while the version matches; otherwise the data is sent again into the
// same buffers and vertex array. Draw items hold the returned pointer, so it must not be used
// after sweep has erased the entry.
GpuMesh* GpuResources::gpuMesh(const Mesh& mesh) {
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
  // Attributes 3 to 9 step once per instance. Only the divisor is fixed here; their pointers into
  // the instance data have to be set before an instanced draw.
  for (GLuint a = 3; a < 10; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  g.count = static_cast<GLsizei>(mesh.indices.size());
  return &g;
}

// Only a change of size causes a rebuild. Building leaves framebuffer 0 bound, so a caller must
// bind its own target after this call, not before; gpuTexture can come through here too.
GpuTarget* GpuResources::gpuTarget(const RenderTexture& rt) {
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
    // 24-bit depth comes with stencil: see CameraView::clear.
    bool deep = rt.depthBits() > 16;
    // Format and attachment point must agree: 16 bits or fewer get plain depth, while 24 gets the
    // packed format on the combined depth and stencil point.
    glRenderbufferStorage(GL_RENDERBUFFER, deep ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16, t.w, t.h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, deep ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              t.depth);
  }
  // The entry stays cached even when incomplete, so the error is logged once per build and not on
  // each lookup.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::error("render: render texture \"" + rt.name() + "\" cannot be made");
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return &t;
}

// An upload leaves the texture bound to the active unit, while a cache hit usually binds nothing,
// so callers must bind the returned name themselves.
GLuint GpuResources::gpuTexture(Texture* tex) {
  if (!tex || tex->isDestroyed()) return whiteTex;
  if (tex->isRenderTexture()) {
    auto* rt = static_cast<RenderTexture*>(tex);
    return gpuTarget(*rt)->color;
  }
  GpuTexture& g = textures[tex->id()];
  bool trilinear = QualitySettings::current().trilinear;
  if (g.tex && g.version == tex->version()) {
    // The filter is texture state, so a changed quality setting needs no new upload. Textures
    // without mipmaps are skipped, as a mipmap filter would make them incomplete.
    if (g.mipmapped && g.trilinear != trilinear) {
      g.trilinear = trilinear;
      glBindTexture(GL_TEXTURE_2D, g.tex);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    }
    return g.tex;
  }
  // Four bytes per texel: a 2 by 2 texture needs 16. When the pixels fall short the version is not
  // recorded, so the next call tests them again.
  std::size_t need = static_cast<std::size_t>(tex->width()) * static_cast<std::size_t>(tex->height()) * 4;
  if (tex->pixels.size() < need) return whiteTex;  // edited to a wrong size: draw plain rather than read past it
  if (!g.tex) glGenTextures(1, &g.tex);
  g.owner = tex->weak_from_this();
  g.version = tex->version();
  glBindTexture(GL_TEXTURE_2D, g.tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               tex->pixels.data());
  GLint wrap = tex->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  g.mipmapped = tex->smooth;
  g.trilinear = trilinear;
  if (tex->smooth) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    // The minifying filter has to be set here as well: GL's default reads mipmaps, which this
    // branch does not make.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return g.tex;
}

// Run it when no pointer to a cached mesh or target is still in use, such as those in draw items,
// since erasing an entry ends its life.
void GpuResources::sweep() {
  auto gone = [](const std::weak_ptr<const Object>& w) {
    auto p = w.lock();
    // An object can be destroyed in the engine while a reference still keeps its memory alive, so
    // both cases count as gone. So does an entry whose owner was never set.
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

// Finds or compiles `p` with one more define. The result is remembered even when it is null, so a
// failing variant is compiled and logged only once. The build is marked as lit, so this suits only
// programs that shade lights.
Program* GpuResources::twin(Program& p, const std::string& define, const char* suffix) {
  auto found = p.twins.find(define);
  if (found != p.twins.end()) return found->second;
  std::string name;
  // A program does not store its own name, so it is found by address. Suffixes add up: the matte
  // twin of "standard" is "standard_d", and its point-light twin "standard_d_l".
  for (const auto& [n, prog] : programs) {
    if (&prog == &p) name = n;
  }
  // Nodes of the map stay put as it grows: `p` and the returned pointer stay valid.
  Program* made = build(name + suffix, p.vertexSource, p.fragmentSource, p.defines + "#define " + define + "\n", true);
  p.twins.emplace(define, made);
  return made;
}

// Returns `p` itself when it shades no lights or already has them. Twins made here or in
// withShadows get no link to a merged partner, so take `merged` first and ask for the twin of
// that. Asking for lights and shadows in the other order compiles a separate program, so keep one
// order.
Program* GpuResources::withPointLights(Program& p) {
  if (!p.shadesLights || p.defines.find("POINT_LIGHTS") != std::string::npos) return &p;
  Program* lights = twin(p, "POINT_LIGHTS", "_l");
  // Clearing the flag also makes matte and withShadows return this program unchanged from now on.
  if (!lights) p.shadesLights = false;  // one error, then the lights are left out
  return lights ? lights : &p;
}

// Applies only to lit programs using the standard fragment source, recognised by comparing
// pointers, which holds because build stores the pointer it was given. If the twin cannot be
// built, the glossy program is used.
Program* GpuResources::matte(Program& p) {
  if (!p.shadesLights || p.fragmentSource != glsl::kStandardFragment || p.defines.find("MATTE") != std::string::npos) {
    return &p;
  }
  Program* m = twin(p, "MATTE", "_d");
  if (!m) return &p;
  // The matte program needs a matte merged partner of its own, or its items would lose the link
  // that `p` has. From "standard_m" this makes "standard_m_d".
  if (p.merged && !m->merged) m->merged = twin(*p.merged, "MATTE", "_d");
  return m;
}

// Falls back to the program without shadows if the twin fails; the flag stays set, so its lights
// still work.
Program* GpuResources::withShadows(Program& p) {
  if (!p.shadesLights || p.defines.find("SHADOWS") != std::string::npos) return &p;
  Program* s = twin(p, "SHADOWS", "_s");
  return s ? s : &p;
}

// Builds the key in the order of init's table: a transparent, textured standard variant gives
// "standard_t_x", a transparent, reflective water one "water_t_r". An unknown name falls back to
// the plain standard program, keeping only the transparency; null is left for when that is not
// there either.
Program* GpuResources::programFor(const ShaderVariant& v, bool textured) {
  std::string key = v.program;
  if (v.transparent) key += "_t";
  if (v.reflective && v.program == "water") key += "_r";
  if (textured && (v.program == "standard" || v.program == "unlit")) key += "_x";
  auto it = programs.find(key);
  if (it != programs.end()) return &it->second;
  it = programs.find(v.transparent ? "standard_t" : "standard");
  return it == programs.end() ? nullptr : &it->second;
}

}  // namespace sr::renderer
