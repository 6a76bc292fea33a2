// The drawn life of a vehicle: which lamps its input lights, the body's sway
// from its accelerations, and that none of it touches the physics.
#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/physics/collider.h"
#include "engine/physics/vehicle.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "game/visuals/VehicleEffects.h"
#include "visuals_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

// Checks the choice of lamps against a table of inputs, counts the lamps in the content templates,
// then drives a simulated car to watch its body sway. The driven tests go through build(), which
// loads a scene and lets the car settle, and drive(), which sets the autopilot input and advances
// the world. build() has to run first, since it fills the pointers that drive() and the tests use.
// The last test gives the same inputs to a car with the effects and one without, and compares
// their motion.
TEST(VehicleEffectsLamps, BrakeReverseAndIndicatorsFollowTheInputAndTheWayTheVehicleRolls) {
  // Speed is signed: negative means rolling backwards. Steer is negative to the left. The text in
  // what names the failing row.
  struct Case {
    const char* what;
    float throttle, brake, steer, speed;
    bool braking, reversing, left, right;
  };
  // Braking and reversing are independent: throttle 1 at speed -3 lights both, because the
  // throttle opposes a roll that is still backwards. Throttle -1 brakes at speed 10 but reverses
  // at 0. Steer 0.3 lights no indicator and 0.9 does.
  const Case cases[] = {
      {"cruising", 1, 0, 0, 10, false, false, false, false},
      {"the brake pedal", 0, 1, 0, 10, true, false, false, false},
      {"backwards throttle while rolling forward brakes", -1, 0, 0, 10, true, false, false, false},
      {"backwards throttle from a stand reverses", -1, 0, 0, 0, false, true, false, false},
      {"rolling backwards", -1, 0, 0, -3, false, true, false, false},
      {"forward throttle while rolling backwards brakes", 1, 0, 0, -3, true, true, false, false},
      {"standing, nothing pressed", 0, 0, 0, 0, false, false, false, false},
      {"hard left", 1, 0, -0.9f, 8, false, false, true, false},
      {"hard right", 1, 0, 0.9f, 8, false, false, false, true},
      {"a gentle turn does not indicate", 1, 0, 0.3f, 8, false, false, false, false},
  };
  for (const Case& c : cases) {
    VehicleEffects::Lamps l = VehicleEffects::lampsFor(c.throttle, c.brake, c.steer, c.speed);
    EXPECT_EQ(l.braking, c.braking) << c.what;
    EXPECT_EQ(l.reversing, c.reversing) << c.what;
    EXPECT_EQ(l.left, c.left) << c.what;
    EXPECT_EQ(l.right, c.right) << c.what;
  }
}

// Every lamp a vehicle lights the world with in fog and rain (headlights, both siren
// lights at once) must find a light slot at every quality, or one of them silently
// lights nothing there.
TEST(VehicleEffectsLamps, EveryShippedVehicleLampGetsALightAtEveryQuality) {
  int vehicles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(SR_CONTENT_DIR) + "/templates")) {
    std::ifstream in(entry.path());
    // With exceptions turned off, malformed JSON comes back as a discarded value, so the check
    // below can name the file.
    const nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(file.is_discarded()) << entry.path();
    // Walks the tree with an explicit stack, so a component is found at any depth. The pointers
    // lead into file, which outlives the stack.
    std::vector<const nlohmann::json*> stack{&file};
    while (!stack.empty()) {
      const nlohmann::json& j = *stack.back();
      stack.pop_back();
      // value() throws on anything but an object, so the type test must come first.
      if (j.is_object() && j.value("type", "") == "VehicleEffects") {
        ++vehicles;
        // A missing list counts as empty. Two headlights and two siren lights, for example, need
        // four slots.
        const auto lamps = j.value("headlights", nlohmann::json::array()).size() +
                           j.value("sirenLights", nlohmann::json::array()).size();
        for (int q = 0; q < QualitySettings::count(); ++q)
          EXPECT_LE(static_cast<int>(lamps), QualitySettings::preset(q).maxPointLights)
              << entry.path().filename() << " at quality " << q;
      }
      if (j.is_structured())
        for (const auto& child : j) stack.push_back(&child);
    }
  }
  // Without this the test would pass even if the walk found no vehicle at all.
  EXPECT_GE(vehicles, 5) << "the five driveable vehicles carry their effects";
}

