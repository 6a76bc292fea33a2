// The on-foot character, path followers, animators and tweens.
#include <cmath>

#include "engine/core/scene_file.h"
#include "physics_fixture.h"

namespace sr::test {
namespace {

struct MotionTest : PhysicsWorld {
  // The slab is 1 m thick and centred at -0.5, so its top is y = 0 and heights in these tests read
  // directly as height above the ground.
  SceneObject* ground() {
    SceneObject* g = make("ground", Vec3(0, -0.5f, 0), "Ground");
    box(g, Vec3(200, 1, 200));
    return g;
  }
  CharacterController* character(const Vec3& at) {
    SceneObject* c = make("Player", at, "PlayerCollider");
    return c->addComponent<CharacterController>();
  }
};

// --- character ---

TEST_F(MotionTest, CharacterWalksIntoATriggerAndIsHeard) {
  ground();
  // The trigger covers z = 5.5 to 6.5 and stands on the ground, straight ahead of a character that
  // starts at z = 0 and walks along +z.
  SceneObject* door = make("door", Vec3(0, 1, 6));
  box(door, Vec3(2, 2, 1), true);
  listen(door, "door");
  CharacterController* c = character(Vec3(0, 0.5f, 0));
  run(0.5);
  EXPECT_TRUE(c->isGrounded());
  // Dropped from 0.5 it comes to rest at 0, so the object's position is at the character's feet
  // and not at its middle.
  EXPECT_NEAR(c->object().position().y, 0.0f, 0.05f);
  world.input().setAnalog("DriveThrottle", 1.0f);  // the scenario's drive walks too
  run(2.5);
  EXPECT_EQ(count("door enter Player"), 1u);
  EXPECT_GT(c->object().position().z, 5.0f);
}

TEST_F(MotionTest, CharacterTurnsAndIsStoppedByWalls) {
  ground();
  SceneObject* wall = make("wall", Vec3(0, 1, 3));
  box(wall, Vec3(10, 2, 0.5f));
  CharacterController* c = character(Vec3(0, 0, 0));
  world.input().feedKey(Key::W, true);
  run(3.0);
  // The wall's near face is at 3 - 0.25 = 2.75, and the character's centre must stop one radius
  // short of it, with 0.05 to spare. The lower bound below proves that it got there at all.
  EXPECT_LT(c->object().position().z, 2.75f - c->radius + 0.05f);
  EXPECT_GT(c->object().position().z, 2.3f);
  world.input().feedKey(Key::W, false);
  world.input().feedKey(Key::D, true);
  run(0.75);  // 120 deg/s
  world.input().feedKey(Key::D, false);
  Vec3 f = c->object().forward();
  // atan2(x, z) gives 0 when facing +z and +90 when facing +x. At 120 degrees a second, 0.75 s
  // makes 90.
  EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), 90.0f, 3.0f);
  EXPECT_NEAR(c->object().up().y, 1.0f, 1e-4f);
}

TEST_F(MotionTest, CharacterClimbsAStepAndFallsOffAnEdge) {
  ground();
  SceneObject* step = make("step", Vec3(0, 0.1f, 4));
  box(step, Vec3(4, 0.2f, 4));  // top at 0.2, lower than stepOffset
  CharacterController* c = character(Vec3(0, 0, 0));
  world.input().setAnalog("GamepadMoveY", 1.0f);
  // The step covers z = 2 to 6. The character must be on it after 1.7 s and past z = 6.5 after 3.7
  // s, so this timing holds for walking speeds of roughly 1.8 to 3.5 m/s. Adjust both runs if the
  // default speed leaves that range.
  run(1.7);
  EXPECT_NEAR(c->object().position().y, 0.2f, 0.05f);
  run(2.0);  // off the far side
  EXPECT_NEAR(c->object().position().y, 0.0f, 0.05f);
  EXPECT_GT(c->object().position().z, 6.5f);
}

TEST_F(MotionTest, CharacterCameraFollows) {
  ground();
  CharacterController* c = character(Vec3(0, 0, 0));
  // Nothing here tells the camera whom to follow. It starts 20 m up and has six frames to be in
  // place behind the character, which faces +z, so behind means negative z.
  SceneObject* cam = make("PlayerCamera", Vec3(0, 20, 0));
  auto* cc = cam->addComponent<CharacterCamera>();
  run(0.1);
  Vec3 rel = cam->position() - c->object().position();
  EXPECT_NEAR(rel.z, -cc->distance, 0.1f);
  EXPECT_NEAR(rel.y, cc->height, 0.1f);
}

// --- path follower ---

