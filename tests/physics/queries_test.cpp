// Line casts: the first hit and its distance for each collider shape, layer
// masks, triggers, bodies.
#include "physics_fixture.h"

namespace sr::test {
namespace {

enum class Shape { Box, Sphere, Capsule, Mesh, Terrain, ScaledBox, BodyChild };

struct CastCase {
  const char* name;
  Shape shape;
  float distance;  // expected, casting down from y = 10 at x = z = 0.5
};

class LineCastShapes : public PhysicsWorld, public ::testing::WithParamInterface<CastCase> {};

TEST_P(LineCastShapes, HitDistance) {
  // The object stands right under the cast, so a sphere or capsule is hit at its highest point.
  // The mesh and terrain cases move it, because their shapes are laid out from other origins.
  SceneObject* o = make("thing", Vec3(0.5f, 0, 0.5f));
  switch (GetParam().shape) {
    case Shape::Box: box(o, Vec3(2, 4, 2)); break;  // top at 2
    case Shape::Sphere: sphere(o, 1.5f); break;     // top at 1.5
    case Shape::Capsule: {
      auto* c = o->addComponent<CapsuleCollider>();
      c->radius = 0.5f;
      // The height includes both round caps: 3 / 2 = 1.5 above the centre.
      c->height = 3.0f;  // top at 1.5
      break;
    }
    case Shape::Mesh: {
      o->setPosition(Vec3(0, 1, 0));
      auto* m = o->addComponent<MeshCollider>();
      // The corners are ordered so that both triangles face up, as the normal check below needs.
      // The cast at x = z comes down exactly on the diagonal they share, so a gap along that edge
      // would show as a miss.
      m->setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});  // a floor at y = 1
      break;
    }
    case Shape::Terrain: {
      o->setPosition(Vec3(0, 0, 0));
      auto* t = o->addComponent<TerrainCollider>();
      // Three samples across 4 m are 2 m apart and rise by 1, a slope of one half. The terrain
      // extends from its object's position, not around it, so x = 0.5 has height 0.25 and the
      // distance is 10 - 0.25 = 9.75.
      t->width = 4;
      t->length = 4;
      // A slope rising along x: height = x / 2 (3 x 3 samples over 4 m).
      t->setHeights(3, 3, {0, 1, 2, 0, 1, 2, 0, 1, 2});
      break;
    }
    case Shape::ScaledBox:
      // The scale applies to the collider too: half of 2, times 3, puts the top at 3.
      o->setLocalScale(Vec3(1, 3, 1));
      box(o, Vec3(2, 2, 2));  // top at 3
      break;
    case Shape::BodyChild: {
      body(o, true);
      SceneObject* part = world.createObject("part", o);
      // The box belongs to a child of the body, so its offset of 2 and its half height of 0.5 must
      // both count.
      part->setLocalPosition(Vec3(0, 2, 0));
      box(part, Vec3(1, 1, 1));  // top at 2.5
      break;
    }
  }
  frames(2);
  auto hit = physics->lineCast(Vec3(0.5f, 10, 0.5f), Vec3(0.5f, -10, 0.5f));
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, GetParam().distance, 0.02f);
  EXPECT_NEAR(hit->point.y, 10.0f - GetParam().distance, 0.02f);
  // The surface that was hit must face upwards. On the terrain's slope the normal's y is about
  // 0.89, on the flat tops it is 1.
  EXPECT_GT(hit->normal.y, 0.5f);
  ASSERT_TRUE(hit->object.live());
  EXPECT_TRUE(hit->object->name() == "thing" || hit->object->name() == "part");
}

INSTANTIATE_TEST_SUITE_P(Shapes, LineCastShapes,
                         ::testing::Values(CastCase{"box", Shape::Box, 8.0f}, CastCase{"sphere", Shape::Sphere, 8.5f},
                                           CastCase{"capsule", Shape::Capsule, 8.5f},
                                           CastCase{"mesh", Shape::Mesh, 9.0f},
                                           CastCase{"terrain", Shape::Terrain, 9.75f},
                                           CastCase{"scaled_box", Shape::ScaledBox, 7.0f},
                                           CastCase{"body_child", Shape::BodyChild, 7.5f}),
                         [](const auto& tp) { return std::string(tp.param.name); });

