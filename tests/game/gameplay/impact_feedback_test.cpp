// The feel of a crash: the knock, the camera's jolt and the puff of dust
// when the driven vehicle runs into something, as hard as the hit was; and
// nothing for a nudge, a scrape along a wall or a landing.
#include <cmath>

#include "engine/audio/null_backend.h"
#include "engine/physics/collider.h"
#include "engine/physics/vehicle.h"
#include "engine/render/particles.h"
#include "engine/render/render_settings.h"
#include "game/gameplay/ImpactFeedback.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

// A body gliding just over the ground (no gravity, so nothing but the wall
// slows it) towards a wall 1.5 m ahead, filmed by a chase camera.
constexpr const char* kScene = R"({"format": 1, "scene": "Crash", "objects": [
  {"name": "Ground", "tag": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
  {"name": "Wall", "position": [0, 2, 14],
   "components": [{"type": "BoxCollider", "size": [100, 4, 1]}]},
  {"name": "Car", "position": [0, 1.2, 10],
   "components": [{"type": "RigidBody", "mass": 1000, "useGravity": false, "freezeRotation": true},
                  {"type": "BoxCollider", "size": [2, 1.6, 4]}]},
  {"name": "Camera", "position": [0, 4, -8],
   "components": [{"type": "VehicleCamera", "target": {"ref": "Car"}, "distance": 8, "height": 3}]},
  {"name": "Feedback",
   "components": [{"type": "ImpactFeedback", "vehicleCamera": {"ref": "Camera"},
                   "impactSound": {"ref": "Feedback/Knock"}, "dust": {"ref": "Feedback/Dust"}}],
   "children": [
     {"name": "Knock", "components": [{"type": "AudioSource", "clip": {"asset": "t_knock"}}]},
     {"name": "Dust", "components": [{"type": "ParticleSystem", "preset": "Puff", "prewarm": false}]}]}
]})";

struct Hit {
  int impacts = 0;
  int knocks = 0;        // starts of the knock's clip
  float loudest = 0.0f;  // peak of the mix while it sounded
  float shake = 0.0f;    // the camera's sway right after
  std::size_t dust = 0;  // puff particles right after
  float speed = 0.0f;    // the closing speed the feedback measured
};

struct ImpactWorld : GameWorld {
  ImpactWorld() {
    AudioSystem::setVolume(1.0f);
    QualitySettings::setLevel(2);  // particle density 1
    // A flat knock: its level in the mix is the volume it was played at.
    Assets::add(std::make_shared<AudioClip>("t_knock", 8000, 1, std::vector<std::int16_t>(4000, 16000)));
    EXPECT_TRUE(loadText("Crash", kScene));
    feedback = world.find<game::ImpactFeedback>();
    car = find("Car");
    camera = find("Camera")->getComponent<VehicleCamera>();
    dust = find("Feedback/Dust")->getComponent<ParticleSystem>();
    null = dynamic_cast<NullBackend*>(&AudioModule::of(world)->system().backend());
  }
  ~ImpactWorld() override { QualitySettings::setLevel(1); }

  // Sends the car off at `velocity`, runs until it has met the wall (or a
  // second has passed), and reports what the player would have seen and heard.
  Hit crash(const Vec3& velocity, double seconds = 1.5) {
    frames(2);
    car->getComponent<RigidBody>()->setVelocity(velocity);
    null->setCapture(true);
    Hit h;
    bool seen = false;
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      frames(1);
      if (feedback->impacts() > 0 && !seen) {
        seen = true;
        h.shake = camera->shaking();
        h.dust = dust->particleCount();
        h.speed = feedback->lastImpactSpeed();
      }
    }
    for (float s : null->capture()) h.loudest = std::max(h.loudest, std::abs(s));
    h.impacts = feedback->impacts();
    h.knocks = AudioModule::of(world)->system().totalStartCount("t_knock");
    return h;
  }

  game::ImpactFeedback* feedback = nullptr;
  SceneObject* car = nullptr;
  VehicleCamera* camera = nullptr;
  ParticleSystem* dust = nullptr;
  NullBackend* null = nullptr;
};

