/*
 * Turns a model file into a flat list of parts, and such a list into child objects of a scene
 * object. loadModel checks the file, lets assimp parse it, converts materials and then meshes into
 * lists that keep assimp's indices, and finally walks the node tree to pair them up at poses
 * relative to the root. The x axis is mirrored in the vertices and again around each node
 * transform, and the two must stay in agreement. Textures are registered while materials are
 * converted, meshes and materials at the end. ModelInstance::onCreated works from the finished
 * parts and does not care whether they came from a file or from placeholderModel.
 */
#include "engine/render/model.h"

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/concat.h"
#include "engine/core/log.h"
#include "engine/core/quote.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/gltf_check.h"
#include "engine/render/mesh_renderer.h"

namespace sr {

namespace {

Mat4 toMat4(const aiMatrix4x4& m) {
  // assimp is row-major; glm columns.
  Mat4 out;
  for (int r = 0; r < 4; ++r) {
    // A translation sits in row 0 to 2 of assimp's column 3, so m[0][3] lands in out[3][0].
    for (int c = 0; c < 4; ++c) out[c][r] = m[static_cast<unsigned>(r)][static_cast<unsigned>(c)];
  }
  return out;
}

Color colorOf(const aiColor4D& c) { return Color{c.r, c.g, c.b, c.a}; }

// Handles both forms in which assimp keeps an embedded texture: a compressed image when mHeight is
// 0, otherwise mWidth by mHeight raw texels. Returns null with *error set when the size is refused
// or decoding fails.
std::shared_ptr<Texture> embeddedTexture(const aiScene& scene, const std::string& name, const aiTexture& t,
                                         std::string* error) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = nullptr;
  if (t.mHeight == 0) {
    // Compressed (PNG/JPEG) bytes, mWidth of them: the size their header gives is checked before they are decoded.
    const auto* bytes = reinterpret_cast<const stbi_uc*>(t.pcData);
    // stb takes the length as an int, so a larger unsigned width is capped instead of turning
    // negative.
    const int length = static_cast<int>(std::min<unsigned>(t.mWidth, std::numeric_limits<int>::max()));
    if (!stbi_info_from_memory(bytes, length, &w, &h, &channels)) {
      *error = "texture " + quote(name) + " cannot be decoded (" + stbi_failure_reason() + ")";
      return nullptr;
    }
    if (std::string why = textureSizeProblem(w, h); !why.empty()) {
      *error = "texture " + quote(name) + ": " + why;
      return nullptr;
    }
    // The final 4 asks for RGBA whatever the file holds, which is why the copy below counts four
    // bytes per pixel.
    pixels = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
    if (!pixels) {
      *error = "texture " + quote(name) + " cannot be decoded (" + stbi_failure_reason() + ")";
      return nullptr;
    }
  } else if (std::string why = textureSizeProblem(static_cast<int>(std::min<unsigned>(t.mWidth, 1u << 30)),
                                                  static_cast<int>(std::min<unsigned>(t.mHeight, 1u << 30)));
             !why.empty()) {
    *error = "texture " + quote(name) + ": " + why;
    return nullptr;
  }
  (void)scene;
  // A non-null pixels marks the compressed form. For raw texels w and h are still 0, so the size
  // comes from the texture itself.
  auto tex = std::make_shared<Texture>(name, pixels ? w : static_cast<int>(t.mWidth),
                                       pixels ? h : static_cast<int>(t.mHeight));
  if (pixels) {
    // Copied before the decoder's buffer is released on the next line.
    tex->pixels.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
  } else {
    // Widened before multiplying, so the product is not computed in 32 bits.
    const std::size_t n = static_cast<std::size_t>(t.mWidth) * t.mHeight;
    tex->pixels.resize(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
      // assimp stores a texel as b, g, r, a, so the channels are moved one by one into RGBA order.
      tex->pixels[i * 4 + 0] = t.pcData[i].r;
      tex->pixels[i * 4 + 1] = t.pcData[i].g;
      tex->pixels[i * 4 + 2] = t.pcData[i].b;
      tex->pixels[i * 4 + 3] = t.pcData[i].a;
    }
  }
  return tex;
}

// The textures of one model: each decoded once, however many materials use
// it, and all of them within one budget of pixels.
struct ModelTextures {
  // Keyed by the path as the material gives it; the first material to use a path also gives the
  // texture its name.
  std::map<std::string, std::shared_ptr<Texture>> byPath;
  // Sum of width times height over the textures decoded so far; reusing one adds nothing.
  std::size_t pixels = 0;
};

// Maps one assimp material onto the Standard shader. A missing property leaves the shader's own
// value, apart from the colour, which falls back to white. A texture that cannot be used fails the
// material, and with it the whole load.
std::shared_ptr<Material> convertMaterial(const aiScene& scene, const aiMaterial& source, const std::string& modelName,
                                          const std::filesystem::path& dir, ModelTextures& textures,
                                          std::string* error) {
  std::string matName = source.GetName().length > 0 ? source.GetName().C_Str() : "Material";
  Shader* shader = Shader::find("Standard");
  if (!shader) {
    *error = "the Standard shader is not registered";
    return nullptr;
  }
  auto m = std::make_shared<Material>(modelName + "/" + matName, shader);
  aiColor4D base(1, 1, 1, 1);
  // The base colour is preferred and the diffuse colour is the fallback; with neither, base keeps
  // its white.
  if (source.Get(AI_MATKEY_BASE_COLOR, base) != AI_SUCCESS) source.Get(AI_MATKEY_COLOR_DIFFUSE, base);
  m->setColor("_Color", colorOf(base));
  float roughness = 0.6f;
  // Glossiness is the complement of roughness: 0.25 becomes 0.75.
  if (source.Get(AI_MATKEY_ROUGHNESS_FACTOR, roughness) == AI_SUCCESS) m->setFloat("_Glossiness", 1.0f - roughness);
  aiColor4D emissive(0, 0, 0, 1);
  if (source.Get(AI_MATKEY_COLOR_EMISSIVE, emissive) == AI_SUCCESS && (emissive.r + emissive.g + emissive.b) > 0.0f)
    m->setColor("_EmissionColor", colorOf(emissive));
  aiString path;
  if (source.GetTexture(aiTextureType_BASE_COLOR, 0, &path) == AI_SUCCESS ||
      source.GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS) {
    std::string texName = modelName + "/" + matName + "/base";
    // Looking up a new path inserts an empty entry, and the reference lets the assignments below
    // fill it in place.
    std::shared_ptr<Texture>& tex = textures.byPath[path.C_Str()];
    if (!tex) {
      if (const aiTexture* embedded = scene.GetEmbeddedTexture(path.C_Str())) {
        tex = embeddedTexture(scene, texName, *embedded, error);
      } else {
        // A path that is not embedded is taken relative to the model file's directory.
        tex = Texture::load(texName, (dir / path.C_Str()).string(), error);
      }
      if (!tex) return nullptr;
      textures.pixels += static_cast<std::size_t>(tex->width()) * static_cast<std::size_t>(tex->height());
      // Checked after adding, so the texture that crosses the limit is refused before it is
      // registered.
      if (textures.pixels > ModelLimits::kMaxTexturePixels) {
        *error = "its textures hold more than " + std::to_string(ModelLimits::kMaxTexturePixels) + " pixels in all";
        return nullptr;
      }
      Assets::add<Texture>(tex);
    }
    m->setTexture("_MainTex", tex.get());
  }
  return m;
}

}  // namespace

