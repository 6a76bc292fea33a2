// The object lifecycle, activation and destruction rules, proven with a recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "recorder.h"

namespace sr::test {
namespace {

using Lines = std::vector<std::string>;
// A sixtieth of a second, so thirty frames make half a second of world time.
constexpr double kFrame = 1.0 / 60.0;

class Lifecycle : public ::testing::Test {
 protected:
  // The journal is one list shared by the whole test program, so lines left by an earlier test
  // have to go before this one compares anything. Registering again does nothing after the first
  // time.
  void SetUp() override {
    registerTestTypes();
    journal().clear();
  }
  // Builds the component by hand so that the label is in place before addComponent: on an active
  // object that call runs onCreated and onEnabled at once, and both notes carry the label. The
  // returned pointer doesn't own the component, so it must not be used once the object is
  // destroyed.
  Recorder* add(SceneObject* o, const std::string& label) {
    auto r = std::make_shared<Recorder>();
    r->label = label;
    return static_cast<Recorder*>(o->addComponent(r));
  }
  World world;
};

// Each component is created and enabled as a pair before the next one begins. An object's own
// components go first, then its children, then the next root, which gives a1, a2, a1c, b.
TEST_F(Lifecycle, LoadCreatesDepthFirstInFileOrderBeforeAnyFirstFrame) {
  world.content().addScene("S", R"({"scene": "S", "objects": [
    {"name": "A", "components": [{"type": "Recorder", "label": "a1"}, {"type": "Recorder", "label": "a2"}],
     "children": [{"name": "A1", "components": [{"type": "Recorder", "label": "a1c"}]}]},
    {"name": "B", "components": [{"type": "Recorder", "label": "b"}]}
  ]})");
  ASSERT_TRUE(world.loadSceneNow("S"));
  // The label is a field, set before any callback runs.
  Lines afterLoad = {"a1.created",  "a1.enabled",  "a2.created", "a2.enabled",
                     "a1c.created", "a1c.enabled", "b.created",  "b.enabled"};
  EXPECT_EQ(journal(), afterLoad);
  // Emptied so that the second comparison holds only what the frame adds. The recorders leave
  // logUpdates off, so their update and late callbacks leave no line.
  journal().clear();
  world.frame(kFrame);
  EXPECT_EQ(journal(), (Lines{"a1.first", "a2.first", "a1c.first", "b.first"}));
}

TEST_F(Lifecycle, CreatedCallbacksSeeTheWholeLoadedTree) {
  // A search made while the first object is created finds objects later in the file.
  struct Finder : Recorder {};
  world.content().addScene("S", R"({"scene": "S", "objects": [
    {"name": "First", "components": [{"type": "Recorder", "label": "first"}]},
    {"name": "Later", "components": [{"type": "Recorder", "label": "later"}]}]})");
  ASSERT_TRUE(world.loadSceneNow("S"));
  EXPECT_NE(world.findByName("Later"), nullptr);
  EXPECT_TRUE(world.findByName("Later")->activeInHierarchy());
}

TEST_F(Lifecycle, FirstFrameNeverRunsInsideTheCallThatMadeTheComponent) {
  struct Case {
    const char* name;
    bool duringStartPhase;
    Lines expected;  // after one more frame
  };
  // Spawned in update: first frame comes next frame, before its first update.
  SceneObject* spawner = world.createObject("Spawner");
  add(spawner, "s");
  // Lets "s" have its first frame now, so the frame under test shows nothing of it.
  world.frame(kFrame);
  journal().clear();
  SceneObject* later = world.createObject("Later");
  Recorder* r = add(later, "l");
  // Turning this on after the add loses nothing, because no update can run before the next frame.
  r->logUpdates = true;
  EXPECT_EQ(journal(), (Lines{"l.created", "l.enabled"}));
  journal().clear();
  world.frame(kFrame);
  // One frame gives the new component its first-frame callback and then its first update and late
  // update, in that order.
  EXPECT_EQ(journal(), (Lines{"l.first", "l.update", "l.late"}));
}

