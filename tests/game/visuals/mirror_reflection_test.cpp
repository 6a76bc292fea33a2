// The water reflection: the hidden camera's matrices, its texture, the
// water material's properties and levels of detail, and their lifetime.
#include <glm/gtc/matrix_transform.hpp>

#include "game/visuals/MirrorReflection.h"
#include "game/visuals/reflection_math.h"
#include "visuals_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

// Builds the object list as bare JSON text without enclosing brackets, so a test can append a
// comma and more objects. The text in extra is spliced in straight after the MirrorReflection
// type, before that component's closing brace, so it must start with a comma, as in , "alpha":
// 0.5.
std::string waterScene(float waterHeight, float cameraHeight, const std::string& extra = "") {
  return R"({"name": "Main Camera", "tag": "MainCamera", "position": [1, )" + std::to_string(cameraHeight) +
         R"(, -10], "rotation": [20, 30, 0], "components": [{"type": "Camera", "fieldOfView": 50, "depth": 2}]},
            {"name": "Water", "layer": 4, "position": [0, )" +
         std::to_string(waterHeight) +
         R"(, 0], "scale": [2, 1, 4], "components": [{"type": "MeshFilter", "mesh": {"asset": "Plane"}},
              {"type": "MeshRenderer", "materials": [{"asset": "TestWater"}]},
              {"type": "MirrorReflection")" +
         extra + "}]}";
}

// The water material is made under the name TestWater before a test loads its scene, because the
// scene text refers to it by that name. It outlives each load, whereas components do not, so
// mirror() and mainCamera() look theirs up anew on every call.
struct MirrorReflectionTest : VisualsWorld {
  Material* water = material("TestWater", "Water");
  MirrorReflection* mirror() const { return component<MirrorReflection>("Water"); }
  Camera* mainCamera() const { return component<Camera>("Main Camera"); }
};

// Each case loads a fresh scene and runs one frame, then compares the hidden camera, the shared
// texture and the material with values worked out by hand. The cases put the water at, above and
// below zero, so a mirror that ignored the water's height would fail.
TEST_F(MirrorReflectionTest, ReflectsTheMainCameraThroughThePlaneJustAboveTheWater) {
  struct Case {
    float water, camera;
  };
  for (const Case c : {Case{0, 5}, Case{2, 5}, Case{-1, 3}}) {
    SCOPED_TRACE(testing::Message() << "water " << c.water << ", camera " << c.camera);
    ASSERT_TRUE(loadObjects(waterScene(c.water, c.camera)));
    frames(1);
    MirrorReflection* m = mirror();
    Camera* main = mainCamera();
    Camera* refl = m->reflectionCamera();
    ASSERT_NE(refl, nullptr);
    EXPECT_EQ(refl->object().name(),
              "Mirror Refl Camera id" + std::to_string(m->id()) + " for " + std::to_string(main->id()));
    EXPECT_EQ(refl->depth, 1.0f) << "one below the main camera";
    EXPECT_TRUE(refl->getComponent<ReflectionCameraControl>());
    // Nothing in the scene sets cam, so the component has to find the camera by its tag and store
    // it there.
    EXPECT_EQ(m->cam.tryGet(), main) << "the main camera is found and kept";

    // The mirrored eye sits at 2h - c + 0.2 (the plane is 0.1 above the surface).
    Mat4 eye = glm::inverse(refl->worldToCameraMatrix());
    // The fourth column of the inverted view matrix is the eye's position. Water 0 and camera 5
    // give 0 - 5 + 0.2 = -4.8; water 2 and camera 5 give 4 - 5 + 0.2 = -0.8. A horizontal plane
    // leaves x and z as they were.
    EXPECT_NEAR(eye[3].y, 2 * c.water - c.camera + 0.2f, 1e-3f);
    EXPECT_NEAR(eye[3].x, 1.0f, 1e-3f);
    EXPECT_NEAR(eye[3].z, -10.0f, 1e-3f);

    // Points on the clip plane lie on the reflection's near plane; under the water is clipped away.
    Mat4 clip = refl->projectionMatrix() * refl->worldToCameraMatrix();
    // The divide by w is needed because the product yields clip coordinates. The near plane lies
    // at depth -1, so a smaller result means the point is cut off.
    auto depth = [&](Vec3 p) {
      Vec4 h = clip * Vec4(p, 1);
      return h.z / h.w;
    };
    // All three points share x and z and differ in height alone, which shows the near plane is
    // tilted to match the water rather than facing the camera.
    EXPECT_NEAR(depth(Vec3(0, c.water + 0.1f, 10)), -1.0f, 1e-3f);
    EXPECT_LT(depth(Vec3(0, c.water - 1.0f, 10)), -1.0f);
    EXPECT_GT(depth(Vec3(0, c.water + 3.0f, 10)), -1.0f);

    // The rig's own transform: the main camera's place, yaw and roll, no pitch.
    EXPECT_NEAR(glm::distance(refl->object().position(), main->object().position()), 0.0f, 1e-4f);
    // The main camera is pitched by 20 degrees, yet the rig reports 0. Its position is also the
    // unmirrored one, so the view matrix checked above must be set explicitly and cannot come from
    // this transform.
    Vec3 euler = refl->object().eulerAngles();
    EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
    EXPECT_NEAR(euler.y, 30.0f, 1e-3f);

    // What the water is handed: the shared texture and the lookup matrix T * P * V * S.
    RenderTexture* tex = MirrorReflection::sharedTexture();
    ASSERT_NE(tex, nullptr);
    // The name carries the id of this case's component, so a texture left over from the previous
    // case would be caught here.
    EXPECT_EQ(tex->name(), "__MirrorReflection" + std::to_string(m->id()));
    EXPECT_EQ(tex->width(), 512);
    EXPECT_EQ(tex->height(), 512);
    EXPECT_EQ(tex->depthBits(), 16);
    EXPECT_TRUE(tex->isPowerOfTwo());
    EXPECT_TRUE(tex->dontSave);
    EXPECT_EQ(water->getTexture("_ReflectionTex"), tex);
    // S holds the reciprocals of the water's scale: [2, 1, 4] gives 0.5, 1 and 0.25. The
    // projection and view are those of the main camera, not of the reflection.
    Mat4 want = mirror::clipToTexture() * main->projectionMatrix() * main->worldToCameraMatrix() *
                glm::scale(Mat4(1.0f), Vec3(0.5f, 1.0f, 0.25f));
    Mat4 got = water->getMatrix("_ProjMatrix");
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row) EXPECT_NEAR(got[col][row], want[col][row], 1e-4f);
    EXPECT_EQ(water->shader()->maximumLOD, 200);
    EXPECT_FLOAT_EQ(water->getFloat("_Alpha"), 1.0f);
  }
}

