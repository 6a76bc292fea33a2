/*
 * Builds triangle meshes in plain memory and keeps the data derived from them in step with their
 * vertices and indices. The builders share a few helpers that append vertices and index them from
 * the current end of the list, so several pieces can go into one mesh. A finished shape passes
 * through orientTriangles, which settles winding from the normals, and then changed(), which
 * filters indices, measures bounds and raises the version. That order matters because
 * orientTriangles looks vertices up through the indices without a range test. Helpers can
 * therefore emit triangles in either winding, as long as their normals are right.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace sr {

// Keeps the last level that matches, so with levels listed finest first the coarsest one that
// applies wins. With thresholds 200 and 50, a size of 300 gives this mesh, 100 gives the first
// level and 30 gives the second. The reference points into this mesh or one of its levels, so it
// must not outlive them.
const Mesh& Mesh::lodFor(float pixels) const {
  const Mesh* chosen = this;
  for (const Lod& l : lods) {
    // A level without a mesh or without triangles is passed over, which leaves the finer choice in
    // place.
    if (l.mesh && !l.mesh->indices.empty() && pixels < l.pixels) chosen = l.mesh.get();
  }
  return *chosen;
}

void Mesh::changed() {
  // A bad index would read past the vertex buffer on the GPU; drop such triangles.
  std::size_t n = vertices.size();
  std::vector<std::uint32_t> kept;
  kept.reserve(indices.size());
  // Writing the test as i + 2 < size avoids unsigned underflow on an empty list and drops a
  // trailing incomplete triangle: of 7 indices, the seventh is ignored.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (indices[i] < n && indices[i + 1] < n && indices[i + 2] < n) {
      kept.insert(kept.end(), {indices[i], indices[i + 1], indices[i + 2]});
    }
  }
  indices = std::move(kept);
  if (vertices.empty()) {
    // Without vertices there is no front() to start from, so the bounds collapse to the origin.
    min_ = max_ = Vec3(0.0f);
  } else {
    // Starting from a real vertex, not from zero, keeps the origin out of the bounds of a mesh
    // that lies away from it. Vertices that no triangle uses still count.
    min_ = max_ = vertices.front().position;
    for (const Vertex& v : vertices) {
      min_ = glm::min(min_, v.position);
      max_ = glm::max(max_, v.position);
    }
  }
  ++version_;
}

namespace meshes {
namespace {

constexpr float kPi = 3.14159265358979f;

// Adds a quad a b c d (in order around it) with one normal.
void addQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, Vec2 uvScale = Vec2(1.0f)) {
  // Taken before the pushes, so the indices below are relative to this quad. The six faces of box
  // start at 0, 4, 8, 12, 16 and 20.
  auto base = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({a, n, Vec2(0, 0) * uvScale});
  m.vertices.push_back({b, n, Vec2(1, 0) * uvScale});
  m.vertices.push_back({c, n, Vec2(1, 1) * uvScale});
  m.vertices.push_back({d, n, Vec2(0, 1) * uvScale});
  // Both triangles share the a-c diagonal. The four vertices belong to this quad alone, which
  // keeps edges between faces hard.
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

std::shared_ptr<Mesh> finish(std::shared_ptr<Mesh> m) {
  orientTriangles(*m);
  m->changed();
  return m;
}

// Rings of a surface of revolution about y: profile points (radius, y, normal in the r-y plane).
struct ProfilePoint {
  float r, y;
  Vec2 n;
  // Texture coordinate along the profile, the same for a whole ring; u runs around the ring.
  float v;
};
// Turns each profile point into a ring of vertices and joins neighbouring rings with two triangles
// per segment. Fewer than three segments would enclose no volume, so the count is raised to three.
void revolve(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
  segments = std::max(segments, 3);
  auto base = static_cast<std::uint32_t>(m.vertices.size());
  // One column more than there are segments: the last repeats the first position but carries u = 1
  // instead of 0, so the texture does not run backwards across the closing segment.
  auto cols = static_cast<std::uint32_t>(segments + 1);
  for (const ProfilePoint& p : profile) {
    for (int s = 0; s <= segments; ++s) {
      float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      float cx = std::cos(a), cz = std::sin(a);
      m.vertices.push_back({Vec3(p.r * cx, p.y, p.r * cz), glm::normalize(Vec3(p.n.x * cx, p.n.y, p.n.x * cz)),
                            Vec2(static_cast<float>(s) / static_cast<float>(segments), p.v)});
    }
  }
  for (std::uint32_t ring = 0; ring + 1 < profile.size(); ++ring) {
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      // With base 0, 12 segments (13 columns), ring 1 and s 2, the corners are 15, 16, 28 and 29.
      std::uint32_t i0 = base + ring * cols + s, i1 = i0 + 1, i2 = i0 + cols, i3 = i2 + 1;
      m.indices.insert(m.indices.end(), {i0, i2, i1, i1, i2, i3});
    }
  }
}

// A fan around a centre vertex. The rim is repeated here instead of shared with the side wall,
// because its normals point along y and not outwards.
void cap(Mesh& m, float radius, float y, bool up, int segments) {
  segments = std::max(segments, 3);
  Vec3 n(0, up ? 1.0f : -1.0f, 0);
  auto center = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({Vec3(0, y, 0), n, Vec2(0.5f)});
  for (int s = 0; s <= segments; ++s) {
    float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    m.vertices.push_back({Vec3(radius * std::cos(a), y, radius * std::sin(a)), n,
                          Vec2(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a))});
  }
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
    // The same order serves both directions: it already suits an upward cap, and orientTriangles
    // flips it for a downward one.
    m.indices.insert(m.indices.end(), {center, center + 1 + s, center + 2 + s});
  }
}

}  // namespace

// Every index must already be in range, since vertices are read directly through them.
void orientTriangles(Mesh& mesh) {
  // Our world is left-handed (x right, y up, z forward): a face seen from the
  // outside runs clockwise, which the camera's z flip turns into GL's counter-clockwise.
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const Vertex& a = mesh.vertices[mesh.indices[i]];
    const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
    const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
    Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    Vec3 n = a.normal + b.normal + c.normal;
    // For (0,0,0), (0,0,1), (1,0,0) with upward normals the cross product is (0,1,0) and the dot
    // product 3, so the last two indices are swapped. A triangle of zero area gives 0 and is left
    // alone.
    if (glm::dot(face, n) > 0.0f) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
  }
}

std::shared_ptr<Mesh> box(std::string name, Vec3 size) {
  auto m = std::make_shared<Mesh>(std::move(name));
  // The absolute value keeps the corners in agreement with the normals written out below, even for
  // a negative size.
  Vec3 h = glm::abs(size) * 0.5f;
  addQuad(*m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 0, 1});
  addQuad(*m, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {0, 0, -1});
  addQuad(*m, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {1, 0, 0});
  addQuad(*m, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-1, 0, 0});
  addQuad(*m, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {0, 1, 0});
  addQuad(*m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {0, -1, 0});
  return finish(m);
}

std::shared_ptr<Mesh> plane(std::string name, Vec2 size, int subdivisions) {
  auto m = std::make_shared<Mesh>(std::move(name));
  // Limits the grid to between one cell and 512 by 512 cells, which is at most 513 x 513 vertices.
  int n = std::clamp(subdivisions, 1, 512);
  auto cols = static_cast<std::uint32_t>(n + 1);
  for (int z = 0; z <= n; ++z) {
    for (int x = 0; x <= n; ++x) {
      float u = static_cast<float>(x) / static_cast<float>(n), v = static_cast<float>(z) / static_cast<float>(n);
      m->vertices.push_back({Vec3((u - 0.5f) * size.x, 0, (v - 0.5f) * size.y), Vec3(0, 1, 0), Vec2(u, v)});
    }
  }
  for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(n); ++z) {
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(n); ++x) {
      std::uint32_t i0 = z * cols + x, i1 = i0 + 1, i2 = i0 + cols, i3 = i2 + 1;
      m->indices.insert(m->indices.end(), {i0, i2, i1, i1, i2, i3});
    }
  }
  return finish(m);
}

std::shared_ptr<Mesh> quad(std::string name, Vec2 size) {
  auto m = std::make_shared<Mesh>(std::move(name));
  Vec2 h = size * 0.5f;
  addQuad(*m, {-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}, {0, 0, -1});
  return finish(m);
}

std::shared_ptr<Mesh> cylinder(std::string name, float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>(std::move(name));
  float h = height * 0.5f;
  // Two profile points with the same outward normal give a smooth side wall; the caps bring their
  // own rims.
  revolve(*m, {{radius, -h, {1, 0}, 0}, {radius, h, {1, 0}, 1}}, segments);
  cap(*m, radius, h, true, segments);
  cap(*m, radius, -h, false, segments);
  return finish(m);
}

std::shared_ptr<Mesh> sphere(std::string name, float radius, int rings, int segments) {
  auto m = std::make_shared<Mesh>(std::move(name));
  // With a single step both rings would sit at the poles and the surface would vanish.
  rings = std::max(rings, 2);
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= rings; ++r) {
    float t = static_cast<float>(r) / static_cast<float>(rings);
    // Runs from the bottom pole to the top one; 8 rings give steps of 22.5 degrees. The point on
    // the unit circle doubles as the normal.
    float a = -kPi / 2 + t * kPi;
    Vec2 n(std::cos(a), std::sin(a));
    profile.push_back({radius * n.x, radius * n.y, n, t});
  }
  revolve(*m, profile, segments);
  return finish(m);
}

std::shared_ptr<Mesh> capsule(std::string name, float radius, float height, int segments, int capRings) {
  auto m = std::make_shared<Mesh>(std::move(name));
  capRings = std::max(capRings, 2);
  // Half the length of the straight part. Height 2 and radius 0.5 give 0.5, so the ends reach -1
  // and 1. A height below the diameter gives 0, which leaves a sphere.
  float half = std::max(height * 0.5f - radius, 0.0f);
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= capRings; ++r) {
    float a = -kPi / 2 + (kPi / 2) * static_cast<float>(r) / static_cast<float>(capRings);
    Vec2 n(std::cos(a), std::sin(a));
    profile.push_back({radius * n.x, -half + radius * n.y, n, 0});
  }
  // Starts at the equator again, so that ring exists at both -half and +half, and revolve joins
  // the two into the straight wall.
  for (int r = 0; r <= capRings; ++r) {
    float a = (kPi / 2) * static_cast<float>(r) / static_cast<float>(capRings);
    Vec2 n(std::cos(a), std::sin(a));
    profile.push_back({radius * n.x, half + radius * n.y, n, 0});
  }
  float total = 2 * (half + radius);
  // Height maps to v, so this waits until both halves are in the profile. A capsule of no height
  // gets 0 instead of a division by zero.
  for (auto& p : profile) p.v = total > 0 ? (p.y + half + radius) / total : 0.0f;
  revolve(*m, profile, segments);
  return finish(m);
}

std::shared_ptr<Mesh> heightField(std::string name, const std::vector<float>& heights, int columns, int rows,
                                  Vec3 size) {
  auto m = std::make_shared<Mesh>(std::move(name));
  std::vector<float> h = heights;
  // The tests for fewer than two come first, so a negative count never reaches the conversion to
  // an unsigned size.
  if (columns < 2 || rows < 2 || h.size() != static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) {
    columns = rows = 2;
    h.assign(4, 0.0f);
  }
  // Clamping lets the normals below ask for neighbours beyond the border; they get the border
  // height.
  auto at = [&](int x, int z) {
    x = std::clamp(x, 0, columns - 1);
    z = std::clamp(z, 0, rows - 1);
    return h[static_cast<std::size_t>(z) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(x)] * size.y;
  };
  float dx = size.x / static_cast<float>(columns - 1), dz = size.z / static_cast<float>(rows - 1);
  for (int z = 0; z < rows; ++z) {
    for (int x = 0; x < columns; ++x) {
      // The slope comes from the neighbours on both sides. Heights 0 and 2 with dx = 1 give x =
      // -1, a normal leaning 45 degrees back from the rise.
      Vec3 n = glm::normalize(
          Vec3((at(x - 1, z) - at(x + 1, z)) / (2 * dx), 1.0f, (at(x, z - 1) - at(x, z + 1)) / (2 * dz)));
      m->vertices.push_back({Vec3(static_cast<float>(x) * dx, at(x, z), static_cast<float>(z) * dz), n,
                             Vec2(static_cast<float>(x) / static_cast<float>(columns - 1),
                                  static_cast<float>(z) / static_cast<float>(rows - 1))});
    }
  }
  auto cols = static_cast<std::uint32_t>(columns);
  for (std::uint32_t z = 0; z + 1 < static_cast<std::uint32_t>(rows); ++z) {
    for (std::uint32_t x = 0; x + 1 < cols; ++x) {
      std::uint32_t i0 = z * cols + x, i1 = i0 + 1, i2 = i0 + cols, i3 = i2 + 1;
      m->indices.insert(m->indices.end(), {i0, i2, i1, i1, i2, i3});
    }
  }
  return finish(m);
}

std::shared_ptr<Mesh> roadStrip(std::string name, const std::vector<Vec3>& path, float width, float lift, bool closed) {
  auto m = std::make_shared<Mesh>(std::move(name));
  std::vector<Vec3> pts;
  for (const Vec3& p : path) {
    // Points closer than 0.1 mm to the last kept one are dropped, since they would give no usable
    // direction.
    if (pts.empty() || glm::length(p - pts.back()) > 1e-4f) pts.push_back(p);
  }
  // Closing needs at least three points, and a path that already ends where it began is not given
  // a second copy.
  if (closed && pts.size() > 2 && glm::length(pts.front() - pts.back()) > 1e-4f) pts.push_back(pts.front());
  if (pts.size() < 2) {
    m->changed();
    return m;
  }
  m->centreLine = pts;
  m->stripWidth = width;
  float half = width * 0.5f, along = 0.0f;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    // The direction at a point runs from its predecessor to its successor. On a closed path the
    // first and last points are the same place, so both ends look past the copy, to the
    // second-last point and pts[1], and get the same edge.
    Vec3 prev = i > 0 ? pts[i - 1] : (closed ? pts[pts.size() - 2] : pts[i]);
    Vec3 next = i + 1 < pts.size() ? pts[i + 1] : (closed ? pts[1] : pts[i]);
    Vec3 dir = next - prev;
    dir.y = 0;
    // A vertical step has no horizontal direction left; +z stands in so that normalize does not
    // divide by zero.
    if (glm::length(dir) < 1e-5f) dir = Vec3(0, 0, 1);
    dir = glm::normalize(dir);
    Vec3 side(dir.z, 0, -dir.x);  // right of the direction of travel
    // Measured with height included, so the texture does not stretch on slopes.
    if (i > 0) along += glm::length(pts[i] - pts[i - 1]);
    Vec3 c = pts[i] + Vec3(0, lift, 0);
    m->vertices.push_back({c - side * half, Vec3(0, 1, 0), Vec2(0, along)});
    m->vertices.push_back({c + side * half, Vec3(0, 1, 0), Vec2(1, along)});
  }
  for (std::uint32_t i = 0; i + 1 < static_cast<std::uint32_t>(pts.size()); ++i) {
    // Point i owns vertices 2i (left) and 2i + 1 (right); c and d are the pair of the next point.
    std::uint32_t a = i * 2, b = a + 1, c = a + 2, d = a + 3;
    m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
  }
  return finish(m);
}

}  // namespace meshes
}  // namespace sr
