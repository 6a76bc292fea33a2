// The chase camera against the world it films: the line to the vehicle kept
// clear of walls, roofs and poles, its height over sloping roads, the swing
// into turns, jolts, and what counts as the road.
#include <cmath>

#include "physics_fixture.h"

namespace sr::test {
namespace {

constexpr float kPi = 3.14159265f;

struct ChaseCamera : PhysicsWorld {
  ChaseCamera() {
    // A stand-in vehicle: a body with a solid shell, its origin 0.4 m over the road.
    car = make("car", Vec3(0, 0.4f, 0));
    body(car, true, false);
    SceneObject* shell = world.createObject("shell", car);
    shell->setLocalPosition(Vec3(0, 1.0f, 0));
    box(shell, Vec3(2, 2, 4.5f));
    SceneObject* camObject = make("camera", Vec3(0, 20, 0));
    cam = camObject->addComponent<VehicleCamera>();
    cam->target.reset(car);
    cam->distance = 8.0f;
    cam->height = 3.0f;
    cam->lookHeight = 1.5f;
    cam->groundTag = "Ground";
  }
  SceneObject* ground(const Vec3& at, const Vec3& size, float pitchDegrees = 0.0f) {
    SceneObject* g = make("ground", at, "Ground");
    g->setEulerAngles(Vec3(pitchDegrees, 0, 0));
    box(g, size);
    return g;
  }
  Vec3 camera() const { return cam->object().position(); }
  Vec3 sight() const { return car->position() + Vec3(0, cam->lookHeight, 0); }
  // Degrees between the camera's place seen from the car (flat) and straight behind it.
  float bearingLag() const {
    Vec3 rel = camera() - car->position();
    Vec3 back = -car->forward();
    float a = std::atan2(rel.x, rel.z) - std::atan2(back.x, back.z);
    return std::abs(glm::degrees(std::remainder(a, 2.0f * kPi)));
  }
  // Height of the ground straight below a point (the camera stands clear of the car).
  float groundUnder(const Vec3& p) {
    auto hit = physics->lineCast(Vec3(p.x, p.y, p.z), Vec3(p.x, p.y - 100, p.z), kAllLayers);
    EXPECT_TRUE(hit.has_value());
    return hit ? hit->point.y : 0.0f;
  }