struct VehicleEffectsTest : VisualsWorld {
  // A car on a flat ground, driven by its autopilot; with or without the effects.
  void build(bool effects) {
    // The fragment starts with a comma because it is appended to the car's component list; the
    // empty string leaves that list valid.
    std::string fx = effects ? R"(, {"type": "VehicleEffects", "body": {"ref": "Car/Body"},
        "brakeLamps": [{"ref": "Car/Body/Brake"}], "pivotHeight": 0.6})"
                             : "";
    // The counter gives each load its own scene name, Drive1 then Drive2, when one test builds
    // twice.
    std::string name = "Drive" + std::to_string(++loads);
    ASSERT_TRUE(loadText(name, R"({"format": 1, "scene": ")" + name + R"(", "objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [600, 1, 600]}]},
      {"name": "Car", "position": [0, 0.6, 0], "components": [
        {"type": "RigidBody", "mass": 1300}, {"type": "VehicleController", "canControl": false})" +
                         fx + R"(],
       "children": [
        {"name": "Chassis", "components": [{"type": "BoxCollider", "center": [0, 0.5, 0], "size": [1.8, 0.6, 4.2]}]},
        {"name": "Body", "position": [0, -0.2, 0], "children": [
          {"name": "Brake", "components": [{"type": "MeshFilter", "mesh": {"asset": "Cube"}},
                                           {"type": "MeshRenderer", "materials": [{"asset": "White"}]}]}]}]}]})"));
    car = find("Car");
    ASSERT_NE(car, nullptr);
    vehicle = car->getComponent<VehicleController>();
    ASSERT_NE(vehicle, nullptr);
    // Null when built without the effects, so it is not asserted here.
    fx_ = car->getComponent<VehicleEffects>();
    frames(60);  // settled on its springs
  }
  void drive(float throttle, float steer, float brake, double seconds) {
    // DriveInput takes steer before brake, while lampsFor() takes brake before steer.
    vehicle->setAutopilot(DriveInput{throttle, steer, brake});
    advance(seconds);
  }
  int loads = 0;
  SceneObject* car = nullptr;
  VehicleController* vehicle = nullptr;
  VehicleEffects* fx_ = nullptr;
};

TEST_F(VehicleEffectsTest, TheBodyPitchesAndLeansWithTheAccelerationsAndTheBrakeLampLights) {
  build(true);
  ASSERT_NE(fx_, nullptr);
  SceneObject* body = find("Car/Body");
  EXPECT_NEAR(fx_->pitch(), 0.0f, 0.2f);

  drive(1, 0, 0, 0.8);
  EXPECT_LT(fx_->pitch(), -0.3f) << "the nose lifts under power";
  drive(0, 0, 1, 0.4);
  EXPECT_GT(fx_->pitch(), 0.3f) << "and dips under braking";
  // If the lamp shared White, lighting it would light everything drawn with that material.
  Material* lamp = find("Car/Body/Brake")->getComponent<MeshRenderer>()->sharedMaterial();
  ASSERT_NE(lamp, nullptr);
  EXPECT_NE(lamp->name(), "White") << "each vehicle lights a lamp material of its own";
  EXPECT_GT(lamp->getColor("_EmissionColor").r, 0.5f);
  drive(1, 0, 0, 0.3);
  EXPECT_LT(lamp->getColor("_EmissionColor").r, 0.05f);

  // A steady turn: the body leans out of it, the top away from the turn's centre.
  drive(0.6f, 1, 0, 3.0);
  // Angular velocity cross velocity is the acceleration towards the turn's centre; the inverse
  // rotation brings it into the car's axes. Turning at 1 rad/s about +y while moving at 10 along
  // +z gives 10 along +x.
  Vec3 toCentre = glm::inverse(car->rotation()) * glm::cross(car->getComponent<RigidBody>()->angularVelocity,
                                                            car->getComponent<RigidBody>()->velocity);
  // Makes sure the car really is turning, or the sign compared below would mean little.
  ASSERT_GT(std::abs(toCentre.x), 1.0f);
  EXPECT_GT(std::abs(fx_->roll()), 0.5f);
  EXPECT_GT(fx_->roll() * toCentre.x, 0.0f) << "a positive roll tips the top towards -x";
  EXPECT_NE(body->localRotation(), Quat(1, 0, 0, 0));
  EXPECT_LE(std::abs(fx_->roll()), fx_->maxLean * 1.5f);

  // Switched off, the body goes back to where it was drawn.
  fx_->setEnabled(false);
  // Compared exactly: this is the Body position written in the scene, not one that is merely
  // close.
  EXPECT_EQ(body->localPosition(), Vec3(0, -0.2f, 0));
  EXPECT_EQ(body->localRotation(), Quat(1, 0, 0, 0));
}

TEST_F(VehicleEffectsTest, TheSwayLeavesThePhysicsExactlyAsItWas) {
  // Each run loads a fresh scene and settles for the same 60 frames, so the effects are the one
  // difference between them.
  auto run = [&](bool effects) {
    build(effects);
    drive(1, 0.4f, 0, 1.5);
    drive(0, -1, 1, 1.0);
    std::vector<float> state;
    for (const Vec3& v : {car->position(), car->getComponent<RigidBody>()->velocity, car->eulerAngles()})
      state.insert(state.end(), {v.x, v.y, v.z});
    return state;
  };
  std::vector<float> plain = run(false);
  std::vector<float> lively = run(true);
  // Exact equality on nine floats: even a tiny push from the effects would show up after 2.5
  // seconds of driving.
  EXPECT_EQ(plain, lively);
}

}  // namespace
}  // namespace sr::test
