// Line and sphere casts: the first hit and its distance for each collider
// shape, layer masks, triggers, bodies; the contacts of an object.
#include <algorithm>
#include <cmath>

#include "physics_fixture.h"

namespace sr::test {
namespace {

// Casts lines and balls through small scenes and checks what is hit first, how far away, and which
// way the surface faces. The shape and mask variations are parameterised, one test for each table
// row; the others build a single scene on the physics fixture. Colliders are made first and at
// least one frame is run before casting. The ball tests reuse the line's distances and subtract
// what the radius takes off. The last test reads the contacts of resting bodies instead of
// casting.
enum class Shape { Box, Sphere, Capsule, Mesh, Terrain, ScaledBox, BodyChild };

struct CastCase {
  const char* name;
  Shape shape;
  float distance;  // expected, casting down from y = 10 at x = z = 0.5
};

class LineCastShapes : public PhysicsWorld, public ::testing::WithParamInterface<CastCase> {};

TEST_P(LineCastShapes, HitDistance) {
  SceneObject* o = make("thing", Vec3(0.5f, 0, 0.5f));
  switch (GetParam().shape) {
    case Shape::Box: box(o, Vec3(2, 4, 2)); break;  // top at 2
    case Shape::Sphere: sphere(o, 1.5f); break;     // top at 1.5
    case Shape::Capsule: {
      auto* c = o->addComponent<CapsuleCollider>();
      c->radius = 0.5f;
      // The height includes the round ends: half of 3 puts the top at 1.5, with no radius added.
      c->height = 3.0f;  // top at 1.5
      break;
    }
    case Shape::Mesh: {
      o->setPosition(Vec3(0, 1, 0));
      auto* m = o->addComponent<MeshCollider>();
      // Both triangles are wound so that their right-hand normal points up, towards the start of
      // the cast.
      m->setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});  // a floor at y = 1
      break;
    }
    case Shape::Terrain: {
      // The terrain starts at its corner, so it goes to the origin to bring the cast half a metre
      // inside its edge.
      o->setPosition(Vec3(0, 0, 0));
      auto* t = o->addComponent<TerrainCollider>();
      t->width = 4;
      t->length = 4;
      // A slope rising along x: height = x / 2 (3 x 3 samples over 4 m).
      t->setHeights(3, 3, {0, 1, 2, 0, 1, 2, 0, 1, 2});
      break;
    }
    case Shape::ScaledBox:
      // The collider follows the object's scale: 2 high times 3 is 6, and half of that puts the
      // top at 3.
      o->setLocalScale(Vec3(1, 3, 1));
      box(o, Vec3(2, 2, 2));  // top at 3
      break;
    case Shape::BodyChild: {
      body(o, true);
      // The collider sits on a child of the body, so the cast has to find shapes below the object
      // that carries the body.
      SceneObject* part = world.createObject("part", o);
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
  EXPECT_GT(hit->normal.y, 0.5f);
  ASSERT_TRUE(hit->object.live());
  // Either name is accepted, so for the child case the test leaves open whether the body or its
  // part is reported.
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
  // Must not be null, since the test turns it into a std::string.
  const char* expected;  // "" for none
  float distance;
};

class LineCastMasks : public PhysicsWorld, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(LineCastMasks, FirstHitOnTheMask) {
  // Along +x from the origin: a trigger at 2, a wall on layer 8 at 4, a wall on layer 0 at 6.
  SceneObject* zone = make("zone", Vec3(2.5f, 0, 0));
  // Boxes are 1 m wide, so a centre at 2.5 puts the near face at 2. The last argument makes this
  // one a trigger.
  box(zone, Vec3(1, 1, 1), true);
  SceneObject* near = make("near", Vec3(4.5f, 0, 0));
  near->setLayer(8);
  box(near, Vec3(1, 1, 1));
  SceneObject* far = make("far", Vec3(6.5f, 0, 0));
  box(far, Vec3(1, 1, 1));
  frames(1);
  const MaskCase& c = GetParam();
  auto hit = physics->lineCast(Vec3(0, 0, 0), Vec3(10, 0, 0), c.mask, c.hitTriggers);
  if (std::string(c.expected).empty()) {
    EXPECT_FALSE(hit.has_value());
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object->name(), c.expected);
  EXPECT_NEAR(hit->distance, c.distance, 0.01f);
}

// Without layer 8 the nearer wall drops out and the far one at 6 is hit. With triggers asked for,
// the zone at 2 comes before both. The names become part of the test names, so they use only
// letters, digits and underscores.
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
  // No frame runs between this move and the cast, so the cast itself must pick up the new place.
  // The old one would give 5 instead of 2.
  wall->setPosition(Vec3(2.5f, 0, 0));
  auto hit = physics->lineCast(Vec3(0, 0, 0), Vec3(10, 0, 0));
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 2.0f, 0.01f);
  // This line ends 1 m short of the wall's face. The next has no length, and so no direction to
  // look in.
  EXPECT_FALSE(physics->lineCast(Vec3(0, 0, 0), Vec3(1, 0, 0)).has_value());
  EXPECT_FALSE(physics->lineCast(Vec3(0, 0, 0), Vec3(0, 0, 0)).has_value());
}

