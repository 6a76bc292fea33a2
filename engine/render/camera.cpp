/*
 * Builds a camera's view and projection matrices, converts points between world, viewport and
 * screen with them, and keeps a process-wide list of enabled cameras. The enable, disable and
 * destroy callbacks maintain that list; allCameras and main filter it by active state and world.
 * The conversions go through worldToCameraMatrix and projectionMatrix, so a matrix set by game
 * code affects them too.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"

namespace sr {

namespace {
// Enabled cameras. Weak handles: a world torn down without callbacks leaves
// its cameras here, and they must read as gone rather than dangle.
std::vector<Ref<Camera>>& registry() {
  static std::vector<Ref<Camera>> cams;
  return cams;
}
std::uint64_t gEnableCounter = 0;

void unregister(Camera* c) {
  // Dead handles go along with this camera, so what a torn-down world left behind is cleared here
  // too.
  std::erase_if(registry(), [c](const Ref<Camera>& r) { return !r.live() || r.tryGet() == c; });
}
}  // namespace

void Camera::bind(Binder<Camera>& b) {
  b.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("orthographic", &Camera::orthographic)
      .field("orthographicSize", &Camera::orthographicSize)
      .field("depth", &Camera::depth)
      .field("cullingMask", &Camera::cullingMask)
      .field("fog", &Camera::fog)
      .field("particles", &Camera::particles)
      .field("clearFlags", &Camera::clearFlags)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("targetTexture", &Camera::targetTexture)
      .field("rect", &Camera::rect);
}

void Camera::onEnabled() {
  // Removed first so that a second enable without a disable between leaves one entry, not two.
  unregister(this);
  enableOrder_ = ++gEnableCounter;
  registry().emplace_back(this);
}
void Camera::onDisabled() { unregister(this); }
void Camera::onDestroyed() { unregister(this); }

int Camera::pixelWidth() const {
  float w = 0;
  if (RenderTexture* t = targetTexture.tryGet()) w = static_cast<float>(t->width());
  else if (World* world = objectPtr() ? objectPtr()->world() : nullptr) w = static_cast<float>(world->screenWidth());
  else w = 1280;
  return std::max(1, static_cast<int>(std::lround(w * std::clamp(rect.z, 0.0f, 1.0f))));
}

int Camera::pixelHeight() const {
  float h = 0;
  if (RenderTexture* t = targetTexture.tryGet()) h = static_cast<float>(t->height());
  else if (World* world = objectPtr() ? objectPtr()->world() : nullptr) h = static_cast<float>(world->screenHeight());
  else h = 720;
  // At least 1 because aspect() divides by it, even when the rect has no height.
  return std::max(1, static_cast<int>(std::lround(h * std::clamp(rect.w, 0.0f, 1.0f))));
}

float Camera::aspect() const {
  // An explicit aspect of zero or less is ignored in favour of the viewport's.
  if (aspect_ && *aspect_ > 0.0f) return *aspect_;
  return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Mat4 Camera::automaticWorldToCamera() const {
  // Rigid part of the transform only: a scaled camera object still sees undistorted.
  Mat4 rigid = glm::translate(Mat4(1.0f), object().position()) * glm::mat4_cast(object().rotation());
  // The flip acts in camera space, after the inverse: a point 5 m ahead has z = 5 in the object's
  // frame and -5 in the view.
  return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(rigid);
}

Mat4 Camera::automaticProjection() const {
  float n = std::max(nearClipPlane, 1e-4f);
  // Keeps the depth range from collapsing: near 0.3 with far 0.1 gives far 0.301.
  float f = std::max(farClipPlane, n + 1e-3f);
  float a = aspect();
  if (orthographic) {
    float h = std::max(orthographicSize, 1e-4f);
    return glm::ortho(-h * a, h * a, -h, h, n, f);
  }
  float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
  return glm::perspective(glm::radians(fov), a, n, f);
}

Mat4 Camera::worldToCameraMatrix() const { return view_ ? *view_ : automaticWorldToCamera(); }
Mat4 Camera::projectionMatrix() const { return projection_ ? *projection_ : automaticProjection(); }

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
  Vec4 view = worldToCameraMatrix() * Vec4(world, 1.0f);
  Vec4 clip = projectionMatrix() * view;
  // Keeps the division finite for points in the camera's plane. Behind a perspective camera w is
  // negative and mirrors x and y, so callers must check that the returned depth is positive.
  float w = std::abs(clip.w) > 1e-8f ? clip.w : 1e-8f;
  Vec3 ndc = Vec3(clip) / w;
  return Vec3(ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, -view.z);
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
  Vec3 v = worldToViewportPoint(world);
  // Dividing by the viewport's fraction recovers the full target width: 640 / 0.5 = 1280. With
  // rect.x also 0.5, viewport x 0.5 lands at 0.75 * 1280 = 960.
  float screenW = static_cast<float>(pixelWidth()) / std::max(rect.z, 1e-6f);
  float screenH = static_cast<float>(pixelHeight()) / std::max(rect.w, 1e-6f);
  return Vec3((rect.x + v.x * rect.z) * screenW, (rect.y + v.y * rect.w) * screenH, v.z);
}

Ray Camera::screenPointToRay(const Vec2& pixel) const {
  float screenW = static_cast<float>(pixelWidth()) / std::max(rect.z, 1e-6f);
  float screenH = static_cast<float>(pixelHeight()) / std::max(rect.w, 1e-6f);
  float vx = (pixel.x / screenW - rect.x) / std::max(rect.z, 1e-6f);
  float vy = (pixel.y / screenH - rect.y) / std::max(rect.w, 1e-6f);
  // Unprojecting the pixel at both ends of the depth range also suits orthographic and replaced
  // matrices. The ray starts on the near plane, not at the camera's position.
  Mat4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
  Vec4 nearP = inv * Vec4(vx * 2 - 1, vy * 2 - 1, -1, 1);
  Vec4 farP = inv * Vec4(vx * 2 - 1, vy * 2 - 1, 1, 1);
  Vec3 a = Vec3(nearP) / nearP.w, b = Vec3(farP) / farP.w;
  Ray r;
  r.origin = a;
  Vec3 d = b - a;
  r.direction = glm::length(d) > 0 ? glm::normalize(d) : Vec3(0, 0, 1);
  return r;
}

std::vector<Camera*> Camera::allCameras() {
  World* w = World::current();
  std::vector<Camera*> out;
  for (const Ref<Camera>& ref : registry()) {
    Camera* c = ref.tryGet();
    if (!c || !c->isActiveAndEnabled()) continue;
    // Without a current world, cameras of every world pass.
    if (w && c->objectPtr()->world() != w) continue;
    out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->id() < b->id();
  });
  return out;
}

Camera* Camera::main() {
  World* w = World::current();
  Camera* best = nullptr;
  for (const Ref<Camera>& ref : registry()) {
    Camera* c = ref.tryGet();
    if (!c || !c->isActiveAndEnabled() || c->tag() != "MainCamera") continue;
    if (w && c->objectPtr()->world() != w) continue;
    // The lowest id wins, whatever the enabling order or depth.
    if (!best || c->id() < best->id()) best = c;
  }
  return best;
}

}  // namespace sr
