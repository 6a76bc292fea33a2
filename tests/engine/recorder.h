/*
 * Each callback and bound operation of a Recorder adds "label.what" to one journal shared by the
 * whole program, so the order of lines is the order of calls across objects and worlds. Tests
 * clear the journal before the part they check and must call registerTestTypes before loading
 * scenes that name the type.
 */
#pragma once
// A component that writes down every callback it receives, for ordering tests.
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace sr::test {

inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public Component {
 public:
  std::string label = "r";
  int counter = 0;
  float speed = 1.5f;
  std::vector<int> numbers;
  Ref<SceneObject> other;
  Ref<Recorder> peer;

  void note(const std::string& what) { journal().push_back(label + "." + what); }
  void onCreated() override { note("created"); }
  void onEnabled() override { note("enabled"); }
  void onFirstFrame() override { note("first"); }
  void onUpdate() override {
    if (logUpdates) note("update");
  }
  void onLateUpdate() override {
    if (logUpdates) note("late");
  }
  void onDisabled() override { note("disabled"); }
  void onDestroyed() override { note("destroyed"); }

  void Tick() {
    ++counter;
    note("Tick");
  }
  void Add(int n) {
    counter += n;
    note("Add" + std::to_string(n));
  }
  // Writes its line before following peer, so the journal shows the call even when the empty
  // reference throws.
  void Fail() {
    note("Fail");
    (void)peer->counter;
  }

  // Off by default, so per-frame lines don't swamp the lifecycle ones.
  bool logUpdates = false;

  static void bind(Binder<Recorder>& b) {
    b.field("label", &Recorder::label).field("counter", &Recorder::counter).field("speed", &Recorder::speed);
    b.field("numbers", &Recorder::numbers).field("other", &Recorder::other).field("peer", &Recorder::peer);
    b.field("logUpdates", &Recorder::logUpdates);
    b.op("Tick", &Recorder::Tick).op("Add", &Recorder::Add).op("Fail", &Recorder::Fail);
  }
};

inline void registerTestTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  Registry::instance().add<Recorder>("Recorder");
}

}  // namespace sr::test