TEST_F(PhysicsWorld, BadShapeDataIsReportedAndLeftOut) {
  SceneObject* o = make("broken", Vec3(0, 0, 0));
  auto* t = o->addComponent<TerrainCollider>();
  t->heights = {1, 2, 3};  // not samplesX * samplesZ
  SceneObject* m = make("mesh", Vec3(0, 0, 0));
  // Index 7 points past the three vertices.
  m->addComponent<MeshCollider>()->setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7});
  // Has to exist before the frames run, because the warnings counted below are logged during them.
  LogCapture capture;
  frames(2);
  int warnings = 0;
  for (const auto& line : capture.lines()) warnings += line.level == LogLevel::Warning ? 1 : 0;
  EXPECT_GE(warnings, 2);
  // The line passes inside the triangle's outline (0.2 + 0.2 is less than 1), so it would hit if
  // the valid part of the mesh had been kept.
  EXPECT_FALSE(physics->lineCast(Vec3(0.2f, 5, 0.2f), Vec3(0.2f, -5, 0.2f)).has_value());
}

// The same shapes met by a ball of radius 0.5: flat tops half a metre
// sooner than the line; the slope (1 in 2) sooner by r / cos, 0.559.
class SphereCastShapes : public LineCastShapes {};

// Takes the same CastCase rows as the line test, so distance is still the line's and the ball's is
// worked out below.
TEST_P(SphereCastShapes, HitDistance) {
  SceneObject* o = make("thing", Vec3(0.5f, 0, 0.5f));
  const Shape shape = GetParam().shape;
  switch (shape) {
    case Shape::Box: box(o, Vec3(2, 4, 2)); break;
    case Shape::Sphere: sphere(o, 1.5f); break;
    case Shape::Mesh: {
      o->setPosition(Vec3(0, 1, 0));
      o->addComponent<MeshCollider>()->setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
      break;
    }
    case Shape::Terrain: {
      o->setPosition(Vec3(0, 0, 0));
      auto* t = o->addComponent<TerrainCollider>();
      t->width = 4;
      t->length = 4;
      t->setHeights(3, 3, {0, 1, 2, 0, 1, 2, 0, 1, 2});
      break;
    }
    case Shape::BodyChild: {
      body(o, true);
      SceneObject* part = world.createObject("part", o);
      part->setLocalPosition(Vec3(0, 2, 0));
      box(part, Vec3(1, 1, 1));
      break;
    }
    // Capsule and ScaledBox have no setup here; a row added for either would be skipped, not
    // tested.
    default: GTEST_SKIP();
  }
  frames(2);
  // On a slope the ball touches off to the side, so its centre stops r / cos above the surface,
  // measured straight down. For the terrain, 0.5 / 0.894 is 0.559 and 9.75 becomes 9.19.
  const float expected = GetParam().distance - (shape == Shape::Terrain ? 0.5f / std::cos(std::atan(0.5f)) : 0.5f);
  auto hit = physics->sphereCast(Vec3(0.5f, 10, 0.5f), Vec3(0.5f, -10, 0.5f), 0.5f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, expected, 0.03f);
  EXPECT_GT(hit->normal.y, 0.5f) << "the normal faces the ball";
  ASSERT_TRUE(hit->object.live());
  EXPECT_TRUE(hit->object->name() == "thing" || hit->object->name() == "part");
  // The touching point lies one radius from the centre where it stopped.
  const Vec3 centre(0.5f, 10 - hit->distance, 0.5f);
  // Measured as a full length because on the slope the touching point is not straight below the
  // centre.
  EXPECT_NEAR(glm::length(hit->point - centre), 0.5f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SphereCastShapes,
                         ::testing::Values(CastCase{"box", Shape::Box, 8.0f}, CastCase{"sphere", Shape::Sphere, 8.5f},
                                           CastCase{"mesh", Shape::Mesh, 9.0f},
                                           CastCase{"terrain", Shape::Terrain, 9.75f},
                                           CastCase{"body_child", Shape::BodyChild, 7.5f}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(PhysicsWorld, SphereCastCatchesWhatALineSlipsPast) {
  // A pole 0.4 m beside the path: the line passes it, a ball of 0.5 does not.
  SceneObject* pole = make("pole", Vec3(5, 0, 0.4f));
  // Its near face is at x = 4.95 and its near side at z = 0.35, the gap that the line and the ball
  // of 0.2 pass through.
  box(pole, Vec3(0.1f, 4, 0.1f));
  frames(1);
  EXPECT_FALSE(physics->lineCast(Vec3(0, 1, 0), Vec3(10, 1, 0)).has_value());
  auto hit = physics->sphereCast(Vec3(0, 1, 0), Vec3(10, 1, 0), 0.5f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object->name(), "pole");
  // The centre stops where the ball meets the pole's near edge: x = 4.95 - sqrt(0.5^2 - 0.35^2).
  EXPECT_NEAR(hit->distance, 4.95f - std::sqrt(0.25f - 0.35f * 0.35f), 0.03f);
  EXPECT_FALSE(physics->sphereCast(Vec3(0, 1, 0), Vec3(10, 1, 0), 0.2f).has_value());
}

TEST_F(PhysicsWorld, SphereCastLooksOutOfAnIgnoredObject) {
  // A body with two parts round the start, a wall beyond it, and a trigger between.
  SceneObject* car = make("car", Vec3(0, 0, 0));
  body(car, true);
  SceneObject* shell = world.createObject("shell", car);
  // Spans 1.5 m each way and so encloses the start of the cast.
  box(shell, Vec3(3, 3, 3));
  SceneObject* roof = world.createObject("roof", car);
  roof->setLocalPosition(Vec3(2, 0, 0));
  // Spans x from 1.5 to 2.5, beyond the shell and clear of the ball where it starts.
  box(roof, Vec3(1, 1, 1));
  SceneObject* zone = make("zone", Vec3(4, 0, 0));
  box(zone, Vec3(1, 3, 3), true);
  SceneObject* wall = make("wall", Vec3(8, 0, 0));
  box(wall, Vec3(1, 3, 3));
  frames(1);
  // Ignoring the car leaves out the colliders on both its children. The wall's face is at 7.5, so
  // the centre stops at 7.
  auto hit = physics->sphereCast(Vec3(0, 0, 0), Vec3(12, 0, 0), 0.5f, kAllLayers, false, car);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object->name(), "wall");
  EXPECT_NEAR(hit->distance, 7.0f, 0.03f);
  EXPECT_LT(hit->normal.x, -0.9f);
  // The same cast with triggers included stops at the zone, which lies before the wall.
  auto seen = physics->sphereCast(Vec3(0, 0, 0), Vec3(12, 0, 0), 0.5f, kAllLayers, true, car);
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->object->name(), "zone");
  // The wall is on layer 0, so masking that layer out leaves nothing to hit.
  EXPECT_FALSE(physics->sphereCast(Vec3(0, 0, 0), Vec3(12, 0, 0), 0.5f, kAllLayers & ~layerBit(0), false, car));
  // Ignoring only a part: the other part is met on the way out.
  auto part = physics->sphereCast(Vec3(0, 0, 0), Vec3(12, 0, 0), 0.5f, kAllLayers, false, shell);
  ASSERT_TRUE(part.has_value());
  EXPECT_EQ(part->object->name(), "roof");
  // The roof's face at 1.5 less the radius of 0.5.
  EXPECT_NEAR(part->distance, 1.0f, 0.03f);
  // What the ball overlaps where it starts is passed through.
  auto out = physics->sphereCast(Vec3(8, 0, 0), Vec3(8, 0, 12), 0.5f);
  // The streamed name is evaluated only when the check fails, that is, when there is a hit to read
  // it from.
  EXPECT_FALSE(out.has_value()) << out->object->name();
}

TEST_F(PhysicsWorld, SphereCastOfNothingHitsNothing) {
  SceneObject* wall = make("wall", Vec3(0, 0, 0));
  box(wall, Vec3(2, 2, 2));
  frames(1);
  EXPECT_FALSE(physics->sphereCast(Vec3(3, 0, 0), Vec3(3, 0, 0), 0.5f).has_value());
  // A radius or an end point that is not a number must give no hit, although the same path with a
  // valid radius meets the wall.
  EXPECT_FALSE(physics->sphereCast(Vec3(3, 0, 0), Vec3(-3, 0, 0), std::nanf("")).has_value());
  EXPECT_FALSE(physics->sphereCast(Vec3(3, 0, 0), Vec3(3, 0, 0) + Vec3(std::nanf(""), 0, 0), 0.5f).has_value());
  auto thin = physics->sphereCast(Vec3(3, 0, 0), Vec3(-3, 0, 0), 0.0f);
  ASSERT_TRUE(thin.has_value()) << "a radius of 0 still sweeps a point";
  // From x = 3 to the wall's face at x = 1, with no radius to take off.
  EXPECT_NEAR(thin->distance, 2.0f, 0.02f);
}

TEST_F(PhysicsWorld, ContactsOfAnObjectNameTheOtherSides) {
  SceneObject* ground = make("ground", Vec3(0, -0.5f, 0));
  box(ground, Vec3(40, 1, 40));
  // The near face is at z = 2.45 and the crate's at 2.5, so the two overlap from the start and a
  // contact is certain to form.
  SceneObject* wall = make("wall", Vec3(0, 1, 2.95f));  // 5 cm into the crate
  box(wall, Vec3(4, 2, 1));
  SceneObject* crate = make("crate", Vec3(0, 0.5f, 2));
  body(crate);
  SceneObject* side = world.createObject("side", crate);
  // The collider is on a child, yet the contacts are asked of the crate that carries the body.
  box(side, Vec3(1, 1, 1));
  SceneObject* stack = make("stack", Vec3(0, 1.5f, 2));
  body(stack);
  box(stack, Vec3(1, 1, 1));
  run(0.5);
  std::vector<std::string> names;
  // Each normal points from the other object towards the crate, so its sign depends on which side
  // is asked.
  for (const auto& c : physics->contactsOf(*crate)) {
    ASSERT_TRUE(c.other.live());
    names.push_back(c.other->name());
    if (c.other->name() == "ground") {
      EXPECT_GT(c.normal.y, 0.9f) << "from the ground up into the crate";
    } else if (c.other->name() == "wall") {
      EXPECT_LT(c.normal.z, -0.9f) << "from the wall back to the crate";
    } else if (c.other->name() == "stack") {
      EXPECT_LT(c.normal.y, -0.9f) << "from the crate on top down";
    }
  }
  std::sort(names.begin(), names.end());
  // Sorted first, so the order of contacts does not matter. Equality also requires each neighbour
  // to be listed just once, even where a face touches at several points.
  EXPECT_EQ(names, (std::vector<std::string>{"ground", "stack", "wall"}));
  // Both bodies go high up and far apart, and the short run that follows gives them no time to
  // land on anything. Contacts from before the move must be gone by then.
  physics->teleport(*crate, Vec3(20, 10, 20));
  physics->teleport(*stack, Vec3(-20, 10, -20));
  run(0.1);
  EXPECT_TRUE(physics->contactsOf(*crate).empty());
}

}  // namespace
}  // namespace sr::test
