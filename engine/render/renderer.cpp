// The renderer's frame and camera sequencing: when GPU resources are made
// and dropped, and the order of every step of a frame. The parts live in
// engine/render/renderer/: GPU resource caches (gpu_resources), the frame's
// scene (frame_scene), render targets and reflection rectangles
// (render_targets), one camera's view (camera_view), culling and batching
// into draw runs (draw_batch) and the passes (passes.h: opaque, sky,
// transparent, overlay and present).
#include "engine/render/renderer.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/core/frame_hash.h"
#include "engine/core/log.h"
#include "engine/render/overlay.h"
#include "engine/render/render_settings.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/particles.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer/camera_view.h"
#include "engine/render/renderer/draw_batch.h"
#include "engine/render/renderer/frame_scene.h"
#include "engine/render/renderer/gpu_resources.h"
#include "engine/render/renderer/partial_redraw.h"
#include "engine/render/renderer/passes.h"
#include "engine/render/renderer/render_targets.h"
#include "engine/render/renderer/shadow_pass.h"

namespace sr {

using namespace renderer;

struct RenderModule::Impl {
  bool ready = false;
  void* context = nullptr;        // the GL context the resources belong to
  void* failedContext = nullptr;  // a context init already failed on
  bool warnedNoContext = false;
  Stats stats, building;
  std::uint64_t frame = 0;

  GpuResources gpu;
  ScreenView screen;
  FrameScene scene;
  CameraView view;
  Batcher batcher;
  ShadowMap shadow;
  PartialRedraw partial;
  std::vector<Vec3> blobCorners;
  std::optional<PixelRect> part;  // this frame draws only this rectangle of the view

  ~Impl() { release(); }

  // Forgets GPU objects without deleting them (their context is gone).
  void forget() {
    gpu.forget();
    screen.forget();
    shadow.forget();
    partial.reset();
    ready = false;
  }

  void release() {
    if (!ready) return;
    if (SDL_GL_GetCurrentContext() != context) {
      forget();
      return;
    }
    gpu.release();
    screen.free();
    shadow.release();
    forget();
  }

  bool init() {
    context = SDL_GL_GetCurrentContext();
    if (epoxy_gl_version() < 33) {
      Log::error("render: OpenGL 3.3 is needed, this context offers " + std::to_string(epoxy_gl_version()));
      return false;
    }
    if (!gpu.init()) return false;
    ready = true;
    return true;
  }

  // --- one camera's view ---
  //
  // The passes of a camera, in the order renderCamera runs them, and why:
  //  0. The sun's shadow map, for a perspective camera drawing to the screen
  //     at a quality level that has one: first, so that the rasteriser
  //     draws it while the view is culled and batched.
  //  1. Target: the screen (or the off-screen view) or a render texture. A
  //     texture only reflective water reads is drawn just inside the rectangle
  //     the water will look up, and the view is culled to it. A view kept
  //     from the last frame where only some items changed is drawn just
  //     inside the rectangle they cover (partial_redraw.h).
  //  2. Culling and batching, before any draw: every instance and merged
  //     vertex of the view is uploaded in one go.
  //  3. A see-through reader of a render texture takes its wait for that
  //     texture first, with a zero-area triangle, while little is queued.
  //  4. Opaque runs: those sampling a render texture first (the first draw
  //     reading one waits for everything queued before it), the rest near to
  //     far so that depth testing rejects hidden pixels before shading;
  //     flushed every kFlushTriangles so the rasteriser starts early.
  //     Without a shadow map, the blob shadows follow, over the ground they lie on.
  //  5. The sky, once the opaque work is flushed: depth-tested at the far
  //     plane, it shades only the pixels nothing covered.
  //  6. Transparent geometry and particles, far to near, blended, without
  //     depth writes.
  // After every camera, the off-screen view is presented (run) and the
  // overlay drawn over it (RenderModule::render).
  void renderCamera(World& world, Camera& cam) {
    ++view.pass;
    bool shadowed = shadow.render(cam, scene, building);
    ViewTarget target = bindTarget(world, cam, gpu, screen, scene.items);
    if (target.nothingRead) {
      glDisable(GL_SCISSOR_TEST);
      ++building.cameras;
      return;
    }
    if (part) glScissor(part->x, part->y, part->w, part->h);
    view.set(cam);
    view.shadow = shadowed ? &shadow : nullptr;
    if (shadowed) {
      glActiveTexture(GL_TEXTURE0 + kShadowUnit);
      glBindTexture(GL_TEXTURE_2D, shadow.depth);
      glActiveTexture(GL_TEXTURE0);
    }
    const Material* sky = view.clear(cam);
    view.pickLights(scene);
    CameraBatch batch = batcher.cullAndBatch(cam, target, view, scene, gpu, building);
    batcher.upload(gpu);
    PassContext pass{gpu, view, scene, building, nullptr, building.triangles};
    takeRenderTextureWait(batch, pass);
    drawOpaquePass(batch, pass);
    if (!shadowed && QualitySettings::current().shadowMapSize <= 0) shadow.drawBlobs(world, view, building);
    if (sky) drawSkyPass(*sky, pass);
    drawTransparentPass(batch, pass);
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    ++building.cameras;
  }

