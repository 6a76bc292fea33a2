/*
 * Turns a parsed added level into a JSON scene tree and swaps that tree in for the shipped level
 * already set up. userLevelObjects builds the gate chain, then the other triggers, then the
 * hazards, and links objects to each other by path strings under the root "UserLevel". At run time
 * onUpdate waits for the controller and the timer, then calls begin() at most once; that reads and
 * parses the file, spawns the tree and hands the vehicle, objective and clock over to it. begin()
 * also finds the level's place among the map's added levels, which LevelCompleted needs to open
 * the next one.
 */
#include "game/gameplay/UserLevelRun.h"

#include <nlohmann/json.hpp>

#include "engine/core/file_text.h"
#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/graphic.h"
#include "game/core/prefs_keys.h"
#include "game/gameplay/BestTimes.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/Timer.h"
#include "game/gameplay/Traffic.h"

namespace sr::game {
namespace {

using json = nlohmann::json;

json vec(const Vec3& v) { return json::array({v.x, v.y, v.z}); }

json mesh(const char* asset, const char* material, Vec3 position, Vec3 scale, const char* name) {
  // The library reads a brace list made up wholly of string-led pairs as an object, so lists that
  // must stay lists are wrapped in json::array throughout. Callers may push further components
  // onto this array, as the drum does with its collider.
  return {{"name", name},
          {"position", vec(position)},
          {"scale", vec(scale)},
          {"components", json::array({{{"type", "MeshFilter"}, {"mesh", {{"asset", asset}}}},
                                      {{"type", "MeshRenderer"}, {"materials", json::array({{{"asset", material}}})}}})}};
}

// The shipped levels' own looks: a gate arch, a coin, a rock, a cow.
json model(const char* asset, const char* name, Vec3 scale, Vec3 position = Vec3(0.0f), Vec3 rotation = Vec3(0.0f)) {
  return {{"name", name},
          {"position", vec(position)},
          {"rotation", vec(rotation)},
          {"scale", vec(scale)},
          {"components", json::array({{{"type", "ModelInstance"}, {"model", {{"asset", asset}}}}})}};
}

// The posts stand 7 m either side of the middle and are 0.6 m wide, so a 14.6 m bar ends flush
// with their outer faces.
json gateFrame(const char* material, float height) {
  return json::array({mesh("Cylinder", material, Vec3(-7.0f, height / 2, 0.0f), Vec3(0.6f, height, 0.6f), "PostL"),
                      mesh("Cylinder", material, Vec3(7.0f, height / 2, 0.0f), Vec3(0.6f, height, 0.6f), "PostR"),
                      mesh("Cube", material, Vec3(0.0f, height, 0.0f), Vec3(14.6f, 0.6f, 0.6f), "Bar")});
}

json box(Vec3 center, Vec3 size, bool trigger) {
  return {{"type", "BoxCollider"}, {"center", vec(center)}, {"size", vec(size)}, {"isTrigger", trigger}};
}

// Only the yaw is taken from the pose, so whatever is placed stays upright. Callers add components
// and children to the returned object.
json placed(std::string name, const UserPose& pose) {
  return {{"name", std::move(name)}, {"position", vec(pose.position)}, {"rotation", vec(Vec3(0.0f, pose.yaw, 0.0f))}};
}

}  // namespace

// Children get positions straight from the file, which works because the root is given no position
// or rotation of its own. References are paths rather than pointers, so an object can name one
// that is built later.
json userLevelObjects(const UserLevel& level) {
  json children = json::array();
  // The gates, checkpoints and stone gates alike, form one chain in the file's order; the first is lit.
  std::vector<std::size_t> chain;
  // Indices are kept so that gates are numbered by their place in the chain, not in the file:
  // checkpoint, extra time, stones gives chain {0, 2}, named Gate1 and Gate2.
  for (std::size_t i = 0; i < level.triggers.size(); ++i) {
    auto k = level.triggers[i].kind;
    if (k == UserTrigger::Kind::Checkpoint || k == UserTrigger::Kind::Stones) chain.push_back(i);
  }
  // Counted before any badge is built, because each badge carries the level's full total.
  int coins = 0;
  for (const UserTrigger& t : level.triggers) coins += t.kind == UserTrigger::Kind::Collectible;
  int stoneNo = 0, timeNo = 0, coinNo = 0;
  for (std::size_t c = 0; c < chain.size(); ++c) {
    const UserTrigger& t = level.triggers[chain[c]];
    std::string name = "Gate" + std::to_string(c + 1);
    // c counts from 0 and names from 1, so the next gate is c + 2: with three gates, Gate1 points
    // to Gate2, Gate2 to Gate3, and Gate3 gets null, which ends the chain.
    json next = c + 1 < chain.size() ? json{{"ref", "UserLevel/Gate" + std::to_string(c + 2)}} : json(nullptr);
    json o = placed(name, t.pose);
    o["active"] = c == 0;
    if (t.kind == UserTrigger::Kind::Checkpoint) {
      o["components"] = json::array({box(Vec3(0, 3, 0), Vec3(14, 6, 2), true), {{"type", "checkPoint"}, {"nextCheckPoint", next}}});
      o["children"] = json::array({model("CheckpointGate", "Arch", Vec3(1.458f, 1.0f, 1.0f))});
    } else {
      json refs = json::array();
      for (const Vec3& p : t.stones) {
        // The number runs on across all stone gates, as the stones share one parent and are found
        // by name: gates with 2 and 3 stones give Stone1 to Stone5.
        std::string stone = "Stone" + std::to_string(++stoneNo);
        refs.push_back({{"ref", "UserLevel/" + stone}});
        // Stones hang from the root and not from their gate, so their positions are the file's own
        // and the gate's pose does not shift or turn them. They start inactive, and the gate's
        // script holds the references to them.
        children.push_back(
            {{"name", stone},
             {"tag", "GroundCollider"},
             {"active", false},
             {"position", vec(p)},
             {"children", json::array({model("Rock", "Rock", Vec3(1.4f, 1.82f, 1.4f), Vec3(0, -0.77f, 0))})},
             {"components", json::array({{{"type", "SphereCollider"}, {"radius", 1.4}},
                                         {{"type", "RigidBody"}, {"mass", 800}, {"drag", 0.3}, {"angularDrag", 3.0}}})}});
      }
      // This script calls its link nextCP where checkPoint calls it nextCheckPoint; both take the
      // same reference, so the two kinds can follow each other in any order.
      o["components"] = json::array({box(Vec3(0, 3, 0), Vec3(14, 6, 2), true),
                                     {{"type", "StonesScript"}, {"stones", refs}, {"nextCP", next}}});
      o["children"] = gateFrame("HazardRed", 6.0f);
    }
    children.push_back(o);
  }
  // These triggers stand outside the chain: none is linked to another, and none is switched off at
  // the start as the later gates are.
  for (const UserTrigger& t : level.triggers) {
    if (t.kind == UserTrigger::Kind::Time) {
      json o = placed("ExtraTime" + std::to_string(++timeNo), t.pose);
      o["layer"] = kTimeGateLayer;  // out of the traffic's way, as the shipped gates are
      o["components"] = json::array({box(Vec3(0, 1.5f, 0), Vec3(14, 3, 2), true),
                                     {{"type", "IncreaseTimer"}, {"TimetoIncrease", t.seconds}}});
      o["children"] = json::array({model("TimeGate", "Arch", Vec3(1.458f, 1.0f, 1.0f))});
      children.push_back(o);
    } else if (t.kind == UserTrigger::Kind::Collectible) {
      // The count is raised after use here, so badges start at Badge0 while the other numbered
      // names start at 1.
      json o = placed("Badge" + std::to_string(coinNo++), t.pose);
      // Replaces the position set by placed(). With a box 3 m high centred 1.6 m up, the trigger
      // covers 0.1 m to 3.1 m above the file's point.
      o["position"] = vec(t.pose.position + Vec3(0.0f, 1.6f, 0.0f));
      o["components"] = json::array({box(Vec3(0.0f), Vec3(4, 3, 4), true), {{"type", "Collectible"}, {"total", coins}},
                                     {{"type", "ObjectsDisablerAferPlayerCollision"}}});
      json coin = model("Coin", "Badge", Vec3(2.6f), Vec3(0.0f), Vec3(0.0f, 90.0f, 0.0f));
      // The spin goes on the child model, not on the badge, so the trigger box does not turn with
      // it.
      coin["components"].push_back({{"type", "TyreSpin"}, {"speed", 120}, {"y", 1}});
      o["children"] = json::array({coin});
      children.push_back(o);
    } else if (t.kind == UserTrigger::Kind::Goal) {
      json o = placed("Goal", t.pose);
      // The box has the same 16 by 10 m footprint as the visible pad, and its centre is at half
      // its height, so it reaches from the ground to 8 m.
      o["components"] = json::array({box(Vec3(0, 4, 0), Vec3(16, 8, 10), true), {{"type", "LevelCompleteonTrigger"}}});
      o["children"] = json::array({mesh("Cube", "GoalGlow", Vec3(0, 0.05f, 0), Vec3(16.0f, 0.1f, 10.0f), "Pad"),
                                   model("FinishGate", "Arch", Vec3(1.667f, 1.0f, 1.0f))});
      children.push_back(o);
    }
  }
  int mud = 0, drum = 0, cattle = 0, barrier = 0;
  for (const UserHazard& h : level.hazards) {
    switch (h.kind) {
      case UserHazard::Kind::Mud: {
        json o = placed("Mud" + std::to_string(++mud), h.pose);
        o["tag"] = "GroundCollider";
        o["components"] = json::array({box(Vec3(0, 1, 0), Vec3(h.size.x, 2, h.size.z), true)});
        // The plane mesh is 10 units a side, hence the division: a 6 m wide patch needs a scale of
        // 0.6. The 0.04 m lift keeps the surface from lying in the same plane as the ground.
        o["children"] = json::array(
            {mesh("Plane", "MudZone", Vec3(0, 0.04f, 0), Vec3(h.size.x / 10.0f, 1.0f, h.size.z / 10.0f), "Surface")});
        children.push_back(o);
        break;
      }
      case UserHazard::Kind::Drum: {
        // The pose's yaw is not used, as a drum is round. Mesh and collider are 2 units high
        // before scaling, so 0.7 makes 1.4 m, and raising the centre by 0.7 m puts the base on the
        // ground.
        json o = mesh("Cylinder", "OilDrum", h.pose.position + Vec3(0, 0.7f, 0), Vec3(1.2f, 0.7f, 1.2f), "");
        o["name"] = "Drum" + std::to_string(++drum);
        o["tag"] = "GroundCollider";
        o["components"].push_back({{"type", "CapsuleCollider"}, {"radius", 0.5}, {"height", 2}});
        children.push_back(o);
        break;
      }
      case UserHazard::Kind::Animal: {
        std::string base = "Cattle" + std::to_string(++cattle);
        json points = json::array(), refs = json::array();
        // Waypoints are siblings of the cow and not its children; otherwise they would move along
        // with it and it could never reach them.
        for (std::size_t i = 0; i < h.path.size(); ++i) {
          std::string p = "P" + std::to_string(i);
          points.push_back({{"name", p}, {"position", vec(h.path[i] + Vec3(0, 0.7f, 0))}});
          refs.push_back({{"ref", "UserLevel/" + base + "/" + p}});
        }
        // The path must hold at least one point, since front() on an empty vector is undefined.
        // The cow starts on its first waypoint at the same 0.7 m lift, and its model is lowered by
        // 0.7 m to stand on the path. The body is kinematic, so the follower moves it and not
        // gravity or bumps.
        json cow = {{"name", "Cow"},
                    {"position", vec(h.path.front() + Vec3(0, 0.7f, 0))},
                    {"components",
                     json::array({{{"type", "RigidBody"}, {"isKinematic", true}, {"useGravity", false}, {"mass", 400}},
                                  box(Vec3(0, 0.3f, 0), Vec3(1.2f, 1.8f, 2.4f), false),
                                  {{"type", "WaypointFollower"}, {"waypoints", refs}, {"speed", h.speed}, {"loop", true}},
                                  {{"type", "sheepScript"}}})},
                    {"children", json::array({model("Cow", "Cow", Vec3(1.0f), Vec3(0, -0.7f, 0))})}};
        points.push_back(cow);
        children.push_back({{"name", base}, {"children", points}});
        break;
      }
      case UserHazard::Kind::Barrier: {
        std::string base = "Barrier" + std::to_string(++barrier);
        json o = placed(base, h.pose);
        // The arm's middle is 7.2 m from the pivot and it is 14 m long, so it runs from 0.2 m to
        // 14.2 m out. Being a child of the pivot, it swings up from the post end when the pivot
        // turns 80 degrees about z.
        json arm = mesh("Cube", "HazardRed", Vec3(7.2f, 0, 0), Vec3(14.0f, 0.35f, 0.35f), "Arm");
        json pivot = {{"name", "Pivot"},
                      {"position", vec(Vec3(-7.5f, 1.1f, 0))},
                      {"components",
                       json::array({{{"type", "Animator"},
                                     {"parameters", json::array({{{"name", "Open"}, {"type", "Trigger"}},
                                                                 {{"name", "Close"}, {"type", "Trigger"}}})},
                                     {"states", json::array({{{"name", "Closed"}, {"setRotation", true},
                                                              {"rotation", vec(Vec3(0.0f))}, {"duration", 0.6}},
                                                             {{"name", "Open"}, {"setRotation", true},
                                                              {"rotation", vec(Vec3(0, 0, 80))}, {"duration", 0.6}}})},
                                     {"transitions", json::array({{{"from", "Closed"}, {"to", "Open"}, {"parameter", "Open"}},
                                                                  {{"from", "Open"}, {"to", "Closed"}, {"parameter", "Close"}}})}}})},
                      {"children", json::array({arm})}};
        // The trigger is 26 m deep, so it reaches 13 m to either side of the arm and is entered
        // well before the arm itself.
        o["components"] = json::array({box(Vec3(0, 2, 0), Vec3(14, 4, 26), true),
                                       {{"type", "BarrierController"}, {"Barrier", {{"ref", "UserLevel/" + base + "/Pivot"}}}}});
        o["children"] = json::array({mesh("Cube", "HazardStripe", Vec3(-7.5f, 0.6f, 0), Vec3(0.6f, 1.2f, 0.6f), "Post"), pivot});
        children.push_back(o);
        break;
      }
    }
  }
  // Whether the map's traffic drives while it is played (the shipped levels say it the same way).
  json traffic = json::array({{{"type", "LevelTraffic"}, {"traffic", level.traffic}}});
  // The root's name must stay "UserLevel": every reference built above begins with it.
  return {{"name", "UserLevel"}, {"components", traffic}, {"children", children}};
}

// The latest one created becomes the instance that other code reaches.
void UserLevelRun::onCreated() { Instance.reset(this); }

// Checked every frame because the controller's set-up has no fixed moment here; each condition
// also guards something begin() uses without testing it again.
void UserLevelRun::onUpdate() {
  if (begun_) return;
  GameController* gc = GameController::Instance.tryGet();
  // After the controller's set-up (the vehicle placed, the countdown started), in a level only; a
  // shipped level that begins on foot is walked to its vehicle first.
  if (!gc || !gc->vehicle() || gc->freeMode() || !Timer::Instance || !Timer::Instance->isRunning) return;
  // Set before the file is looked at, so neither an empty choice nor a failed load is tried again
  // on later frames.
  begun_ = true;
  file_ = keys::UserLevelFile.get();
  if (!file_.empty()) begin();
}

void UserLevelRun::begin() {
  GameController& gc = *GameController::Instance;
  std::string text;
  std::vector<std::string> problems;
  std::optional<UserLevel> level;
  // An empty result means the file was read; otherwise it is the reason, which joins the parser's
  // problems so both are logged the same way.
  std::string why = readWholeFile(file_, text, kMaxUserLevelBytes);
  if (why.empty()) level = parseUserLevel(text, file_, keys::EnvironmentType.get(), problems);
  else problems.push_back(file_ + ": (file): " + why);
  // Nothing in the scene has been touched yet, so on failure the shipped level simply goes on and
  // playing_ stays false.
  if (!level) {
    for (const auto& p : problems) Log::error(p);
    Log::error("Added level not played: " + file_);
    return;
  }
  // The shipped level the controller set up gives way.
  auto n = static_cast<std::size_t>(gc.levelNumber());
  // The lists can differ in length, so each is checked on its own. A negative level number would
  // become a huge index here and fail every check.
  for (auto* roots : {&gc.NewLevelsParent, &gc.TerrainLevelsParent}) {
    if (n < roots->size() && (*roots)[n]) (*roots)[n]->setActive(false);
  }
  if (n < gc.levelInfo.size() && gc.levelInfo[n].parentLevelObject) gc.levelInfo[n].parentLevelObject->setActive(false);
  json root = userLevelObjects(*level);
  auto made = std::make_shared<Template>("UserLevel", file_, root);
  TemplateRef ref;
  // The reference is filled from a raw pointer, so the local shared pointer has to stay alive
  // until the spawn below has returned.
  ref.file.reset(made.get());
  SceneObject* spawned = world().spawn(ref);
  root_.reset(spawned);
  SceneObject& vehicle = *gc.vehicle();
  vehicle.setRotation(quatFromEuler(Vec3(0.0f, level->start.yaw, 0.0f)));
  // Speed gathered at the shipped start would otherwise carry on at the new one.
  for (RigidBody* rb : vehicle.getComponents<RigidBody>()) {
    rb->velocity = Vec3(0.0f);
    rb->angularVelocity = Vec3(0.0f);
  }
  teleport(vehicle, level->start.position);
  if (gc.ObjectiveText) {
    if (auto* label = gc.ObjectiveText->getComponent<Text>()) label->text = level->objective;
  }
  // Extra-time gates restart the clock from the level record's countdown: it is this level's now.
  if (n < gc.levelInfo.size()) gc.levelInfo[n].levelTime = level->countdown;
  // onUpdate waited for a running timer, so the shipped countdown is already under way and has to
  // be started over with this level's.
  if (Timer::Instance) Timer::Instance->StartTimer(level->countdown);
  playing_ = true;
  std::error_code ec_;
  std::vector<std::string> others;
  auto listed = loadUserLevels(userLevelsFolder(), level->environment, others);
  count_ = static_cast<int>(listed.size());
  // Compares the files themselves, so two spellings of one path still match. The error code keeps
  // a missing file from throwing; with no match index_ stays -1.
  for (std::size_t i = 0; i < listed.size(); ++i)
    if (std::filesystem::equivalent(listed[i].file, file_, ec_)) index_ = static_cast<int>(i);
  Log::info("Added level: " + level->name + " (" + file_ + ")");
}

void UserLevelRun::LevelCompleted() {
  // One outcome, stored together; no coins: a level anyone can write must not mint them.
  PrefBatch outcome;
  int environment = keys::EnvironmentType.get();
  if (BestTimeTracker::Instance) BestTimeTracker::Instance->LevelFinishedAs(addedBestTimeKey(environment, file_));
  // A file from outside the map's list keeps its best time but has no next level to open.
  if (index_ < 0) return;
  PrefStore& store = Prefs::current();
  std::string key = addedUnlockKey(environment);
  int unlocked = store.getInt(key, 1);
  // The stored value is how many levels are open, 1 by default. With three levels, finishing index
  // 0 while 1 is open stores 2; replaying it later changes nothing, as 1 >= 2 fails; finishing
  // index 2 stores nothing, as 3 < 3 fails.
  if (index_ + 1 >= unlocked && index_ + 1 < count_) store.setInt(key, index_ + 2);
}

void UserLevelRun::bind(Binder<UserLevelRun>& b) {
  b.readOnly("playing", &UserLevelRun::playing_).readOnly("index", &UserLevelRun::index_).readOnly("file", &UserLevelRun::file_).readOnly("root", &UserLevelRun::root_);
}

}  // namespace sr::game