std::shared_ptr<Model> loadModel(const std::string& name, const std::filesystem::path& file, std::string* error) {
  std::error_code ec;
  // The overload with an error code does not throw; a path that cannot be examined is reported as
  // absent.
  if (!std::filesystem::exists(file, ec)) {
    *error = "the model file " + file.string() + " does not exist";
    return nullptr;
  }
  // The importer believes the file's own sizes and walks its nodes by recursion: the file is measured first.
  if (std::string why = gltfProblem(file); !why.empty()) {
    *error = "the model file " + file.string() + ": " + why;
    return nullptr;
  }
  Assimp::Importer importer;
  // Triangulation splits larger polygons, and smooth normals are generated for meshes that have
  // none. The scene belongs to the importer, so its pointers are valid only while importer lives.
  const aiScene* scene =
      importer.ReadFile(file.string(), aiProcess_Triangulate | aiProcess_GenSmoothNormals |
                                           aiProcess_JoinIdenticalVertices | aiProcess_ValidateDataStructure);
  if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode) {
    *error = "the model file " + file.string() + " cannot be read (" + importer.GetErrorString() + ")";
    return nullptr;
  }
  if (scene->mNumMeshes == 0) {
    *error = "the model file " + file.string() + " holds no meshes";
    return nullptr;
  }
  // Kept in assimp's order, so mMaterialIndex can be used on it directly; meshes below does the
  // same for node mesh indices.
  std::vector<std::shared_ptr<Material>> materials(scene->mNumMaterials);
  ModelTextures textures;
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
    std::string why;
    materials[i] = convertMaterial(*scene, *scene->mMaterials[i], name, file.parent_path(), textures, &why);
    if (!materials[i]) {
      *error = "the model file " + file.string() + ": " + why;
      return nullptr;
    }
  }
  std::vector<std::shared_ptr<Mesh>> meshes(scene->mNumMeshes);
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
    const aiMesh& src = *scene->mMeshes[i];
    std::string meshName = src.mName.length > 0 ? src.mName.C_Str() : "Mesh" + std::to_string(i);
    auto mesh = std::make_shared<Mesh>(name + "/" + meshName);
    // Vertices start with their defaults, so a mesh without texture coordinates keeps uv 0.
    mesh->vertices.resize(src.mNumVertices);
    for (unsigned v = 0; v < src.mNumVertices; ++v) {
      Vertex& out = mesh->vertices[v];
      // glTF is right-handed with x to the left; our world has x to the right. Mirroring x
      // also turns glTF's counter-clockwise front faces into the clockwise ones we draw.
      out.position = Vec3(-src.mVertices[v].x, src.mVertices[v].y, src.mVertices[v].z);
      if (src.mNormals) out.normal = Vec3(-src.mNormals[v].x, src.mNormals[v].y, src.mNormals[v].z);
      if (src.mTextureCoords[0]) out.uv = Vec2(src.mTextureCoords[0][v].x, src.mTextureCoords[0][v].y);
    }
    for (unsigned f = 0; f < src.mNumFaces; ++f) {
      if (src.mFaces[f].mNumIndices != 3) continue;  // points and lines are not drawn
      for (unsigned k = 0; k < 3; ++k) mesh->indices.push_back(src.mFaces[f].mIndices[k]);
    }
    // Winding is already settled by the mirroring, so just the filtering, bounds and version are
    // needed here.
    mesh->changed();
    meshes[i] = mesh;
  }
  auto model = std::make_shared<Model>(name);
  const Mat4 mirror = glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f));
  // Depth first in file order, with a stack of its own rather than recursion.
  std::vector<std::pair<const aiNode*, Mat4>> pending;
  auto walk = [&](const aiNode& node, const Mat4& parent) {
    // The mirror is its own inverse, so wrapping a transform in it expresses the same motion in
    // mirrored space. A translation of (3, 0, 0) becomes (-3, 0, 0), a turn about y changes sign
    // and scale is unaffected.
    Mat4 world = parent * (mirror * toMat4(node.mTransformation) * mirror);
    for (unsigned k = 0; k < node.mNumMeshes; ++k) {
      unsigned index = node.mMeshes[k];
      if (index >= meshes.size()) continue;
      Model::Part part;
      part.name = node.mName.length > 0 ? node.mName.C_Str() : meshes[index]->name();
      // Several meshes on one node get distinct names such as Body_0 and Body_1; onCreated would
      // otherwise take the second for a child that already exists.
      if (node.mNumMeshes > 1) part.name += concat({"_", std::to_string(k)});
      Vec3 skew;
      Vec4 perspective;
      // A part keeps position, rotation and scale; skew and perspective are computed but not
      // stored.
      glm::decompose(world, part.scale, part.rotation, part.position, skew, perspective);
      part.mesh = meshes[index];
      unsigned mat = scene->mMeshes[index]->mMaterialIndex;
      part.material = mat < materials.size() ? materials[mat] : nullptr;
      model->parts.push_back(std::move(part));
    }
    // Pushed last to first, so the first child is popped next and file order holds.
    for (unsigned c = node.mNumChildren; c > 0; --c) pending.emplace_back(node.mChildren[c - 1], world);
  };
  // Parts are placed relative to the model's root, whatever the root's own transform.
  pending.emplace_back(scene->mRootNode, glm::inverse(mirror * toMat4(scene->mRootNode->mTransformation) * mirror));
  while (!pending.empty()) {
    // Copied out before the pop, because walk pushes to the same vector and may move its storage.
    auto [node, parent] = pending.back();
    pending.pop_back();
    walk(*node, parent);
  }
  // Done after the last step that can fail, so a refused file registers none of its meshes or
  // materials.
  for (const auto& m : meshes) Assets::add<Mesh>(m);
  for (const auto& m : materials) Assets::add<Material>(m);
  return model;
}

