#pragma once
// Planar water reflection. MirrorReflection sits on a water object: after all
// per-frame work it aims a hidden reflection camera at the main camera's view
// mirrored in the water's plane, with the near plane replaced by the water
// plane so nothing under the water reaches the reflection, and hands the
// water material the shared reflection texture and the matrix to look it up.
// ReflectionCameraControl sits on that hidden camera and flips face culling
// while it renders (a mirrored view reverses every triangle's winding).
#include <memory>

#include "engine/core/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "game/core/singletons.h"

namespace sr::game {

class MirrorReflection : public Component {
 public:
  // Scene data.
  int m_ReflectLayers = -1;     // layers the reflection draws; layer 4 (the water's own) never
  Ref<Material> oceanMaterial;  // unset: the material of the renderer on this object
  Ref<Camera> cam;              // unset: the scene's main camera, kept once found
  bool enableMirrorReflection = true;
  float alpha = 1.0f;  // water opacity, kept within 0..1

  // The registered instance while it lives, else the first one among the loaded objects.
  static MirrorReflection* instance();
  // The reflection image every instance shares; nullptr until one creates it.
  static RenderTexture* sharedTexture();
  // Drops the shared texture (a new run starts without one).
  static void forgetShared();

  void onCreated() override;
  void onLateUpdate() override;
  void onDisabled() override;

  // The steps of the set-up, public for tests.
  Camera* CreateMirrorObjects(Camera& currentCamera);
  static void UpdateCameraModes(Camera& src, Camera* dest);
  static void CalculateReflectionMatrix(Mat4& reflectionMat, const Vec4& plane);
  Vec4 CameraSpacePlane(const Camera& camera, const Vec3& pos, const Vec3& normal, float sideSign) const;
  static void CalculateObliqueMatrix(Mat4& projection, const Vec4& clipPlane);
  static float sgn(float a);

  // Shader level of detail for the two settings: 250 reflective and see-through,
  // 200 reflective, 150 plain and see-through, 100 plain. Clamps alpha into 0..1.
  static int levelOfDetail(bool reflection, float& alpha);

  Camera* reflectionCamera() const { return m_ReflectionCamera.tryGet(); }

  static void bind(Binder<MirrorReflection>& b);

 private:
  Ref<RenderTexture> reflectionTextureRef() const { return sharedTexture(); }
  Ref<MirrorReflection> instanceRef() const { return _instance; }

  int m_TextureSize = 512;
  float m_ClipPlaneOffset = 0.1f;
  Ref<Camera> m_ReflectionCamera;
  static inline std::shared_ptr<RenderTexture> m_ReflectionTexture;
  static inline InstanceSlot<MirrorReflection> _instance;
};

class ReflectionCameraControl : public Component {
 public:
  void onBeforeRender() override;
  void onAfterRender() override;
  void onDestroyed() override;
  static void bind(Binder<ReflectionCameraControl>&) {}
};

}  // namespace sr::game
