/*
 * Produces a planar reflection by steering a second camera from the viewing camera in each late
 * update. Shader detail and opacity are set first; the rest runs only with reflection on and both
 * a material and a source camera present. It then creates whatever is missing, copies the source
 * camera's settings, sets a mirrored view and a clipped projection, and gives the material the
 * texture and its lookup matrix. Each instance owns its reflection camera, but the texture is
 * static and shared. The view matrix must be set before the clip plane is computed, because that
 * plane is expressed in the reflection camera's space.
 */
#include "game/visuals/MirrorReflection.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "game/visuals/reflection_math.h"

namespace sr::game {

namespace {
constexpr int kWaterLayerBit = 1 << 4;
}

void MirrorReflection::bind(Binder<MirrorReflection>& b) {
  b.readOnly("m_TextureSize", &MirrorReflection::m_TextureSize)
      .readOnly("m_ClipPlaneOffset", &MirrorReflection::m_ClipPlaneOffset)
      .field("m_ReflectLayers", &MirrorReflection::m_ReflectLayers)
      .readOnly("m_ReflectionCamera", &MirrorReflection::m_ReflectionCamera)
      .readOnlyProperty<Ref<RenderTexture>>("m_ReflectionTexture", &MirrorReflection::reflectionTextureRef)
      .field("oceanMaterial", &MirrorReflection::oceanMaterial)
      .field("cam", &MirrorReflection::cam)
      .field("enableMirrorReflection", &MirrorReflection::enableMirrorReflection)
      .field("alpha", &MirrorReflection::alpha)
      .readOnlyProperty<Ref<MirrorReflection>>("_instance", &MirrorReflection::instanceRef);
}

MirrorReflection* MirrorReflection::instance() {
  // A filled slot is answered directly; otherwise the current world is searched and the result is
  // kept. With no world or no instance the answer is nullptr.
  if (_instance) return _instance.tryGet();
  World* world = World::current();
  _instance.reset(world ? world->find<MirrorReflection>() : nullptr);
  return _instance.tryGet();
}

void MirrorReflection::forgetShared() { m_ReflectionTexture.reset(); }

RenderTexture* MirrorReflection::sharedTexture() {
  // The holder may still own a texture that was destroyed elsewhere. Dropping it here makes the
  // result null, which is the signal for CreateMirrorObjects to build a new one.
  if (m_ReflectionTexture && m_ReflectionTexture->isDestroyed()) m_ReflectionTexture.reset();
  return m_ReflectionTexture.get();
}

float MirrorReflection::sgn(float a) { return mirror::sgn(a); }

void MirrorReflection::CalculateReflectionMatrix(Mat4& reflectionMat, const Vec4& plane) {
  reflectionMat = mirror::reflectionMatrix(plane);
}

void MirrorReflection::CalculateObliqueMatrix(Mat4& projection, const Vec4& clipPlane) {
  projection = mirror::obliqueProjection(projection, clipPlane);
}

Vec4 MirrorReflection::CameraSpacePlane(const Camera& camera, const Vec3& pos, const Vec3& normal,
                                        float sideSign) const {
  return mirror::cameraSpacePlane(camera.worldToCameraMatrix(), pos, normal, sideSign, m_ClipPlaneOffset);
}

int MirrorReflection::levelOfDetail(bool reflection, float& a) {
  int lod = reflection ? 200 : 100;
  // The clamp writes through the reference before the comparison, so the caller's alpha changes
  // too. With reflection on, 1.3 becomes 1 and yields 200, while 0.7 yields 250.
  if (a < 0.0f) a = 0.0f;
  if (a > 1.0f) a = 1.0f;
  if (a < 1.0f) lod += 50;
  return lod;
}

void MirrorReflection::onCreated() {
  if (!oceanMaterial) {
    if (auto* renderer = getComponent<MeshRenderer>()) oceanMaterial.reset(renderer->sharedMaterial());
  }
}

void MirrorReflection::onLateUpdate() {
  // Done ahead of the early returns so that switching the reflection off still lowers the detail
  // level and updates the opacity.
  int lod = levelOfDetail(enableMirrorReflection, alpha);
  if (Material* water = oceanMaterial.tryGet()) {
    // The limit belongs to the shader, not to the material, so materials using the same Shader
    // object share the value written last.
    if (Shader* shader = water->shader()) shader->maximumLOD = lod;
    water->setFloat("_Alpha", alpha);
  }
  if (!enableMirrorReflection) return;
  if (!cam) cam.reset(Camera::main());
  Material* water = oceanMaterial.tryGet();
  Camera* source = cam.tryGet();
  if (!water || !source) return;

  Camera* reflection = CreateMirrorObjects(*source);
  SceneObject& self = object();
  Vec3 pos = self.position();
  Vec3 normal = self.up();
  UpdateCameraModes(*source, reflection);

  // A plane as normal and offset, zero for points lying on it. For water at height 2 facing up, w
  // is -2 - 0.1 = -2.1, which puts the mirror plane at 2.1, slightly above the surface.
  Vec4 plane(normal, -glm::dot(normal, pos) - m_ClipPlaneOffset);
  Mat4 reflectionMat(0.0f);
  CalculateReflectionMatrix(reflectionMat, plane);
  Vec3 oldpos = source->object().position();
  Vec3 newpos = Vec3(reflectionMat * Vec4(oldpos, 1.0f));
  // World points are mirrored first and then seen through the source view. This mirroring is what
  // reverses the winding that ReflectionCameraControl makes up for.
  reflection->setWorldToCameraMatrix(source->worldToCameraMatrix() * reflectionMat);

  Vec4 clip = CameraSpacePlane(*reflection, pos, normal, 1.0f);
  // Starts from the source's projection each frame; reusing the reflection camera's own would
  // apply the clipping on top of the previous frame's.
  Mat4 projection = source->projectionMatrix();
  CalculateObliqueMatrix(projection, clip);
  reflection->setProjectionMatrix(projection);
  // Leaving out the water's layer keeps the surface from being drawn into the very texture its
  // material samples.
  reflection->cullingMask = m_ReflectLayers & ~kWaterLayerBit;

  SceneObject& rig = reflection->object();
  Vec3 euler = source->object().eulerAngles();
  rig.setPosition(newpos);
  rig.setEulerAngles(Vec3(0.0f, euler.y, euler.z));
  rig.setPosition(oldpos);

  water->setTexture("_ReflectionTex", m_ReflectionTexture.get());
  // The lookup applies this to the world position times the object's scale,
  // so the inverse scale here cancels it.
  Vec3 s = self.lossyScale();
  // Scale 4 becomes 0.25; a scale of practically zero gives 1 instead of dividing by it.
  auto inverse = [](float v) { return std::abs(v) > 1e-8f ? 1.0f / v : 1.0f; };
  Mat4 unscale = glm::scale(Mat4(1.0f), Vec3(inverse(s.x), inverse(s.y), inverse(s.z)));
  // Applied from right to left: unscale, view, projection, then texture space. The source's
  // unclipped projection is used because the image is looked up where the viewer sees the water.
  water->setMatrix("_ProjMatrix",
                   mirror::clipToTexture() * source->projectionMatrix() * source->worldToCameraMatrix() * unscale);
}

Camera* MirrorReflection::CreateMirrorObjects(Camera& currentCamera) {
  if (!sharedTexture()) {
    // The static holder outlives a world, so it is registered together with the function that
    // empties it.
    process_state::add(&m_ReflectionTexture, &forgetShared);
    m_ReflectionTexture =
        RenderTexture::create("__MirrorReflection" + std::to_string(id()), m_TextureSize, m_TextureSize, 16);
    m_ReflectionTexture->dontSave = true;
  }
  if (!m_ReflectionCamera) {
    SceneObject* rig = world().createObject("Mirror Refl Camera id" + std::to_string(id()) + " for " +
                                            std::to_string(currentCamera.id()));
    auto* camera = rig->addComponent<Camera>();
    rig->addComponent<Skybox>();
    camera->setEnabled(true);
    m_ReflectionCamera.reset(camera);
    rig->addComponent<ReflectionCameraControl>();
  }
  Camera* reflection = m_ReflectionCamera.get();
  // One below the viewing camera, since the reflection has to be drawn before the water that
  // samples it.
  reflection->depth = currentCamera.depth - 1.0f;
  reflection->fieldOfView = currentCamera.fieldOfView;
  reflection->object().setPosition(object().position());
  reflection->object().setRotation(object().rotation());
  return reflection;
}

void MirrorReflection::UpdateCameraModes(Camera& src, Camera* dest) {
  if (!dest) return;
  dest->clearFlags = src.clearFlags;
  dest->backgroundColor = src.backgroundColor;
  if (src.clearFlags == CameraClear::Skybox) {
    Skybox* sky = src.getComponent<Skybox>();
    Skybox* mine = dest->getComponent<Skybox>();
    if (mine) {
      if (sky && sky->material) {
        mine->setEnabled(true);
        mine->material = sky->material;
      } else {
        // Without this, a material copied from the source earlier would remain in use after the
        // source lost its own.
        mine->setEnabled(false);
      }
    }
  }
  dest->farClipPlane = src.farClipPlane;
  dest->nearClipPlane = src.nearClipPlane;
  dest->orthographic = src.orthographic;
  dest->fieldOfView = src.fieldOfView;
  dest->setAspect(src.aspect());
  dest->orthographicSize = src.orthographicSize;
}

void MirrorReflection::onDisabled() {
  // The texture is shared, so disabling one instance removes it for the others too; one that is
  // still reflecting creates a new one in its next late update.
  if (m_ReflectionTexture) {
    m_ReflectionTexture->destroy();
    m_ReflectionTexture.reset();
  }
  if (SceneObject* rig = m_ReflectionCamera ? &m_ReflectionCamera->object() : nullptr) {
    world().destroyImmediate(rig);
  }
  m_ReflectionCamera.reset();
}

void ReflectionCameraControl::onBeforeRender() { Graphics::invertCulling = true; }

void ReflectionCameraControl::onAfterRender() {
  // Assigned after each render, so a texture recreated in the meantime is picked up by the
  // following one.
  if (auto* camera = getComponent<Camera>()) camera->targetTexture.reset(MirrorReflection::sharedTexture());
  Graphics::invertCulling = false;
}

// The flag is global, so a camera destroyed between its two render hooks must not leave it set for
// the other cameras.
void ReflectionCameraControl::onDestroyed() { Graphics::invertCulling = false; }

}  // namespace sr::game
