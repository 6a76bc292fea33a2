#include <gtest/gtest.h>

#include "recorder.h"

namespace sr::test {

TEST(Smoke, CreateUpdateDestroy) {
  registerTestTypes();
  journal().clear();
  World world;
  SceneObject* o = world.createObject("A");
  auto* r = o->addComponent<Recorder>();
  r->label = "a";
  world.frame(1.0 / 60);
  world.destroy(o);
  world.frame(1.0 / 60);
  std::vector<std::string> want = {"r.created", "r.enabled", "a.first", "a.disabled", "a.destroyed"};
  EXPECT_EQ(journal(), want);
}

}  // namespace sr::test
