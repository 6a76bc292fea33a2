#pragma once
// Math types shared by the engine: GLM vectors and quaternions, colours, and
// the game's Euler convention (degrees; applied z, then x, then y).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sr {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
  Vec4 toVec4() const { return {r, g, b, a}; }
  static Color fromVec4(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }
  bool operator==(const Color&) const = default;
};

// Rotation for Euler angles in degrees: roll z, then pitch x, then yaw y.
Quat quatFromEuler(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360).
Vec3 eulerFromQuat(const Quat& q);

// Position and rotation in world space.
struct Pose {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace sr
