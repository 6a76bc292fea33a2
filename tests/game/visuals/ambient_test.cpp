// Ambient animators and diagnostics: each waveform at known times, the light
// switch, spinning and ping-pong movement, and the two frame-rate readouts.
#include "engine/core/random.h"
#include "game/visuals/FlickeringLight.h"
#include "game/visuals/FrameCount.h"
#include "visuals_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;
using WaveForm = FlickeringLight::WaveForm;

TEST(FlickeringLightWave, EachWaveformAtKnownPointsOfItsPeriod) {
  struct Case {
    WaveForm form;
    double x;  // fraction of the period, frequency 1
    float y;
  };
  // The triangle climbs from -1 to 1 in the first half and falls back in the second: at 0.999 it
  // is 1 - 4 x 0.499 = -0.996. The square flips exactly at 0.5. The sawtooth is the fraction
  // itself, so 1.3 gives 0.3, and inv is one minus it, so 2.75 gives 0.25. A value outside the
  // enum gives a flat 1.
  const Case cases[] = {
      {WaveForm::sin, 0.0, 0.0f},
      {WaveForm::sin, 0.25, 1.0f},
      {WaveForm::sin, 0.75, -1.0f},
      {WaveForm::tri, 0.0, -1.0f},
      {WaveForm::tri, 0.25, 0.0f},
      {WaveForm::tri, 0.5, 1.0f},
      {WaveForm::tri, 0.75, 0.0f},
      {WaveForm::tri, 0.999, -0.996f},
      {WaveForm::sqr, 0.0, 1.0f},
      {WaveForm::sqr, 0.499, 1.0f},
      {WaveForm::sqr, 0.5, -1.0f},
      {WaveForm::sqr, 0.9, -1.0f},
      {WaveForm::saw, 0.0, 0.0f},
      {WaveForm::saw, 0.3, 0.3f},
      {WaveForm::saw, 1.3, 0.3f},
      {WaveForm::inv, 0.0, 1.0f},
      {WaveForm::inv, 0.3, 0.7f},
      {WaveForm::inv, 2.75, 0.25f},
      {static_cast<WaveForm>(9), 0.3, 1.0f},
  };
  for (const Case& c : cases) {
    // A new light for each row, because the first check relies on the default amplitude, offset
    // and phase leaving the wave as it is, and the second half changes all three.
    FlickeringLight f;
    f.waveform = c.form;
    f.frequency = 1.0f;
    EXPECT_NEAR(f.waveAt(c.x), c.y, 1e-3f) << static_cast<int>(c.form) << " at " << c.x;
    // Scaled and offset: y x amplitude + baseStart, the phase shifting time.
    f.amplitude = 2.0f;
    f.baseStart = 0.5f;
    f.phase = 0.5f;
    f.frequency = 0.5f;
    // The phase is added to the time before the frequency multiplies it, so this time lands on the
    // same point of the wave. For x = 0.3 the time is 0.1, and (0.1 + 0.5) x 0.5 = 0.3. The
    // tolerance doubles along with the amplitude.
    EXPECT_NEAR(f.waveAt(2.0 * c.x - 0.5), c.y * 2.0f + 0.5f, 2e-3f) << static_cast<int>(c.form);
  }
}

TEST(FlickeringLightWave, NoiseDrawsFromTheSharedGeneratorOnEveryCall) {
  FlickeringLight f;
  f.waveform = WaveForm::noise;
  // A fixed seed makes the fifty draws repeatable, which the replay at the end depends on.
  Random::seed(11);
  std::vector<float> first;
  for (int i = 0; i < 50; ++i) {
    first.push_back(f.waveAt(1.0));  // same time, new value
    EXPECT_GE(first.back(), -1.0f);
    EXPECT_LE(first.back(), 1.0f);
  }
  // The bounds above would also accept a constant. A spread of more than 0.5 shows that the values
  // really vary.
  EXPECT_GT(*std::max_element(first.begin(), first.end()) - *std::min_element(first.begin(), first.end()), 0.5f);
  Random::seed(11);
  // Holds only if each call draws the same number of random values as before and nothing else
  // draws in between, since the generator is shared.
  for (float v : first) EXPECT_FLOAT_EQ(f.waveAt(1.0), v) << "a seeded run repeats";
}

