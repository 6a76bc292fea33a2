// Which of a camera's point lights can reach a sphere: what decides whether a run, or a part of
// the ground, draws with a light in its per-pixel loop. A light left out where it reaches would
// leave a dark patch; these cases sit on either side of each bound.
#include <gtest/gtest.h>

#include "engine/render/renderer/camera_view.h"

namespace sr::test {
namespace {

using renderer::CameraView;
using renderer::LightMask;
using renderer::PointLight;

CameraView viewWith(std::vector<PointLight> lights) {
  CameraView v;
  v.lights = std::move(lights);
  return v;
}

TEST(LightReach, ByRangeAndBySpotCone) {
  const Vec4 point(0.0f, 0.0f, 0.0f, -2.0f);
  // A spot at the origin shining along +z, its outer edge at 30 degrees from the axis.
  const Vec4 spot(0.0f, 0.0f, 1.0f, std::cos(glm::radians(30.0f)));
  const CameraView view = viewWith({{Vec3(0.0f), 10.0f, Vec3(1.0f), point}, {Vec3(0.0f), 30.0f, Vec3(1.0f), spot}});
  struct Case {
    Vec3 centre;
    float radius;
    LightMask expected;
    const char* what;
  };
  const Case cases[] = {
      {{0, 0, 5}, 0.5f, 0b11, "inside both"},
      {{0, 0, 20}, 1.0f, 0b10, "past the point light's range, on the spot's axis"},
      {{0, 0, 10.5f}, 1.0f, 0b11, "overlapping the point light's range"},
      {{0, 0, 41}, 0.5f, 0b00, "past both ranges"},
      {{0, 0, -5}, 1.0f, 0b01, "behind the spot"},
      {{0, 0, -5}, 6.0f, 0b11, "behind the spot but large enough to reach its apex"},
      {{15, 0, 10}, 1.0f, 0b00, "beside the spot's cone"},
      {{6, 0, 10}, 0.5f, 0b10, "just outside the cone, overlapping its side"},
      {{3, 0, 14}, 0.5f, 0b10, "inside the cone off the axis"},
      {{8, 0, 12}, 3.0f, 0b10, "outside the cone's side by less than its radius"},
  };
  for (const Case& c : cases) EXPECT_EQ(view.reaching(c.centre, c.radius), c.expected) << c.what;
}

TEST(LightReach, NoLightsOrAWideSpot) {
  EXPECT_EQ(viewWith({}).reaching(Vec3(0.0f), 100.0f), 0);
  // A cone wider than a half space is only bounded by its range.
  const CameraView wide = viewWith({{Vec3(0.0f), 10.0f, Vec3(1.0f), Vec4(0.0f, 0.0f, 1.0f, -0.5f)}});
  EXPECT_EQ(wide.reaching(Vec3(0.0f, 0.0f, -5.0f), 0.5f), 1);
}

}  // namespace
}  // namespace sr::test
