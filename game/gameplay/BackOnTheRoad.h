#pragma once
// "Back on the road": a vehicle that has made no progress for a few seconds
// while the player tries to move it (wedged against a tree, high on a bank,
// on its side) is offered a way out beside the reset lift: a button, and the
// key binding "BackOnTheRoad" (R by default), that put it on the nearest point
// of a road, upright and at rest, facing along the road the way the level's
// route goes on. The offer goes away again once the vehicle moves on.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "game/core/control_bindings.h"
#include "engine/ui/graphic.h"

namespace sr {
class MeshFilter;
}

namespace sr::game {

inline constexpr const char* kBackOnTheRoadKey = controls::kBackOnTheRoad;
// Declares the gameplay scene's own key bindings with their defaults.

// A road's middle line in world space.
struct RoadLine {
  std::vector<Vec3> points;  // a closed road repeats its first point at the end
  float width = 0.0f;
  bool closed = false;
};

struct RoadPoint {
  std::size_t road = 0;
  float along = 0.0f;       // metres from the road's first point
  Vec3 point{0.0f};         // on the middle line
  Vec3 direction{0, 0, 1};  // along the road, the way its points run, level
  float distance = 0.0f;    // from the point asked about, across the ground
};

// The middle line of one road strip's mesh in world space; none when the mesh is not a road strip.
std::optional<RoadLine> roadLineOf(const MeshFilter& filter);
// Every road strip drawn in the world (meshes with a centre line), in world space.
std::vector<RoadLine> roadsOf(const World& world);
// The point of any road nearest to p, across the ground; none without roads.
std::optional<RoadPoint> nearestRoadPoint(const std::vector<RoadLine>& roads, const Vec3& p);
// The point `along` metres from the start of a road (wrapping round a closed one, clamped on an open one).
RoadPoint roadPointAt(const std::vector<RoadLine>& roads, std::size_t road, float along);
float roadLength(const RoadLine& road);
// Whether a vehicle put down at `here` should face the way the road's points run: towards the
// target by the shorter way along its road (straight towards it when it lies off that road),
// or, without a target, the way `heading` points.
bool facesAlongRoad(const std::vector<RoadLine>& roads, const RoadPoint& here, const Vec3& heading, const Vec3* target);

class BackOnTheRoad : public Component {
 public:
  Ref<SceneObject> offer;  // the button, shown while the offer stands
  Ref<Text> offerLabel;    // its caption; the key's name is added to it
  std::string caption = "BACK ON THE ROAD";
  float stuckSeconds = 4.0f;    // this long without progress...
  float progressMetres = 3.0f;  // ...means staying within this distance of one spot

  void onFirstFrame() override;
  void onUpdate() override;
  // Puts the driven vehicle back on the road (the button's operation; the key calls it too).
  void PutBackOnTheRoad();

  bool offered() const { return offered_; }
  static void bind(Binder<BackOnTheRoad>& b);

 private:
  void showOffer(bool on);
  void restartWatch(const Vec3& at);
  SceneObject* nextTarget() const;
  const std::vector<RoadLine>& roads();
  std::vector<RoadLine> roads_;
  std::uint64_t roadsVersion_ = ~std::uint64_t{0};
  Vec3 anchor_{0.0f};
  float still_ = 0.0f;  // seconds near anchor_
  bool tried_ = false;  // the player asked it to move (or it lies on its side) meanwhile
  bool offered_ = false;
  bool watching_ = false;      // a vehicle is being watched
  float roadDistance_ = 0.0f;  // the driven vehicle's middle to the nearest road's middle line
  bool onRoad_ = false;        // that is within the road's half width
  int rescues_ = 0;
};

}  // namespace sr::game