struct SpeedCase {
  const char* name;
  float speed;   // m/s straight at the wall
  float volume;  // the knock's expected level: 0.25 at 2.5 m/s rising to 1 at 14 m/s; 0 for none
};

class ImpactSpeeds : public ImpactWorld, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(ImpactSpeeds, TheKnockTheJoltAndTheDustFollowTheImpactSpeed) {
  const SpeedCase& c = GetParam();
  const Hit h = crash(Vec3(0, 0, c.speed));
  if (c.volume == 0.0f) {
    EXPECT_EQ(h.impacts, 0);
    EXPECT_EQ(h.knocks, 0);
    EXPECT_LT(h.loudest, 1e-4f);
    EXPECT_EQ(camera->shaking(), 0.0f);
    EXPECT_EQ(dust->particleCount(), 0u);
    return;
  }
  EXPECT_EQ(h.impacts, 1) << "one hit, one knock";
  EXPECT_EQ(h.knocks, 1);
  EXPECT_NEAR(h.speed, c.speed, 0.3f) << "measured from the speed before the hit, not after it";
  EXPECT_NEAR(h.loudest, c.volume * 16000.0f / 32768.0f, 0.02f) << "the knock's volume in the mix";
  const float strength = std::clamp((c.speed - 2.5f) / 11.5f, 0.0f, 1.0f);
  EXPECT_NEAR(h.shake, 0.35f * (0.2f + 0.8f * strength), 0.03f);
  EXPECT_NEAR(static_cast<double>(h.dust), static_cast<double>(std::lround(40 * (0.35f + 0.65f * strength))), 1.0);
  // The dust rises where the car met the wall.
  ASSERT_GT(dust->particleCount(), 0u);
  EXPECT_NEAR(dust->object().position().z, 13.5f, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ImpactSpeeds,
                         ::testing::Values(SpeedCase{"nudge_5_kmh", 1.4f, 0.0f},
                                           SpeedCase{"just_below_9_kmh", 2.3f, 0.0f},
                                           SpeedCase{"town_18_kmh", 5.0f, 0.25f + 0.75f * 2.5f / 11.5f},
                                           SpeedCase{"brisk_32_kmh", 9.0f, 0.25f + 0.75f * 6.5f / 11.5f},
                                           SpeedCase{"full_50_kmh", 14.0f, 1.0f},
                                           SpeedCase{"past_full_70_kmh", 19.5f, 1.0f}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ImpactWorld, AScrapeAlongAWallIsNoHit) {
  // Fast, but along the wall's face: it closes on it at 1 m/s.
  car->setPosition(Vec3(-30, 1.2f, 11.0f));
  const Hit h = crash(Vec3(16, 0, 1), 2.0);
  EXPECT_GT(car->getComponent<RigidBody>()->velocity.x, 5.0f) << "it did slide along";
  EXPECT_EQ(h.impacts, 0);
  EXPECT_EQ(h.knocks, 0);
}

TEST_F(ImpactWorld, LandingOnTheGroundIsNoHit) {
  car->setPosition(Vec3(0, 6, 0));
  const Hit h = crash(Vec3(0, -12, 0), 1.0);
  EXPECT_LT(car->position().y, 1.0f) << "it came down";
  EXPECT_EQ(h.impacts, 0);
}

TEST_F(ImpactWorld, ABounceRightAfterAHitStaysQuiet) {
  auto* body = car->getComponent<RigidBody>();
  body->setVelocity(Vec3(0, 0, 14));
  for (int i = 0; i < 60 && feedback->impacts() == 0; ++i) frames(1);
  ASSERT_EQ(feedback->impacts(), 1);
  // Off the wall and straight back in within the cooldown: no second knock on top of the first.
  body->setVelocity(Vec3(0, 0, -3));
  frames(2);
  body->setVelocity(Vec3(0, 0, 12));
  frames(5);
  EXPECT_EQ(feedback->impacts(), 1);
  // Later it counts again.
  body->setVelocity(Vec3(0, 0, -6));
  frames(40);
  body->setVelocity(Vec3(0, 0, 12));
  frames(40);
  EXPECT_EQ(feedback->impacts(), 2);
}

}  // namespace
}  // namespace sr::test