// Layer 4 is bit 16, and the water object sits on it, so the water must not be drawn into its own
// reflection. The bit is removed from whatever m_ReflectLayers asks for: 17 becomes 1, 16 becomes
// 0, and 10 passes unchanged because it never had the bit.
TEST_F(MirrorReflectionTest, LayerFourNeverReachesTheReflection) {
  struct Case {
    int layers, mask;
  };
  for (const Case c : {Case{-1, ~16}, Case{16 | 1, 1}, Case{16, 0}, Case{2 | 8, 2 | 8}}) {
    ASSERT_TRUE(loadObjects(waterScene(0, 5, R"(, "m_ReflectLayers": )" + std::to_string(c.layers))));
    frames(1);
    ASSERT_TRUE(mirror()->reflectionCamera());
    EXPECT_EQ(mirror()->reflectionCamera()->cullingMask, c.mask) << c.layers;
    EXPECT_FALSE(mirror()->reflectionCamera()->drawsLayer(4));
  }
}

TEST_F(MirrorReflectionTest, LevelOfDetailAndOpacityEachFrameWithReflectionOnOrOff) {
  struct Case {
    bool on;
    float alpha, stored;
    int lod;
  };
  const Case cases[] = {{true, 1.0f, 1.0f, 200},  {true, 0.5f, 0.5f, 250},  {true, 1.3f, 1.0f, 200},
                        {true, -0.2f, 0.0f, 250}, {false, 1.0f, 1.0f, 100}, {false, 0.5f, 0.5f, 150},
                        {false, 1.3f, 1.0f, 100}, {false, -0.2f, 0.0f, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.on << " " << c.alpha);
    ASSERT_TRUE(loadObjects(waterScene(0, 5,
                                       std::string(R"(, "enableMirrorReflection": )") + (c.on ? "true" : "false") +
                                           R"(, "alpha": )" + std::to_string(c.alpha))));
    frames(1);
    EXPECT_EQ(water->shader()->maximumLOD, c.lod);
    EXPECT_FLOAT_EQ(mirror()->alpha, c.stored);
    EXPECT_FLOAT_EQ(water->getFloat("_Alpha"), c.stored);
    EXPECT_EQ(mirror()->reflectionCamera() != nullptr, c.on) << "no reflection camera while it is off";
  }
}