std::shared_ptr<Model> placeholderModel(const std::string& name) {
  auto model = std::make_shared<Model>(name);
  model->placeholder = true;
  Model::Part part;
  part.name = "Placeholder";
  // The default box is 1 high and centred, so raising it by 0.5 puts its underside at y = 0.
  part.position = Vec3(0, 0.5f, 0);
  part.mesh = meshes::box(name + "/Placeholder");
  Assets::add<Mesh>(part.mesh);
  // Without the Unlit shader the part keeps a null material, which onCreated accepts.
  if (Shader* unlit = Shader::find("Unlit")) {
    part.material = std::make_shared<Material>(name + "/Placeholder", unlit);
    part.material->setColor("_Color", Color{1.0f, 0.0f, 1.0f, 1.0f});
    Assets::add<Material>(part.material);
  }
  model->parts.push_back(std::move(part));
  return model;
}

void ModelInstance::onCreated() {
  Model* m = model.tryGet();
  if (!m) return;
  World& w = world();
  for (const Model::Part& part : m->parts) {
    // Matching is by name, so running this on an object that already has its parts adds nothing.
    if (object().findChild(part.name)) continue;
    SceneObject* child = w.createObject(part.name, &object());
    child->setLocalPosition(part.position);
    child->setLocalRotation(part.rotation);
    child->setLocalScale(part.scale);
    child->setLayer(object().layer());
    auto* filter = child->addComponent<MeshFilter>();
    // Instances point at the model's mesh and do not copy it, so an edit to that mesh shows in all
    // of them.
    filter->mesh.reset(part.mesh.get());
    auto* renderer = child->addComponent<MeshRenderer>();
    Material* material = part.material.get();
    // Stops at the shorter of the two lists. There is no early exit, so the last matching entry
    // wins; an entry with an unset material is passed over.
    for (std::size_t i = 0; i < overrideParts.size() && i < overrideMaterials.size(); ++i) {
      if (overrideParts[i] == part.name && overrideMaterials[i]) material = overrideMaterials[i].tryGet();
    }
    // With no material the renderer's list stays empty.
    if (material) renderer->setSharedMaterial(material);
  }
}

}  // namespace sr
