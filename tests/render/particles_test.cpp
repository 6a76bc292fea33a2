/*
 * Checks the particle simulation headless, by counts, positions, velocities and sizes rather than
 * pixels. A fixture puts a particle system into a world whose frames are stepped by hand at a
 * sixtieth of a second, so tests turn seconds into frame counts. Where changed fields need a fresh
 * start, onEnabled is called again. The quality level is shared by the whole process and scales
 * emission, so tests that lower it rely on the fixture to put it back. The last test instead
 * builds a scene file and looks at the components that come out.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_file.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "render_setup.h"

namespace sr {
namespace {

class ParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::setupRender();
    QualitySettings::setLevel(2);         // particle density 1
    world.addModule(makeRenderModule());  // headless: simulates, draws nothing
  }
  void TearDown() override { QualitySettings::setLevel(1); }
  ParticleSystem* make(ParticlePreset preset, Vec3 pos = Vec3(0, 10, 0)) {
    SceneObject* o = world.createObject("Weather");
    o->setPosition(pos);
    auto* ps = o->addComponent<ParticleSystem>();
    ps->preset = preset;
    ps->seed = 42;
    ps->onEnabled();  // settings changed after enabling: restart as a scene load would
    return ps;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(1.0 / 60.0);
  }
  World world;
};

TEST_F(ParticlesTest, PrewarmedRainFillsItsBoxAndStaysNearTheSteadyCount) {
  ParticleSystem* rain = make(ParticlePreset::Rain);
  auto s = rain->settings();
  // A drop ends by age or by falling through its box, whichever comes first. With a box 20 high,
  // speed 10 and a longer lifetime, say, that is 2 seconds, and a rate of 1000 then keeps 2000
  // drops alive.
  float life = std::min(s.lifetime, s.area.y / s.speed);
  auto steady = static_cast<std::size_t>(s.rate * life);
  EXPECT_NEAR(static_cast<double>(rain->particleCount()), static_cast<double>(steady),
              static_cast<double>(steady) * 0.05);
  frames(120);
  EXPECT_NEAR(static_cast<double>(rain->particleCount()), static_cast<double>(steady),
              static_cast<double>(steady) * 0.2);
  Vec3 half = s.area * 0.5f;
  for (const Particle& p : rain->particles()) {
    EXPECT_LE(std::abs(p.position.x), half.x + 1e-3f);
    EXPECT_LE(std::abs(p.position.z), half.z + 1e-3f);
    // The box is centred on the object, 10 up. The half unit below allows for a drop's last step
    // past the floor; the top gets only a rounding margin.
    EXPECT_GE(p.position.y, 10 - half.y - 0.5f);
    EXPECT_LE(p.position.y, 10 + half.y + 1e-3f);
    EXPECT_LT(p.velocity.y, 0);
  }
}

TEST_F(ParticlesTest, DeactivationClearsAndActivationStartsAgain) {
  ParticleSystem* snow = make(ParticlePreset::Snow);
  ASSERT_GT(snow->particleCount(), 0u);
  snow->object().setActive(false);
  // No frame has run since the switch, so the clearing is immediate, and so is the refill after
  // activation below.
  EXPECT_EQ(snow->particleCount(), 0u);
  frames(30);
  EXPECT_EQ(snow->particleCount(), 0u);  // an inactive system is not simulated
  snow->object().setActive(true);
  EXPECT_GT(snow->particleCount(), 0u);
}

TEST_F(ParticlesTest, EmissionFollowsRateDensityAndTheEmittingSwitch) {
  ParticleSystem* dust = make(ParticlePreset::DustStorm);
  dust->prewarm = false;
  dust->rate = 60;
  dust->onEnabled();
  EXPECT_EQ(dust->particleCount(), 0u);
  frames(60);  // one second at 60 a second
  EXPECT_NEAR(static_cast<double>(dust->particleCount()), 60.0, 2.0);
  QualitySettings::setLevel(0);  // half density
  // Restarting drops the particles from before, so the count begins at zero again: 60 a second at
  // half density for one second gives 30.
  dust->onEnabled();
  frames(60);
  EXPECT_NEAR(static_cast<double>(dust->particleCount()), 30.0, 2.0);
  // Unlike deactivation, this only stops new particles; the live ones last out their time.
  dust->emitting = false;
  frames(60 * 8);  // longer than any dust lifetime
  EXPECT_EQ(dust->particleCount(), 0u);
}

TEST_F(ParticlesTest, TheCapHoldsAndGameTimeScalesTheMotion) {
  ParticleSystem* rain = make(ParticlePreset::Rain);
  rain->maxParticles = 100;
  rain->onEnabled();
  EXPECT_LE(rain->particleCount(), 100u);
  frames(30);
  EXPECT_LE(rain->particleCount(), 100u);
  world.setTimeScale(0.0);
  std::vector<Vec3> before;
  for (const auto& p : rain->particles()) before.push_back(p.position);
  frames(10);
  // With no time passing nothing is born or dies, so indices still match and positions can be
  // compared exactly.
  ASSERT_EQ(rain->particleCount(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(rain->particles()[i].position, before[i]);
}

TEST_F(ParticlesTest, PresetValuesFillOnlyWhatTheFieldsLeaveOpen) {
  ParticleSystem* ps = make(ParticlePreset::Snow);
  ps->speed = 3;
  // A negative component counts as left open, so x and z come from the preset while y stays 5.
  ps->area = Vec3(-1, 5, -1);
  auto s = ps->settings();
  auto preset = ParticleSystem::presetSettings(ParticlePreset::Snow);
  EXPECT_FLOAT_EQ(s.speed, 3);
  EXPECT_FLOAT_EQ(s.rate, preset.rate);
  EXPECT_EQ(s.area, Vec3(preset.area.x, 5, preset.area.z));
  EXPECT_EQ(s.color, preset.color);
}

// A puff comes all at once, billows out from the middle, slows, spreads and
// is gone within its lifetime; an inactive one bursts nothing.
TEST_F(ParticlesTest, APuffBurstsBillowsOutSlowsAndGoes) {
  ParticleSystem* puff = make(ParticlePreset::Puff, Vec3(5, 1, 5));
  EXPECT_EQ(puff->particleCount(), 0u) << "no steady emission";
  frames(30);
  EXPECT_EQ(puff->particleCount(), 0u);
  puff->burst(20);
  ASSERT_EQ(puff->particleCount(), 20u);
  std::vector<float> startSpeed, startSize;
  for (const auto& p : puff->particles()) {
    startSpeed.push_back(glm::length(p.velocity));
    startSize.push_back(p.size);
    EXPECT_GT(p.velocity.y, 0.0f) << "out and up, never into the ground";
  }
  frames(30);
  ASSERT_EQ(puff->particleCount(), 20u);
  float spread = 0.0f;
  // Start values are matched by index, which works because none of the 20 has died yet.
  for (std::size_t i = 0; i < 20; ++i) {
    const Particle& p = puff->particles()[i];
    EXPECT_LT(glm::length(p.velocity), startSpeed[i] * 0.4f) << "slowed down";
    EXPECT_GT(p.size, startSize[i] * 1.5f) << "spread out";
    // Horizontal distance from the emitter at x 5, z 5; height is left out.
    spread += glm::length(Vec3(p.position.x - 5, 0, p.position.z - 5));
  }
  EXPECT_GT(spread / 20.0f, 0.6f) << "moved away from the middle";
  // A lifetime of 2, say, gives about 144 frames, on top of the 30 already run.
  frames(static_cast<int>(puff->settings().lifetime * 1.2f * 60.0f));  // past the longest lifetime
  EXPECT_EQ(puff->particleCount(), 0u);
  QualitySettings::setLevel(0);  // half density: half the puff, but never none
  puff->burst(20);
  EXPECT_EQ(puff->particleCount(), 10u);
  puff->clear();
  // Half of 1 would round down to nothing, so this checks the minimum of one particle.
  puff->burst(1);
  EXPECT_EQ(puff->particleCount(), 1u);
  puff->clear();
  puff->object().setActive(false);
  puff->burst(20);
  EXPECT_EQ(puff->particleCount(), 0u);
}

// The render test scene loads headless: every component type and field name in it is known.
TEST(RenderSceneFile, FixtureSceneBuildsWithoutIssues) {
  test::setupRender();
  for (const char* name : {"TestRed", "TestGreen", "TestBlue"})
    Assets::add(std::make_shared<Material>(name, Shader::find("Unlit")));
  Assets::add(std::make_shared<Material>("TestSky", Shader::find("Skybox/Procedural")));
  SceneLibrary lib;
  lib.open(std::filesystem::path(SR_SOURCE_DIR) / "tests/render/fixtures");
  auto doc = lib.scene("render_scene");
  ASSERT_NE(doc, nullptr);
  std::vector<LoadIssue> issues;
  auto roots = buildScene(*doc, &issues);
  for (const auto& i : issues) ADD_FAILURE() << i.text();
  // This has to be an ASSERT, because the lookups below index up to roots[7].
  ASSERT_EQ(roots.size(), 8u);
  auto* cam = roots[1]->getComponent<Camera>();
  ASSERT_NE(cam, nullptr);
  // In binary, -9 has every bit set except bit 3, so the camera skips layer 3, the one roots[5] is
  // on.
  EXPECT_EQ(cam->cullingMask, -9);
  EXPECT_FALSE(cam->drawsLayer(3));
  auto* light = roots[2]->getComponent<Light>();
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->type, LightType::Directional);
  EXPECT_EQ(roots[5]->layer(), 3);
  auto* rain = roots[7]->getComponent<ParticleSystem>();
  ASSERT_NE(rain, nullptr);
  EXPECT_FLOAT_EQ(rain->rate, 200);
}

}  // namespace
}  // namespace sr
