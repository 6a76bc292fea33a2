/*
 * Builds mirror matrices by direct formula and keeps no state between calls. The plane that
 * cameraSpacePlane returns is in the form obliqueProjection takes as its clip plane. A near-zero
 * normal becomes an all-zero plane there, which obliqueProjection answers with the unchanged
 * projection.
 */
#include "game/visuals/reflection_math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace sr::game::mirror {

float sgn(float a) {
  if (a > 0.0f) return 1.0f;
  if (a < 0.0f) return -1.0f;
  return 0.0f;
}

// For the plane y = 2, p is (0, 1, 0, -2): m[1][1] is -1 and m[3][1] is 4, so y = 5 lands at -1.
Mat4 reflectionMatrix(const Vec4& p) {
  // glm is column-major: m[column][row].
  Mat4 m(0.0f);
  m[0][0] = 1.0f - 2.0f * p.x * p.x;
  m[1][0] = -2.0f * p.x * p.y;
  m[2][0] = -2.0f * p.x * p.z;
  m[3][0] = -2.0f * p.x * p.w;

  m[0][1] = -2.0f * p.y * p.x;
  m[1][1] = 1.0f - 2.0f * p.y * p.y;
  m[2][1] = -2.0f * p.y * p.z;
  m[3][1] = -2.0f * p.y * p.w;

  m[0][2] = -2.0f * p.z * p.x;
  m[1][2] = -2.0f * p.z * p.y;
  m[2][2] = 1.0f - 2.0f * p.z * p.z;
  m[3][2] = -2.0f * p.z * p.w;

  m[3][3] = 1.0f;
  return m;
}

Vec4 cameraSpacePlane(const Mat4& worldToCamera, const Vec3& pos, const Vec3& normal, float sideSign, float offset) {
  Vec3 offsetPos = pos + normal * offset;
  // With w = 1 the translation moves the point; w = 0 keeps it out of the direction.
  Vec3 cpos = Vec3(worldToCamera * Vec4(offsetPos, 1.0f));
  Vec3 dir = Vec3(worldToCamera * Vec4(normal, 0.0f));
  float len = glm::length(dir);
  Vec3 cnormal = len > 1e-5f ? dir / len : Vec3(0.0f);
  cnormal *= sideSign;
  return {cnormal, -glm::dot(cpos, cnormal)};
}

Mat4 obliqueProjection(const Mat4& projection, const Vec4& clip) {
  Vec4 q = glm::inverse(projection) * Vec4(sgn(clip.x), sgn(clip.y), 1.0f, 1.0f);
  float dot = glm::dot(clip, q);
  // A plane through the eye has no usable scale: keep the ordinary near plane.
  if (dot == 0.0f) return projection;
  Vec4 c = clip * (2.0f / dot);
  Mat4 p = projection;
  for (int col = 0; col < 4; ++col) p[col][2] = c[col] - p[col][3];
  return p;
}

// Scale applies first: -1 becomes -0.5, then 0.
Mat4 clipToTexture() { return glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f)); }

}  // namespace sr::game::mirror
