// Trigger and collision events: enter / stay / exit per pair, both sides, the
// ends made by deactivation and destruction, and the pairs that report nothing.
#include "physics_fixture.h"

namespace sr::test {
namespace {

struct EventsTest : PhysicsWorld {
  // One listener's events, repeats squeezed.
  std::vector<std::string> of(const std::string& label) const {
    std::vector<std::string> out;
    for (auto& e : events()) {
      // The space after the label keeps "gate" from matching a label such as "gate2". Filtering
      // comes before squeezing, so another listener's events falling between two stays do not
      // split the run.
      if (e.rfind(label + " ", 0) != 0) continue;
      if (out.empty() || out.back() != e) out.push_back(e);
    }
    return out;
  }
};

// How the ball gets through the gate: by its own velocity, by a small move from code in each
// frame, or by two jumps with nothing in between.
enum class Mover { Dynamic, Kinematic, Teleport };

struct PassCase {
  const char* name;
  Mover mover;
};

class PassThrough : public EventsTest, public ::testing::WithParamInterface<PassCase> {};

// The ball starts at x = -3 and 150 frames, 2.5 s, are run. The gate reaches from x = -1 to 1 and
// the ball's radius is 0.5, so they overlap while the ball is between -1.5 and 1.5. At 5 m/s that
// lasts 3 / 5 = 0.6 s, beginning after about 0.3 s, and a moving ball ends near x = 9.5.
TEST_P(PassThrough, EnterStayExitOnceEachSide) {
  SceneObject* gate = make("gate", Vec3(0, 0, 0));
  box(gate, Vec3(2, 2, 2), true);
  listen(gate, "gate");
  SceneObject* ball = make("ball", Vec3(-3, 0, 0));
  sphere(ball, 0.5f);
  // Gravity is off so that the dynamic ball keeps its height and crosses in a straight line; the
  // other two movers get a kinematic body.
  RigidBody* rb = body(ball, GetParam().mover != Mover::Dynamic, false);
  listen(ball, "ball");
  if (GetParam().mover == Mover::Dynamic) rb->velocity = Vec3(5, 0, 0);
  for (int i = 0; i < 150; ++i) {
    if (GetParam().mover == Mover::Kinematic) ball->translate(Vec3(5.0f / 60.0f, 0, 0));
    // Frame 30 puts the ball in the middle of the gate and frame 90 puts it at x = 6, so it is
    // inside for 60 frames and passes through no face on the way in or out.
    if (GetParam().mover == Mover::Teleport && (i == 30 || i == 90)) teleport(*ball, Vec3(i == 30 ? 0.0f : 6.0f, 0, 0));
    world.frame(1.0 / 60.0);
  }
  EXPECT_EQ(of("gate"), (std::vector<std::string>{"gate enter ball", "gate stay ball", "gate exit ball"}));
  EXPECT_EQ(of("ball"), (std::vector<std::string>{"ball enter gate", "ball stay gate", "ball exit gate"}));
  // A loose lower bound: the number of stays follows the physics steps, which need not match the
  // frames one for one.
  EXPECT_GT(count("gate stay ball"), 5u);
}

INSTANTIATE_TEST_SUITE_P(Movers, PassThrough,
                         ::testing::Values(PassCase{"dynamic", Mover::Dynamic}, PassCase{"kinematic", Mover::Kinematic},
                                           PassCase{"teleport", Mover::Teleport}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(EventsTest, TeleportIsNoticedInTheNextStep) {
  SceneObject* gate = make("gate", Vec3(0, 0, 0));
  box(gate, Vec3(2, 2, 2), true);
  listen(gate, "gate");
  SceneObject* ball = make("ball", Vec3(-10, 0, 0));
  sphere(ball, 0.5f);
  body(ball, false, false);
  // Lets physics see the ball far outside first, so that the enter counted below can come only
  // from the jump.
  frames(3);
  events().clear();
  teleport(*ball, Vec3(0, 0, 0));
  // A frame need not contain a physics step, so the loop runs frames until the count moves on. The
  // enter has to be there as soon as that happens.
  std::uint64_t before = physics->stepCount();
  while (physics->stepCount() == before) world.frame(1.0 / 60.0);
  EXPECT_EQ(count("gate enter ball"), 1u);
}

// The gate spans x = -2 to 2. Ball a covers -1.4 to -0.6 and ball b 0.6 to 1.4, so both are well
// inside and do not touch one another.
TEST_F(EventsTest, OneOfTwoLeavesTheOtherStays) {
  SceneObject* gate = make("gate", Vec3(0, 0, 0));
  box(gate, Vec3(4, 2, 2), true);
  listen(gate, "gate");
  SceneObject* a = make("a", Vec3(-1, 0, 0));
  sphere(a, 0.4f);
  body(a, true);
  SceneObject* b = make("b", Vec3(1, 0, 0));
  sphere(b, 0.4f);
  body(b, true);
  run(0.2);
  EXPECT_EQ(count("gate enter a"), 1u);
  EXPECT_EQ(count("gate enter b"), 1u);
  events().clear();
  teleport(*a, Vec3(10, 0, 0));
  run(0.2);
  EXPECT_EQ(count("gate exit a"), 1u);
  EXPECT_EQ(count("gate exit b"), 0u);
  EXPECT_GT(count("gate stay b"), 3u);
  // The list was cleared before the jump, so zero stays here means that the exit came with no last
  // stay ahead of it.
  EXPECT_EQ(count("gate stay a"), 0u);
}

enum class Ending { DeactivateOther, DestroyOther, DestroyOtherNow, DeactivateTrigger, DisableOtherCollider };

struct EndCase {
  const char* name;
  Ending ending;
};

class PairEnds : public EventsTest, public ::testing::WithParamInterface<EndCase> {};

// The ball rests at the gate's centre on a kinematic body, so nothing but the chosen ending can
// part the two. The enter is asserted first, since without a pair there would be no exit to wait
// for.
TEST_P(PairEnds, TheSideStillThereHearsExitOnce) {
  SceneObject* gate = make("gate", Vec3(0, 0, 0));
  box(gate, Vec3(2, 2, 2), true);
  listen(gate, "gate");
  SceneObject* ball = make("ball", Vec3(0, 0, 0));
  auto* col = sphere(ball, 0.5f);
  body(ball, true);
  listen(ball, "ball");
  run(0.2);
  ASSERT_EQ(count("gate enter ball"), 1u);
  events().clear();
  switch (GetParam().ending) {
    case Ending::DeactivateOther: ball->setActive(false); break;
    case Ending::DestroyOther: world.destroy(ball); break;
    case Ending::DestroyOtherNow: world.destroyImmediate(ball); break;
    case Ending::DeactivateTrigger: gate->setActive(false); break;
    case Ending::DisableOtherCollider: col->setEnabled(false); break;
  }
  run(0.3);
  // A side counts as gone when its object is inactive or destroyed, and then its listener hears
  // nothing. Disabling the ball's collider leaves both objects active, so neither flag is set and
  // both sides expect one exit.
  bool gateGone = GetParam().ending == Ending::DeactivateTrigger;
  bool ballGone = !gateGone && GetParam().ending != Ending::DisableOtherCollider;
  EXPECT_EQ(count("gate exit ball"), gateGone ? 0u : 1u);
  EXPECT_EQ(count("ball exit gate"), ballGone ? 0u : 1u);
  // After the ending there may be no further stay on either side, and the gate may not enter the
  // ball a second time during the 0.3 s.
  EXPECT_EQ(count("gate stay ball") + count("ball stay gate") + count("gate enter ball"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Endings, PairEnds,
                         ::testing::Values(EndCase{"deactivate_other", Ending::DeactivateOther},
                                           EndCase{"destroy_other", Ending::DestroyOther},
                                           EndCase{"destroy_other_now", Ending::DestroyOtherNow},
                                           EndCase{"deactivate_trigger", Ending::DeactivateTrigger},
                                           EndCase{"disable_other_collider", Ending::DisableOtherCollider}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// The ball stays in place throughout; only its active flag changes. The second enter shows that
// deactivation really dropped the pair, and the list ends on a stay because the ball is still
// inside.
TEST_F(EventsTest, ReactivatedOverlapEntersAgain) {
  SceneObject* gate = make("gate", Vec3(0, 0, 0));
  box(gate, Vec3(2, 2, 2), true);
  listen(gate, "gate");
  SceneObject* ball = make("ball", Vec3(0, 0, 0));
  sphere(ball, 0.5f);
  body(ball, true);
  run(0.1);
  ball->setActive(false);
  run(0.1);
  ball->setActive(true);
  run(0.1);
  EXPECT_EQ(of("gate"), (std::vector<std::string>{"gate enter ball", "gate stay ball", "gate exit ball",
                                                  "gate enter ball", "gate stay ball"}));
}

// A trigger that deactivates itself on enter (an extra-time gate).
class SelfRemover : public Component {
 public:
  // This runs while the event is being delivered, so the pair loses one of its objects in the
  // middle of its own dispatch.
  void onTriggerEnter(Collider&) override { object().setActive(false); }
};

TEST_F(EventsTest, TriggerDeactivatingItselfOnEnterEndsCleanly) {
  // The registry outlives a single test, so the type is added only if it is not there yet, for
  // instance when the test is repeated in one process.
  if (!Registry::instance().find("SelfRemover")) Registry::instance().add<SelfRemover>("SelfRemover");
  SceneObject* gate = make("gate", Vec3(0, 0, 0));
  box(gate, Vec3(2, 2, 2), true);
  gate->addComponent<SelfRemover>();
  SceneObject* ball = make("ball", Vec3(0, 0, 0));
  sphere(ball, 0.5f);
  body(ball, true);
  listen(ball, "ball");
  run(0.3);
  // The pair ended inside its own enter, before the ball's turn: the ball hears neither half.
  EXPECT_TRUE(of("ball").empty());
  EXPECT_FALSE(gate->activeSelf());
}

// The ground's top is at y = 0. The crate's underside starts at 1.5 and comes to rest with its
// centre at 0.5. One hit and no part mean that settling does not break and remake the contact.
TEST_F(EventsTest, CollisionEnterOnTaggedGroundOnceWhileResting) {
  SceneObject* ground = make("ground", Vec3(0, -0.5f, 0), "Ground");
  box(ground, Vec3(20, 1, 20));
  SceneObject* crate = make("crate", Vec3(0, 2, 0));
  box(crate, Vec3(1, 1, 1));
  body(crate);
  auto* l = listen(crate, "crate");
  run(2.0);
  EXPECT_EQ(count("crate hit ground"), 1u);
  EXPECT_EQ(count("crate part ground"), 0u);
  EXPECT_GT(count("crate touch ground"), 20u);
  EXPECT_EQ(l->lastTag, "Ground");
  // The ground has a collider but no RigidBody, so the collision it is reported with carries no
  // live body.
  EXPECT_FALSE(l->lastHadBody);
  EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);
}

TEST_F(EventsTest, ChildCollidersOfABodyReportAsThemselvesToBothObjects) {
  SceneObject* ground = make("ground", Vec3(0, -0.5f, 0), "Ground");
  box(ground, Vec3(20, 1, 20));
  listen(ground, "ground");
  SceneObject* car = make("car", Vec3(0, 2, 0));
  // The car has a body but no collider of its own; its shape is the child's box. The child in turn
  // has no body.
  body(car);
  listen(car, "car");
  SceneObject* part = world.createObject("bumper", car);
  // The box is 0.5 high, so its underside is 0.25 + 0.25 = 0.5 below the car's origin, which is
  // why the car rests at y = 0.5.
  part->setLocalPosition(Vec3(0, -0.25f, 0));
  part->setTag("PlayerCar");
  box(part, Vec3(2, 0.5f, 1));
  listen(part, "bumper");
  run(1.5);
  EXPECT_EQ(count("bumper hit ground"), 1u);
  EXPECT_EQ(count("car hit ground"), 1u);  // the body's object hears its child's contacts
  // The ground is told the object that owns the collider, not the one that owns the body.
  EXPECT_EQ(count("ground hit bumper"), 1u);
  EXPECT_NEAR(car->position().y, 0.5f, 0.05f);
}

// Trigger and solid box overlap completely, but neither object has a RigidBody, and a pair without
// one reports nothing to either side.
TEST_F(EventsTest, NoBodyNoReport) {
  SceneObject* gate = make("gate", Vec3(0, 0, 0));
  box(gate, Vec3(2, 2, 2), true);
  listen(gate, "gate");
  SceneObject* rock = make("rock", Vec3(0, 0, 0));
  box(rock, Vec3(1, 1, 1));
  listen(rock, "rock");
  run(0.3);
  EXPECT_TRUE(events().empty());
}

TEST_F(EventsTest, LayerMatrixKeepsPairsApart) {
  SceneObject* gate = make("gate", Vec3(0, 0, 0));
  gate->setLayer(3);
  box(gate, Vec3(2, 2, 2), true);
  listen(gate, "gate");
  SceneObject* ball = make("ball", Vec3(0, 0, 0));
  ball->setLayer(5);
  sphere(ball, 0.5f);
  body(ball, true);
  physics->setLayersCollide(3, 5, false);
  // Set as (3, 5) and read as (5, 3): the order of the two layers must not matter.
  EXPECT_FALSE(physics->layersCollide(5, 3));
  run(0.3);
  EXPECT_TRUE(events().empty());
  // The ball has not moved since the start, so the enter below shows that a change to the matrix
  // also reaches pairs that already overlap.
  physics->setLayersCollide(5, 3, true);
  run(0.1);
  EXPECT_EQ(count("gate enter ball"), 1u);
}

TEST_F(EventsTest, AThrowingListenerDoesNotStopTheNext) {
  SceneObject* gate = make("gate", Vec3(0, 0, 0));
  box(gate, Vec3(2, 2, 2), true);
  // The listener writes its event down before it throws, so "first enter ball" is still counted.
  listen(gate, "first")->throwOnEnter = true;
  listen(gate, "second");
  SceneObject* ball = make("ball", Vec3(0, 0, 0));
  sphere(ball, 0.5f);
  body(ball, true);
  LogCapture capture;
  run(0.1);
  EXPECT_EQ(count("first enter ball"), 1u);
  EXPECT_EQ(count("second enter ball"), 1u);
  bool logged = false;
  // The text must match the one thrown in Listener::onTriggerEnter; change both together.
  for (const auto& line : capture.lines()) logged |= line.text.find("listener failed on purpose") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace sr::test