// Adds nothing to the fixture; it gives these tests their own suite name.
struct AmbientTest : VisualsWorld {};

TEST_F(AmbientTest, FlickeringLightScalesAllFourChannelsOfTheColourItFoundFirst) {
  ASSERT_TRUE(loadObjects(
      R"({"name": "Lamp", "components": [{"type": "Light", "lightType": "Point", "color": [0.8, 0.6, 0.4, 1]},
                                                          {"type": "FlickeringLight"}]})"));
  auto* light = component<Light>("Lamp");
  auto* flicker = component<FlickeringLight>("Lamp");
  // The light runs for a while before its colour is replaced, so the base colour must already have
  // been taken by then.
  frames(30);
  light->color = Color(9, 9, 9, 9);  // someone else's change is overwritten next frame
  frames(1);
  // Asking again for the time of the frame just drawn gives the factor that frame used. This works
  // because the default wave depends on time alone; noise would give a new value.
  float k = flicker->waveAt(Time::time());
  EXPECT_NEAR(light->color.r, 0.8f * k, 1e-4f);
  EXPECT_NEAR(light->color.g, 0.6f * k, 1e-4f);
  EXPECT_NEAR(light->color.a, 1.0f * k, 1e-4f);
  bool sawNegative = false;
  // The default sine runs from -1 to 1 over two seconds: half of it is negative, alpha included.
  for (int i = 0; i < 120; ++i) {
    frames(1);
    sawNegative = sawNegative || (light->color.a < 0 && light->color.r < 0);
    EXPECT_GE(light->color.a, -1.0001f);
    EXPECT_LE(light->color.a, 1.0001f);
  }
  EXPECT_TRUE(sawNegative);
  // The base is still the colour from the scene data: neither the 9s written above nor the
  // component's own scaled results have fed back into it.
  EXPECT_EQ(std::get<Vec4>(readPath(*flicker, "originalColor").data), Vec4(0.8f, 0.6f, 0.4f, 1.0f));
}