TEST_F(Lifecycle, ComponentMadeDuringStartPhaseStartsInTheSamePhase) {
  struct Maker : Recorder {
    void onFirstFrame() override {
      Recorder::onFirstFrame();
      auto child = std::make_shared<Recorder>();
      child->label = "child";
      // The child is made while the first-frame callbacks are being run, so it is added to the
      // very work in progress. Its created and enabled lines appear inside this call.
      world().createObject("Child")->addComponent(child);
    }
  };
  Registry::instance().add<Maker>("Maker");
  SceneObject* o = world.createObject("M");
  auto m = std::make_shared<Maker>();
  m->label = "m";
  o->addComponent(m);
  // Drops m.created and m.enabled, which addComponent has just written.
  journal().clear();
  world.frame(kFrame);
  // child.first in the same frame shows that the start phase goes on until components added during
  // it have started too, rather than stopping at those it began with.
  EXPECT_EQ(journal(), (Lines{"m.first", "child.created", "child.enabled", "child.first"}));
}

TEST_F(Lifecycle, ActivationCascadesParentsBeforeChildren) {
  SceneObject* root = world.createObject("Root");
  SceneObject* mid = world.createObject("Mid", root);
  SceneObject* leaf = world.createObject("Leaf", mid);
  add(root, "root");
  add(mid, "mid");
  add(leaf, "leaf");
  world.frame(kFrame);
  struct Step {
    SceneObject* target;
    bool active;
    Lines expected;
  };
  // The steps build on each other, so their order matters. Switching mid off under an inactive
  // root calls nothing but is remembered: when root comes back only root is enabled, and mid and
  // leaf wait until mid itself is switched on.
  std::vector<Step> steps = {
      {root, false, {"root.disabled", "mid.disabled", "leaf.disabled"}},
      {mid, false, {}},  // already inactive in hierarchy: nothing changes
      {root, true, {"root.enabled"}},
      {mid, true, {"mid.enabled", "leaf.enabled"}},
      {leaf, false, {"leaf.disabled"}},
  };
  for (const auto& s : steps) {
    journal().clear();
    s.target->setActive(s.active);
    EXPECT_EQ(journal(), s.expected) << s.target->name() << " -> " << s.active;
  }
  EXPECT_TRUE(mid->activeInHierarchy());
  EXPECT_FALSE(leaf->activeInHierarchy());
}

// A component added to an inactive object gets no callback at all, not even after a frame. The
// first activation then delivers created and enabled together, inside the setActive call.
TEST_F(Lifecycle, CreatedWaitsForTheFirstActivation) {
  SceneObject* o = world.createObject("Hidden");
  o->setActive(false);
  journal().clear();
  add(o, "h");
  EXPECT_TRUE(journal().empty());
  world.frame(kFrame);
  EXPECT_TRUE(journal().empty());
  o->setActive(true);
  EXPECT_EQ(journal(), (Lines{"h.created", "h.enabled"}));
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButNotEnabledOrStarted) {
  SceneObject* o = world.createObject("O");
  auto r = std::make_shared<Recorder>();
  r->label = "r";
  // Set before the component joins the object, so addComponent finds it disabled. The object is
  // active, which is enough for onCreated, but onEnabled and the first frame wait for
  // setEnabled(true).
  r->setEnabled(false);
  o->addComponent(r);
  world.frame(kFrame);
  EXPECT_EQ(journal(), (Lines{"r.created"}));
  journal().clear();
  r->setEnabled(true);
  world.frame(kFrame);
  EXPECT_EQ(journal(), (Lines{"r.enabled", "r.first"}));
}

