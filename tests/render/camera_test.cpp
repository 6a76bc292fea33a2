/*
 * Builds small scenes in a World and compares what a camera reports with numbers worked out by
 * hand: its matrices, aspect, screen points, layer mask, and its place among other cameras. Most
 * tests get a camera from makeCamera, change its public fields, then read a matrix directly or
 * send a world point through project. The fields are read again at each query, so a test can
 * change one and ask again without an update step. gtest makes a new fixture, and with it a new
 * World, for each test.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/camera.h"
#include "render_setup.h"

namespace sr {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  // The World member is already constructed when this runs, since gtest calls SetUp after the
  // fixture's constructor.
  void SetUp() override { test::setupRender(); }
  Camera* makeCamera(const std::string& name, Vec3 pos = Vec3(0), Vec3 euler = Vec3(0)) {
    SceneObject* o = world.createObject(name);
    o->setPosition(pos);
    o->setEulerAngles(euler);
    return o->addComponent<Camera>();
  }
  // Takes a world point to normalised device coordinates, where the visible range is -1 to 1 on
  // each axis. The point must have a non-zero clip w; in perspective that rules out points level
  // with the camera, at view depth 0.
  static Vec3 project(const Camera& c, Vec3 p) {
    Vec4 clip = c.projectionMatrix() * c.worldToCameraMatrix() * Vec4(p, 1);
    return Vec3(clip) / clip.w;
  }
  World world;
};

TEST_F(CameraTest, WorldToCameraLooksDownMinusZAlongTheObjectsForwardAxis) {
  Camera* cam = makeCamera("Cam", Vec3(1, 2, 3), Vec3(0, 90, 0));  // yaw 90: forward is +x
  // The point is 6 - 1 = 5 units ahead along +x, and camera space looks down -z, so it lands at z
  // = -5.
  Vec3 inView = Vec3(cam->worldToCameraMatrix() * Vec4(6, 2, 3, 1));
  EXPECT_NEAR(inView.x, 0, 1e-4);
  EXPECT_NEAR(inView.y, 0, 1e-4);
  EXPECT_NEAR(inView.z, -5, 1e-4);
  // The camera's right (world -z after the yaw) is +x in camera space, up stays up.
  Vec3 right = Vec3(cam->worldToCameraMatrix() * Vec4(cam->object().position() + cam->object().right(), 1));
  EXPECT_NEAR(right.x, 1, 1e-4);
  Vec3 up = Vec3(cam->worldToCameraMatrix() * Vec4(1, 3, 3, 1));
  EXPECT_NEAR(up.y, 1, 1e-4);
  // Scaling the object does not distort the view.
  cam->object().setLocalScale(Vec3(3, 3, 3));
  // If the object's scale entered the view matrix, the inverse would shrink this distance to 5 /
  // 3.
  EXPECT_NEAR(Vec3(cam->worldToCameraMatrix() * Vec4(6, 2, 3, 1)).z, -5, 1e-4);
}

TEST_F(CameraTest, PerspectiveMapsNearAndFarPlanesAndTheFieldOfView) {
  Camera* cam = makeCamera("Cam");
  cam->fieldOfView = 60;
  cam->nearClipPlane = 0.5f;
  cam->farClipPlane = 200;
  EXPECT_NEAR(cam->aspect(), 1280.0f / 720.0f, 1e-5);  // the world's screen
  // The camera sits unrotated at the origin, so a point's world z is its distance in front.
  EXPECT_NEAR(project(*cam, Vec3(0, 0, 0.5f)).z, -1, 1e-4);
  EXPECT_NEAR(project(*cam, Vec3(0, 0, 200)).z, 1, 1e-3);
  // The top edge of the view at distance d is d * tan(30 degrees).
  float d = 10;
  // fieldOfView is the full vertical angle, so half of 60 is used: at d = 10 the top edge is at
  // 5.77, and the side edge below is that times the aspect, 10.26.
  EXPECT_NEAR(project(*cam, Vec3(0, d * std::tan(glm::radians(30.0f)), d)).y, 1, 1e-4);
  EXPECT_NEAR(project(*cam, Vec3(d * std::tan(glm::radians(30.0f)) * cam->aspect(), 0, d)).x, 1, 1e-4);
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
  Camera* cam = makeCamera("Cam");
  cam->orthographic = true;
  cam->orthographicSize = 5;
  cam->setAspect(2.0f);
  // Half the height is 5 and half the width is 5 * 2 = 10, so this point is the view's top right
  // corner.
  Vec3 p = project(*cam, Vec3(10, 5, 7));
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.y, 1, 1e-5);
  EXPECT_NEAR(project(*cam, Vec3(10, 5, 30)).y, 1, 1e-5);  // no perspective shrink
}

TEST_F(CameraTest, AspectFollowsTheTargetUnlessSetExplicitly) {
  Camera* cam = makeCamera("Cam");
  auto rt = RenderTexture::create("rt", 512, 256);
  cam->targetTexture = rt.get();
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
  EXPECT_EQ(cam->pixelWidth(), 512);
  cam->setAspect(1.25f);
  EXPECT_FLOAT_EQ(cam->aspect(), 1.25f);
  cam->resetAspect();
  cam->targetTexture = nullptr;
  cam->rect = Vec4(0, 0, 0.5f, 1);  // left half of the 1280x720 screen
  EXPECT_FLOAT_EQ(cam->aspect(), 640.0f / 720.0f);
}

TEST_F(CameraTest, ExplicitMatricesAreUsedUntilReset) {
  Camera* cam = makeCamera("Cam", Vec3(0, 1, 0));
  Mat4 view = glm::translate(Mat4(1), Vec3(3, 4, 5));
  Mat4 proj = glm::ortho(-1.f, 1.f, -1.f, 1.f, 0.1f, 10.f);
  cam->setWorldToCameraMatrix(view);
  cam->setProjectionMatrix(proj);
  cam->object().setPosition(Vec3(50, 50, 50));  // moving the object no longer matters
  // Exact comparison works because a matrix that was set comes back unchanged.
  EXPECT_EQ(cam->worldToCameraMatrix(), view);
  EXPECT_EQ(cam->projectionMatrix(), proj);
  EXPECT_TRUE(cam->hasExplicitProjection());
  cam->resetWorldToCameraMatrix();
  cam->resetProjectionMatrix();
  EXPECT_EQ(cam->worldToCameraMatrix(), cam->automaticWorldToCamera());
  EXPECT_EQ(cam->projectionMatrix(), cam->automaticProjection());
  EXPECT_FALSE(cam->hasExplicitWorldToCamera());
}

// The mirrored view with an oblique near plane, worked the way the water
// reflection does it: the near plane of the changed projection must be the
// water plane, so what lies under the water is clipped.
TEST_F(CameraTest, ObliqueNearPlaneFromACameraSpacePlaneClipsAtThatPlane) {
  Camera* cam = makeCamera("Cam", Vec3(0, 5, -10), Vec3(20, 0, 0));
  float h = 1.0f;
  Vec3 n(0, 1, 0), pos(0, h, 0);
  Mat4 V = cam->worldToCameraMatrix();
  Vec3 cpos = Vec3(V * Vec4(pos, 1));
  Vec3 cn = glm::normalize(Vec3(V * Vec4(n, 0)));
  // The plane as (normal, offset): its dot product with (p, 1) is 0 on the water and positive
  // above it. At the camera itself it gives the offset, 5 - 1 = 4.
  Vec4 c(cn, -glm::dot(cpos, cn));
  Mat4 P = cam->projectionMatrix();
  auto sgn = [](float a) { return a > 0 ? 1.0f : a < 0 ? -1.0f : 0.0f; };
  // The far corner on the side the normal leans to, brought back to camera space. Its clip w is 1
  // by construction.
  Vec4 q = glm::inverse(P) * Vec4(sgn(c.x), sgn(c.y), 1, 1);
  // The scale makes cc dot q equal 2, so q gets z = 2 - 1 = 1 = w and stays on the far plane.
  // Points on the water have cc dot p = 0, so z = -w, the near plane.
  Vec4 cc = c * (2.0f / glm::dot(c, q));
  for (int col = 0; col < 4; ++col) P[col][2] = cc[col] - P[col][3];  // row 2 = c' - row 3
  cam->setProjectionMatrix(P);
  auto ndcZ = [&](Vec3 p) { return project(*cam, p).z; };
  EXPECT_NEAR(ndcZ(Vec3(2, h, 10)), -1, 1e-3);  // on the plane: the near plane
  EXPECT_LT(ndcZ(Vec3(2, h - 0.5f, 10)), -1);   // under the water: clipped
  float above = ndcZ(Vec3(2, h + 0.5f, 10));
  EXPECT_GT(above, -1);
  EXPECT_LT(above, 1);
}

TEST_F(CameraTest, ScreenPointsRoundTripThroughRays) {
  Camera* cam = makeCamera("Cam", Vec3(0, 2, 0), Vec3(10, 30, 0));
  Vec3 target(4, 1, 9);
  Vec3 s = cam->worldToScreenPoint(target);
  Ray r = cam->screenPointToRay(Vec2(s));
  // Nearest point of the ray to the target; this formula needs a direction of unit length.
  Vec3 closest = r.origin + r.direction * glm::dot(target - r.origin, r.direction);
  EXPECT_LT(glm::length(closest - target), 1e-3);
  // The z of a screen point is the depth along the camera's forward axis, not the straight
  // distance.
  EXPECT_NEAR(s.z, glm::dot(target - cam->object().position(), cam->object().forward()), 1e-3);
}

TEST_F(CameraTest, CullingMaskSelectsLayers) {
  Camera* cam = makeCamera("Cam");
  struct Case {
    int mask;
    int layer;
    bool drawn;
  };
  // ~16 clears bit 4 alone, so layer 4 is hidden and 3 stays. 1 << 31 is the sign bit and must
  // still select layer 31. Layers outside 0 to 31 are not drawn even with every bit set.
  const Case cases[] = {{-1, 0, true},       {-1, 31, true},       {0, 0, false},   {~16, 4, false}, {~16, 3, true},
                        {1 << 31, 31, true}, {1 << 31, 30, false}, {-1, 32, false}, {-1, -1, false}};
  for (const Case& c : cases) {
    cam->cullingMask = c.mask;
    EXPECT_EQ(cam->drawsLayer(c.layer), c.drawn) << "mask " << c.mask << " layer " << c.layer;
  }
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledTaggedOneAndOrderFollowsDepth) {
  Camera* plain = makeCamera("Plain");
  Camera* a = makeCamera("A");
  a->object().setTag("MainCamera");
  Camera* b = makeCamera("B");
  b->object().setTag("MainCamera");
  a->depth = 2;
  b->depth = -1;
  plain->depth = 0;
  // Both are tagged and b has the lower depth, yet a wins: depth plays no part in choosing the
  // main camera.
  EXPECT_EQ(Camera::main(), a);
  a->setEnabled(false);
  EXPECT_EQ(Camera::main(), b);
  b->object().setActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  b->object().setActive(true);
  a->setEnabled(true);
  auto all = Camera::allCameras();
  ASSERT_EQ(all.size(), 3u);
  // Ascending depth -1, 0, 2, which differs from the creation order plain, a, b.
  EXPECT_EQ(all[0], b);
  EXPECT_EQ(all[1], plain);
  EXPECT_EQ(all[2], a);
  // The pointer a dangles from here on, so the checks below use b.
  world.destroyImmediate(&a->object());
  EXPECT_EQ(Camera::main(), b);
  EXPECT_EQ(Camera::allCameras().size(), 2u);
}

}  // namespace
}  // namespace sr
