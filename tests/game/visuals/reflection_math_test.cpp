// The mirror's matrices against hand-computed values.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "game/visuals/MirrorReflection.h"
#include "game/visuals/reflection_math.h"

namespace sr::test {
namespace {

using namespace sr::game;

::testing::AssertionResult closeTo(const Vec4& got, const Vec4& want, float tol = 1e-4f) {
  for (int i = 0; i < 4; ++i) {
    if (std::abs(got[i] - want[i]) > tol) {
      return ::testing::AssertionFailure()
             << "got (" << got.x << ", " << got.y << ", " << got.z << ", " << got.w << "), want (" << want.x << ", "
             << want.y << ", " << want.z << ", " << want.w << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(MirrorMath, SignOfAValue) {
  const std::pair<float, float> cases[] = {{2.5f, 1.0f}, {-0.001f, -1.0f}, {0.0f, 0.0f}, {-0.0f, 0.0f}, {1e-30f, 1.0f}};
  for (auto [a, want] : cases) EXPECT_EQ(MirrorReflection::sgn(a), want) << a;
}

TEST(MirrorMath, ReflectionMatrixMirrorsPointsThroughThePlane) {
  struct Case {
    Vec4 plane;
    Vec3 point;
    Vec3 mirrored;
  };
  const float s = std::sqrt(0.5f);
  const Case cases[] = {
      // Water at height 0 with the 0.1 offset: the plane y = 0.1.
      {{0, 1, 0, -0.1f}, {3, 5, -2}, {3, -4.8f, -2}},
      // Water at height 2: plane y = 2.1; a camera at 5 goes to 2h - c + 0.2 = -0.8.
      {{0, 1, 0, -2.1f}, {0, 5, 0}, {0, -0.8f, 0}},
      // A wall x = 3 facing +x.
      {{1, 0, 0, -3}, {5, 1, 1}, {1, 1, 1}},
      // The diagonal plane x = y through the origin swaps x and y.
      {{s, -s, 0, 0}, {4, 1, 7}, {1, 4, 7}},
  };
  for (const Case& c : cases) {
    Mat4 m(0.0f);
    MirrorReflection::CalculateReflectionMatrix(m, c.plane);
    EXPECT_TRUE(closeTo(m * Vec4(c.point, 1), Vec4(c.mirrored, 1)));
    // Directions ignore the plane's offset, and mirroring twice gives back the point.
    EXPECT_TRUE(closeTo((m * m) * Vec4(c.point, 1), Vec4(c.point, 1)));
  }
  // Row by row as laid out for the plane (x, y, z, w) = (0.6, 0.8, 0, -2).
  Mat4 m(0.0f);
  MirrorReflection::CalculateReflectionMatrix(m, Vec4(0.6f, 0.8f, 0.0f, -2.0f));
  EXPECT_TRUE(closeTo(glm::row(m, 0), Vec4(1 - 2 * 0.36f, -2 * 0.48f, 0, -2 * 0.6f * -2)));
  EXPECT_TRUE(closeTo(glm::row(m, 1), Vec4(-2 * 0.48f, 1 - 2 * 0.64f, 0, -2 * 0.8f * -2)));
  EXPECT_TRUE(closeTo(glm::row(m, 2), Vec4(0, 0, 1, 0)));
  EXPECT_TRUE(closeTo(glm::row(m, 3), Vec4(0, 0, 0, 1)));
}

TEST(MirrorMath, CameraSpacePlaneMovesThePlaneByTheOffsetIntoTheCamerasSpace) {
  struct Case {
    Mat4 view;
    Vec3 pos, normal;
    float side;
    Vec4 want;
  };
  // A GL camera at (0, 3, 0) looking along +z: world-to-camera flips z.
  Mat4 lookingForward = glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::translate(Mat4(1.0f), Vec3(0, -3, 0));
  const Case cases[] = {
      {Mat4(1.0f), {0, 2, 0}, {0, 1, 0}, 1, {0, 1, 0, -2.1f}},
      {lookingForward, {0, 0, 0}, {0, 1, 0}, 1, {0, 1, 0, 2.9f}},
      {lookingForward, {0, 0, 0}, {0, 1, 0}, -1, {0, -1, 0, -2.9f}},
      // A facing +x wall at x = 4 in a camera that only flips z.
      {glm::scale(Mat4(1.0f), Vec3(1, 1, -1)), {4, 0, 0}, {1, 0, 0}, 1, {1, 0, 0, -4.1f}},
      // A normal too short to point anywhere becomes no direction at all.
      {Mat4(1.0f), {1, 1, 1}, {0, 1e-6f, 0}, 1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(closeTo(mirror::cameraSpacePlane(c.view, c.pos, c.normal, c.side, 0.1f), c.want));
}

TEST(MirrorMath, ObliqueProjectionPutsTheClipPlaneOnTheNearPlane) {
  const Mat4 p = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 1000.0f);
  // The ordinary near plane in camera space (the view looks down -z): the matrix comes back unchanged.
  Mat4 same = p;
  MirrorReflection::CalculateObliqueMatrix(same, Vec4(0, 0, -1, -0.3f));
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(closeTo(same[c], p[c])) << "column " << c;

  // A tilted plane facing up, 5 m above the camera (the camera is on its back side, as a
  // mirrored camera is under the water): points on it land on the near plane (depth -1),
  // points above it inside the depth range, points below it in front of the near plane.
  const Vec3 n = glm::normalize(Vec3(0, 1, 0.2f));
  const Vec4 clip(n, -5.0f * n.y);
  Mat4 oblique = p;
  MirrorReflection::CalculateObliqueMatrix(oblique, clip);
  auto depth = [&](Vec3 q) {
    Vec4 h = oblique * Vec4(q, 1);
    return h.z / h.w;
  };
  auto onPlane = [&](float x, float z) { return Vec3(x, -(clip.w + clip.z * z + clip.x * x) / clip.y, z); };
  for (Vec3 q : {onPlane(0, -20), onPlane(3, -40), onPlane(-2, -12)}) EXPECT_NEAR(depth(q), -1.0f, 1e-3f) << q.y;
  EXPECT_GT(depth(onPlane(0, -20) + Vec3(0, 2, 0)), -1.0f);
  EXPECT_LT(depth(onPlane(0, -20) + Vec3(0, 2, 0)), 1.0f);
  EXPECT_LT(depth(onPlane(0, -20) - Vec3(0, 2, 0)), -1.0f);
  // Rows 0, 1 and 3 stay as they were.
  for (int r : {0, 1, 3}) EXPECT_TRUE(closeTo(glm::row(oblique, r), glm::row(p, r))) << "row " << r;
}

TEST(MirrorMath, ClipToTextureMapsMinusOneToOneOntoZeroToOne) {
  Mat4 t = mirror::clipToTexture();
  EXPECT_TRUE(closeTo(t * Vec4(-1, -1, -1, 1), Vec4(0, 0, 0, 1)));
  EXPECT_TRUE(closeTo(t * Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1)));
  EXPECT_TRUE(closeTo(t * Vec4(0, 0.5f, -0.5f, 1), Vec4(0.5f, 0.75f, 0.25f, 1)));
}

TEST(MirrorMath, LevelOfDetailByReflectionAndOpacity) {
  struct Case {
    bool reflection;
    float alpha, storedAlpha;
    int lod;
  };
  const Case cases[] = {
      {true, 1.0f, 1.0f, 200},  {true, 0.5f, 0.5f, 250},  {true, 1.3f, 1.0f, 200},  {true, -0.2f, 0.0f, 250},
      {false, 1.0f, 1.0f, 100}, {false, 0.5f, 0.5f, 150}, {false, 1.3f, 1.0f, 100}, {false, -0.2f, 0.0f, 150},
  };
  for (const Case& c : cases) {
    float a = c.alpha;
    EXPECT_EQ(MirrorReflection::levelOfDetail(c.reflection, a), c.lod) << c.reflection << " " << c.alpha;
    EXPECT_FLOAT_EQ(a, c.storedAlpha);
  }
}

}  // namespace
}  // namespace sr::test