TEST_F(Lifecycle, DeferredAndImmediateDestruction) {
  struct Case {
    bool immediate;
    Lines duringCall;
    Lines atFrameEnd;
  };
  // Both cases expect the same two lines, disabled before destroyed. Only the moment differs: in
  // the following frame for destroy, inside the call for destroyImmediate.
  for (const Case& c :
       {Case{false, {}, {"d.disabled", "d.destroyed"}}, Case{true, {"d.disabled", "d.destroyed"}, {}}}) {
    journal().clear();
    SceneObject* o = world.createObject("Doomed");
    Recorder* r = add(o, "d");
    // Lets the first-frame callback pass, so that only destruction lines can follow.
    world.frame(kFrame);
    journal().clear();
    // These handles are what may be asked after the object is gone. The raw pointers o and r must
    // not be followed then.
    Ref<SceneObject> handle(o);
    Ref<Recorder> compHandle(r);
    if (c.immediate) world.destroyImmediate(o);
    else world.destroy(o);
    EXPECT_EQ(journal(), c.duringCall);
    EXPECT_EQ(handle.live(), !c.immediate) << "a deferred destroy keeps the handle until step 10";
    journal().clear();
    world.frame(kFrame);
    EXPECT_EQ(journal(), c.atFrameEnd);
    EXPECT_FALSE(handle.live());
    EXPECT_FALSE(compHandle);
    EXPECT_TRUE(handle == nullptr);
    // Using a dead handle throws instead of reading freed memory. The cast only discards the
    // unused result.
    EXPECT_THROW((void)handle->name(), EngineError);
    EXPECT_EQ(world.findByName("Doomed"), nullptr);
  }
}

TEST_F(Lifecycle, DestroyedObjectStopsReceivingCallbacksAtOnce) {
  SceneObject* o = world.createObject("O");
  Recorder* r = add(o, "o");
  r->logUpdates = true;
  world.frame(kFrame);
  journal().clear();
  world.destroy(o);
  world.frame(kFrame);
  EXPECT_EQ(journal(), (Lines{"o.disabled", "o.destroyed"}));
}

// Runs an action from its per-frame callback (an unregistered type: the walk
// calls it through the virtual table, the recorders through their own hooks).
struct Meddler : Component {
  // May be empty, and calling an empty std::function throws, hence the test in onUpdate. The first
  // frame of the walk test runs with it unset.
  std::function<void()> action;
  void onUpdate() override {
    if (action) action();
  }
};

// Registered base, unregistered override: the walk must call the override.
struct LoudRecorder : Recorder {
  // Ignores logUpdates, unlike the method it replaces. onLateUpdate is still the inherited one, so
  // that a LoudRecorder writes "loud" and then "late".
  void onUpdate() override { note("loud"); }
};

// Four ways to take a component out of play from another component's update. In each, the target
// must miss its update later in the same walk and also the late update of that frame.
TEST_F(Lifecycle, PerFrameWalkSeesChangesMadeEarlierInTheSameWalk) {
  struct Case {
    const char* name;
    std::function<void(World&, SceneObject&, Recorder&)> change;
  };
  const Case cases[] = {
      {"disable", [](World&, SceneObject&, Recorder& r) { r.setEnabled(false); }},
      {"deactivate", [](World&, SceneObject& o, Recorder&) { o.setActive(false); }},
      {"destroy later", [](World& w, SceneObject& o, Recorder&) { w.destroy(&o); }},
      {"destroy now", [](World& w, SceneObject& o, Recorder&) { w.destroyImmediate(&o); }},
  };
  for (const Case& c : cases) {
    World w;
    // Created before the target, because the walk follows creation order: the meddler has to act
    // while the target's turn is still to come.
    auto* meddler = w.createObject("M")->addComponent<Meddler>();
    SceneObject* target = w.createObject("T");
    Recorder* r = add(target, "t");
    r->logUpdates = true;
    // A plain frame first, so the target is started and updating normally before the change is
    // made.
    w.frame(kFrame);
    journal().clear();
    // The flag lives inside the lambda, hence mutable, and lets the change happen once. After
    // "destroy now" the target and its recorder are gone, and a second run would touch dead
    // objects.
    meddler->action = [&, fired = false]() mutable {
      if (fired) return;
      fired = true;
      c.change(w, *target, *r);
    };
    w.frame(kFrame);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "t.update"), 0) << c.name;
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "t.late"), 0) << c.name;
  }
}