// Switching off stops the updates but does not tear the camera down; that is left to deactivation.
TEST_F(MirrorReflectionTest, SwitchedOffLaterKeepsTheCameraWithItsLastMatrices) {
  ASSERT_TRUE(loadObjects(waterScene(0, 5)));
  frames(1);
  Camera* refl = mirror()->reflectionCamera();
  Mat4 before = refl->worldToCameraMatrix();
  mirror()->enableMirrorReflection = false;
  // Moving the main camera is what gives the matrix comparison its meaning. A reflection still
  // being updated would put its eye at 0 - 40 + 0.2 = -39.8.
  find("Main Camera")->setPosition(Vec3(0, 40, 0));
  frames(2);
  EXPECT_EQ(mirror()->reflectionCamera(), refl);
  EXPECT_EQ(refl->worldToCameraMatrix(), before);
  EXPECT_EQ(water->shader()->maximumLOD, 100);
}

// The texture is shared by all the waters while each has its own camera, so deactivating one water
// takes the texture from the other as well. The pond has no renderer and names its material
// through oceanMaterial, which makes both components write to the same TestWater.
TEST_F(MirrorReflectionTest, DeactivationDestroysTheTextureAndCameraAndTheNextFrameMakesThemAgain) {
  ASSERT_TRUE(loadObjects(waterScene(0, 5) + "," + R"({"name": "Pond", "position": [30, 0, 0], "components": [
      {"type": "MirrorReflection", "oceanMaterial": {"asset": "TestWater"}}]})"));
  frames(1);
  auto* pond = component<MirrorReflection>("Pond");
  RenderTexture* shared = MirrorReflection::sharedTexture();
  ASSERT_TRUE(shared);
  EXPECT_EQ(water->getTexture("_ReflectionTex"), shared) << "both waters share one texture";
  // A Ref reads as empty once its object is destroyed, which a plain pointer could not show.
  Ref<SceneObject> rig(&mirror()->reflectionCamera()->object());
  ASSERT_TRUE(pond->reflectionCamera());
  EXPECT_NE(pond->reflectionCamera(), mirror()->reflectionCamera()) << "one camera per water";

  // No frame runs between this call and the checks below, so a destruction put off to the end of
  // the frame would fail them.
  find("Water")->setActive(false);
  EXPECT_FALSE(MirrorReflection::sharedTexture()) << "destroyed at once";
  EXPECT_FALSE(rig) << "the camera's object is destroyed at once";
  EXPECT_FALSE(water->getTexture("_ReflectionTex"));

  frames(1);  // the pond makes a new one
  ASSERT_TRUE(MirrorReflection::sharedTexture());
  EXPECT_NE(MirrorReflection::sharedTexture(), shared);
  // The new texture is named after the pond, since the component that creates it supplies the id.
  EXPECT_EQ(MirrorReflection::sharedTexture()->name(), "__MirrorReflection" + std::to_string(pond->id()));
  find("Water")->setActive(true);
  frames(1);
  EXPECT_TRUE(mirror()->reflectionCamera()) << "a new camera on reactivation";
}

// Mirroring reverses the winding of triangles, so culling has to be inverted while the reflection
// renders and restored afterwards. The flag is global, and leaving it set would affect every
// camera drawn later.
TEST_F(MirrorReflectionTest, ReflectionCameraControlFlipsCullingAroundItsRenderAndThenTargetsTheTexture) {
  ASSERT_TRUE(loadObjects(waterScene(0, 5)));
  frames(1);
  Camera* refl = mirror()->reflectionCamera();
  auto* control = refl->getComponent<ReflectionCameraControl>();
  // The target is still empty after a full frame, so the test calls the render hooks itself, in
  // the order a render would.
  EXPECT_FALSE(refl->targetTexture) << "its first frame goes to the default target";
  control->onBeforeRender();
  EXPECT_TRUE(Graphics::invertCulling);
  control->onAfterRender();
  EXPECT_FALSE(Graphics::invertCulling);
  EXPECT_EQ(refl->targetTexture.tryGet(), MirrorReflection::sharedTexture());
  // This second render is deliberately left without its closing call, so that only the destruction
  // can restore the flag.
  control->onBeforeRender();
  world.destroyImmediate(&refl->object());
  EXPECT_FALSE(Graphics::invertCulling) << "destroyed mid-render: culling is put back";
}