  // Whether a camera clears the whole screen this frame. Without one, what
  // was there before would show through: the back buffer of two frames ago
  // with its interface (drawn again on top, doubled), or the off-screen view
  // of another scene (a scene with no 3D camera, one between switching its
  // camera off and on). Such a frame starts from black.
  static bool screenCovered(const std::vector<Camera*>& cams) {
    return std::any_of(cams.begin(), cams.end(), [](Camera* c) {
      return c->isActiveAndEnabled() && !c->targetTexture && c->rect == Vec4(0.0f, 0.0f, 1.0f, 1.0f) &&
             (c->clearFlags == CameraClear::Skybox || c->clearFlags == CameraClear::SolidColor);
    });
  }

  void clearScreen(int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, screen.offscreen ? screen.fbo : 0);
    if (screen.offscreen) glViewport(0, 0, screen.w, screen.h);
    else glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  // --- one frame ---
  //
  // Resources first (made on the first frame of a context, swept of dead
  // assets every 120 frames), then the off-screen view and the frame's scene,
  // gathered once for every camera (prepare, before any module draws, so that
  // a frame with nothing changed can be left undrawn); then each camera in
  // ascending depth between its hooks; then the present pass and the state
  // the overlay expects (draw).
  // Resources, the off-screen view and the frame's scene, before any module
  // draws; false when there is nothing to draw with.
  bool prepare(World& world) {
    prepared = true;
    canDraw = false;
    void* current = SDL_GL_GetCurrentContext();
    if (ready && current != context) forget();
    if (!current) {
      if (!warnedNoContext) Log::warning("render: no GL context; nothing is drawn");
      warnedNoContext = true;
      return false;
    }
    if (!ready) {
      if (current == failedContext) return false;
      if (!init()) {
        failedContext = current;
        forget();
        return false;
      }
    }
    ++frame;
    building = Stats{};
    if (frame % 120 == 0) gpu.sweep();
    int w = std::max(world.screenWidth(), 1), h = std::max(world.screenHeight(), 1);
    screen.prepare(w, h, partial.wantsKeptView());
    scene.gather(world, gpu, building);
    canDraw = true;
    return true;
  }

  // What the cameras would draw this frame, as one number: cameras, items,
  // lights, particles, fog and sky. Anything that animates on its own (water
  // ripples follow the clock) makes every frame differ.
  std::uint64_t sceneHash(World& world) const {
    FrameHash hash;
    hash.add(settingsHash(world));
    hash.add(frame * static_cast<std::uint64_t>(scene.particleBatches.empty() ? 0 : 1));
    const Material* lastMaterial = nullptr;
    for (const DrawItem& item : scene.items) {
      if (item.reflective) hash.add(frame);
      hash.add(item.mesh);
      hash.add(item.mesh->version());
      hash.add(item.material);
      hash.add(item.material->version());
      if (item.material != lastMaterial) {
        // Pictures edited in place (their pixels, not the material, change).
        lastMaterial = item.material;
        for (const Material::Property& p : item.material->properties()) {
          if (const auto* t = std::get_if<Ref<Texture>>(&p.value); t && t->tryGet()) hash.add(t->tryGet()->version());
        }
      }
      hash.add(item.program);
      hash.add(item.model);
      hash.add(item.layer);
    }
    return hash.value();
  }

