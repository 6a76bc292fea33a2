#pragma once
// GPU resource caches: the renderer's programs, the GL copies of meshes,
// textures and render textures (made on first use, remade when their asset
// changes, freed once the asset is gone) and the buffers every camera shares
// (instances, merged runs, particles). Everything here belongs to one GL
// context; RenderModule decides when it is made and dropped.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace sr::renderer {

constexpr GLuint kInstanceFloats = 16 + 9;  // model matrix + normal matrix

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  std::uint64_t version = 0;
  std::weak_ptr<const Object> owner;
};

struct GpuTexture {
  GLuint tex = 0;
  std::uint64_t version = 0;
  bool mipmapped = false;
  bool trilinear = false;  // as the quality preset asked when its filter was last set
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
  // How it was built, so that its twins (one more define each) can be made when first needed.
  const char* vertexSource = nullptr;
  const char* fragmentSource = nullptr;
  std::string defines;
  bool shadesLights = false;                        // its fragment stage calls lighting()
  std::unordered_map<std::string, Program*> twins;  // by the define added; null: it would not build
  std::unordered_map<std::string, GLint> locations;
  std::vector<MaterialUniform> material;
  std::uint64_t cameraPass = 0;
  std::uint8_t lightsSet = 0;  // the set of the camera's lights its light uniforms hold (none: 0)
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

// Position, normal and texture coordinates of the bound array buffer, as Vertex lays them out.
void pointVertexLayout();

struct GpuResources {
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
  GLuint cloudTex = 0;  // tiling value noise the sky's clouds are read from
  GLuint mergedVao = 0, mergedVbo = 0, mergedIbo = 0;

  // Builds every program and the shared buffers; false (logged) when a program fails.
  bool init();
  void makeCloudNoise();
  // Deletes everything; the context must be current.
  void release();
  // Forgets GPU objects without deleting them (their context is gone).
  void forget();
  // Frees GPU copies of assets that are gone.
  void sweep();

  GpuMesh* gpuMesh(const Mesh& mesh);
  GpuTarget* gpuTarget(const RenderTexture& rt);
  // The texture to bind for `tex`: white for none, a destroyed one or pixels of the wrong size.
  GLuint gpuTexture(Texture* tex);
  // `textured`: the material's main texture is a real one, so the program that samples it is picked.
  Program* programFor(const ShaderVariant& v, bool textured);
  // `p` with the point-light loop compiled in, built on first use; `p` itself when it shades no
  // lights or the twin cannot be built.
  Program* withPointLights(Program& p);
  // `p` without the specular highlight, for materials with no gloss (most of a landscape: the
  // highlight's exponential and normalisation are a large share of a software rasteriser's
  // pixel). Its merged twin follows. `p` itself when it is not lit or the twin cannot be built.
  Program* matte(Program& p);
  // `p` looking up the sun's shadow map, for a view that has one; `p` itself when it is not lit or
  // the twin cannot be built.
  Program* withShadows(Program& p);

 private:
  Program* build(const std::string& name, const char* vertex, const char* fragment, const std::string& defines,
                 bool lit);
  // `p` built again with `define` added, once; null when that does not build (logged once).
  Program* twin(Program& p, const std::string& define, const char* suffix);
  static void freeMesh(GpuMesh& m);
  static void freeTarget(GpuTarget& t);
};

}  // namespace sr::renderer