struct MaskCase {
  const char* name;
  LayerMask mask;
  bool hitTriggers;
  const char* expected;  // "" for none
  float distance;
};

class LineCastMasks : public PhysicsWorld, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(LineCastMasks, FirstHitOnTheMask) {
  // Along +x from the origin: a trigger at 2, a wall on layer 8 at 4, a wall on layer 0 at 6.
  SceneObject* zone = make("zone", Vec3(2.5f, 0, 0));
  // Being first in line, the trigger would hide both walls if triggers were not passed over by
  // default.
  box(zone, Vec3(1, 1, 1), true);
  SceneObject* near = make("near", Vec3(4.5f, 0, 0));
  near->setLayer(8);
  box(near, Vec3(1, 1, 1));
  SceneObject* far = make("far", Vec3(6.5f, 0, 0));
  box(far, Vec3(1, 1, 1));
  frames(1);
  const MaskCase& c = GetParam();
  auto hit = physics->lineCast(Vec3(0, 0, 0), Vec3(10, 0, 0), c.mask, c.hitTriggers);
  // An empty name stands for a cast that must hit nothing; the distance is then not looked at.
  if (std::string(c.expected).empty()) {
    EXPECT_FALSE(hit.has_value());
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object->name(), c.expected);
  EXPECT_NEAR(hit->distance, c.distance, 0.01f);
}

// The mask and the trigger flag are separate filters. The full mask still passes through the zone
// until the flag is set, and without layer 8 the cast goes on through the near wall to the far one
// at 6.
INSTANTIATE_TEST_SUITE_P(Masks, LineCastMasks,
                         ::testing::Values(MaskCase{"all_layers", kAllLayers, false, "near", 4.0f},
                                           MaskCase{"without_layer_8", kAllLayers & ~layerBit(8), false, "far", 6.0f},
                                           MaskCase{"only_layer_8", layerBit(8), false, "near", 4.0f},
                                           MaskCase{"empty_mask", 0u, false, "", 0.0f},
                                           MaskCase{"triggers_on_request", kAllLayers, true, "zone", 2.0f},
                                           MaskCase{"unused_layer", layerBit(30), false, "", 0.0f}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(PhysicsWorld, LineCastSeesAnObjectMovedThisFrame) {
  SceneObject* wall = make("wall", Vec3(5.5f, 0, 0));
  box(wall, Vec3(1, 1, 1));
  frames(1);
  // No frame runs between the move and the cast, so the cast itself has to take the new position
  // into account. The near face is now at 2.5 - 0.5 = 2; from the old position the distance would
  // be 5.
  wall->setPosition(Vec3(2.5f, 0, 0));
  auto hit = physics->lineCast(Vec3(0, 0, 0), Vec3(10, 0, 0));
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 2.0f, 0.01f);
  // The first of these casts ends 1 m short of the wall. The second has no length and so no
  // direction, and must report no hit.
  EXPECT_FALSE(physics->lineCast(Vec3(0, 0, 0), Vec3(1, 0, 0)).has_value());
  EXPECT_FALSE(physics->lineCast(Vec3(0, 0, 0), Vec3(0, 0, 0)).has_value());
}

TEST_F(PhysicsWorld, BadShapeDataIsReportedAndLeftOut) {
  SceneObject* o = make("broken", Vec3(0, 0, 0));
  auto* t = o->addComponent<TerrainCollider>();
  // The heights are written straight to the field, so the sample counts that setHeights takes
  // alongside them are not given.
  t->heights = {1, 2, 3};  // not samplesX * samplesZ
  SceneObject* m = make("mesh", Vec3(0, 0, 0));
  // The third index is 7, but there are just three vertices.
  m->addComponent<MeshCollider>()->setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7});
  LogCapture capture;
  frames(2);
  int warnings = 0;
  for (const auto& line : capture.lines()) warnings += line.level == LogLevel::Warning ? 1 : 0;
  // At least one warning for each broken shape; repeated warnings are allowed.
  EXPECT_GE(warnings, 2);
  // The point (0.2, 0.2) lies inside the triangle the three vertices would form, so a miss shows
  // that the mesh was left out and not patched up.
  EXPECT_FALSE(physics->lineCast(Vec3(0.2f, 5, 0.2f), Vec3(0.2f, -5, 0.2f)).has_value());
}

}  // namespace
}  // namespace sr::test
