// The two orbit cameras: angle limits and wrapping, easing, zoom, the idle
// spin and the keypad field of view.
#include "engine/physics/collider.h"
#include "game/visuals/CameraOrbit.h"
#include "game/visuals/CameraRotate.h"
#include "visuals_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

// A single turn is added below -360 or taken off above 360, and only then do the limits apply. So
// -720 becomes -360 and 800 becomes 440, not 0 and 80. Both cameras run through the same table
// because each has its own function.
TEST(OrbitMath, ClampAngleWrapsOnceThenLimits) {
  struct Case {
    float angle, min, max, want;
  };
  const Case cases[] = {
      {45, -80, 80, 45},    {100, -80, 80, 80},        {-100, -80, 80, -80},    {-370, -80, 80, -10},
      {370, -360, 360, 10}, {-720, -1000, 1000, -360}, {800, -1000, 1000, 440}, {80, -80, 80, 80},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(CameraRotate::ClampAngle(c.angle, c.min, c.max), c.want) << c.angle;
    EXPECT_FLOAT_EQ(CameraOrbit::ClampAngle(c.angle, c.min, c.max), c.want) << c.angle;
  }
}

// The step is one percent of the signed shorter arc. From 0 to 190 that arc is -170, giving -1.7;
// from 0 to 180 the tie goes forwards, giving 1.8; a target of 720 is the same heading as 0, so
// nothing moves.
TEST(OrbitMath, EasingTakesTheShorterArcOnePercentAtATime) {
  struct Case {
    float current, target, want;
  };
  const Case cases[] = {
      {350, 10, 350.2f},  // forward through 360, not back through 180
      {10, 350, 9.8f},   {0, 180, 1.8f}, {0, 190, -1.7f}, {0, 720, 0.0f}, {-30, 30, -29.4f}, {90, 0, 89.1f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CameraOrbit::easeAngle(c.current, c.target), c.want, 1e-4f) << c.current << " to " << c.target;
}

// The result is in degrees from 0 to 180 and does not depend on the vectors' lengths. A zero
// vector has no direction, and the answer for it is 0 rather than a failed division.
TEST(OrbitMath, UnsignedAngleBetweenVectors) {
  struct Case {
    Vec3 a, b;
    float want;
  };
  const Case cases[] = {{{1, 0, 0}, {0, 0, -1}, 90},
                        {{1, 0, 0}, {-1, 0, 0}, 180},
                        {{0, 2, 0}, {0, 3, 0}, 0},
                        {{1, 0, 0}, {1, 1, 0}, 45},
                        {{0, 0, 0}, {1, 0, 0}, 0}};
  for (const Case& c : cases) EXPECT_NEAR(CameraRotate::unsignedAngle(c.a, c.b), c.want, 1e-3f);
}

// The angles, distances and timers are read by field name through readPath, so renaming one of
// those fields in a camera class breaks these tests at run time, not at compile time.
struct OrbitCameraTest : VisualsWorld {
  Input& in() { return world.input(); }
  int countNamed(const std::string& name) {
    int n = 0;
    world.forEachObject([&](SceneObject& o) { n += o.name() == name ? 1 : 0; });
    return n;
  }
  float field(Component& c, const char* name) { return static_cast<float>(readPath(c, name).number()); }
};

// The camera looks along +z from (0, 2, 0), so the target it makes 5 m ahead lands at (0, 2, 5).
// The spin is off to keep the position still.
TEST_F(OrbitCameraTest, CameraRotateMakesOneTargetInFrontAndRereadsItsPlacementOnActivation) {
  ASSERT_TRUE(loadObjects(
      R"({"name": "Cam", "position": [0, 2, 0], "components": [{"type": "Camera"}, {"type": "CameraRotate", "rotateOnOff": 0}]})"));
  frames(1);
  EXPECT_EQ(countNamed("Cam Target"), 1) << "Init runs twice on the first activation";
  auto* rotate = component<CameraRotate>("Cam");
  ASSERT_TRUE(rotate->targetObject);
  EXPECT_NEAR(glm::distance(rotate->targetObject->position(), Vec3(0, 2, 5)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(find("Cam")->position(), Vec3(0, 2, 0)), 0.0f, 1e-3f) << "orbiting the target at 5 m";

  // A negative scroll moves away from the target. Three frames leave both distances changed, so
  // the return to 5 below can only come from the reactivation.
  in().feedScroll(-1);
  frames(3);
  EXPECT_GT(field(*rotate, "desiredDistance"), 5.0f);
  find("Cam")->setActive(false);
  find("Cam")->setActive(true);
  EXPECT_EQ(countNamed("Cam Target"), 1) << "the made target is reused";
  // No frame has run since the reactivation, so both distances are put back at once and not eased
  // there.
  EXPECT_FLOAT_EQ(field(*rotate, "desiredDistance"), 5.0f);
  EXPECT_FLOAT_EQ(field(*rotate, "currentDistance"), 5.0f);
}

// The limits are checked on the values aimed for, which change at once, while the camera itself
// eases after them.
TEST_F(OrbitCameraTest, CameraRotateDragStaysWithinThePitchLimitsAndZoomWithinTheDistances) {
  ASSERT_TRUE(loadObjects(R"({"name": "Cam", "components": [{"type": "CameraRotate"}]})"));
  auto* rotate = component<CameraRotate>("Cam");
  frames(1);
  in().feedPointerButton(0, true);
  // The limit is checked after each move, so even a brief overshoot would show.
  for (int i = 0; i < 30; ++i) {
    in().feedPointerMove(0, 500);  // upwards: lowers the pitch aimed for
    frames(1);
    EXPECT_GE(field(*rotate, "yDeg"), -80.0f);
  }
  EXPECT_FLOAT_EQ(field(*rotate, "yDeg"), -80.0f);
  for (int i = 0; i < 30; ++i) {
    in().feedPointerMove(3, -500);
    frames(1);
  }
  EXPECT_FLOAT_EQ(field(*rotate, "yDeg"), 80.0f);
  // Yaw is not limited or wrapped: 30 moves of 3 units at 200 x 0.02 add up to 360 degrees. The
  // upward moves before had no sideways part and add nothing.
  EXPECT_NEAR(field(*rotate, "xDeg"), 30 * 3 * 200 * 0.02f, 1e-2f);
  EXPECT_FLOAT_EQ(field(*rotate, "idleTimer"), 0.0f);
  in().feedPointerButton(0, false);

  // A scroll this large passes either limit in one frame, so the two checks see exactly 0.6 and
  // 20.
  in().feedScroll(50);
  frames(1);
  EXPECT_FLOAT_EQ(field(*rotate, "desiredDistance"), 0.6f);
  in().feedScroll(-50);
  frames(1);
  EXPECT_FLOAT_EQ(field(*rotate, "desiredDistance"), 20.0f);
  // The distance is read after the target has settled at 20, so the next frame performs one easing
  // step and nothing else.
  float current = field(*rotate, "currentDistance");
  frames(1);
  EXPECT_NEAR(field(*rotate, "currentDistance"), current + (20.0f - current) * 0.1f, 1e-4f) << "distance eases by 0.1";
}

// The zoom scales with the distance: 0.02 x 40 x 0.125 x 5 = 0.5, which takes 5 m to 4.5 m for one
// unit of movement.
TEST_F(OrbitCameraTest, CameraRotateModifierZoomIsAnEighthOfTheScrollRateAndLeavesRotationAlone) {
  ASSERT_TRUE(loadObjects(R"({"name": "Cam", "components": [{"type": "CameraRotate"}]})"));
  auto* rotate = component<CameraRotate>("Cam");
  frames(1);
  float idle = field(*rotate, "idleTimer");
  in().feedKey(Key::LeftAlt, true);
  in().feedKey(Key::LeftControl, true);
  in().feedPointerButton(2, true);
  in().feedPointerMove(0, 1);
  frames(1);
  EXPECT_NEAR(field(*rotate, "desiredDistance"), 5.0f - 1 * 0.02f * 40 * 0.125f * 5.0f, 1e-4f)
      << "moving up comes closer";
  EXPECT_FLOAT_EQ(field(*rotate, "idleTimer"), idle) << "neither drag nor idle ran";
  // Without the modifiers the middle button does nothing but idle.
  in().feedKey(Key::LeftAlt, false);
  in().feedPointerMove(0, 1);
  frames(1);
  EXPECT_NEAR(field(*rotate, "desiredDistance"), 4.5f, 1e-4f);
  EXPECT_GT(field(*rotate, "idleTimer"), idle);
}

// The starting heading is read as an angle without a sign, so -90 becomes 90. The camera begins
// facing -x and eases round to the opposite side.
TEST_F(OrbitCameraTest, CameraRotateStartingAtYawMinus90AimsForTheMirroredHeading) {
  ASSERT_TRUE(loadObjects(
      R"({"name": "Cam", "rotation": [0, -90, 0], "components": [{"type": "CameraRotate", "rotateOnOff": 0}]})"));
  frames(1);
  auto* rotate = component<CameraRotate>("Cam");
  EXPECT_NEAR(field(*rotate, "xDeg"), 90.0f, 1e-3f);
  EXPECT_NEAR(field(*rotate, "yDeg"), 0.0f, 1e-3f);
  frames(120);
  EXPECT_NEAR(glm::distance(find("Cam")->forward(), Vec3(1, 0, 0)), 0.0f, 1e-3f) << "turned to face +x";
}

// Frame 51 takes the first step of the ramp. A further 787 frames make 788 steps, still short of
// full speed, and one more reaches 1 at step 789.
TEST_F(OrbitCameraTest, CameraRotateIdleSpinStartsAtThe51stIdleFrameAndRampsToFullSpeedIn789Frames) {
  ASSERT_TRUE(loadObjects(R"({"name": "Cam", "components": [{"type": "CameraRotate"}]})"));
  auto* rotate = component<CameraRotate>("Cam");
  frames(50);
  EXPECT_FLOAT_EQ(field(*rotate, "xDeg"), 0.0f);
  EXPECT_FLOAT_EQ(field(*rotate, "idleSmooth"), 0.0f);
  frames(1);
  EXPECT_GT(field(*rotate, "xDeg"), 0.0f);
  frames(787);
  EXPECT_LT(field(*rotate, "idleSmooth"), 1.0f);
  frames(1);
  EXPECT_FLOAT_EQ(field(*rotate, "idleSmooth"), 1.0f);
  float x = field(*rotate, "xDeg");
  frames(1);
  EXPECT_NEAR(field(*rotate, "xDeg") - x, 0.2f, 1e-4f) << "full speed: xSpeed x 0.001 a frame";

  // Pressing the button without moving the pointer is enough to end the spin, and the ramp returns
  // to zero with the timer.
  in().feedPointerButton(0, true);
  frames(1);
  EXPECT_FLOAT_EQ(field(*rotate, "idleTimer"), 0.0f);
  EXPECT_FLOAT_EQ(field(*rotate, "idleSmooth"), 0.0f);
}

// The run of 200 frames is well past the 51st, where the spin would otherwise begin.
TEST_F(OrbitCameraTest, CameraRotateWithSpinSwitchedOffNeverTurnsOnItsOwn) {
  ASSERT_TRUE(loadObjects(R"({"name": "Cam", "components": [{"type": "CameraRotate", "rotateOnOff": 0}]})"));
  frames(200);
  EXPECT_FLOAT_EQ(field(*component<CameraRotate>("Cam"), "xDeg"), 0.0f);
}

// Each value moves one percent of the way per frame: yaw 90 to 89.1, pitch 30 to 29.7, distance 5
// to 5 + 15 x 0.01 = 5.15.
TEST_F(OrbitCameraTest, CameraOrbitEasesFromItsStartTowardsYawZeroAndTheNearestAllowedDistance) {
  ASSERT_TRUE(loadObjects(R"({"name": "Target", "position": [0, 1, 0]},
      {"name": "Cam", "rotation": [30, 90, 0], "components": [{"type": "Camera"}, {"type": "RigidBody", "useGravity": false},
                                                           {"type": "CameraOrbit", "target": {"ref": "Target"}}]})"));
  frames(1);
  auto* orbit = component<CameraOrbit>("Cam");
  EXPECT_NEAR(field(*orbit, "x"), 89.1f, 1e-3f);
  EXPECT_NEAR(field(*orbit, "y"), 29.7f, 1e-3f);
  EXPECT_NEAR(field(*orbit, "distance"), 5.15f, 1e-4f);
  EXPECT_FLOAT_EQ(orbit->targetdistance, 20.0f) << "clamped into 20..100";
  EXPECT_TRUE(component<RigidBody>("Cam")->freezeRotation);
  Quat q = quatFromEuler(Vec3(29.7f, 89.1f, 0));
  // The camera sits behind the target along its own view direction, so the offset is the rotated
  // vector (0, 0, -distance).
  EXPECT_NEAR(glm::distance(find("Cam")->position(), Vec3(0, 1, 0) + q * Vec3(0, 0, -5.15f)), 0.0f, 1e-3f);

  // At one percent a frame the remaining 15 m shrink by 0.99 to the power 1200, to well under a
  // millimetre.
  frames(1200);
  EXPECT_NEAR(field(*orbit, "distance"), 20.0f, 0.01f);
  float before = field(*orbit, "targetx");
  float distance = field(*orbit, "distance");
  in().feedPointerButton(0, true);
  in().feedPointerMove(1, 0);
  frames(1);
  // The turn per unit depends on the current distance: 120 x 20 x 0.02 x 5 / 22 is about 10.9. The
  // measured distance is used since easing only approaches 20.
  EXPECT_NEAR(field(*orbit, "targetx") - before, 120 * distance * 0.02f * 5 / (distance + 2), 1e-3f);
  EXPECT_NEAR(field(*orbit, "targetx") - before, 10.9f, 0.01f) << "about 10.9 degrees a unit at 20 m";
  for (int i = 0; i < 20; ++i) {
    in().feedPointerMove(0, -100);
    frames(1);
  }
  EXPECT_FLOAT_EQ(field(*orbit, "targety"), 80.0f);
}

// A key counts as held until it is fed as released, so a single feedKey lasts across frames. Each
// frame changes the angle by 0.3: ten frames take 60 to 63, and 400 frames of minus take it down
// by 120 to -57.
TEST_F(OrbitCameraTest, CameraOrbitKeypadChangesTheFieldOfViewEvenWithoutATarget) {
  ASSERT_TRUE(loadObjects(
      R"({"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 60}, {"type": "CameraOrbit"}]})"));
  auto* camera = component<Camera>("Cam");
  in().feedKey(Key::KeypadPlus, true);
  frames(10);
  EXPECT_NEAR(camera->fieldOfView, 63.0f, 1e-3f);
  in().feedKey(Key::KeypadMinus, true);
  frames(5);
  EXPECT_NEAR(camera->fieldOfView, 63.0f, 1e-3f) << "both held: both changes apply";
  in().feedKey(Key::KeypadPlus, false);
  frames(400);
  EXPECT_NEAR(camera->fieldOfView, 63.0f - 120.0f, 1e-2f) << "no lower limit";
  EXPECT_NEAR(glm::distance(find("Cam")->position(), Vec3(0.0f)), 0.0f, 1e-5f) << "no orbit without a target";
}

}  // namespace
}  // namespace sr::test