struct PathFollower : MotionTest {
  // Waypoint i stands at x = i * spacing. The list is a fixture member that is appended to, so a
  // second call within one test would extend the first path instead of starting a new one.
  WaypointFollower* follower(int points, float spacing) {
    for (int i = 0; i < points; ++i) {
      SceneObject* w = make("wp" + std::to_string(i), Vec3(static_cast<float>(i) * spacing, 0, 0));
      waypoints.emplace_back(w);
    }
    SceneObject* sheep = world.createObject("sheep");
    auto* f = sheep->addComponent<WaypointFollower>();
    f->waypoints = waypoints;
    f->speed = 4.0f;
    // The component was added before its waypoints and speed were set, so it is started again once
    // they are in place.
    f->Restart();
    return f;
  }
  std::vector<Ref<SceneObject>> waypoints;
};

TEST_F(PathFollower, ReachesItsLastWaypointAndStays) {
  WaypointFollower* f = follower(4, 2.0f);  // 6 m at 4 m/s
  EXPECT_EQ(f->currentIndex(), 0);
  EXPECT_EQ(f->waypointCount(), 4);
  run(1.0);
  // 60 frames at 4 m/s bring the sheep to about x = 4, where waypoint 2 stands, but the index must
  // still read 1. The check sits right at an arrival, so a small change of speed or frame count
  // moves it.
  EXPECT_EQ(f->currentIndex(), 1);
  EXPECT_NEAR(f->object().position().x, 4.0f, 0.1f);
  Vec3 fw = f->object().forward();
  EXPECT_NEAR(fw.x, 1.0f, 1e-3f);  // faces its way
  run(1.0);
  // Two seconds would cover 8 m and the path is 6 m long, so the end was reached on the way.
  EXPECT_EQ(f->currentIndex(), 3);
  EXPECT_TRUE(f->finished());
  run(1.0);
  EXPECT_NEAR(f->object().position().x, 6.0f, 1e-4f);
  // With no waypoint left to walk to, the target is -1.
  EXPECT_EQ(f->targetIndex(), -1);
}

TEST_F(PathFollower, StopsWhenToldAndLoopsWhenAsked) {
  WaypointFollower* f = follower(3, 4.0f);
  run(0.5);
  f->Stop();
  Vec3 at = f->object().position();
  run(1.0);
  // Compared exactly: a stopped follower must not drift at all.
  EXPECT_EQ(f->object().position(), at);
  EXPECT_EQ(f->currentIndex(), 0);
  f->loop = true;
  f->Play();
  run(3.0);  // 2 m + 4 m, then 6 of the 8 m back to the first
  EXPECT_EQ(f->currentIndex(), 2);
  EXPECT_EQ(f->targetIndex(), 0);
  // Another 2.4 m: the last 2 m to waypoint 0, then 0.4 m towards waypoint 1. This also shows that
  // Play goes on from where Stop left off. Started anew from waypoint 0, the 14.4 m walked since
  // Play would end 1.6 m short of closing the 16 m loop.
  run(0.6);
  EXPECT_EQ(f->currentIndex(), 0);
  EXPECT_EQ(f->targetIndex(), 1);
  EXPECT_FALSE(f->finished());
}

TEST_F(PathFollower, AdvancesWithGameTime) {
  WaypointFollower* f = follower(2, 100.0f);
  // At this scale 2 s of frames are 0.002 s of game time, so 4 m/s covers 0.008 m. On real time it
  // would be 8 m.
  world.setTimeScale(0.001);
  run(2.0);
  EXPECT_LT(f->object().position().x, 0.01f);
}

// --- animator ---

struct AnimatorTest : MotionTest {
  Animator* barrier() {
    SceneObject* arm = world.createObject("arm");
    auto* a = arm->addComponent<Animator>();
    a->parameters = {{"Open", AnimatorParameterType::Trigger, false},
                     {"Close", AnimatorParameterType::Trigger, false},
                     {"isDead", AnimatorParameterType::Bool, false}};
    AnimatorState closed;
    closed.name = "Closed";
    closed.setRotation = true;
    closed.rotation = Vec3(0, 0, 0);
    closed.duration = 0.5f;
    // Copied from the closed state, so it keeps the rotation flag and the 0.5 s duration; the dead
    // state is made the same way.
    AnimatorState open = closed;
    open.name = "Opened";
    open.rotation = Vec3(0, 0, 80);
    AnimatorState dead = closed;
    dead.name = "Dead";
    dead.rotation = Vec3(90, 0, 0);
    dead.smooth = false;
    a->states = {closed, open, dead};
    a->transitions = {
        {"Closed", "Opened", "Open", true}, {"Opened", "Closed", "Close", true}, {"Any", "Dead", "isDead", true}};
    // Created ran before the lists were filled (as with a component added in code).
    a->play("Closed");
    return a;
  }
  static float roll(const SceneObject& o) { return o.localEulerAngles().z; }
};

