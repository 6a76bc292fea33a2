/*
 * Lets a test set up objects, shapes and bodies in one line each and read physics callbacks back
 * as plain text. Listeners append lines of the form "label what other" to one list shared by the
 * whole program, so its order is the order in which callbacks ran. The PhysicsWorld constructor
 * registers the component types, empties that list and adds a physics module to a new world. A
 * test then builds its objects, runs frames and reads the events; until frames run, there is
 * nothing to read.
 */
#pragma once
// A world with the physics module, and a listener that writes down the
// physics events it hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/character.h"
#include "engine/physics/collider.h"
#include "engine/physics/motion.h"
#include "engine/physics/physics.h"
#include "engine/physics/tween.h"
#include "engine/physics/vehicle.h"

namespace sr::test {

inline std::vector<std::string>& events() {
  static std::vector<std::string> e;
  return e;
}

class Listener : public Component {
 public:
  std::string label = "l";
  bool throwOnEnter = false;
  void note(const std::string& what, const SceneObject& other) {
    events().push_back(label + " " + what + " " + other.name());
  }
  void onTriggerEnter(Collider& o) override {
    // Noted before the throw, so a listener that fails on purpose still leaves its event in the
    // list.
    note("enter", o.object());
    if (throwOnEnter) throw EngineError("listener failed on purpose");
  }
  void onTriggerStay(Collider& o) override { note("stay", o.object()); }
  void onTriggerExit(Collider& o) override { note("exit", o.object()); }
  void onCollisionEnter(const Collision& c) override {
    note("hit", *c.object);
    lastTag = c.object->tag();
    lastHadBody = c.body.live();
    if (throwOnEnter) throw EngineError("listener failed on purpose");
  }
  void onCollisionStay(const Collision& c) override { note("touch", *c.object); }
  void onCollisionExit(const Collision& c) override { note("part", *c.object); }
  std::string lastTag;
  bool lastHadBody = false;
  static void bind(Binder<Listener>& b) { b.field("label", &Listener::label); }
};

inline void registerPhysicsTestTypes() {
  registerPhysicsTypes(Registry::instance());
  // The constructor below calls this for each test, while the registry lives on between them, so
  // the type is added once.
  if (!Registry::instance().find("Listener")) Registry::instance().add<Listener>("Listener");
}

struct PhysicsWorld : ::testing::Test {
  PhysicsWorld() {
    registerPhysicsTestTypes();
    events().clear();
    physics = makePhysicsModule(world);
    world.addModule(physics);
    // These settings are shared by the whole process; without the reset, one test's changes would
    // carry over into the next.
    DrivingSettings::instance() = DrivingSettings{};
  }

  SceneObject* make(const std::string& name, const Vec3& pos, const std::string& tag = "Untagged") {
    SceneObject* o = world.createObject(name);
    o->setPosition(pos);
    o->setTag(tag);
    return o;
  }
  BoxCollider* box(SceneObject* o, const Vec3& size, bool trigger = false) {
    auto* c = o->addComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return c;
  }
  SphereCollider* sphere(SceneObject* o, float radius, bool trigger = false) {
    auto* c = o->addComponent<SphereCollider>();
    c->radius = radius;
    c->isTrigger = trigger;
    return c;
  }
  RigidBody* body(SceneObject* o, bool kinematic = false, bool gravity = true) {
    auto* b = o->addComponent<RigidBody>();
    b->isKinematic = kinematic;
    b->useGravity = gravity;
    return b;
  }
  Listener* listen(SceneObject* o, const std::string& label) {
    auto* l = o->addComponent<Listener>();
    l->label = label;
    return l;
  }
  // Frames of 1/60 s until that much game time has passed.
  void run(double seconds) {
    // Rounds to the nearest frame, so a product that lands just under a whole number does not lose
    // one: 0.75 s is 45 frames. The frames are 1/60 s long whatever the world's time scale.
    int frames = static_cast<int>(std::lround(seconds * 60.0));
    for (int i = 0; i < frames; ++i) world.frame(1.0 / 60.0);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(1.0 / 60.0);
  }
  std::size_t count(const std::string& line) const {
    std::size_t n = 0;
    // Compares the whole line, so "gate stay a" does not count "gate stay ball".
    for (auto& e : events()) n += e == line ? 1 : 0;
    return n;
  }
  // The events without consecutive repeats ("a stay b" x10 -> once).
  std::vector<std::string> squeezed() const {
    std::vector<std::string> out;
    for (auto& e : events()) {
      if (out.empty() || out.back() != e) out.push_back(e);
    }
    return out;
  }

  World world;
  std::shared_ptr<PhysicsModule> physics;
};

}  // namespace sr::test
