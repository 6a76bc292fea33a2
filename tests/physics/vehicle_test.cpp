// The raycast vehicle driven as the game drives it: input sources, drive
// types, steering (keys ramped, analogue as it comes, less lock at speed), the
// rebindable keys, the help up slopes, the speed cap, the chase camera,
// determinism.
#include <cmath>

#include "engine/core/scene_file.h"
#include "physics_fixture.h"

namespace sr::test {
namespace {

// Each test gets its own fixture, with a flat "Ground" box and the default keys. The fixture
// templates are opened by the first test only.
struct VehicleTest : PhysicsWorld {
  VehicleTest() {
    static bool opened = false;
    // opened is set even when the library reports issues, so a broken fixture file is reported
    // once, by whichever test runs first. lib itself is gone after this block; spawn() finds the
    // templates through Assets.
    if (!opened) {
      SceneLibrary lib;
      auto issues = lib.open(std::string(SR_SOURCE_DIR) + "/tests/physics/fixtures");
      for (const auto& i : issues) ADD_FAILURE() << i.text();
      opened = true;
    }
    // The box is 1 high and centred at -0.5, so its top face lies at y = 0 and spawn heights are
    // heights above the ground.
    SceneObject* ground = make("ground", Vec3(0, -0.5f, 0), "Ground");
    box(ground, Vec3(2000, 1, 2000));
    world.input().bindings().resetAll();
  }
  // The default pose lets the vehicle drop 0.2 onto the ground, so tests run the world for about a
  // second before they measure anything.
  SceneObject* spawn(const char* name, const Vec3& at = Vec3(0, 0.2f, 0)) {
    TemplateRef t;
    t.file = Ref<Template>(Assets::find<Template>(name));
    EXPECT_TRUE(t.live()) << name;
    Pose p;
    p.position = at;
    return world.spawn(t, p);
  }
  // The values stay set until the next call, and each call writes all three. A left-out argument
  // therefore clears its input: drive(1.0f) also lets go of the brake and centres the analogue
  // steering. Negative throttle asks for reverse.
  void drive(float throttle, float steer = 0.0f, float brake = 0.0f) {
    world.input().setAnalog("DriveThrottle", throttle);
    world.input().setAnalog("DriveSteer", steer);
    world.input().setAnalog("DriveBrake", brake);
  }
  // Heading on the ground plane: 0 along +Z, 90 along +X. atan2 wraps at 180, so compare two
  // headings through std::remainder if the turn may cross that line.
  static float yawDegrees(const SceneObject& o) {
    Vec3 f = o.forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }
};

TEST_F(VehicleTest, SettlesOnItsWheels) {
  for (const char* name : {"PhysicsCar", "PhysicsBus"}) {
    SceneObject* v = spawn(name, Vec3(0, 0.5f, 0));
    run(2.0);
    auto* vc = v->getComponent<VehicleController>();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(vc->wheelOnGround(i)) << name << " wheel " << i;
    EXPECT_LT(vc->speed, 0.5f) << name;
    // An up.y of 0.999 allows a lean of about 2.5 degrees.
    EXPECT_GT(v->up().y, 0.999f) << name;
    // Both vehicles spawn at the same spot, so the first has to be gone before the next one drops.
    world.destroyImmediate(v);
  }
}

// One drive type and the wheels it must power. Wheels 0 and 1 are the front pair, 2 and 3 the
// rear; name becomes the end of the test's name.
struct DriveCase {
  const char* name;
  DriveType type;
  bool driven[4];
};

class DriveTypes : public VehicleTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DriveTypes, ThrottleSpeedsUpForwardOnTheDrivenWheels) {
  SceneObject* car = spawn("PhysicsCar");
  auto* vc = car->getComponent<VehicleController>();
  vc->driveType = GetParam().type;
  run(1.0);
  Vec3 start = car->position();
  drive(1.0f);
  run(0.5);
  // The forces are read while the throttle is still held. An undriven wheel must get exactly zero,
  // not just little.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(vc->isDriven(i), GetParam().driven[i]) << "wheel " << i;
    if (GetParam().driven[i]) EXPECT_GT(vc->wheelEngineForce(i), 0.0f) << "wheel " << i;
    else EXPECT_EQ(vc->wheelEngineForce(i), 0.0f) << "wheel " << i;
  }
  run(3.0);
  Vec3 moved = car->position() - start;
  EXPECT_GT(moved.z, 15.0f);
  EXPECT_LT(std::abs(moved.x), 0.5f);
  EXPECT_GT(vc->speed, 40.0f);
  // forwardSpeed() is in m/s, speed in km/h: 10 m/s is 36 km/h, a little under the 40 asked for
  // above.
  EXPECT_GT(vc->forwardSpeed(), 10.0f);
}

