/*
 * Works out the order in which to visit the pieces of the running level. levelRoute finds the
 * active level's root, collects each gate with the gate it links to, and lets appendChains lay
 * these out as the backbone of the route. Timer gates and collectibles are then fitted in one by
 * one by insertCheapest, and goals go on the end. The order of these steps matters, since each
 * insertion is measured against the route built so far.
 */
#include "game/gameplay/level_route.h"

#include <algorithm>
#include <limits>

#include "engine/core/reflect.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/LevelTriggers.h"
#include "game/gameplay/UserLevelRun.h"

namespace sr::game {
namespace {

// Height is left out, so a stop on a bridge is as near as one below it.
float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// The gate a chain link points at, read through the registry (the link is the trigger's own data).
template <class T>
SceneObject* linked(T& gate, const char* field) {
  // The field may hold a scene object or a component, whose owner is then taken. An unset link or
  // a failed read gives null, which ends the chain.
  try {
    Object* o = readPath(gate, field).object();
    if (auto* so = dynamic_cast<SceneObject*>(o)) return so;
    if (auto* c = dynamic_cast<Component*>(o)) return &c->object();
  } catch (const EngineError&) {}
  return nullptr;
}

SceneObject* levelRoot(GameController& gc) {
  // An added level stands in for the shipped one.
  if (auto* added = game::UserLevelRun::Instance.tryGet(); added && added->levelRoot()) return added->levelRoot();
  // A negative number turns into a huge index here and fails every bounds test below.
  auto n = static_cast<std::size_t>(gc.levelNumber());
  std::vector<Ref<SceneObject>> roots;
  if (n < gc.levelInfo.size()) roots.push_back(gc.levelInfo[n].parentLevelObject);
  if (n < gc.NewLevelsParent.size()) roots.push_back(gc.NewLevelsParent[n]);
  if (n < gc.TerrainLevelsParent.size()) roots.push_back(gc.TerrainLevelsParent[n]);
  // The same number can fit several lists, so the first root that is active in the scene is taken.
  for (const auto& r : roots) {
    if (SceneObject* o = r.tryGet(); o && o->activeInHierarchy()) return o;
  }
  return nullptr;
}

// Chains of gates, each followed from its first link (one nothing points at), started ones first.
void appendChains(std::vector<SceneObject*>& route, const std::vector<std::pair<SceneObject*, SceneObject*>>& links) {
  // With links B to C, A to B and C to nothing, only A is not pointed at, so the route becomes A,
  // B, C whatever order the links came in. A closed ring has no head and adds nothing.
  std::vector<SceneObject*> heads;
  for (const auto& link : links) {
    SceneObject* gate = link.first;
    bool pointedAt = std::any_of(links.begin(), links.end(), [&](const auto& l) { return l.second == gate; });
    if (!pointedAt) heads.push_back(gate);
  }
  std::stable_partition(heads.begin(), heads.end(), [](SceneObject* o) { return o->activeInHierarchy(); });
  for (SceneObject* gate : heads) {
    // Stops at a gate already on the route, which keeps a chain that loops back or joins another
    // from running forever or repeating gates.
    while (gate && std::find(route.begin(), route.end(), gate) == route.end()) {
      route.push_back(gate);
      auto it = std::find_if(links.begin(), links.end(), [&](const auto& l) { return l.first == gate; });
      gate = it == links.end() ? nullptr : it->second;
    }
  }
}

// Slots a stop in where it adds the least distance to the route from `from`.
void insertCheapest(std::vector<SceneObject*>& route, SceneObject* stop, const Vec3& from) {
  // On a line with `from` at 0, a route of 10 and 20 and a stop at 12, the slots cost 4, 0 and 8,
  // so the stop goes between the two. Equal costs keep the earlier slot.
  float best = std::numeric_limits<float>::max();
  std::size_t at = route.size();
  for (std::size_t i = 0; i <= route.size(); ++i) {
    Vec3 a = i == 0 ? from : route[i - 1]->position();
    // The slot after the last piece has no onward leg, so it costs just the way there.
    float cost = flatDistance(a, stop->position());
    if (i < route.size())
      cost += flatDistance(stop->position(), route[i]->position()) - flatDistance(a, route[i]->position());
    if (cost < best) {
      best = cost;
      at = i;
    }
  }
  route.insert(route.begin() + static_cast<long>(at), stop);
}

}  // namespace

// `error` is written only when the result is empty; otherwise it keeps what the caller passed in.
std::vector<SceneObject*> levelRoute(const Vec3& from, std::string& error) {
  GameController* gc = GameController::Instance.tryGet();
  if (!gc) {
    error = "no level controller is loaded (start GamePlay first)";
    return {};
  }
  if (gc->freeMode()) {
    error = "free mode has no route";
    return {};
  }
  SceneObject* root = levelRoot(*gc);
  if (!root) {
    error = "level " + std::to_string(gc->levelNumber()) +
            " has not been set up yet (an on-foot start sets it up at get-in)";
    return {};
  }

  std::vector<std::pair<SceneObject*, SceneObject*>> links;
  // The link fields are named by strings that the compiler cannot check. Because linked() turns a
  // failed read into null, a mismatch would split a chain into single gates without an error.
  for (auto* c : root->getComponentsInChildren<checkPoint>(true))
    links.emplace_back(&c->object(), linked(*c, "nextCheckPoint"));
  for (auto* s : root->getComponentsInChildren<StonesScript>(true))
    links.emplace_back(&s->object(), linked(*s, "nextCP"));
  std::vector<SceneObject*> route;
  appendChains(route, links);

  std::vector<SceneObject*> stops;
  for (auto* t : root->getComponentsInChildren<IncreaseTimer>(false)) stops.push_back(&t->object());
  for (auto* c : root->getComponentsInChildren<Collectible>(false)) stops.push_back(&c->object());
  // Nearest first, so that a hunt with no chain grows outwards from the start.
  std::stable_sort(stops.begin(), stops.end(), [&](SceneObject* a, SceneObject* b) {
    return flatDistance(from, a->position()) < flatDistance(from, b->position());
  });
  for (SceneObject* s : stops) insertCheapest(route, s, from);

  // Added after the stops are placed, so that none can be slotted in behind a goal.
  for (auto* g : root->getComponentsInChildren<LevelCompleteonTrigger>(true)) route.push_back(&g->object());
  if (route.empty())
    error = "level " + std::to_string(gc->levelNumber()) + " holds no checkpoints, collectibles or goal";
  return route;
}

}  // namespace sr::game