TEST_F(AnimatorTest, TriggerPlaysItsStateOverTheDuration) {
  Animator* a = barrier();
  run(0.2);
  EXPECT_EQ(a->currentState(), "Closed");
  a->setTrigger("Open");
  world.frame(1.0 / 60.0);
  // The state's name changes in the first frame after the trigger, while the arm has barely begun
  // to turn.
  EXPECT_EQ(a->currentState(), "Opened");
  run(0.25);
  // 16 frames have passed since the trigger, 0.27 s of 0.5 s, so the arm is a little past half of
  // its 80 degrees. The wide band does not depend on the exact curve.
  EXPECT_GT(roll(a->object()), 20.0f);
  EXPECT_LT(roll(a->object()), 60.0f);
  run(0.3);
  EXPECT_NEAR(roll(a->object()), 80.0f, 0.01f);
  EXPECT_TRUE(a->stateFinished());
  a->setTrigger("Close");
  run(0.6);
  EXPECT_EQ(a->currentState(), "Closed");
  // The w of a unit quaternion is the cosine of half the angle, so 1 means no rotation left about
  // any axis.
  EXPECT_NEAR(a->object().localRotation().w, 1.0f, 1e-4f);
}

TEST_F(AnimatorTest, AStaleTriggerDoesNotReopen) {
  Animator* a = barrier();
  a->setTrigger("Open");
  run(0.6);
  a->setTrigger("Open");  // while open: nothing takes it
  // This frame has to use up the second Open. If it stayed set, Close would lower the arm and the
  // leftover Open would raise it again at once.
  world.frame(1.0 / 60.0);
  a->setTrigger("Close");
  run(1.0);
  EXPECT_EQ(a->currentState(), "Closed");
}

TEST_F(AnimatorTest, BoolsAndOperationsByName) {
  Animator* a = barrier();
  EXPECT_FALSE(a->getBool("isDead"));
  Value dead("isDead");
  callOperation(*a, "SetBoolTrue", &dead);
  EXPECT_TRUE(a->getBool("isDead"));
  run(0.6);
  EXPECT_EQ(a->currentState(), "Dead");
  // A pitch of 90 degrees is where Euler angles degenerate and rounding errors grow, so the
  // tolerance is wider than for the roll.
  EXPECT_NEAR(a->object().localEulerAngles().x, 90.0f, 0.5f);
  LogCapture capture;
  a->setBool("nope", true);
  // Setting an unknown parameter logs one line and does not throw. The count is taken before
  // getBool is tried with the same name, so it covers setBool alone.
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_FALSE(a->getBool("nope"));
}

// --- tweens ---

struct TweenCase {
  const char* name;
  double timeScale;
  bool realTime;
  // The tween lasts 0.3 s on its own clock. On game time at scale 0.001 that takes 0.3 / 0.001 =
  // 300 real seconds, or 18000 frames; on real time the scale has no effect.
  double finishAfter;  // real seconds
};

class TweenTiming : public MotionTest, public ::testing::WithParamInterface<TweenCase> {};

TEST_P(TweenTiming, ReachesItsTargetAtItsDuration) {
  SceneObject* button = make("button", Vec3(0));
  button->setLocalScale(Vec3(0));
  world.setTimeScale(GetParam().timeScale);
  bool done = false;
  TweenHandle h = Tweens::scale(*button, Vec3(1), 0.3).ease(Ease::InSine).onComplete([&] { done = true; });
  // The clock is chosen after the tween was made but before a frame has advanced it.
  h.useRealTime(GetParam().realTime);
  double half = GetParam().finishAfter / 2.0;
  run(half);
  float mid = button->localScale().x;
  EXPECT_GT(mid, 0.15f);  // InSine at 0.5 is 0.29
  EXPECT_LT(mid, 0.45f);
  EXPECT_FALSE(done);
  // One frame more than the second half, so that rounding in the summed time cannot leave the
  // tween just short of its end.
  run(half + 1.0 / 60.0);
  // An exact comparison: the last update must set the target itself, not a value interpolated
  // close to it.
  EXPECT_EQ(button->localScale(), Vec3(1));
  EXPECT_TRUE(done);
  EXPECT_FALSE(h.running());
}