INSTANTIATE_TEST_SUITE_P(All, DriveTypes,
                         ::testing::Values(DriveCase{"front", DriveType::FrontWheel, {true, true, false, false}},
                                           DriveCase{"rear", DriveType::RearWheel, {false, false, true, true}},
                                           DriveCase{"all", DriveType::AllWheel, {true, true, true, true}}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(VehicleTest, SteeringTurnsTheWayAsked) {
  for (float steer : {1.0f, -1.0f}) {
    SceneObject* car = spawn("PhysicsCar");
    run(1.0);
    drive(0.6f, steer);
    run(3.0);
    // The heading wraps at 180, so the run has to be short enough that the car stays within half a
    // turn; beyond it the sign would flip and the check would fail.
    float yaw = yawDegrees(*car);
    if (steer > 0) EXPECT_GT(yaw, 30.0f);
    else EXPECT_LT(yaw, -30.0f);
    EXPECT_GT(car->up().y, 0.9f);  // still on its wheels
    // Inputs outlive the car. Without this the next car would settle with throttle and steering
    // still held.
    drive(0.0f);
    world.destroyImmediate(car);
  }
}

TEST_F(VehicleTest, ReverseAndBrake) {
  SceneObject* car = spawn("PhysicsCar");
  auto* vc = car->getComponent<VehicleController>();
  run(1.0);
  drive(-1.0f);
  run(2.0);
  EXPECT_LT(vc->forwardSpeed(), -3.0f);
  EXPECT_LE(vc->speed, vc->reverseTopSpeed + 1.0f);
  // The car is still rolling backwards here, so the 3 s have to cover stopping as well as getting
  // up to speed forwards.
  drive(1.0f);
  run(3.0);
  EXPECT_GT(vc->forwardSpeed(), 5.0f);
  drive(0.0f, 0.0f, 1.0f);
  run(3.0);
  EXPECT_LT(vc->speed, 0.5f);
}

TEST_F(VehicleTest, KeyboardDrives) {
  SceneObject* car = spawn("PhysicsCar");
  run(1.0);
  float z0 = car->position().z;
  // A fed key stays down until it is fed as released, so W is held for the whole run.
  world.input().feedKey(Key::W, true);
  run(2.0);
  world.input().feedKey(Key::W, false);
  EXPECT_GT(car->position().z - z0, 5.0f);
}

TEST_F(VehicleTest, DrivingKeysFollowTheirBindings) {
  SceneObject* car = spawn("PhysicsCar");
  run(1.0);
  float z0 = car->position().z;
  // This is a copy: changing its keys does nothing until set() accepts it. Starting from the
  // current binding keeps whatever else it holds.
  ActionBinding accelerate = world.input().bindings().binding(kAccelerateAction);
  accelerate.keys = {Key::I, Key::Unknown};
  ASSERT_TRUE(world.input().bindings().set(kAccelerateAction, accelerate));
  world.input().feedKey(Key::W, true);
  run(1.0);
  EXPECT_NEAR(car->position().z, z0, 0.1f) << "W no longer drives";
  world.input().feedKey(Key::W, false);
  world.input().feedKey(Key::I, true);
  run(1.5);
  world.input().feedKey(Key::I, false);
  EXPECT_GT(car->position().z - z0, 2.0f);
  world.input().bindings().resetAll();
  EXPECT_EQ(world.input().bindings().binding(kAccelerateAction).keys[0], Key::W);
}

// Keys and the stick reach the vehicle by different ways: a key as the ramped
// all-or-nothing steer, the stick as its own level.
TEST_F(VehicleTest, SteeringKeysAndTheStickArriveApart) {
  Input& in = world.input();
  in.feedKey(Key::D, true);
  in.feedPad(PadControl::LeftStickLeft, 0.3f);
  // No world step runs in this test, so the fed state is latched by hand before it is read.
  in.latch();
  DriveInput d = readDriveInput(in);
  EXPECT_EQ(d.keySteer, 1.0f);
  // The pad control carries only how far the stick is pushed; its side gives the sign, so 0.3 to
  // the left reads as -0.3. The held D key must not leak into this value.
  EXPECT_FLOAT_EQ(d.steer, -0.3f);
  in.feedKey(Key::D, false);
  in.feedPad(PadControl::LeftStickLeft, 0.0f);
  in.latch();
  d = readDriveInput(in);
  EXPECT_EQ(d.keySteer, 0.0f);
  EXPECT_EQ(d.steer, 0.0f);
}

// Steering keys are all or nothing; the vehicle turns them into a wheel that
// builds up and comes back. Analogue steering (a pad, the scenario's `drive`)
// only waits for the wheels (steerSpeed).
TEST_F(VehicleTest, SteeringKeysRampInAndCentreGradually) {
  SceneObject* car = spawn("PhysicsCar");
  auto* vc = car->getComponent<VehicleController>();
  run(1.0);
  // The rates come from the vehicle, so the expected values follow the template's tuning. The ramp
  // is linear: after t seconds of holding a key the wheel stands at rate * t, up to 1.
  const float rate = vc->keySteerRate, back = vc->keyCentreRate;
  world.input().feedKey(Key::D, true);
  run(0.1);
  float early = vc->steering();
  EXPECT_GT(early, 0.0f);
  EXPECT_NEAR(early, rate * 0.1f, 0.06f) << "a tap turns the wheel a little, not to full lock";
  run(0.2);
  // The key has now been down for 0.3 s in all, since the two runs add up.
  EXPECT_NEAR(vc->steering(), rate * 0.3f, 0.06f);
  run(1.0);
  // The ramp has to stop at exactly 1, not overshoot or creep towards it.
  EXPECT_FLOAT_EQ(vc->steering(), 1.0f);
  world.input().feedKey(Key::D, false);
  run(0.1);
  EXPECT_NEAR(vc->steering(), 1.0f - back * 0.1f, 0.06f) << "let go, it comes back, not snaps";
  run(1.0);
  EXPECT_FLOAT_EQ(vc->steering(), 0.0f);
  // Turning the other way comes back through the middle first, then builds up again.
  world.input().feedKey(Key::A, true);
  run(1.5);
  EXPECT_FLOAT_EQ(vc->steering(), -1.0f);
  world.input().feedKey(Key::A, false);
  world.input().feedKey(Key::D, true);
  run(0.1);
  // Still beyond -0.5 after 0.1 s means the wheel came back from -1 by less than 0.5, so no faster
  // than 5 per second, and did not jump to the other side.
  EXPECT_LT(vc->steering(), -0.5f);
  run(1.5);
  EXPECT_FLOAT_EQ(vc->steering(), 1.0f);
  world.input().feedKey(Key::D, false);

  // Analogue input is followed at steerSpeed, to the value asked for.
  run(1.0);
  drive(0.0f, 0.4f);
  run(0.06);
  // From the centre, passing 0.15 within 0.06 s needs at least 2.5 per second.
  EXPECT_GT(vc->steering(), 0.15f);
  run(0.5);
  // It rests at 0.4. Treated as a key, the same input would have gone on to full lock.
  EXPECT_FLOAT_EQ(vc->steering(), 0.4f);
  drive(0.0f, 0.0f);
}

// The on-screen arrows publish "ScreenArrowSteer", ramped as keys are; the
// on-screen wheel's "ScreenSteer" is analogue.
TEST_F(VehicleTest, ArrowButtonsRampAsKeysDo) {
  SceneObject* car = spawn("PhysicsCar");
  auto* vc = car->getComponent<VehicleController>();
  run(1.0);
  world.input().setAnalog("ScreenArrowSteer", -1.0f);
  run(0.1);
  EXPECT_NEAR(vc->steering(), -vc->keySteerRate * 0.1f, 0.06f);
  // The arrow is let go before the wheel is moved, so the end value comes from the analogue input
  // alone.
  world.input().setAnalog("ScreenArrowSteer", 0.0f);
  world.input().setAnalog("ScreenSteer", -0.5f);
  run(0.5);
  // The steering stops at the level asked for, where a held arrow would have run on to -1.
  EXPECT_FLOAT_EQ(vc->steering(), -0.5f);
  world.input().setAnalog("ScreenSteer", 0.0f);
}

// Full lock at speed asks no more of the tyres than cornerGrip: the lock
// narrows with speed, and a held key through a long bend leaves the vehicle
// on its wheels, turning, not spinning.
TEST_F(VehicleTest, LockNarrowsWithSpeed) {
  SceneObject* car = spawn("PhysicsCar");
  auto* vc = car->getComponent<VehicleController>();
  EXPECT_FLOAT_EQ(vc->lockAt(0.0f), vc->maxSteerAngle);
  // Distance between a front wheel (0) and a rear wheel (2) along the vehicle.
  float wheelbase = std::abs(vc->wheelPositions[0].z - vc->wheelPositions[2].z);
  float last = vc->lockAt(0.0f);
  for (float kmh : {20.0f, 40.0f, 60.0f, 90.0f, 130.0f}) {
    float lock = vc->lockAt(kmh);
    // Equal is allowed, since at low speed the grip limit may not bind yet and the lock can stay
    // at its full angle.
    EXPECT_LE(lock, last) << kmh;
    last = lock;
    float v = kmh / 3.6f;
    // Sideways acceleration on the circle the front wheels ask for: v² / R, with R = wheelbase /
    // tan(lock). At 90 km/h v is 25 and v² is 625, so tan(lock) may be at most cornerGrip *
    // wheelbase / 625. The 1.001 below only absorbs float rounding.
    float pull = v * v * std::tan(glm::radians(lock)) / wheelbase;
    EXPECT_LE(pull, vc->cornerGrip * 1.001f) << kmh << " km/h";
  }
  EXPECT_LT(vc->lockAt(90.0f), vc->lockAt(0.0f) / 3.0f);

  run(1.0);
  drive(1.0f);
  // Steps one frame at a time, for at most 10 s, to enter the bend just as 70 km/h is reached.
  for (int i = 0; i < 600 && vc->speed < 70.0f; ++i) run(1.0 / 60.0);
  ASSERT_GE(vc->speed, 70.0f);
  drive(0.3f);
  float yaw0 = yawDegrees(*car);
  world.input().feedKey(Key::D, true);
  run(2.0);
  world.input().feedKey(Key::D, false);
  // remainder folds the difference into -180..180. From 170 to -170 the plain difference is -340;
  // folded it is the 20 degrees really turned.
  float turned = std::remainder(yawDegrees(*car) - yaw0, 360.0f);
  EXPECT_GT(turned, 20.0f) << "it still turns";
  EXPECT_GT(car->up().y, 0.95f);
  // A spin would scrub off most of the speed, so keeping 45 of the 70 km/h shows that the tyres
  // held.
  EXPECT_GT(vc->speed, 45.0f) << "no spin";
  drive(0.0f, 0.0f, 1.0f);
}

// With climbAssist the engine makes up for part of a slope's pull: a heavy
// vehicle that crawls up a 15 % slope on engineForce alone keeps a pace.
TEST_F(VehicleTest, ClimbAssistKeepsAPaceUpASlope) {
  // 15 % is a rise of 0.15 per metre forward, an angle of about 8.5 degrees.
  float th = std::atan(0.15f);
  // The tiles sit 50 apart but are 50.5 long, so neighbours overlap by half a metre and the wheels
  // meet no gap.
  for (int i = 0; i < 8; ++i) {
    SceneObject* tile = make("slope", Vec3(0, 0, 0), "Ground");
    float s = static_cast<float>(i) * 50.0f;
    // s runs along the slope's surface. The 0.5 terms push the centre half a thickness down along
    // the surface normal, which puts the tops of all tiles in one plane through y = 0, z = 0.
    tile->setPosition(Vec3(200.0f, s * std::sin(th) - 0.5f * std::cos(th), s * std::cos(th) + 0.5f * std::sin(th)));
    // The negative angle about +X lifts the +Z end, so driving forwards is driving uphill.
    tile->setRotation(glm::angleAxis(-th, Vec3(1, 0, 0)));
    box(tile, Vec3(30, 1, 50.5f));
  }
  // Puts a fresh bus on the slope, already tilted to match it, and returns its best forward speed
  // in km/h over 15 s of full throttle. The bus is destroyed and the throttle cleared afterwards,
  // so both calls start alike.
  auto climb = [&](float assist) {
    Pose p;
    p.position = Vec3(200.0f, 1.0f, 0.0f);
    p.rotation = glm::angleAxis(-th, Vec3(1, 0, 0));
    TemplateRef t;
    t.file = Ref<Template>(Assets::find<Template>("PhysicsBus"));
    SceneObject* bus = world.spawn(t, p);
    bus->getComponent<VehicleController>()->climbAssist = assist;
    run(1.0);
    drive(1.0f);
    // Starts far below zero so that a bus that only rolls back reports a negative speed, not 0.
    float best = -100.0f;
    for (int f = 0; f < 60 * 15; ++f) {
      run(1.0 / 60.0);
      best = std::max(best, bus->getComponent<VehicleController>()->forwardSpeed() * 3.6f);
    }
    drive(0.0f);
    world.destroyImmediate(bus);
    return best;
  };
  float alone = climb(0.0f), helped = climb(0.6f);
  EXPECT_LT(alone, 15.0f);
  EXPECT_GT(helped, 40.0f);
}

TEST_F(VehicleTest, SpeedValueOfAHundredthStopsAndHolds) {
  SceneObject* car = spawn("PhysicsCar");
  auto* vc = car->getComponent<VehicleController>();
  run(1.0);
  drive(1.0f);
  run(3.0);
  ASSERT_GT(vc->speed, 30.0f);
  // Writing speed is a command, not just a value: the vehicle is brought down to it and held there
  // until releaseSpeedLimit().
  vc->speed = 0.01f;  // as the level completion does, throttle still held
  run(0.5);
  EXPECT_LT(vc->speed, 0.1f);
  Vec3 held = car->position();
  run(2.0);
  // At 0.01 km/h two seconds cover about 6 mm, so 5 cm leaves room for settling but not for
  // creeping against the throttle.
  EXPECT_LT(glm::length(car->position() - held), 0.05f);
  EXPECT_TRUE(vc->speedLimited());
  vc->releaseSpeedLimit();
  run(2.0);
  // The throttle has been held since before the stop, so the car sets off again with no new input.
  EXPECT_GT(vc->speed, 10.0f);
}

TEST_F(VehicleTest, TheBusIsHeavierToGetGoing) {
  // The two stand 20 apart and read the same input, so one drive() call races them without
  // contact.
  SceneObject* car = spawn("PhysicsCar", Vec3(-10, 0.2f, 0));
  SceneObject* bus = spawn("PhysicsBus", Vec3(10, 0.4f, 0));
  run(1.5);
  float carZ = car->position().z, busZ = bus->position().z;
  drive(1.0f);
  run(3.0);
  float carRun = car->position().z - carZ, busRun = bus->position().z - busZ;
  EXPECT_GT(busRun, 3.0f);
  EXPECT_LT(busRun, carRun * 0.6f);
  EXPECT_NEAR(bus->getComponent<RigidBody>()->mass, 12000.0f, 1.0f);
}

TEST_F(VehicleTest, ChaseCameraFollowsBehindAndAbove) {
  SceneObject* car = spawn("PhysicsCar");
  // The camera starts high above the scene and is never told whom to follow; it has to find the
  // car by itself, as followed() confirms at the end.
  SceneObject* cam = make("VCX Camera", Vec3(0, 50, 0));
  auto* vcam = cam->addComponent<VehicleCamera>();
  vcam->distance = 7.0f;
  run(1.0);
  // The car turns before it stops, so its heading no longer matches a world axis. A camera that
  // merely stayed at a fixed world offset would fail the direction check.
  drive(0.8f, 0.5f);
  run(4.0);
  drive(0.0f, 0.0f, 1.0f);
  run(4.0);  // let it catch up
  Vec3 rel = cam->position() - car->position();
  Vec3 flatBack = -glm::normalize(Vec3(car->forward().x, 0, car->forward().z));
  EXPECT_NEAR(glm::length(Vec3(rel.x, 0, rel.z)), 7.0f, 0.3f);
  // distance is measured on the flat and height on its own. A dot of 0.95 lets the camera sit
  // about 18 degrees off the line straight behind the car; 0.99 below lets its view miss the look
  // point by about 8.
  EXPECT_GT(glm::dot(glm::normalize(Vec3(rel.x, 0, rel.z)), flatBack), 0.95f);
  EXPECT_NEAR(rel.y, vcam->height, 0.3f);
  Vec3 toCar = glm::normalize(car->position() + Vec3(0, vcam->lookHeight, 0) - cam->position());
  EXPECT_GT(glm::dot(cam->forward(), toCar), 0.99f);
  EXPECT_EQ(vcam->followed(), car);
}

TEST_F(VehicleTest, UncontrolledVehiclesIgnoreTheInput) {
  SceneObject* car = spawn("PhysicsCar");
  // Switched off before the first step, so the car still settles on its wheels but takes no
  // throttle.
  car->getComponent<VehicleController>()->canControl = false;
  run(1.0);
  float z0 = car->position().z;
  drive(1.0f);
  run(2.0);
  EXPECT_NEAR(car->position().z, z0, 0.05f);
}

// The same inputs in a fresh world give the same pose after 10 s.
Pose drivePattern() {
  // A world of its own, not the fixture's, so nothing from an earlier run can reach the result.
  World world;
  auto physics = makePhysicsModule(world);
  world.addModule(physics);
  SceneObject* ground = world.createObject("ground");
  ground->setPosition(Vec3(0, -0.5f, 0));
  ground->addComponent<BoxCollider>()->size = Vec3(2000, 1, 2000);
  for (int i = 0; i < 6; ++i) {
    SceneObject* bump = world.createObject("bump");
    bump->setPosition(Vec3(static_cast<float>(i % 3) * 2.0f - 2.0f, -0.35f, 12.0f + static_cast<float>(i) * 9.0f));
    bump->addComponent<BoxCollider>()->size = Vec3(1.5f, 0.4f, 1.0f);
  }
  TemplateRef t;
  t.file = Ref<Template>(Assets::find<Template>("PhysicsBus"));
  SceneObject* bus = world.spawn(t, Pose{Vec3(0, 0.4f, 0), Quat(1, 0, 0, 0)});
  for (int f = 0; f < 600; ++f) {
    // Time comes from the frame number, not a clock, so both runs feed identical inputs. Frames 0
    // to 359 drive forwards, and from frame 360 (6 s) the throttle is -0.5.
    float s = static_cast<float>(f) / 60.0f;
    world.input().setAnalog("DriveThrottle", s < 6.0f ? 1.0f : -0.5f);
    world.input().setAnalog("DriveSteer", std::sin(s * 0.9f));
    world.frame(1.0 / 60.0);
  }
  // The pose is copied out here because the bus dies with the local world.
  return {bus->position(), bus->rotation()};
}

// drivePattern() builds its own worlds but still needs this fixture, whose constructor opens the
// library that holds "PhysicsBus".
TEST_F(VehicleTest, SameInputsSamePoseInFreshWorlds) {
  Pose a = drivePattern();
  Pose b = drivePattern();
  // Guards against an empty success: two buses that never moved would also have equal poses.
  EXPECT_GT(glm::length(a.position), 20.0f);
  // Compared exactly, with no tolerance, since even a tiny difference would grow over a longer
  // run.
  EXPECT_EQ(a.position, b.position);
  EXPECT_EQ(a.rotation, b.rotation);
}

}  // namespace
}  // namespace sr::test