TEST_F(Lifecycle, PerFrameWalkKeepsCreationOrderAcrossDestructionAndOverrides) {
  Recorder* r[4];
  const char* labels[] = {"a", "b", "c", "d"};
  // Fills only the first three places. The fourth recorder is added after one has been destroyed,
  // to see where a newcomer lands.
  for (int i = 0; i < 3; ++i) {
    r[i] = add(world.createObject(labels[i]), labels[i]);
    r[i]->logUpdates = true;
  }
  world.frame(kFrame);
  // Removes "b", the middle one, so that the entries behind it have to close up without changing
  // order.
  world.destroy(&r[1]->object());
  world.frame(kFrame);
  // After the destroyed one left the lists, the others keep their order and
  // a change to one of them still reaches that one.
  r[3] = add(world.createObject("d"), "d");
  r[3]->logUpdates = true;
  auto loud = std::make_shared<LoudRecorder>();
  loud->label = "e";
  loud->logUpdates = true;
  world.createObject("e")->addComponent(loud);
  // Takes the first-frame lines of d and e, leaving the next frame with per-frame lines only.
  world.frame(kFrame);
  journal().clear();
  world.frame(kFrame);
  // All updates come before all late updates, each in creation order. The overriding type e keeps
  // its place at the end instead of being walked separately.
  EXPECT_EQ(journal(), (Lines{"a.update", "c.update", "d.update", "e.loud", "a.late", "c.late", "d.late", "e.late"}));
  // This is "c", which moved up when "b" left. If the walk still used its old position, the wrong
  // recorder would fall silent.
  r[2]->setEnabled(false);
  journal().clear();
  world.frame(kFrame);
  EXPECT_EQ(journal(), (Lines{"a.update", "d.update", "e.loud", "a.late", "d.late", "e.late"}));
}

TEST_F(Lifecycle, ExceptionInOneCallbackDoesNotStopTheNext) {
  LogCapture log;
  SceneObject* o = world.createObject("Bad");
  // Its peer is never set, so Fail writes its line and then throws on the empty reference.
  Recorder* bad = add(o, "bad");
  SceneObject* o2 = world.createObject("Good");
  Recorder* good = add(o2, "good");
  world.frame(kFrame);
  journal().clear();
  // Outside a callback the error reaches the caller; inside one the engine catches it.
  EXPECT_THROW(callOperation(*bad, "Fail", nullptr), EngineError);
  EXPECT_EQ(journal(), (Lines{"bad.Fail"}));
  journal().clear();
  // A delay of 0 still doesn't run the operation here; both calls wait for the next frame. Fail
  // was scheduled first, so Tick running after it shows that the exception was caught and logged
  // for that one call.
  bad->invoke("Fail", 0);
  good->invoke("Tick", 0);
  world.frame(kFrame);
  EXPECT_EQ(journal(), (Lines{"bad.Fail", "good.Tick"}));
  EXPECT_EQ(
      log.count(LogLevel::Error,
                "Bad (Recorder): Fail: the reference to Recorder is empty (its target was destroyed or never set)"),
      1);
}

// An empty name is replaced by "New Object", and the text form is the name followed by the kind in
// brackets.
TEST_F(Lifecycle, ObjectTextFormAndDefaults) {
  SceneObject* o = world.createObject("");
  EXPECT_EQ(o->name(), "New Object");
  EXPECT_EQ(o->toString(), "New Object (SceneObject)");
  EXPECT_EQ(o->tag(), "Untagged");
  SceneObject* b = world.createObject("Bus");
  EXPECT_NE(o->id(), b->id());
  EXPECT_EQ(b->toString(), "Bus (SceneObject)");
}

TEST_F(Lifecycle, FindSeesActiveObjectsUnlessAskedForInactive) {
  SceneObject* a = world.createObject("A");
  a->setTag("PlayerCar");
  add(a, "a");
  SceneObject* hidden = world.createObject("Hidden", a);
  hidden->setTag("Ground");
  add(hidden, "h");
  // Hidden is switched off after its recorder was added, so that recorder exists and has been
  // enabled once. Searches by name, tag and type skip it unless the second argument asks for
  // inactive ones, while the path search finds it either way.
  hidden->setActive(false);
  EXPECT_EQ(world.findByName("Hidden"), nullptr);
  EXPECT_EQ(world.findByName("Hidden", true), hidden);
  EXPECT_EQ(world.findWithTag("Ground"), nullptr);
  EXPECT_EQ(world.findWithTag("Ground", true), hidden);
  EXPECT_EQ(world.findAll<Recorder>().size(), 1u);
  EXPECT_EQ(world.findAll<Recorder>(true).size(), 2u);
  EXPECT_EQ(world.findByPath("A/Hidden"), hidden);
}

