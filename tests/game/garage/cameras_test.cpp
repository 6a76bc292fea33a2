// The garage cameras: the per-vehicle glide, the travel along stops and the drag orbit.
#include "engine/physics/collider.h"
#include "game/garage/CameraMovement.h"
#include "game/garage/DragMouseOrbitDefault.h"
#include "game/garage/GarageCameraMovement.h"
#include "game/garage/VehicleViewDistance.h"
#include "garage_fixture.h"

namespace sr::test {
namespace {

using game::CameraMovement;
using game::DragMouseOrbitDefault;
using game::GarageCameraMovement;

// Compares each component on its own, so a failure names the axis that is off.
void expectNear(const Vec3& got, const Vec3& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// --- CameraMovement: glides after the garage's vehicle index ---

struct Glide : GarageTest {
  SceneObject* cam = nullptr;
  CameraMovement* glide = nullptr;
  game::Carselection* garage = nullptr;

  // Opens the garage at vehicle 0 and gives the rig one pose per vehicle, in the same order as the
  // garage's index. The poses differ in place and in yaw (0, 30 and 60 degrees), so a glide
  // towards the wrong one shows in both.
  void build(float speed) {
    garage = open(0);
    cam = world.createObject("Cam");
    glide = world.createObject("Rig")->addComponent<CameraMovement>();
    glide->MainCam = cam;
    glide->vehicleController = garage;
    glide->speed = speed;
    const Vec3 spots[] = {{0, 2, -10}, {20, 3, -12}, {40, 2, -8}};
    for (int i = 0; i < 3; ++i) {
      SceneObject* pose = world.createObject("Pose" + std::to_string(i));
      pose->setPosition(spots[i]);
      pose->setEulerAngles(Vec3(10.0f, 30.0f * static_cast<float>(i), 0.0f));
      glide->camPositions.emplace_back(pose);
    }
  }
};

TEST_F(Glide, EachFrameCoversTheScaledFractionOfWhatIsLeft) {
  build(3.0f);
  const Vec3 start = cam->position();
  frames(1);
  // The share of the remaining way covered in one frame. At 60 frames a second and speed 3 it is
  // 0.05, so a gap of 10 shrinks by 0.5 first and by less each frame after.
  const float t = static_cast<float>(kFrame) * 3.0f;
  expectNear(cam->position(), glm::mix(start, Vec3(0, 2, -10), t));
  const Quat expected = glm::slerp(Quat(1, 0, 0, 0), glide->camPositions[0]->rotation(), t);
  // A quaternion and its negative are the same rotation, hence the absolute value of the dot
  // product.
  EXPECT_NEAR(glm::abs(glm::dot(cam->rotation(), expected)), 1.0f, 1e-5f);

  // Such a glide only creeps up on its goal, so arrival means being closer than kArrived, not
  // being equal.
  advance(5.0);
  EXPECT_LT(glm::distance(cam->position(), Vec3(0, 2, -10)), CameraMovement::kArrived);

  // This changes the garage's index only; the camera picks the new pose up in the next frame.
  garage->NextVehicle();
  const float before = glm::distance(cam->position(), Vec3(20, 3, -12));
  frames(1);
  EXPECT_LT(glm::distance(cam->position(), Vec3(20, 3, -12)), before) << "on its way to the next vehicle's pose";
}

TEST_F(Glide, ASpeedOfZeroNeverMovesAndCloseEnoughStopsTurning) {
  build(0.0f);
  cam->setPosition(Vec3(5, 5, 5));
  advance(2.0);
  expectNear(cam->position(), Vec3(5, 5, 5));

  glide->speed = 3.0f;
  // 0.05 from pose 0 is inside the arrival limit. The pose is pitched by 10 degrees and the camera
  // is not, so any turning in these ten frames would lower w by far more than the tolerance.
  cam->setPosition(Vec3(0.05f, 2, -10));
  cam->setRotation(Quat(1, 0, 0, 0));
  frames(10);
  expectNear(cam->position(), Vec3(0.05f, 2, -10));
  EXPECT_NEAR(glm::abs(cam->rotation().w), 1.0f, 1e-6f) << "within 0.1 the camera stops turning too";
}

// --- GarageCameraMovement: one stop further per press ---

struct Stops : GameWorld {
  SceneObject* cam = nullptr;
  GarageCameraMovement* travel = nullptr;

  // The camera begins far from every stop, so finding it at stop 0 after the first frame proves
  // that the component put it there. Stops are visited in the order of the vector.
  void build(std::vector<Vec3> stops, float speed) {
    cam = world.createObject("Cam");
    cam->setPosition(Vec3(100, 100, 100));
    travel = world.createObject("Rig")->addComponent<GarageCameraMovement>();
    travel->CameraPosition = cam;
    travel->speed = speed;
    for (std::size_t i = 0; i < stops.size(); ++i) {
      SceneObject* stop = world.createObject("Stop" + std::to_string(i));
      stop->setPosition(stops[i]);
      travel->CameraCarPositions.emplace_back(stop);
    }
    frames(1);
  }
  // The flag is read by its registered name; std::get throws if it ever stops being a bool.
  bool moving() { return std::get<bool>(readPath(*travel, "MakeMovement").data); }
};

// Stop 0 is only the starting place: after the last stop the round goes on at index 1. The fourth
// press therefore travels from 30 back to 10, which is 20 units and takes 2 s instead of 1.
TEST_F(Stops, PressesTravelToOneTwoThreeThenOneAgainAndArriveOnTime) {
  build({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, 10.0f);
  expectNear(cam->position(), Vec3(0, 0, 0));
  EXPECT_FALSE(moving());

  const Vec3 expected[] = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {10, 0, 0}};
  Vec3 from = cam->position();
  for (const Vec3& stop : expected) {
    travel->ChangeCameraPositiontoNextVehicle();
    const double seconds = glm::distance(from, stop) / 10.0;
    advance(seconds * 0.25);
    EXPECT_TRUE(moving());
    const float left = glm::distance(cam->position(), stop) / glm::distance(from, stop);
    // At an even pace three quarters of the way would be left after a quarter of the time, so less
    // than half proves that the approach is eased.
    EXPECT_LT(left, 0.5f) << "the approach is quick at first";
    EXPECT_GT(left, 0.01f);
    // The extra frame leaves room for rounding, as the arrival is noticed in a whole frame.
    advance(seconds * 0.75 + kFrame);
    expectNear(cam->position(), stop);
    EXPECT_FALSE(moving()) << "the travel ends on arrival";
    from = stop;
  }
  // Of the four presses the last one wraps round and writes nothing. The text has no space before
  // the number and must match as it stands.
  EXPECT_EQ(logCount("Total Length is4"), 3) << "written while the next stop is in range";
}

TEST_F(Stops, APressAsAButtonDoesNotEndTheTravelInItsOwnFrame) {
  build({{0, 0, 0}, {10, 0, 0}}, 5.0f);
  SceneObject* canvas = world.createObject("Canvas");
  canvas->addComponent<Canvas>();
  SceneObject* next = world.createObject("Next", canvas);
  next->addComponent<RectTransform>();
  next->addComponent<Image>();
  Binding press;
  press.target = world.findByName("Rig");
  // The button calls the operation by its name, so renaming the method also means changing this
  // string.
  press.operation = "ChangeCameraPositiontoNextVehicle";
  next->addComponent<Button>()->onClick.push_back(press);

  ui::pressAndRelease(*next);
  frames(1);
  EXPECT_TRUE(moving());
  // 10 units at speed 5 take 2 s; the rest is margin.
  advance(2.1);
  expectNear(cam->position(), Vec3(10, 0, 0));
}

TEST_F(Stops, StandingAtTheTargetAlreadyStaysThere) {
  // Two stops in one place give a journey of length 0. A travelled share worked out by dividing by
  // that length would be NaN and would spread into the position.
  build({{3, 1, 2}, {3, 1, 2}}, 1.0f);
  travel->ChangeCameraPositiontoNextVehicle();
  EXPECT_EQ(readPath(*travel, "journeyLength").number(), 0.0);
  frames(5);
  const Vec3 p = cam->position();
  EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
  expectNear(p, Vec3(3, 1, 2));
  EXPECT_FALSE(moving());
}

// --- DragMouseOrbitDefault ---

TEST(DragOrbit, ClampAngleWrapsOnceThenLimits) {
  struct Case {
    float angle, expected;
  };
  // One full turn at most is added or taken off before the limits apply: -400 becomes -40 and then
  // -20, 370 becomes 10, and 800 becomes 440 and then 80. Angles within a turn go straight to the
  // limits, as -25 does.
  const Case cases[] = {{-400, -20}, {370, 10}, {30, 30}, {-10, -10}, {-25, -20}, {90, 80}, {-380, -20}, {800, 80}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(DragMouseOrbitDefault::ClampAngle(c.angle, -20, 80), c.expected) << c.angle;
}

struct Orbit : GameWorld {
  SceneObject* vehicle = nullptr;
  SceneObject* cam = nullptr;
  DragMouseOrbitDefault* orbit = nullptr;

  // The camera is tilted before the component is added, because the orbit takes its starting
  // angles from the camera in its first frame. Speeds of 1 and a distance of 10 keep the expected
  // numbers simple.
  void build(float pitch = 0.0f) {
    vehicle = world.createObject("Vehicle");
    vehicle->setTag("PlayerCar");
    cam = world.createObject("Cam");
    cam->setEulerAngles(Vec3(pitch, 0, 0));
    orbit = cam->addComponent<DragMouseOrbitDefault>();
    orbit->target = vehicle;
    orbit->xSpeed = 1.0f;
    orbit->ySpeed = 1.0f;
    orbit->distance = 10.0f;
    frames(1);
  }
  float field(const char* name) { return static_cast<float>(readPath(*orbit, name).number()); }
  // The press gets a frame to itself, so the drag has begun before the first movement arrives.
  // Each movement then has its own frame, and the release is seen in a last one.
  void drag(float dx, float dy, int moves) {
    world.input().feedPointerButton(0, true);
    frames(1);
    for (int i = 0; i < moves; ++i) {
      world.input().feedPointerMove(dx, dy);
      frames(1);
    }
    world.input().feedPointerButton(0, false);
    frames(1);
  }
};

// With no rotation the camera lies on the negative z side of the target, and it follows a moved
// target in the next frame without lag.
TEST_F(Orbit, TheCameraSitsBehindTheTargetAtItsDistance) {
  build();
  expectNear(cam->position(), Vec3(0, 0, -10));
  vehicle->setPosition(Vec3(5, 1, 0));
  frames(1);
  expectNear(cam->position(), Vec3(5, 1, -10));
}

TEST_F(Orbit, ADragSpinsAndTheSpinFadesAfterRelease) {
  build();
  world.input().feedPointerButton(0, true);
  frames(1);
  EXPECT_TRUE(std::get<bool>(readPath(*orbit, "dragging").data));
  world.input().feedPointerMove(10, 0);
  frames(1);
  // xSpeed x movement x distance x 0.02, then damped by the frame's share of smoothTime.
  const float damping = static_cast<float>(kFrame) * 2.0f;
  EXPECT_NEAR(field("velocityX"), 2.0f * (1 - damping), 1e-4f);
  // The full velocity of 1 x 10 x 10 x 0.02 = 2 is added to the angle first and damped afterwards,
  // so the angle is exactly 2 while the velocity is already a little less.
  EXPECT_NEAR(field("rotationYAxis"), 2.0f, 1e-4f);
  world.input().feedPointerButton(0, false);
  frames(1);
  EXPECT_FALSE(std::get<bool>(readPath(*orbit, "dragging").data));
  const float released = field("rotationYAxis");
  EXPECT_GT(released, 2.0f) << "the spin carries on";
  advance(5.0);
  EXPECT_GT(field("rotationYAxis"), released);
  EXPECT_LT(std::abs(field("velocityX")), 1e-3f) << "and fades out";
}

// Dragging by a positive y lowers the pitch, a negative y raises it. The stored angle itself is
// held at the limit, so no overshoot has to be undone before the camera can turn back.
TEST_F(Orbit, PitchStaysWithinItsLimitsHoweverFarThePlayerDrags) {
  build();
  drag(0, 500, 20);
  advance(3.0);
  EXPECT_FLOAT_EQ(field("rotationXAxis"), -20.0f);
  drag(0, -500, 20);
  advance(3.0);
  EXPECT_FLOAT_EQ(field("rotationXAxis"), 80.0f);
  EXPECT_NEAR(cam->eulerAngles().x, 80.0f, 1e-3f);
}

TEST_F(Orbit, ADragThatStartsOnAButtonDoesNotSpin) {
  build();
  SceneObject* canvas = world.createObject("Canvas");
  canvas->addComponent<Canvas>();
  SceneObject* button = world.createObject("Next", canvas);
  button->addComponent<RectTransform>()->stretch();
  button->addComponent<Image>();
  button->addComponent<Button>();
  // The button fills the canvas, so the pointer is over it when the press comes. Where the press
  // lands decides, not where the drag goes.
  world.input().feedPointerPosition(Vec2(640, 360));
  drag(30, 30, 5);
  EXPECT_FALSE(std::get<bool>(readPath(*orbit, "dragging").data));
  EXPECT_FLOAT_EQ(field("rotationYAxis"), 0.0f);
  EXPECT_FLOAT_EQ(field("rotationXAxis"), 0.0f);
}

TEST_F(Orbit, ScrollZoomsFiveUnitsAStepWithinItsRange) {
  build();
  struct Case {
    float from, scroll, to;
  };
  // A step takes 5 off the distance, and the result is held between 0.5 and 15: 5 - 5 = 0 becomes
  // 0.5, and 12 + 5 = 17 becomes 15.
  const Case cases[] = {{5, 1, 0.5f}, {10, 1, 5}, {5, -1, 10}, {12, -1, 15}, {3, 0.5f, 0.5f}};
  for (const Case& c : cases) {
    orbit->distance = c.from;
    world.input().feedScroll(c.scroll);
    frames(1);
    EXPECT_FLOAT_EQ(orbit->distance, c.to) << c.from << " scrolled " << c.scroll;
  }
}

TEST_F(Orbit, AnObstaclePullsTheCameraInAndTheShortDistanceStays) {
  build();
  SceneObject* wall = world.createObject("Pillar");
  wall->setLayer(8);
  // The pillar is 1 thick, so its near face is 5.5 from the vehicle. Measured from there, the hit
  // distance comes off the full distance: 10 - 5.5 = 4.5.
  wall->setPosition(Vec3(0, 0, -6));
  wall->addComponent<BoxCollider>()->size = Vec3(4, 4, 1);
  // One bit per layer: this mask holds layer 9 only, while the pillar is on layer 8.
  orbit->Layermask = 1 << 9;
  frames(2);
  EXPECT_FLOAT_EQ(orbit->distance, 10.0f) << "layers outside the mask do not block";

  orbit->Layermask = 1 << 8;
  frames(1);
  EXPECT_NEAR(orbit->distance, 10.0f - 5.5f, 1e-3f) << "shortened by the hit distance";
  frames(1);
  EXPECT_NEAR(orbit->distance, 4.5f, 1e-3f) << "in front of the pillar nothing is hit";
  wall->setActive(false);
  frames(5);
  // The pull-in overwrites the same distance that scrolling changes, so no earlier value is left
  // to return to.
  EXPECT_NEAR(orbit->distance, 4.5f, 1e-3f) << "stays pulled in until the player zooms out";
  world.input().feedScroll(-1);
  frames(1);
  EXPECT_NEAR(orbit->distance, 9.5f, 1e-3f);
}

// Mended: zooming in past an obstacle behind the new spot would subtract more
// than the distance and put the camera on the far side of the vehicle.
TEST_F(Orbit, APullInNeverTakesTheCameraThroughTheVehicle) {
  build();
  SceneObject* wall = world.createObject("Wall");
  wall->setLayer(8);
  // The near face is 8 from the vehicle, so the first pull-in gives 10 - 8 = 2.
  wall->setPosition(Vec3(0, 0, -8.5f));
  wall->addComponent<BoxCollider>()->size = Vec3(4, 4, 1);
  orbit->Layermask = 1 << 8;
  frames(1);
  ASSERT_NEAR(orbit->distance, 2.0f, 1e-3f);
  orbit->distance = 10.0f;
  // The check for obstacles looks towards where the camera is now, so it has to be put back behind
  // the wall. Scrolling then makes the distance 5, and 5 - 8 = -3 must end at distanceMin.
  cam->setPosition(Vec3(0, 0, -10));
  world.input().feedScroll(1);
  frames(1);
  EXPECT_FLOAT_EQ(orbit->distance, orbit->distanceMin);
  EXPECT_LT(cam->position().z, 0.0f) << "still on the near side";
}

TEST_F(Orbit, NothingHappensWithoutATargetAndTheFinderUsesThePlayerCarTag) {
  build();
  // Without a target neither the drag nor the scroll may have any effect, not even on the stored
  // distance.
  orbit->target.reset();
  cam->setPosition(Vec3(1, 2, 3));
  drag(10, 10, 3);
  world.input().feedScroll(1);
  frames(1);
  expectNear(cam->position(), Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(orbit->distance, 10.0f);

  orbit->FindGarageVehicle();
  EXPECT_EQ(orbit->target.tryGet(), vehicle);
  vehicle->setTag("Untagged");
  // With no object carrying the tag the search clears the target instead of keeping the old one.
  orbit->FindGarageVehicle();
  EXPECT_FALSE(orbit->target);
}

TEST_F(Orbit, StartsFromTheCamerasOwnAnglesWithASignedPitch) {
  // A pitch of -10 may be read back as 350, which is past the upper limit of 80; it has to become
  // negative again before the limits apply.
  for (float pitch : {15.0f, -10.0f}) {
    build(pitch);
    EXPECT_NEAR(field("rotationXAxis"), pitch, 1e-3f) << "a camera tilted up keeps looking up";
  }
  SceneObject* bodied = world.createObject("Bodied");
  auto* body = bodied->addComponent<RigidBody>();
  bodied->addComponent<DragMouseOrbitDefault>();
  // On an object with a rigid body the first frame also locks the body's rotation, so that physics
  // does not turn the camera.
  frames(1);
  EXPECT_TRUE(body->freezeRotation);
}

}  // namespace
}  // namespace sr::test

// --- VehicleViewDistance: each vehicle framed at its own distance ---

namespace sr::test {
namespace {

// Joins three parts: the garage supplies the vehicle index, the framing looks up the distance for
// it and the orbit camera receives it.
struct ViewDistance : GarageTest {
  DragMouseOrbitDefault* orbit = nullptr;
  game::VehicleViewDistance* framing = nullptr;
  game::Carselection* garage = nullptr;

  void build() {
    garage = open(0);
    SceneObject* pivot = world.createObject("Pivot");
    orbit = world.createObject("Cam")->addComponent<DragMouseOrbitDefault>();
    orbit->target = pivot;
    // The third distance below, 25, lies outside this range on purpose.
    orbit->distanceMin = 4;
    orbit->distanceMax = 20;
    framing = world.createObject("Framing")->addComponent<game::VehicleViewDistance>();
    framing->orbit = orbit;
    framing->garage = garage;
    framing->distances = {15, 12, 25};
    frames(1);
  }
};

TEST_F(ViewDistance, OpensAtTheFirstVehiclesDistanceThenGlidesOnEachChange) {
  build();
  EXPECT_FLOAT_EQ(orbit->distance, 15.0f);
  garage->NextVehicle();
  frames(1);
  EXPECT_LT(orbit->distance, 15.0f);
  EXPECT_GT(orbit->distance, 12.0f) << "a glide, not a jump";
  advance(5.0);
  // The exact value shows that the glide ends on its goal and does not merely come near it.
  EXPECT_FLOAT_EQ(orbit->distance, 12.0f);

  world.input().feedScroll(-1);
  frames(1);
  advance(1.0);
  // 12 + 5 = 17: once a glide is over, the framing must leave the distance alone until the index
  // changes.
  EXPECT_FLOAT_EQ(orbit->distance, 17.0f) << "the player's zoom stays between changes";

  garage->NextVehicle();
  advance(5.0);
  EXPECT_FLOAT_EQ(orbit->distance, 20.0f) << "kept within the camera's zoom range";
}

TEST_F(ViewDistance, AVehicleWithoutADistanceIsOneErrorAndChangesNothing) {
  build();
  framing->distances = {15, 12};
  garage->NextVehicle();
  // Both changes come before the next frame, so the framing goes from index 0 straight to 2 and
  // never starts towards 12. That is why the distance must still be 15 at the end.
  garage->NextVehicle();
  // Drops what was logged earlier, so the error can only come from the frame that follows.
  lines.clear();
  frames(1);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const LogLine& l) {
    return l.level == LogLevel::Error && l.text.find("distances has no entry 2 (it holds 2)") != std::string::npos;
  }));
  EXPECT_FLOAT_EQ(orbit->distance, 15.0f);
}

}  // namespace
}  // namespace sr::test
