#pragma once
// Models: glTF 2.0 files (.glb, .gltf) read through assimp into the engine's
// meshes and materials. A model is a list of parts (one mesh with one material
// at a pose relative to the model's root); a ModelInstance component builds
// one child object per part, so the parts draw, cull and batch like any other
// mesh. Meshes and materials are registered as "<model>/<name>", so scene
// data can point at one of them (a siren material, a wheel mesh).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace sr {

class Model : public Asset {
 public:
  explicit Model(std::string name) : Asset(std::move(name)) {}
  struct Part {
    std::string name;
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
  };
  std::vector<Part> parts;
  // A stand-in for a file that could not be read: a magenta box, so the gap is seen.
  bool placeholder = false;
};

// Reads a model file; nullptr with *error saying what is wrong when it cannot be used.
// Its meshes, materials and embedded textures are registered as assets.
std::shared_ptr<Model> loadModel(const std::string& name, const std::filesystem::path& file, std::string* error);
// The visible stand-in registered under `name` when its file is missing or damaged.
std::shared_ptr<Model> placeholderModel(const std::string& name);

// Builds the parts of its model as children (named after the parts) when created.
// Children of those names that already exist (an object copied after it was built) are kept.
class ModelInstance : public Component {
 public:
  Ref<Model> model;
  // Materials by part name that replace the model's own (a livery, a season's set).
  std::vector<std::string> overrideParts;
  std::vector<Ref<Material>> overrideMaterials;

  void onCreated() override;
  static void bind(Binder<ModelInstance>& b) {
    b.field("model", &ModelInstance::model)
        .field("overrideParts", &ModelInstance::overrideParts)
        .field("overrideMaterials", &ModelInstance::overrideMaterials);
  }
};

}  // namespace sr
