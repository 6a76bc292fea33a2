#pragma once
// Cameras. A camera looks along its object's forward axis (+z) with +y up.
// Its matrices follow GL conventions: world-to-camera looks down -z, the
// projection maps the view volume to -1..1 on all three axes. Game code may
// replace either matrix (a mirrored view, an oblique clip plane) and hand it
// back to the automatic one with the reset calls.
#include <optional>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/render/material.h"

namespace sr {

SR_ENUM(CameraClear, Skybox, SolidColor, DepthOnly, Nothing);

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees (clamped to 0.01..179 when used)
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height, metres
  float depth = 0.0f;             // cameras render in ascending depth
  int cullingMask = -1;           // bit n set: layer n is drawn (-1: every layer)
  CameraClear clearFlags = CameraClear::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
  Ref<RenderTexture> targetTexture;   // empty: the screen
  Vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  // viewport: x, y, width, height as fractions of the target
  // The scene's fog and particles (weather, dust); a map view from high above draws without them.
  bool fog = true;
  bool particles = true;

  // Width over height: set explicitly, else the viewport's.
  float aspect() const;
  void setAspect(float aspect) { aspect_ = aspect; }
  void resetAspect() { aspect_.reset(); }

  Mat4 worldToCameraMatrix() const;
  void setWorldToCameraMatrix(const Mat4& m) { view_ = m; }
  void resetWorldToCameraMatrix() { view_.reset(); }
  bool hasExplicitWorldToCamera() const { return view_.has_value(); }

  Mat4 projectionMatrix() const;
  void setProjectionMatrix(const Mat4& m) { projection_ = m; }
  void resetProjectionMatrix() { projection_.reset(); }
  bool hasExplicitProjection() const { return projection_.has_value(); }

  // The matrices a camera would have from its fields and transform alone.
  Mat4 automaticWorldToCamera() const;
  Mat4 automaticProjection() const;

  bool drawsLayer(int layer) const {
    return layer >= 0 && layer < 32 && (static_cast<unsigned>(cullingMask) >> static_cast<unsigned>(layer) & 1u);
  }

  // Pixel size of what the camera renders into (target texture or screen, times rect).
  int pixelWidth() const;
  int pixelHeight() const;
  // Screen pixels (origin bottom-left) and depth in metres in front of the camera.
  Vec3 worldToScreenPoint(const Vec3& world) const;
  // Viewport coordinates 0..1 (origin bottom-left) and depth.
  Vec3 worldToViewportPoint(const Vec3& world) const;
  Ray screenPointToRay(const Vec2& pixel) const;

  // The first enabled camera tagged "MainCamera" of the current world, or nullptr.
  static Camera* main();
  // Enabled cameras of the current world on active objects, in render order (depth, then creation).
  static std::vector<Camera*> allCameras();

  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override;

  static void bind(Binder<Camera>& b);

 private:
  std::optional<float> aspect_;
  std::optional<Mat4> view_;
  std::optional<Mat4> projection_;
  std::uint64_t enableOrder_ = 0;
};

// Overrides the scene's sky material for the camera on the same object.
class Skybox : public Component {
 public:
  Ref<Material> material;
  static void bind(Binder<Skybox>& b) { b.field("material", &Skybox::material); }
};

}  // namespace sr
