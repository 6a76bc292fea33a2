// The raycast vehicle driven as the game drives it: input sources, drive
// types, steering, the speed cap, the chase camera, determinism.
#include <cmath>

#include "engine/core/scene_file.h"
#include "physics_fixture.h"

namespace sr::test {
namespace {

struct VehicleTest : PhysicsWorld {
  VehicleTest() {
    // The fixture scenes are opened once per process, by the first vehicle test that runs. The
    // library object is local, yet the templates can still be found by name through Assets
    // afterwards.
    static bool opened = false;
    if (!opened) {
      SceneLibrary lib;
      auto issues = lib.open(std::string(SR_SOURCE_DIR) + "/tests/physics/fixtures");
      for (const auto& i : issues) ADD_FAILURE() << i.text();
      opened = true;
    }
    SceneObject* ground = make("ground", Vec3(0, -0.5f, 0), "Ground");
    box(ground, Vec3(2000, 1, 2000));
  }
  SceneObject* spawn(const char* name, const Vec3& at = Vec3(0, 0.2f, 0)) {
    TemplateRef t;
    t.file = Ref<Template>(Assets::find<Template>(name));
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(t.live()) << name;
    Pose p;
    p.position = at;
    return world.spawn(t, p);
  }
  // The values belong to the world's input and hold until they are set again, so one call keeps a
  // vehicle driving through a whole run.
  void drive(float throttle, float steer = 0.0f, float brake = 0.0f) {
    world.input().setAnalog("DriveThrottle", throttle);
    world.input().setAnalog("DriveSteer", steer);
    world.input().setAnalog("DriveBrake", brake);
  }
  static float yawDegrees(const SceneObject& o) {
    // Zero is facing +z and positive angles turn towards +x. The result wraps at 180 degrees, so
    // it tells left from right only for turns of less than half a circle.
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
    EXPECT_GT(v->up().y, 0.999f) << name;
    // Removed at once, so that the next vehicle does not spawn on top of this one.
    world.destroyImmediate(v);
  }
}

struct DriveCase {
  const char* name;
  DriveType type;
  // By wheel index: 0 and 1 are the front wheels, 2 and 3 the rear ones.
  bool driven[4];
};

class DriveTypes : public VehicleTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DriveTypes, ThrottleSpeedsUpForwardOnTheDrivenWheels) {
  SceneObject* car = spawn("PhysicsCar");
  auto* vc = car->getComponent<VehicleController>();
  vc->driveType = GetParam().type;
  // Lets the car settle on its wheels first, so that the distance measured from here comes from
  // driving.
  run(1.0);
  Vec3 start = car->position();
  drive(1.0f);
  run(0.5);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(vc->isDriven(i), GetParam().driven[i]) << "wheel " << i;
    // Read half a second into full throttle, while the car is still speeding up and the engine has
    // to be pushing. An undriven wheel must show exactly zero.
    if (GetParam().driven[i]) EXPECT_GT(vc->wheelEngineForce(i), 0.0f) << "wheel " << i;
    else EXPECT_EQ(vc->wheelEngineForce(i), 0.0f) << "wheel " << i;
  }
  run(3.0);
  Vec3 moved = car->position() - start;
  EXPECT_GT(moved.z, 15.0f);
  EXPECT_LT(std::abs(moved.x), 0.5f);
  EXPECT_GT(vc->speed, 40.0f);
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
    // Steering to the right has to give a positive yaw. Throttle and time must keep the turn under
    // half a circle, or the angle would wrap and change sign.
    float yaw = yawDegrees(*car);
    if (steer > 0) EXPECT_GT(yaw, 30.0f);
    else EXPECT_LT(yaw, -30.0f);
    EXPECT_GT(car->up().y, 0.9f);  // still on its wheels
    // The input outlives the car, so without this the next one would settle with the throttle
    // still open.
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
  // Full throttle while still rolling backwards: the car must first lose its reverse speed and
  // then gain speed forwards within the 3 s.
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
  // No analog value is set in this test, so the key alone has to move the car.
  world.input().feedKey(Key::W, true);
  run(2.0);
  world.input().feedKey(Key::W, false);
  EXPECT_GT(car->position().z - z0, 5.0f);
}