TEST_F(MirrorReflectionTest, TheReflectionCopiesTheMainCamerasModesAndSky) {
  Material* ownSky = material("OwnSky", "Skybox/Procedural");
  ASSERT_TRUE(loadObjects(waterScene(0, 5)));
  Camera* main = mainCamera();
  // These are set after the load but before the first frame, so they must be in place on the
  // reflection camera as soon as it is made.
  main->nearClipPlane = 0.5f;
  main->farClipPlane = 321.0f;
  main->orthographicSize = 7.0f;
  main->backgroundColor = Color(0.1f, 0.2f, 0.3f, 1);
  main->setAspect(2.0f);
  frames(1);
  Camera* refl = mirror()->reflectionCamera();
  auto* sky = refl->getComponent<Skybox>();
  ASSERT_TRUE(sky);
  EXPECT_FALSE(sky->enabled()) << "the main camera has no sky of its own: the scene's sky";
  EXPECT_EQ(refl->clearFlags, CameraClear::Skybox);
  EXPECT_EQ(refl->backgroundColor, Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_FLOAT_EQ(refl->nearClipPlane, 0.5f);
  EXPECT_FLOAT_EQ(refl->farClipPlane, 321.0f);
  EXPECT_FLOAT_EQ(refl->orthographicSize, 7.0f);
  EXPECT_FLOAT_EQ(refl->fieldOfView, 50.0f);
  EXPECT_FLOAT_EQ(refl->aspect(), 2.0f);

  // Adding a sky later must reach the Skybox component the reflection already has: the pointer
  // taken earlier is checked again, now enabled and holding the same material.
  main->object().addComponent<Skybox>()->material.reset(ownSky);
  frames(1);
  EXPECT_TRUE(sky->enabled());
  EXPECT_EQ(sky->material.tryGet(), ownSky);
}

// The bare object has neither a renderer nor an oceanMaterial, so there is nothing to write to. In
// the second half the material exists but no camera carries the tag.
TEST_F(MirrorReflectionTest, WithoutMaterialOrMainCameraNothingIsMadeAndNothingFails) {
  ASSERT_TRUE(loadObjects(R"({"name": "Bare", "components": [{"type": "MirrorReflection"}]})"));
  frames(3);
  EXPECT_FALSE(component<MirrorReflection>("Bare")->reflectionCamera());
  ASSERT_TRUE(loadObjects(waterScene(0, 5)));
  // The tag has to go before the first frame, because a camera once found is kept in cam.
  find("Main Camera")->setTag("Untagged");
  frames(2);
  EXPECT_FALSE(mirror()->reflectionCamera());
  EXPECT_EQ(water->shader()->maximumLOD, 200) << "the level is still chosen";
  EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const LogLine& l) { return l.level == LogLevel::Error; }));
}

// The found component is cached in _instance. Each load destroys the previous scene, so the cache
// must notice that its object is gone and search again, ending at null when the scene has no
// reflection at all.
TEST_F(MirrorReflectionTest, InstanceFindsTheLoadedOneAndLooksAgainOnceItIsGone) {
  ASSERT_TRUE(loadObjects(waterScene(0, 5)));
  MirrorReflection* first = MirrorReflection::instance();
  EXPECT_EQ(first, mirror());
  EXPECT_EQ(readPath(*first, "_instance").object(), first);
  ASSERT_TRUE(loadObjects(waterScene(1, 5)));
  EXPECT_EQ(MirrorReflection::instance(), mirror()) << "the old one went with its scene";
  ASSERT_TRUE(loadObjects(R"({"name": "Empty"})"));
  EXPECT_EQ(MirrorReflection::instance(), nullptr);
}

}  // namespace
}  // namespace sr::test