INSTANTIATE_TEST_SUITE_P(Clocks, TweenTiming,
                         ::testing::Values(TweenCase{"game_time", 1.0, false, 0.3},
                                           TweenCase{"paused_game_time", 0.001, false, 300.0},
                                           TweenCase{"paused_real_time", 0.001, true, 0.3}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(MotionTest, EaseCurves) {
  EXPECT_FLOAT_EQ(applyEase(Ease::Linear, 0.25f), 0.25f);
  EXPECT_NEAR(applyEase(Ease::InSine, 0.5f), 1.0f - std::cos(0.25f * 3.14159265f), 1e-6f);
  // A curve that missed 0 or 1 at its ends would make a tween jump when it starts or finishes.
  for (Ease e : {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad, Ease::OutQuad}) {
    EXPECT_FLOAT_EQ(applyEase(e, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(applyEase(e, 1.0f), 1.0f);
  }
}

TEST_F(MotionTest, FloatTweenAndCancel) {
  SceneObject* owner = make("bar", Vec3(0));
  float fill = 0.0f;
  // The tween reads and writes fill through the two lambdas, while the owner is what running and
  // cancelAll look it up by. The lambdas refer to a local, so no frame may advance the tween after
  // this body has returned.
  Tweens::fill(
      *owner, [&] { return fill; }, [&](float v) { fill = v; }, 1.0f, 1.0);
  run(0.5);
  EXPECT_NEAR(fill, 0.5f, 0.02f);
  EXPECT_EQ(Tweens::running(*owner), 1u);
  Tweens::cancelAll(*owner);
  // Cancelling leaves the value where it was, about 0.5, and does not finish the move.
  float stopped = fill;
  run(1.0);
  EXPECT_EQ(fill, stopped);
}

TEST_F(MotionTest, TweenOnADestroyedObjectEndsQuietly) {
  SceneObject* button = make("button", Vec3(0));
  bool done = false;
  Tweens::scale(*button, Vec3(2), 0.5).onComplete([&] { done = true; });
  run(0.2);
  // Destroyed 0.2 s into a 0.5 s tween. The tween must end without calling onComplete and without
  // logging in the frames that follow.
  world.destroy(button);
  LogCapture capture;
  run(1.0);
  EXPECT_FALSE(done);
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
}  // namespace sr::test

namespace sr::test {
namespace {

// A barrier as a scene file gives it, and a module added after the scene was built.
TEST(PhysicsScene, AnimatorAndBodiesFromSceneDataJoinALateModule) {
  // This test does not use the PhysicsWorld fixture, so it registers the component types itself,
  // before the scene text that names them is built.
  registerPhysicsTestTypes();
  const char* text = R"({"scene": "Gate", "objects": [
    {"name": "Arm", "components": [{"type": "Animator",
      "parameters": [{"name": "Open", "type": "Trigger"}, {"name": "Close", "type": "Trigger"}],
      "states": [{"name": "Down", "setRotation": true, "rotation": [0, 0, 0], "duration": 0.4},
                 {"name": "Up", "setRotation": true, "rotation": [0, 0, 85], "duration": 0.4}],
      "transitions": [{"from": "Down", "to": "Up", "parameter": "Open"},
                      {"from": "Up", "to": "Down", "parameter": "Close"}]}]},
    {"name": "Floor", "position": [0, -0.5, 0], "tag": "Ground",
     "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
    {"name": "Crate", "position": [0, 3, 0],
     "components": [{"type": "RigidBody", "mass": 20}, {"type": "BoxCollider", "size": [1, 1, 1]}]}]})";
  std::vector<LoadIssue> issues;
  auto doc = parseSceneText(text, "gate.json", issues);
  ASSERT_TRUE(doc);
  World world;
  world.adopt(buildScene(*doc, &issues), nullptr);
  for (const auto& i : issues) ADD_FAILURE() << i.text();
  // The module joins when the objects already exist, so it has to pick up components whose
  // creation it did not see.
  world.addModule(makePhysicsModule(world));
  SceneObject* arm = world.findByName("Arm");
  Value open("Open");
  callOperation(*arm->getComponent<Animator>(), "SetTrigger", &open);
  // 90 frames are 1.5 s: enough for the arm's 0.4 s and for the crate to fall 2.5 m and settle
  // with its centre 0.5 above the floor's top at y = 0.
  for (int i = 0; i < 90; ++i) world.frame(1.0 / 60);
  EXPECT_EQ(arm->getComponent<Animator>()->currentState(), "Up");
  EXPECT_NEAR(arm->localEulerAngles().z, 85.0f, 0.1f);
  EXPECT_NEAR(world.findByName("Crate")->position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace sr::test