  SceneObject* car = nullptr;
  VehicleCamera* cam = nullptr;
};

TEST_F(ChaseCamera, SitsBehindAndAboveOnTheFlat) {
  ground(Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
  run(1.0);
  EXPECT_NEAR(camera().x, 0.0f, 0.01f);
  EXPECT_NEAR(camera().z, -8.0f, 0.01f);
  EXPECT_NEAR(camera().y, car->position().y + 3.0f, 0.01f) << "on the flat: height over the vehicle's origin";
  EXPECT_GT(glm::dot(cam->object().forward(), glm::normalize(sight() - camera())), 0.9999f);
}

enum class Blocker { Wall, Roof, Pole };

struct BlockCase {
  const char* name;
  Blocker blocker;
};

class ChaseCameraBlocked : public ChaseCamera, public ::testing::WithParamInterface<BlockCase> {};

// Whatever stands between the vehicle and where the camera would be, the
// camera comes in front of it at once, its whole near end clear, and goes
// back out, smoothly, once the thing is gone.
TEST_P(ChaseCameraBlocked, KeepsTheLineClearAndEasesBackOut) {
  ground(Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
  run(0.5);
  const float full = glm::length(camera() - sight());
  SceneObject* thing = make("thing", Vec3(0, 0, 0));
  switch (GetParam().blocker) {
    case Blocker::Wall:  // across the road 4 m behind the car
      thing->setPosition(Vec3(0, 5, -4));
      box(thing, Vec3(10, 10, 0.5f));
      break;
    case Blocker::Roof:  // an overhang over the camera's place, under its line of sight
      thing->setPosition(Vec3(0, 3.6f, -7));
      box(thing, Vec3(10, 0.4f, 4));
      break;
    case Blocker::Pole:  // thin, 0.3 m beside the line: a ray slips past it
      thing->setPosition(Vec3(0.3f, 3, -5));
      box(thing, Vec3(0.1f, 6, 0.1f));
      break;
  }
  frames(1);
  const float pulled = glm::length(camera() - sight());
  EXPECT_LT(pulled, full - 0.5f) << "came in within the frame the thing appeared";
  for (int i = 0; i < 30; ++i) {
    frames(1);
    EXPECT_FALSE(physics->sphereCast(sight(), camera(), cam->radius * 0.95f, kAllLayers, false, car).has_value())
        << "frame " << i << ": something between the vehicle and the camera's near end";
  }
  world.destroyImmediate(thing);
  frames(1);
  const float next = glm::length(camera() - sight());
  EXPECT_GT(next, pulled);
  EXPECT_LT(next, full - 0.3f) << "eases back out rather than jumping";
  run(2.0);
  EXPECT_NEAR(glm::length(camera() - sight()), full, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Blockers, ChaseCameraBlocked,
                         ::testing::Values(BlockCase{"wall", Blocker::Wall}, BlockCase{"roof", Blocker::Roof},
                                           BlockCase{"pole", Blocker::Pole}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ChaseCamera, WithoutARadiusItDoesNotLookForObstacles) {
  ground(Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
  SceneObject* wall = make("wall", Vec3(0, 5, -4));
  box(wall, Vec3(10, 10, 0.5f));
  cam->radius = 0.0f;
  run(1.0);
  EXPECT_NEAR(camera().z, -8.0f, 0.01f);
}

struct SlopeCase {
  const char* name;
  float pitch;  // of the road, degrees: positive rises ahead of the car
};

class ChaseCameraSlope : public ChaseCamera, public ::testing::WithParamInterface<SlopeCase> {};

// On a slope the camera keeps the height over the road under it that it has
// on the flat (the vehicle's own clearance plus `height`), so the view down
// the road stays the same uphill and downhill.
TEST_P(ChaseCameraSlope, KeepsItsHeightOverTheRoad) {
  const float pitch = GetParam().pitch;
  // A ramp through the origin, rising along +z by tan(pitch); Euler x pitches +z down, hence the sign.
  ground(Vec3(0, 0, 0), Vec3(60, 1, 200), -pitch);
  const float surface = 0.5f / std::cos(glm::radians(pitch));
  car->setPosition(Vec3(0, surface + 0.4f, 0));
  car->setEulerAngles(Vec3(-pitch, 0, 0));
  run(1.5);
  const Vec3 c = camera();
  EXPECT_NEAR(c.y - groundUnder(c), 0.4f + 3.0f, 0.05f) << "height over the road under the camera";
  EXPECT_NEAR(std::hypot(c.x, c.z), 8.0f, 0.05f) << "still the follow distance behind, across the ground";
  EXPECT_LT(c.z, 0.0f);
  // It looks along the road: from `height` over the road behind, down (or
  // up) the slope to the point over the car.
  const float viewPitch = glm::degrees(std::asin(cam->object().forward().y));
  const float expected = glm::degrees(std::atan2(1.5f - 3.0f + 8.0f * std::tan(glm::radians(pitch)), 8.0f));
  EXPECT_NEAR(viewPitch, expected, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Slopes, ChaseCameraSlope,
                         ::testing::Values(SlopeCase{"flat", 0.0f}, SlopeCase{"uphill", 15.0f},
                                           SlopeCase{"downhill", -15.0f}, SlopeCase{"steep_downhill", -25.0f},
                                           SlopeCase{"cliff_road_downhill", -38.0f}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ChaseCamera, OnlyTheTaggedGroundCountsAsTheRoad) {
  ground(Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
  // A low shed under the camera's place, below its line of sight.
  SceneObject* shed = make("shed", Vec3(0, 0.5f, -8));
  box(shed, Vec3(6, 1, 6));
  run(1.0);
  EXPECT_NEAR(camera().y, car->position().y + 3.0f, 0.02f) << "the shed is not the road";
  cam->groundTag.clear();
  run(1.0);
  EXPECT_NEAR(camera().y, 1.0f + 0.4f + 3.0f, 0.02f) << "without a tag anything solid is";
}

// Swinging round behind a turning vehicle: eased, never trailing by more
// than maxTurnLag, and behind again once the turn ends.
TEST_F(ChaseCamera, EasesIntoTurnsWithoutShowingTheFlank) {
  ground(Vec3(0, -0.5f, 0), Vec3(400, 1, 400));
  cam->maxTurnLag = 20.0f;
  cam->rotationDamping = 2.0f;  // lazy enough to trail by 29 degrees here, were there no limit
  // Round a circle of 12 m at 12 m/s (57 degrees a second), as a bus takes a village corner.
  const float radius = 12.0f, speed = 12.0f;
  auto place = [&](float t) {
    const float a = speed / radius * t;
    car->setPosition(Vec3(radius * std::cos(a) - radius, 0.4f, radius * std::sin(a)));
    car->setRotation(glm::angleAxis(-a, Vec3(0, 1, 0)));  // heading along the tangent
  };
  place(0.0f);
  frames(1);
  float worst = 0.0f, least = 180.0f;
  for (int i = 1; i <= 240; ++i) {
    place(static_cast<float>(i) / 60.0f);
    frames(1);
    if (i > 60) {
      worst = std::max(worst, bearingLag());
      least = std::min(least, bearingLag());
    }
  }
  EXPECT_LE(worst, 20.5f) << "the flank shows by at most maxTurnLag";
  EXPECT_GT(least, 2.0f) << "it trails a little into the turn rather than being bolted on";
  // The turn ends: straight on.
  const Vec3 dir = car->forward();
  for (int i = 0; i < 120; ++i) {
    car->setPosition(car->position() + dir * (speed / 60.0f));
    frames(1);
  }
  EXPECT_LT(bearingLag(), 1.0f);
}

TEST_F(ChaseCamera, SwingsRoundASuddenTurnSmoothly) {
  ground(Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
  run(0.5);
  car->setRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)));
  frames(1);
  const float first = bearingLag();
  EXPECT_GT(first, 5.0f) << "no snap";
  EXPECT_LE(first, cam->maxTurnLag + 0.5f);
  run(2.0);
  EXPECT_LT(bearingLag(), 0.5f);
}

TEST_F(ChaseCamera, FollowsAVehicleThatWasPutSomewhereElseAtOnce) {
  ground(Vec3(0, -0.5f, 0), Vec3(400, 1, 400));
  run(0.5);
  car->setPosition(Vec3(100, 0.4f, 100));
  car->setRotation(glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0)));
  frames(1);
  EXPECT_NEAR(glm::length(camera() - Vec3(100, 3.4f, 108)), 0.0f, 0.05f);
}

TEST_F(ChaseCamera, AJoltSwaysAndDiesAway) {
  ground(Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
  run(1.0);
  const Vec3 rest = camera();
  const Vec3 restLook = cam->object().forward();
  cam->shake(0.3f);
  cam->shake(0.05f);  // a weaker one does not cut the stronger one short
  float most = 0.0f;
  for (int i = 0; i < 12; ++i) {
    frames(1);
    most = std::max(most, glm::length(camera() - rest));
  }
  EXPECT_GT(most, 0.1f);
  EXPECT_LE(most, 0.3f * std::sqrt(2.25f) + 0.01f);
  run(cam->shakeTime);
  EXPECT_FLOAT_EQ(cam->shaking(), 0.0f);
  EXPECT_LT(glm::length(camera() - rest), 1e-4f);
  EXPECT_GT(glm::dot(cam->object().forward(), restLook), 0.99999f);
  cam->shake(std::nanf(""));
  cam->shake(-1.0f);
  EXPECT_FLOAT_EQ(cam->shaking(), 0.0f);
}

}  // namespace
}  // namespace sr::test
