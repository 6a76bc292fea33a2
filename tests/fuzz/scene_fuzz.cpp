// libFuzzer target: any bytes given to the scene loader must give issues, never a crash.
// Build: cmake -DSR_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ ..., run: tests/fuzz/scene_fuzz corpus/
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/scene_file.h"
#include "engine/core/world.h"

namespace {
// Has a field of each kind the loader must convert (numbers, text, a list, references to an object
// and to a component) and operations with and without an argument.
struct Probe : sr::Component {
  int n = 0;
  float f = 0;
  std::string s;
  std::vector<int> list;
  sr::Ref<sr::SceneObject> other;
  sr::Ref<Probe> peer;
  void Ping() {}
  void Set(int v) { n = v; }
  static void bind(sr::Binder<Probe>& b) {
    b.field("n", &Probe::n).field("f", &Probe::f).field("s", &Probe::s).field("list", &Probe::list);
    b.field("other", &Probe::other).field("peer", &Probe::peer);
    b.op("Ping", &Probe::Ping).op("Set", &Probe::Set);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // libFuzzer calls this function many times in one process, while a type may be registered only
  // once.
  static bool registered = [] {
    sr::Registry::instance().add<Probe>("Probe");
    return true;
  }();
  (void)registered;
  std::vector<sr::LoadIssue> issues;
  // The length is passed along because the input has no terminating zero and may contain zeros.
  auto doc = sr::parseSceneText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", issues);
  if (doc) {
    // A new world for each input keeps one input from affecting the next.
    sr::World world;
    auto roots = sr::buildScene(*doc, &issues);
    world.adopt(roots, nullptr);
    world.frame(1.0 / 60);
  }
  return 0;
}
