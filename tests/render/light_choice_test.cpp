// Which point lights a view draws with when there are more than its slots.
#include <gtest/gtest.h>

#include "engine/render/renderer/camera_view.h"

namespace sr::renderer {
namespace {

PointLight at(float z, float range, bool important = false) {
  return {Vec3(0, 0, z), range, Vec3(1), Vec4(0, 0, 1, -2), important};
}

TEST(LightChoice, ImportantLightsComeFirstThenTheNearestReach) {
  struct Case {
    const char* what;
    std::vector<PointLight> lights;
    std::size_t slots;
    std::vector<float> expectZ;  // the picked lights, in order, by where they stand
  };
  const std::vector<Case> cases = {
      {"nearest reach wins", {at(30, 5), at(10, 5), at(20, 5)}, 2, {10, 20}},
      {"a long reach counts as near", {at(10, 2), at(25, 20)}, 1, {25}},
      // A vehicle's lamps behind two street lamps nearer the eye keep their slots.
      {"important before nearer", {at(3, 12), at(4, 12), at(9, 11, true), at(9.5f, 11, true), at(8, 30, true)}, 3,
       {8, 9, 9.5f}},
      {"ties keep the scene's order", {at(10, 5), at(-10, 5)}, 1, {10}},
      {"fewer lights than slots", {at(5, 1)}, 4, {5}},
      {"no slots", {at(5, 1)}, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<PointLight> picked = nearestLights(c.lights, Vec3(0), c.slots);
    ASSERT_EQ(picked.size(), c.expectZ.size()) << c.what;
    for (std::size_t i = 0; i < picked.size(); ++i) EXPECT_FLOAT_EQ(picked[i].pos.z, c.expectZ[i]) << c.what;
  }
}

}  // namespace
}  // namespace sr::renderer
