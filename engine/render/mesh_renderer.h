#pragma once
// What an object looks like: the mesh of its MeshFilter drawn with the
// materials of its MeshRenderer. Multi-part models are templates whose
// children each carry a filter and a renderer.
#include <vector>

#include "engine/core/reflect.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace sr {

class MeshFilter : public Component {
 public:
  Ref<Mesh> mesh;
  static void bind(Binder<MeshFilter>& b) { b.field("mesh", &MeshFilter::mesh); }
};

class MeshRenderer : public Component {
 public:
  // The first entry draws the mesh; further entries draw it again on top (extra passes).
  std::vector<Ref<Material>> materials;

  // The renderer's own (first) material, shared with every other user of it.
  Material* sharedMaterial() const { return materials.empty() ? nullptr : materials.front().tryGet(); }
  // Replaces the first material (adds one when there is none).
  void setSharedMaterial(Material* m) {
    if (materials.empty()) materials.emplace_back(m);
    else materials.front().reset(m);
  }

  static void bind(Binder<MeshRenderer>& b) { b.field("materials", &MeshRenderer::materials); }
};

}  // namespace sr