  // What the cameras would draw, but for the items: cameras, lights, fog, sky and sizes.
  std::uint64_t settingsHash(World& world) const {
    FrameHash hash;
    hash.add(world.screenWidth());
    hash.add(world.screenHeight());
    hash.add(QualitySettings::level());
    hash.add(screen.vw);
    hash.add(screen.vh);
    for (Camera* cam : Camera::allCameras()) {
      hash.add(cam);
      hash.add(cam->isActiveAndEnabled());
      if (!cam->isActiveAndEnabled()) continue;
      hash.add(cam->worldToCameraMatrix());
      hash.add(cam->projectionMatrix());
      hash.add(cam->depth);
      hash.add(cam->cullingMask);
      hash.add(cam->clearFlags);
      hash.add(cam->backgroundColor);
      hash.add(cam->targetTexture.tryGet());
      hash.add(cam->rect);
      hash.add(cam->fog);
      hash.add(cam->particles);
    }
    hash.add(scene.sunDir);
    hash.add(scene.sunColor);
    for (const PointLight& l : scene.pointLights) {
      hash.add(l.pos);
      hash.add(l.range);
      hash.add(l.color);
      hash.add(l.spot);
      hash.add(l.important);
    }
    const RenderSettings& rs = RenderSettings::current();
    const Material* sky = rs.skybox.tryGet();
    hash.add(sky);
    if (sky) hash.add(sky->version());
    hash.add(rs.fog);
    hash.add(rs.fogColor);
    hash.add(rs.fogMode);
    hash.add(rs.fogDensity);
    hash.add(rs.fogStartDistance);
    hash.add(rs.fogEndDistance);
    hash.add(rs.ambientLight);
    return hash.value();
  }

  // Whether this frame draws the whole view, a part of it (set in `part`) or nothing: only a
  // view kept off screen (as it is once a few frames in a row were such), drawn by one camera
  // covering the screen, with no particles and no
  // reflective water (both change every frame) and no drifting clouds, draws a part.
  PartialRedraw::Plan planView(World& world, const std::vector<Camera*>& cams) {
    part.reset();
    Camera* only = nullptr;
    int active = 0;
    for (Camera* c : cams) {
      if (!c->isActiveAndEnabled()) continue;
      ++active;
      only = c;
    }
    bool eligible = active == 1 && !only->targetTexture &&
                    only->rect == Vec4(0.0f, 0.0f, 1.0f, 1.0f) && scene.particleBatches.empty() &&
                    std::none_of(scene.items.begin(), scene.items.end(), [](const DrawItem& i) { return i.reflective; });
    if (eligible && only->clearFlags == CameraClear::Skybox) {
      const Skybox* own = only->getComponent<Skybox>();
      const Material* sky = own && own->isActiveAndEnabled() && own->material ? own->material.tryGet()
                                                                             : RenderSettings::current().skybox.tryGet();
      if (sky && sky->getFloat("_CloudCover") > 0.0f) eligible = false;
    }
    PixelRect rect;
    // Blob shadows are drawn at the quality levels without a shadow map; a soft shadow reaches a
    // few texels of its map past its edge (the filter's taps and the offset along the normal).
    blobCorners.clear();
    float margin = 0.0f;
    if (QualitySettings::current().shadowMapSize <= 0) {
      world.forEachComponent<BlobShadow>([&](BlobShadow& b) {
        if (!b.isActiveAndEnabled()) return;
        const Mat4 model = b.object().localToWorld();
        const Vec2 h = b.size * 0.5f;
        for (int k = 0; k < 4; ++k)
          blobCorners.push_back(Vec3(model * Vec4(b.offset.x + ((k & 1) ? h.x : -h.x), b.height,
                                                  b.offset.y + ((k & 2) ? h.y : -h.y), 1.0f)));
      });
    } else {
      margin = shadow.texelWorld > 0.0f ? 5.0f * shadow.texelWorld : 1.0f;
    }
    const PartialRedraw::Plan plan =
        only ? partial.plan(settingsHash(world), screen.offscreen ? screen.generation : 0, eligible, *only, scene,
                            blobCorners, margin, screen.vw, screen.vh, rect)
             : PartialRedraw::Plan::Whole;
    if (!only) partial.reset();
    if (plan == PartialRedraw::Plan::Part) part = rect;
    return plan;
  }

