#pragma once
// The sun's shadows. At the quality levels that have a shadow map, one depth
// map per frame is drawn from the sun, fitted around the part of the view
// nearest the camera (a bounding sphere of the view out to the preset's
// shadow distance, so it neither swims nor changes size as the camera turns),
// and lit programs draw with their SHADOWS twin, which looks it up with
// filtered comparison (soft edges). What casts: opaque lit objects near the
// camera and not larger than a house, so ground, roads and terrain only
// receive; their faces turned away from the sun are merged in world space
// into one position-only draw with no fragment work. Without a map, objects
// carrying a BlobShadow get a soft dark patch on the ground instead.
#include <cstdint>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer/camera_view.h"
#include "engine/render/renderer/frame_scene.h"

namespace sr::renderer {

struct PassContext;

// Texture unit the shadow map is bound to while a view draws with it (material textures take the low ones).
constexpr GLint kShadowUnit = 7;
// The sky's cloud noise: a unit of its own, so that see-through lit surfaces drawn after the sky
// still read the shadow map.
constexpr GLint kCloudUnit = 6;

struct ShadowMap {
  // World position to the map's coordinates and depth, each 0..1.
  Mat4 worldToMap{1.0f};
  float texelWorld = 0.0f;  // one texel's width in metres
  GLuint depth = 0;
  int size() const { return size_; }  // texels along each side

  // Draws this frame's map for `cam`; false when the camera draws without one (the quality level
  // has none, no sun, an orthographic or texture camera).
  bool render(Camera& cam, const FrameScene& scene, FrameStats& stats);
  // Soft patches under the BlobShadow objects `view` sees, when the quality level has no map.
  void drawBlobs(World& world, const CameraView& view, FrameStats& stats);
  void release();
  void forget();

 private:
  bool prepare(int size);
  GLuint fbo_ = 0;
  int size_ = 0;
  GLuint depthProgram_ = 0, blobProgram_ = 0;
  GLint depthViewProj_ = -1, blobViewProj_ = -1;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLuint blobVao_ = 0, blobVbo_ = 0;
  bool failed_ = false;
  std::vector<Vec3> positions_;
  std::vector<std::uint32_t> indices_;
  std::vector<float> blobVerts_;
};

}  // namespace sr::renderer
