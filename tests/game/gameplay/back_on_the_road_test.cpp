// "Back on the road": where on the road a stuck vehicle is put down and which
// way it faces, read from the road strips drawn in the world.
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/gameplay/BackOnTheRoad.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

using game::RoadLine;

// A square loop of 100 m sides, its points running anticlockwise seen from above
// (+x, then +z, then -x, then -z), and a straight spur off it.
std::vector<RoadLine> loopAndSpur() {
  RoadLine loop{{Vec3(0, 0, 0), Vec3(100, 0, 0), Vec3(100, 0, 100), Vec3(0, 0, 100), Vec3(0, 0, 0)}, 12.0f, true};
  RoadLine spur{{Vec3(50, 0, 100), Vec3(50, 0, 160)}, 8.0f, false};
  return {loop, spur};
}

TEST(BackOnTheRoadGeometry, NearestPointIsOnTheMiddleLineOfTheNearestRoad) {
  auto roads = loopAndSpur();
  struct Case {
    Vec3 from;
    std::size_t road;
    Vec3 point;
    float along;
    Vec3 direction;
  } cases[] = {
      {Vec3(30, 2, -14), 0, Vec3(30, 0, 0), 30.0f, Vec3(1, 0, 0)},     // beside the first side; height ignored
      {Vec3(112, 0, 50), 0, Vec3(100, 0, 50), 150.0f, Vec3(0, 0, 1)},  // outside the second
      {Vec3(56, 0, 140), 1, Vec3(50, 0, 140), 40.0f, Vec3(0, 0, 1)},   // the spur, not the loop
      {Vec3(-5, 0, -5), 0, Vec3(0, 0, 0), 0.0f, Vec3(1, 0, 0)},        // off a corner
  };
  for (const Case& c : cases) {
    auto p = game::nearestRoadPoint(roads, c.from);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->road, c.road) << c.from.x << "," << c.from.z;
    EXPECT_NEAR(glm::length(p->point - c.point), 0.0f, 1e-3f) << c.from.x << "," << c.from.z;
    if (c.along > 0.0f) {
      EXPECT_NEAR(p->along, c.along, 1e-3f);
    }
    EXPECT_NEAR(glm::dot(p->direction, c.direction), 1.0f, 1e-4f);
    EXPECT_NEAR(p->distance, glm::length(Vec2(c.from.x - c.point.x, c.from.z - c.point.z)), 1e-3f);
  }
  EXPECT_FALSE(game::nearestRoadPoint({}, Vec3(0.0f)).has_value());
}

TEST(BackOnTheRoadGeometry, StepsAlongWrapRoundALoopAndStopAtTheEndOfAnOpenRoad) {
  auto roads = loopAndSpur();
  EXPECT_FLOAT_EQ(game::roadLength(roads[0]), 400.0f);
  EXPECT_NEAR(glm::length(game::roadPointAt(roads, 0, 410.0f).point - Vec3(10, 0, 0)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::length(game::roadPointAt(roads, 0, -10.0f).point - Vec3(0, 0, 10)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::length(game::roadPointAt(roads, 1, 500.0f).point - Vec3(50, 0, 160)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::length(game::roadPointAt(roads, 1, -3.0f).point - Vec3(50, 0, 100)), 0.0f, 1e-3f);
}

// The way to face: on to the next gate by the shorter way round the loop,
// straight at a target that is off the road, the vehicle's own way without one.
TEST(BackOnTheRoadGeometry, FacesTheWayTheRouteGoesOn) {
  auto roads = loopAndSpur();
  auto here = *game::nearestRoadPoint(roads, Vec3(30, 0, -3));  // on the first side, running +x
  const Vec3 backwards(-1, 0, 0);
  struct Case {
    const char* what;
    std::optional<Vec3> target;
    Vec3 heading;
    bool forward;
  } cases[] = {
      {"a gate further along the loop", Vec3(100, 0, 40), backwards, true},
      {"a gate just behind, the long way round ahead", Vec3(0, 0, 80), Vec3(1, 0, 0), false},
      {"a target off every road, behind", Vec3(-40, 0, -60), Vec3(1, 0, 0), false},
      {"no target: the way it was heading", std::nullopt, backwards, false},
      {"no target, heading on", std::nullopt, Vec3(0.7f, 0, 0.7f), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::facesAlongRoad(roads, here, c.heading, c.target ? &*c.target : nullptr), c.forward) << c.what;
  }
  // On an open road: towards a target along it.
  auto spur = *game::nearestRoadPoint(roads, Vec3(50, 0, 130));
  Vec3 end(50, 0, 158);
  EXPECT_TRUE(game::facesAlongRoad(roads, spur, Vec3(0, 0, -1), &end));
  Vec3 start(50, 0, 102);
  EXPECT_FALSE(game::facesAlongRoad(roads, spur, Vec3(0, 0, 1), &start));
}

// The roads a world draws: every road strip's centre line, placed as its object is.
TEST_F(GameWorld, RoadsAreTheRoadStripsDrawnInTheWorld) {
  auto strip = meshes::roadStrip("TestRoad", {Vec3(0, 0, 0), Vec3(0, 0, 50)}, 10.0f);
  Assets::add<Mesh>(strip);
  SceneObject* road = world.createObject("Road");
  road->setPosition(Vec3(20, 1, 0));
  road->addComponent<MeshFilter>()->mesh.reset(strip.get());
  auto cube = meshes::box("TestBox");
  Assets::add<Mesh>(cube);
  world.createObject("Box")->addComponent<MeshFilter>()->mesh.reset(cube.get());
  auto roads = game::roadsOf(world);
  ASSERT_EQ(roads.size(), 1u);
  EXPECT_EQ(roads[0].points.front(), Vec3(20, 1, 0));
  EXPECT_EQ(roads[0].points.back(), Vec3(20, 1, 50));
  EXPECT_FLOAT_EQ(roads[0].width, 10.0f);
  EXPECT_FALSE(roads[0].closed);
  road->setActive(false);
  EXPECT_TRUE(game::roadsOf(world).empty()) << "a hidden road is no road";
}

}  // namespace
}  // namespace sr::test