  // Every camera in ascending depth between its hooks, then the present pass
  // and the state the overlay expects.
  void draw(World& world) {
    prepared = false;
    if (!canDraw) return;
    int w = std::max(world.screenWidth(), 1), h = std::max(world.screenHeight(), 1);
    std::vector<Camera*> cams = Camera::allCameras();
    const PartialRedraw::Plan plan = planView(world, cams);
    if (plan == PartialRedraw::Plan::Whole && !screenCovered(cams)) clearScreen(w, h);
    for (Camera* cam : cams) {
      Ref<Camera> keep(cam);
      SceneObject& o = cam->object();
      auto hooks = [&](bool before) {
        std::vector<Ref<Component>> comps;
        for (const auto& c : o.components()) comps.emplace_back(c.get());
        for (const auto& ref : comps) {
          Component* c = ref.tryGet();
          if (!c || !c->isActiveAndEnabled()) continue;
          if (before) World::guarded(c, "onBeforeRender", [c] { c->onBeforeRender(); });
          else World::guarded(c, "onAfterRender", [c] { c->onAfterRender(); });
        }
      };
      hooks(true);
      // A hook may have switched the camera off or removed it. With nothing changed in the kept
      // view, what it holds is what the camera would draw.
      if (keep && keep->isActiveAndEnabled() && plan != PartialRedraw::Plan::Nothing) renderCamera(world, *keep);
      if (keep) hooks(false);
    }
    part.reset();
    presentView(screen, gpu, w, h);
    glFrontFace(GL_CCW);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glUseProgram(0);
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    stats = building;
  }

  bool prepared = false;
  bool canDraw = false;
  bool overlayBuilt = false;          // this frame's overlay was built while preparing
  std::uint64_t drawnOverlay = 0;     // what the last drawn overlay drew
  std::uint64_t drawnHash = 0, preparedHash = 0;
};

RenderModule::RenderModule() : impl_(std::make_unique<Impl>()) {}
RenderModule::~RenderModule() = default;

void RenderModule::motionPhase(double dt) {
  World* world = World::current();
  if (!world) return;
  auto fdt = static_cast<float>(dt);
  world->forEachComponent<ParticleSystem>([&](ParticleSystem& ps) {
    if (ps.isActiveAndEnabled()) ps.simulate(fdt);
  });
}

bool RenderModule::prepareRender() {
  World* world = World::current();
  if (!world) return false;
  Impl& m = *impl_;
  m.overlayBuilt = false;
  if (!m.prepare(*world)) return false;
  FrameHash hash;
  hash.add(m.sceneHash(*world));
  hash.text(readout_);
  hash.text(notice_);
  m.preparedHash = hash.value();
  if (m.preparedHash != m.drawnHash || !world->stillFrames()) return m.preparedHash != m.drawnHash;
  // The cameras would draw what they drew. Whether the overlay (banners, readouts) would
  // too is only known once it is built, so it is built now, before the cameras, this once.
  drawOverlay(*world, readout_, notice_);
  m.overlayBuilt = true;
  return overlay::detail::pendingHash() != m.drawnOverlay;
}

void RenderModule::render() {
  World* world = World::current();
  if (!world) return;
  Impl& m = *impl_;
  if (!m.prepared) prepareRender();
  m.drawnHash = m.preparedHash;
  m.draw(*world);
  // The overlay: on top of every camera, each rendered frame.
  if (!m.overlayBuilt) drawOverlay(*world, readout_, notice_);
  m.overlayBuilt = false;
  m.drawnOverlay = overlay::detail::pendingHash();
}

const RenderModule::Stats& RenderModule::lastFrameStats() const { return impl_->stats; }
bool RenderModule::gpuReady() const { return impl_->ready; }

unsigned RenderModule::glTexture(Texture& texture) {
  if (!impl_->ready) return 0;
  return impl_->gpu.gpuTexture(&texture);
}

std::shared_ptr<RenderModule> makeRenderModule() { return std::make_shared<RenderModule>(); }

}  // namespace sr