TEST_F(VehicleTest, SpeedValueOfAHundredthStopsAndHolds) {
  SceneObject* car = spawn("PhysicsCar");
  auto* vc = car->getComponent<VehicleController>();
  run(1.0);
  drive(1.0f);
  run(3.0);
  ASSERT_GT(vc->speed, 30.0f);
  // Writing to speed is a command as well as a value: it caps the vehicle until releaseSpeedLimit
  // is called.
  vc->speed = 0.01f;  // as the level completion does, throttle still held
  run(0.5);
  EXPECT_LT(vc->speed, 0.1f);
  Vec3 held = car->position();
  run(2.0);
  // The throttle is still at 1 during these 2 s, so the cap has to hold the car against its own
  // engine.
  EXPECT_LT(glm::length(car->position() - held), 0.05f);
  EXPECT_TRUE(vc->speedLimited());
  vc->releaseSpeedLimit();
  // No new input is given: once the cap is released, the throttle held all along sets the car
  // moving again.
  run(2.0);
  EXPECT_GT(vc->speed, 10.0f);
}

TEST_F(VehicleTest, TheBusIsHeavierToGetGoing) {
  // The two stand 20 m apart and take the same throttle from the shared input, so the distances
  // they cover can be compared directly.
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
  SceneObject* cam = make("VCX Camera", Vec3(0, 50, 0));
  auto* vcam = cam->addComponent<VehicleCamera>();
  vcam->distance = 7.0f;
  run(1.0);
  // The turn leaves the car facing away from +z, so a camera that merely kept a fixed world offset
  // would fail the check below.
  drive(0.8f, 0.5f);
  run(4.0);
  drive(0.0f, 0.0f, 1.0f);
  run(4.0);  // let it catch up
  Vec3 rel = cam->position() - car->position();
  // Height is taken out of the direction so that the car's pitch does not affect what counts as
  // behind. A dot product above 0.95 allows about 18 degrees to either side.
  Vec3 flatBack = -glm::normalize(Vec3(car->forward().x, 0, car->forward().z));
  EXPECT_NEAR(glm::length(Vec3(rel.x, 0, rel.z)), 7.0f, 0.3f);
  EXPECT_GT(glm::dot(glm::normalize(Vec3(rel.x, 0, rel.z)), flatBack), 0.95f);
  EXPECT_NEAR(rel.y, vcam->height, 0.3f);
  Vec3 toCar = glm::normalize(car->position() + Vec3(0, vcam->lookHeight, 0) - cam->position());
  EXPECT_GT(glm::dot(cam->forward(), toCar), 0.99f);
  // The test did not assign a vehicle to the camera; it has to find the car by itself.
  EXPECT_EQ(vcam->followed(), car);
}

TEST_F(VehicleTest, UncontrolledVehiclesIgnoreTheInput) {
  SceneObject* car = spawn("PhysicsCar");
  car->getComponent<VehicleController>()->canControl = false;
  run(1.0);
  float z0 = car->position().z;
  drive(1.0f);
  run(2.0);
  EXPECT_NEAR(car->position().z, z0, 0.05f);
}

// The same inputs in a fresh world give the same pose after 10 s.
Pose drivePattern() {
  // A world of its own, separate from the fixture's, so nothing from an earlier run is carried in.
  // It still relies on the VehicleTest constructor having opened the templates.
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
    // Time comes from the frame number and not from a clock, so both runs get identical input: 6 s
    // forward, 4 s at half throttle in reverse, with the steering swinging from side to side about
    // every 7 s.
    float s = static_cast<float>(f) / 60.0f;
    world.input().setAnalog("DriveThrottle", s < 6.0f ? 1.0f : -0.5f);
    world.input().setAnalog("DriveSteer", std::sin(s * 0.9f));
    world.frame(1.0 / 60.0);
  }
  return {bus->position(), bus->rotation()};
}

TEST_F(VehicleTest, SameInputsSamePoseInFreshWorlds) {
  Pose a = drivePattern();
  Pose b = drivePattern();
  // Two buses that had not moved would agree trivially, so the drive must have led somewhere
  // first.
  EXPECT_GT(glm::length(a.position), 20.0f);
  // Exact equality, not closeness: a result that depended on state left over from the first world,
  // or on real time, would show up here.
  EXPECT_EQ(a.position, b.position);
  EXPECT_EQ(a.rotation, b.rotation);
}

}  // namespace
}  // namespace sr::test
