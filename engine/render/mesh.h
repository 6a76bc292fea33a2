#pragma once
// Triangle meshes as plain data (no GL here): positions, normals, texture
// coordinates and indices. The renderer uploads a mesh lazily the first time
// it draws it, and again whenever changed() bumps its version.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/math.h"

namespace sr {

struct Vertex {
  Vec3 position{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  Vec2 uv{0.0f};
};

class Mesh : public Asset {
 public:
  explicit Mesh(std::string name) : Asset(std::move(name)) {}

  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles, three per face

  // For a road strip: the line along its middle (object space, without the
  // lift; a closed strip repeats its first point at the end) and its width.
  // Empty for every other mesh. Drivers and recovery read roads from it.
  std::vector<Vec3> centreLine;
  float stripWidth = 0.0f;

  // Coarser stand-ins drawn while the mesh is small on screen: lods[i].mesh
  // replaces it when the object's bounding sphere spans fewer than
  // lods[i].pixels pixels of the view's height. Finest first.
  struct Lod {
    std::shared_ptr<Mesh> mesh;
    float pixels = 0.0f;
  };
  std::vector<Lod> lods;
  // The mesh to draw at a projected size (the mesh itself when no level applies).
  const Mesh& lodFor(float pixels) const;

  // Call after editing vertices or indices: drops out-of-range triangles,
  // recomputes the bounds and asks the renderer for a fresh upload.
  void changed();
  std::uint64_t version() const { return version_; }

  // Local-space bounds.
  Vec3 boundsMin() const { return min_; }
  Vec3 boundsMax() const { return max_; }
  Vec3 boundsCenter() const { return (min_ + max_) * 0.5f; }
  float boundsRadius() const { return glm::length(max_ - min_) * 0.5f; }
  std::size_t triangleCount() const { return indices.size() / 3; }

 private:
  Vec3 min_{0.0f}, max_{0.0f};
  std::uint64_t version_ = 0;
};

// Builders. Each returns an unregistered mesh; pass it to Assets::add to
// make it findable by name. Sizes are in metres, centred on the origin unless
// said otherwise; every face is wound to be seen from the side its normal
// points to.
namespace meshes {
// An axis-aligned box.
std::shared_ptr<Mesh> box(std::string name, Vec3 size = Vec3(1.0f));
// A flat grid in the x-z plane facing +y; uv 0..1 across it.
std::shared_ptr<Mesh> plane(std::string name, Vec2 size = Vec2(10.0f), int subdivisions = 10);
// A quad in the x-y plane facing -z (towards a camera looking along +z).
std::shared_ptr<Mesh> quad(std::string name, Vec2 size = Vec2(1.0f));
// Upright along y, capped.
std::shared_ptr<Mesh> cylinder(std::string name, float radius = 0.5f, float height = 2.0f, int segments = 12);
std::shared_ptr<Mesh> sphere(std::string name, float radius = 0.5f, int rings = 8, int segments = 12);
// Upright along y; height includes both caps.
std::shared_ptr<Mesh> capsule(std::string name, float radius = 0.5f, float height = 2.0f, int segments = 16,
                              int capRings = 4);
// A terrain grid from a row-major height table (rows along z, columns along x),
// spanning size.x by size.z with heights scaled by size.y; corner at the origin.
// Fewer than 2x2 heights, or a table of the wrong size, gives a flat 2x2 grid.
std::shared_ptr<Mesh> heightField(std::string name, const std::vector<float>& heights, int columns, int rows,
                                  Vec3 size);
// A flat strip of the given width following a path of points (y taken from
// the points, lifted by `lift`), uv.y running in metres along the path.
// Fewer than two distinct points gives an empty mesh.
std::shared_ptr<Mesh> roadStrip(std::string name, const std::vector<Vec3>& path, float width, float lift = 0.02f,
                                bool closed = false);
// Flips any triangle whose winding disagrees with its vertex normals.
void orientTriangles(Mesh& mesh);
}  // namespace meshes

}  // namespace sr