TEST_F(AmbientTest, ReleasingPSwitchesEveryLightAtOnce) {
  ASSERT_TRUE(loadObjects(R"({"name": "A", "components": [{"type": "Light"}, {"type": "EnableLights"}]},
                            {"name": "B", "components": [{"type": "Light", "lightType": "Point"}, {"type": "EnableLights"}]})"));
  frames(1);
  Input& in = world.input();
  in.feedKey(Key::P, true);
  // The key is held for three frames, so a switch that reacted to the press or to the held state
  // would show here.
  frames(3);
  EXPECT_TRUE(component<Light>("A")->enabled()) << "pressing does nothing";
  in.feedKey(Key::P, false);
  frames(1);
  EXPECT_FALSE(component<Light>("A")->enabled());
  EXPECT_FALSE(component<Light>("B")->enabled());
  // The key stays up for five more frames. Reacting to its state instead of the moment of release
  // would toggle the lights again.
  frames(5);
  EXPECT_FALSE(component<Light>("A")->enabled()) << "once per release";
  // Press and release both arrive before a single frame runs, and this must still count as one
  // release.
  in.feedKey(Key::P, true);
  in.feedKey(Key::P, false);
  frames(1);
  EXPECT_TRUE(component<Light>("A")->enabled());
  EXPECT_TRUE(component<Light>("B")->enabled());
}

TEST_F(AmbientTest, TyreSpinTurnsByItsWeightsTimesSpeedTimesTheScaledFrameTime) {
  ASSERT_TRUE(loadObjects(R"({"name": "Wheel", "components": [{"type": "TyreSpin", "speed": 30, "x": 2}]},
                            {"name": "Still", "components": [{"type": "TyreSpin"}]})"));
  frames(30);  // half a second: 2 x 30 x 0.5 = 30 degrees about x
  EXPECT_NEAR(find("Wheel")->localEulerAngles().x, 30.0f, 1e-2f);
  EXPECT_NEAR(glm::length(find("Still")->localEulerAngles()), 0.0f, 1e-4f) << "no axis weighted";
  // The turn is multiplied by the scaled frame time, which is now zero, so the wheel must stay at
  // its 30 degrees.
  world.setTimeScale(0.0);
  frames(30);
  EXPECT_NEAR(find("Wheel")->localEulerAngles().x, 30.0f, 1e-2f);
}

TEST_F(AmbientTest, ObjectRotationIsPerFrameAboutXButPerPhysicsStepAboutYAndZ) {
  ASSERT_TRUE(loadObjects(
      R"({"name": "Spinner", "components": [{"type": "ObjectionMovementHandler", "Rotatex": true, "rotatey": true, "speedofRotation": 1}]},
                            {"name": "Roller", "components": [{"type": "ObjectionMovementHandler", "rotatez": true, "speedofRotation": 50}]})"));
  frames(1);
  // After one frame the x turn is the full speed, 1 degree, while the y turn is the speed times
  // the 0.02 second physics step, 0.02 degrees. The order of the product matters, as rotations do
  // not commute.
  Quat want = glm::normalize(quatFromEuler(Vec3(1, 0, 0)) * quatFromEuler(Vec3(0, 0.02f, 0)));
  // A quaternion and its negative describe the same rotation, so the sign of the dot product is
  // dropped.
  EXPECT_NEAR(std::abs(glm::dot(find("Spinner")->localRotation(), want)), 1.0f, 1e-7f);
  world.setTimeScale(0.0);
  frames(9);  // no time factor: the game time scale does not stop it
  // One frame before the time scale was set to 0 and nine after it make ten: 10 x 50 x 0.02 = 10
  // degrees. A turn that followed game time would have stopped at 1.
  EXPECT_NEAR(find("Roller")->localEulerAngles().z, 10 * 50 * 0.02f, 1e-2f);
}

TEST_F(AmbientTest, MovementPingPongsBetweenTheEndsFollowingThemAsTheyMove) {
  struct Case {
    double t;
    float along;
  };
  // The fraction rises to 1 at time 1, falls back to 0 at time 2 and starts over, so 1.5 and 2.5
  // both give 0.5, one on the way back and the other on the way out.
  for (const Case c :
       {Case{0, 0}, Case{0.25, 0.25f}, Case{1, 1}, Case{1.5, 0.5f}, Case{2, 0}, Case{2.5, 0.5f}, Case{3, 1}})
    EXPECT_NEAR(ObjectionMovementHandler::pingPong(c.t, 1.0f), c.along, 1e-5f) << c.t;
  // The second argument is a speed that multiplies the time, not the length of the path: 1.0 x 0.5
  // = 0.5. As a length of 0.5 it would give 0 here.
  EXPECT_NEAR(ObjectionMovementHandler::pingPong(1.0, 0.5f), 0.5f, 1e-5f);

  ASSERT_TRUE(loadObjects(R"({"name": "A", "position": [0, 1, 0]}, {"name": "B", "position": [10, 1, 0]},
      {"name": "Coin", "components": [{"type": "ObjectionMovementHandler", "Move": true, "StartingPosition": {"ref": "A"},
          "EndingPosition": {"ref": "B"}, "Speedofmovement": 1}]})"));
  frames(1);
  float t = static_cast<float>(Time::time());
  // At speed 1 the time itself is the fraction of the way, so x is 10 times the time. This holds
  // on the first way out, before the clock reaches one second.
  EXPECT_NEAR(find("Coin")->position().x, 10.0f * t, 1e-3f);
  // Moving the far end to 20 doubles the distance. The next position is worked out from the ends
  // as they are now, so the coin jumps to the new line instead of carrying on from where it was.
  find("B")->setPosition(Vec3(20, 1, 0));
  frames(1);
  EXPECT_NEAR(find("Coin")->position().x, 20.0f * static_cast<float>(Time::time()), 1e-3f) << "moved ends are followed";
  // Movement follows the game clock, unlike the rotation tested above, so stopping the clock
  // freezes the coin at its present fraction.
  world.setTimeScale(0.0);
  Vec3 at = find("Coin")->position();
  frames(20);
  EXPECT_EQ(find("Coin")->position(), at) << "stands still at time scale 0";
}

TEST_F(AmbientTest, MovementWithoutAnEndWarnsOnceAndStaysPut) {
  // One end is given and the other left out, so the warning must name the missing one.
  ASSERT_TRUE(loadObjects(R"({"name": "A"}, {"name": "Coin", "position": [3, 0, 0], "components": [
      {"type": "ObjectionMovementHandler", "Move": true, "StartingPosition": {"ref": "A"}, "Speedofmovement": 1}]})"));
  frames(30);
  EXPECT_EQ(logCount("ObjectionMovementHandler on \"Coin\": EndingPosition is not set, the object stays where it is"),
            1);
  EXPECT_EQ(find("Coin")->position(), Vec3(3, 0, 0));
}

// Frames over real seconds: a paused or slowed game still draws 60 frames a second.
TEST_F(AmbientTest, FpsDisplayMeasuresEachIntervalOfRealTime) {
  ASSERT_TRUE(loadObjects(R"({"name": "Fps", "components": [{"type": "FpsDisplay"}]})"));
  Component& fps = *find("Fps")->findComponent("FpsDisplay");
  auto read = [&](const char* f) { return readPath(fps, f).number(); };
  // Eleven frames at 60 a second last about 0.183 seconds, just short of the interval. The twelfth
  // completes 0.2 seconds, and 12 / 0.2 = 60.
  frames(11);
  EXPECT_EQ(read("fps"), 0) << "0 until the first interval has passed";
  frames(1);  // 12 frames, 0.2 s
  EXPECT_EQ(read("fps"), 60);
  // Taking a reading also restarts the frame count, so the next interval begins at 0.
  EXPECT_EQ(read("flameCnt"), 0);
  // Counted in game time, an interval would never end at scale 0 and would last far too long at
  // the others. Thirty frames are half a second of real time, enough for two whole intervals.
  for (double scale : {0.0, 0.001, 0.01}) {
    world.setTimeScale(scale);
    frames(30);
    EXPECT_NEAR(read("fps"), 60, 1) << "time scale " << scale;
    // The gathered time stays around one interval at most because it starts again with each
    // reading. If readings stopped, it would grow to half a second.
    EXPECT_LT(read("dt"), 0.21) << "time scale " << scale;
  }
}

TEST_F(AmbientTest, FrameCountMeasuresAtOnceThenEachIntervalAndAppliesItsSettingsEveryFrame) {
  // Created before the scene is loaded, because the scene data refers to the material by name.
  Material* ocean = material("Ocean", "Water");
  frames(10);  // the frame counter runs from launch, not from the scene
  ASSERT_TRUE(loadObjects(R"({"name": "Sun", "components": [{"type": "Light", "color": [0.9, 0.8, 0.7, 1]}]},
      {"name": "Water", "components": [{"type": "MirrorReflection", "oceanMaterial": {"asset": "Ocean"}}]},
      {"name": "Diagnostics", "components": [{"type": "FrameCount", "directLight": {"ref": "Sun"}, "oceanMat": {"asset": "Ocean"}}]})"));
  frames(1);
  Component& fc = *find("Diagnostics")->findComponent("FrameCount");
  auto read = [&](const char* f) { return readPath(fc, f); };
  // The scene data gives FrameCount no reference to the reflection, so the component must have
  // found it in the scene by itself.
  EXPECT_EQ(read("mirrorReflection").object(), find("Water")->getComponent<MirrorReflection>());
  // Ten frames before loading and one after it make 11. This first value is a plain total, with no
  // earlier reading to subtract.
  EXPECT_DOUBLE_EQ(read("frameCount").number(), 11.0) << "taken at once: every frame since launch";
  EXPECT_EQ(read("lastFrameCount").number(), 11.0);
  EXPECT_EQ(read("currenFrameCount").number(), 11.0);
  // This brings the total to 70, one frame short of a full second since the first reading, so the
  // old value must still stand.
  frames(59);
  EXPECT_DOUBLE_EQ(read("frameCount").number(), 11.0);
  frames(1);  // one second later
  // The reading now comes from a difference: frame 71 less the 11 remembered last time is 60.
  EXPECT_DOUBLE_EQ(read("frameCount").number(), 60.0);
  EXPECT_EQ(read("lastFrameCount").number(), 71.0);
  EXPECT_EQ(read("style").record().values[0].number(), 25.0);

  // Both values are changed from outside to show that the component writes its own settings back
  // on the next frame, not just once at the start.
  component<Light>("Sun")->color = Color(0, 0, 1, 1);
  ocean->setFloat("_ReflectionIntensity", 0.9f);
  frames(1);
  // The colour restored is the one the light had in the scene data, as nothing else here supplies
  // it.
  EXPECT_EQ(component<Light>("Sun")->color, Color(0.9f, 0.8f, 0.7f, 1)) << "the sliders' colour holds";
  // The scene data sets neither intensity, so 0.3 and 4.8 are the component's own defaults.
  EXPECT_FLOAT_EQ(ocean->getFloat("_ReflectionIntensity"), 0.3f);
  EXPECT_FLOAT_EQ(ocean->getFloat("_ShoreLineIntensity"), 4.8f);
  EXPECT_EQ(warnings(), 0);
}

TEST_F(AmbientTest, FrameCountWithoutItsSceneObjectsSaysSoOnceAndStillCounts) {
  ASSERT_TRUE(loadObjects(R"({"name": "Diagnostics", "components": [{"type": "FrameCount"}]})"));
  // The first frame takes a reading of 1 and the 61st takes the next one: 61 - 1 = 60. The missing
  // light and material must not hold the counting up.
  frames(61);
  EXPECT_EQ(warnings(), 1);
  EXPECT_DOUBLE_EQ(readPath(*find("Diagnostics")->findComponent("FrameCount"), "frameCount").number(), 60.0);
}

TEST(OverlayText, FloatsPrintInTheirShortestForm) {
  // Whole numbers print without a decimal point, a large one does not switch to an exponent, and
  // 0.1 does not show the extra digits of its binary value.
  const std::pair<float, const char*> cases[] = {
      {60.0f, "60"}, {59.5f, "59.5"}, {0.0f, "0"}, {1234567.0f, "1234567"}, {0.1f, "0.1"}};
  for (auto [v, text] : cases) EXPECT_EQ(formatOverlayFloat(v), text);
}

}  // namespace
}  // namespace sr::test

namespace sr::test {
namespace {

TEST_F(AmbientTest, WeatherFollowsTheMainCameraElseTheLastScreenCamera) {
  ASSERT_TRUE(
      loadObjects(R"({"name": "Main", "tag": "MainCamera", "position": [10, 5, -3], "components": [{"type": "Camera"}]},
      {"name": "Walker", "position": [-4, 2, 8], "components": [{"type": "Camera", "depth": 3}]},
      {"name": "Mirror", "position": [0, -9, 0], "components": [{"type": "Camera", "depth": 9}]},
      {"name": "Rain", "rotation": [0, 90, 0], "components": [{"type": "FollowCamera", "offset": [0, 12, 4]}]})"));
  auto texture = RenderTexture::create("FollowTestTexture", 8, 8);
  // Mirror has the greatest depth of the three cameras, so choosing by depth alone would pick it.
  // Drawing into a texture is what must rule it out.
  component<Camera>("Mirror")->targetTexture.reset(texture.get());
  frames(1);
  // The camera's (10, 5, -3) plus the offset (0, 12, 4). Rain is turned 90 degrees about y, yet
  // the 4 still lands on z, so the offset is added along the world axes and does not turn with the
  // object.
  EXPECT_EQ(find("Rain")->position(), Vec3(10, 17, 1));
  EXPECT_NEAR(find("Rain")->eulerAngles().y, 90.0f, 1e-3f) << "only the position follows";
  find("Main")->setActive(false);  // say, walking to the vehicle
  frames(1);
  // Walker's (-4, 2, 8) plus the same offset. Following Mirror would have given (0, 3, 4).
  EXPECT_EQ(find("Rain")->position(), Vec3(-4, 14, 12)) << "the screen camera, not the one drawing into a texture";
  find("Walker")->setActive(false);
  find("Mirror")->setActive(false);
  // Main is still inactive, so no camera is left to follow, and the rain must keep its last place
  // instead of falling back to the origin or the bare offset.
  frames(1);
  EXPECT_EQ(find("Rain")->position(), Vec3(-4, 14, 12)) << "no camera: it stays";
}

}  // namespace
}  // namespace sr::test