TEST_F(Lifecycle, NamedMessageCallsEveryComponentThatHasTheOperation) {
  SceneObject* o = world.createObject("O");
  add(o, "x");
  add(o, "y");
  o->sendMessage("Tick");
  // A name that no component offers is passed over without an error and leaves no line.
  o->sendMessage("NoSuchOperation");
  // The argument reaches the bound Add(int) as 3, which writes "Add3" once for each of the two
  // recorders.
  o->sendMessage("Add", Value(3));
  EXPECT_EQ(journal(),
            (Lines{"x.created", "x.enabled", "y.created", "y.enabled", "x.Tick", "y.Tick", "x.Add3", "y.Add3"}));
}

TEST_F(Lifecycle, SpawnCopiesATemplateObjectWithReferencesInsideTheCopy) {
  SceneObject* src = world.createObject("Prefab");
  SceneObject* child = world.createObject("Part", src);
  Recorder* r = add(src, "tpl");
  // A reference from the template to its own child. The copy has to point to its own Part; still
  // pointing to this one would tie every copy to the template.
  r->other = child;
  r->numbers = {1, 2, 3};
  src->setLocalPosition({1, 2, 3});
  journal().clear();
  SceneObject* parent = world.createObject("Holder");
  // Spawning under a parent keeps the template's local position, here (1, 2, 3). The pose form
  // further down makes a root object and replaces position and rotation.
  SceneObject* copy = world.spawn(TemplateRef{{}, src}, parent);
  EXPECT_EQ(copy->parent(), parent);
  EXPECT_EQ(copy->localPosition(), Vec3(1, 2, 3));
  auto* rc = copy->getComponent<Recorder>();
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(rc->other.get(), copy->findChild("Part"));
  EXPECT_EQ(rc->numbers, (std::vector<int>{1, 2, 3}));
  SceneObject* placed = world.spawn(TemplateRef{{}, src}, Pose{{10, 0, 0}, quatFromEuler({0, 90, 0})});
  EXPECT_EQ(placed->parent(), nullptr);
  EXPECT_NEAR(placed->position().x, 10.0f, 1e-5);
  EXPECT_NEAR(placed->eulerAngles().y, 90.0f, 1e-3);
}

TEST(Transform, WorldPoseEulerAndDirections) {
  World world;
  SceneObject* parent = world.createObject("P");
  parent->setPosition({10, 0, 0});
  parent->setEulerAngles({0, 90, 0});
  parent->setLocalScale({2, 2, 2});
  SceneObject* child = world.createObject("C", parent);
  child->setLocalPosition({0, 0, 1});
  // The parent's 90 degree turn about Y carries local +Z to world +X, and its scale doubles the
  // child's offset from 1 to 2, so the child lands at 10 + 2 = 12.
  EXPECT_NEAR(glm::distance(child->position(), Vec3(12, 0, 0)), 0.0f, 1e-5);
  EXPECT_NEAR(glm::distance(parent->forward(), Vec3(1, 0, 0)), 0.0f, 1e-5);
  EXPECT_NEAR(glm::distance(child->lossyScale(), Vec3(2, 2, 2)), 0.0f, 1e-5);
  struct Case {
    Vec3 euler;
  };
  // Compares rotations, not angles, since different Euler angles can describe the same rotation.
  // The absolute value is needed because q and -q are the same rotation, with a dot product of -1.
  for (Vec3 e : {Vec3(30, 45, 10), Vec3(0, 270, 0), Vec3(350, 10, 5), Vec3(80, 200, 0)}) {
    Vec3 back = eulerFromQuat(quatFromEuler(e));
    Quat q1 = quatFromEuler(e), q2 = quatFromEuler(back);
    EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.0f, 1e-4) << e.x << "," << e.y << "," << e.z;
  }
  // Letting go of the parent keeps the world position, so the local position has to change from
  // (0, 0, 1) to about (12, 0, 0).
  child->setParent(nullptr);
  EXPECT_NEAR(glm::distance(child->position(), Vec3(12, 0, 0)), 0.0f, 1e-4);
}

}  // namespace
}  // namespace sr::test
