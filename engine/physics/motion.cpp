/*
 * Moves objects along waypoints and blends an object's local pose between named states. Followers
 * and animators enter themselves by id in the physics module's maps when enabled and leave them
 * when disabled; advance(dt) does the work of one step. A follower remembers the last waypoint it
 * reached and derives the next from it. An animator keeps its live parameter values in values_,
 * matched by index to parameters; the setters write them, and advance() reads them to choose a
 * transition before it blends the pose.
 */
#include "engine/physics/motion.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_world.h"

namespace sr {

// --- WaypointFollower ---

void WaypointFollower::onEnabled() {
  if (auto* m = PhysicsModule::of(world())) m->impl().followers[id()] = this;
  // Placement happens once. Disabling and enabling the follower later lets it go on from where it
  // stands, unless Restart() has cleared placed_.
  if (!placed_ && startAtFirst && !waypoints.empty()) {
    if (SceneObject* w = waypoints.front().tryGet()) {
      object().setPosition(w->position());
      currentWaypoint = 0;
      if (faceTravel && waypoints.size() > 1) {
        if (SceneObject* next = waypoints[1].tryGet()) {
          Vec3 d = next->position() - w->position();
          // The height difference is left out so the object stays upright, and a next waypoint
          // straight above or below gives no heading to turn to.
          if (glm::length(Vec3(d.x, 0, d.z)) > 1e-4f) object().lookAt(object().position() + Vec3(d.x, 0, d.z));
        }
      }
    }
  }
  placed_ = true;
}

void WaypointFollower::onDisabled() {
  if (auto* m = PhysicsModule::of(world())) m->impl().followers.erase(id());
}

int WaypointFollower::targetIndex() const {
  int n = waypointCount();
  if (n == 0) return -1;
  // currentWaypoint is the last one reached, and -1 means none yet, so the first target is 0. With
  // three waypoints, index 2 leads to 0 when looping and to -1, no target, otherwise.
  int next = currentWaypoint + 1;
  if (next >= n) return loop ? 0 : -1;
  return next;
}

bool WaypointFollower::finished() const {
  return !loop && waypointCount() > 0 && currentWaypoint == waypointCount() - 1;
}

void WaypointFollower::Restart() {
  currentWaypoint = -1;
  placed_ = false;
  playing = true;
  // Runs the placement again; registering twice only rewrites the same map entry. On a disabled
  // follower the placement waits until it is next enabled.
  if (isActiveAndEnabled()) onEnabled();
}

void WaypointFollower::advance(float dt) {
  if (!playing || dt <= 0.0f) return;
  SceneObject& o = object();
  // The distance this step may cover; a negative speed counts as standing still.
  float budget = std::max(speed, 0.0f) * dt;
  Vec3 travel(0.0f);
  // Several waypoints may be passed in one step when they are close together.
  for (int guard = 0; guard < 64 && budget > 0.0f; ++guard) {
    // A looping path whose waypoints are all gone, or all in one spot, uses up no distance, so the
    // limit of 64 passes is what ends the loop.
    int t = targetIndex();
    if (t < 0) break;
    SceneObject* w = waypoints[t].tryGet();
    if (!w) {
      // A waypoint that is gone is skipped.
      currentWaypoint = t;
      continue;
    }
    Vec3 to = w->position() - o.position();
    float dist = glm::length(to);
    // Distance left over carries on to the next waypoint: with a budget of 1 and a waypoint 0.4
    // away, 0.6 remains. Beyond this branch dist is above a positive budget, so dividing by it is
    // fine.
    if (dist <= budget) {
      o.setPosition(w->position());
      travel += to;
      budget -= dist;
      currentWaypoint = t;
      if (t == 0 && loop && waypointCount() > 1) continue;
      continue;
    }
    Vec3 step = to / dist * budget;
    o.setPosition(o.position() + step);
    travel += step;
    budget = 0.0f;
  }
  // Facing follows the net movement of the whole step, not just its last leg. Vertical movement is
  // ignored, and a step without horizontal movement keeps the old heading.
  if (faceTravel) {
    Vec3 flat(travel.x, 0.0f, travel.z);
    if (glm::length(flat) > 1e-5f) {
      Quat want = glm::quatLookAtLH(glm::normalize(flat), Vec3(0, 1, 0));
      Quat now = o.rotation();
      if (turnSpeed <= 0.0f) {
        o.setRotation(want);
      } else {
        // A quaternion and its negative are the same rotation, so abs picks the shorter way round.
        // The clamp keeps rounding errors out of acos, which would give NaN above 1.
        float angle = glm::degrees(2.0f * std::acos(std::clamp(std::abs(glm::dot(now, want)), 0.0f, 1.0f)));
        float maxTurn = turnSpeed * dt;
        // Turns by a share of the remaining angle: at 90 degrees per second and dt 0.1 the limit
        // is 9 degrees, so with 45 to go the share is 0.2.
        o.setRotation(angle <= maxTurn ? want : glm::slerp(now, want, maxTurn / angle));
      }
    }
  }
}

void WaypointFollower::bind(Binder<WaypointFollower>& b) {
  b.field("waypoints", &WaypointFollower::waypoints).field("speed", &WaypointFollower::speed);
  b.field("turnSpeed", &WaypointFollower::turnSpeed).field("loop", &WaypointFollower::loop);
  b.field("startAtFirst", &WaypointFollower::startAtFirst).field("faceTravel", &WaypointFollower::faceTravel);
  b.field("playing", &WaypointFollower::playing).field("currentWaypoint", &WaypointFollower::currentWaypoint);
  b.op("Stop", &WaypointFollower::Stop).op("Play", &WaypointFollower::Play).op("Restart", &WaypointFollower::Restart);
}

// --- Animator records ---

void AnimatorParameter::bind(Binder<AnimatorParameter>& b) {
  b.field("name", &AnimatorParameter::name).field("type", &AnimatorParameter::type);
  b.field("value", &AnimatorParameter::value);
}

void AnimatorState::bind(Binder<AnimatorState>& b) {
  b.field("name", &AnimatorState::name);
  b.field("setPosition", &AnimatorState::setPosition).field("position", &AnimatorState::position);
  b.field("setRotation", &AnimatorState::setRotation).field("rotation", &AnimatorState::rotation);
  b.field("setScale", &AnimatorState::setScale).field("scale", &AnimatorState::scale);
  b.field("duration", &AnimatorState::duration).field("smooth", &AnimatorState::smooth);
}

void AnimatorTransition::bind(Binder<AnimatorTransition>& b) {
  b.field("from", &AnimatorTransition::from).field("to", &AnimatorTransition::to);
  b.field("parameter", &AnimatorTransition::parameter).field("value", &AnimatorTransition::value);
}

// --- Animator ---

void Animator::onCreated() {
  // Bool parameters start from their configured value, while triggers start unset. The first state
  // in the list is the starting state.
  values_.assign(parameters.size(), Param{});
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    values_[i].known = true;
    if (parameters[i].type == AnimatorParameterType::Bool) values_[i].value = parameters[i].value;
  }
  initialised_ = true;
  if (!states.empty()) enter(0);
}

void Animator::onEnabled() {
  if (auto* m = PhysicsModule::of(world())) m->impl().animators[id()] = this;
}

void Animator::onDisabled() {
  if (auto* m = PhysicsModule::of(world())) m->impl().animators.erase(id());
}

// Lookup for the setters: it first brings values_ to the length of parameters, and logs an unknown
// name together with the calling operation. The pointer is good only until values_ is resized
// again.
Animator::Param* Animator::find(const std::string& name, const char* what) {
  if (values_.size() != parameters.size()) {
    values_.resize(parameters.size());
    for (auto& v : values_) v.known = true;
  }
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == name) return &values_[i];
  }
  Log::warning((objectPtr() ? object().name() : std::string("animator")) + " (Animator): " + what +
               ": no parameter named \"" + name + "\"");
  return nullptr;
}

// The const lookup cannot resize values_, so it stops at the shorter of the two lists, and it
// reports an unknown name by null without logging.
const Animator::Param* Animator::find(const std::string& name) const {
  for (std::size_t i = 0; i < parameters.size() && i < values_.size(); ++i) {
    if (parameters[i].name == name) return &values_[i];
  }
  return nullptr;
}

void Animator::setBool(const std::string& name, bool value) {
  if (Param* p = find(name, "setBool")) p->value = value;
}

bool Animator::getBool(const std::string& name) const {
  const Param* p = find(name);
  return p && p->value;
}

void Animator::setTrigger(const std::string& name) {
  if (Param* p = find(name, "setTrigger")) p->trigger = true;
}

void Animator::resetTrigger(const std::string& name) {
  if (Param* p = find(name, "resetTrigger")) p->trigger = false;
}

const std::string& Animator::currentState() const {
  // The function returns a reference, so the empty name has to outlive the call.
  static const std::string none;
  return state_ >= 0 && state_ < static_cast<int>(states.size()) ? states[state_].name : none;
}

void Animator::play(const std::string& state) {
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == state) {
      enter(static_cast<int>(i));
      return;
    }
  }
  Log::warning((objectPtr() ? object().name() : std::string("animator")) + " (Animator): play: no state named \"" +
               state + "\"");
}

// Starts the blend from the pose the object has now, so a state entered halfway through another
// blend does not jump. The index must be valid, since states[state] is read unchecked; a negative
// duration counts as 0.
void Animator::enter(int state) {
  state_ = state;
  elapsed_ = 0.0f;
  duration_ = std::max(states[state].duration, 0.0f);
  if (objectPtr()) {
    fromPos_ = object().localPosition();
    fromRot_ = object().localRotation();
    fromScale_ = object().localScale();
  }
}

void Animator::advance(float dt) {
  // Sets up the values and the first state if advance() comes before onCreated().
  if (!initialised_) onCreated();
  if (states.empty()) return;
  // At most one move a frame.
  for (const AnimatorTransition& t : transitions) {
    // An empty "from" or "Any" matches whatever the current state is. A transition to the current
    // state is passed over, so an "Any" transition does not keep restarting its own target.
    bool fromHere = t.from.empty() || t.from == "Any" || t.from == currentState();
    if (!fromHere || t.to == currentState()) continue;
    bool go = false;
    Param* p = nullptr;
    if (t.parameter.empty()) {
      // Without a parameter, the transition waits for the state to finish, and "from" must equal
      // the current state's name.
      go = t.from == currentState() && stateFinished();
    } else {
      for (std::size_t i = 0; i < parameters.size() && i < values_.size(); ++i) {
        if (parameters[i].name == t.parameter) p = &values_[i];
      }
      if (!p) continue;
      // The position in values_ is also the position in parameters, which holds the type. A
      // trigger fires when set; a bool fires when it equals the wanted value, so a transition can
      // also wait for false.
      std::size_t idx = static_cast<std::size_t>(p - values_.data());
      if (parameters[idx].type == AnimatorParameterType::Trigger) go = p->trigger;
      else go = p->value == t.value;
    }
    if (!go) continue;
    // The trigger is used up here, so it cannot fire a second transition later.
    if (p && parameters[static_cast<std::size_t>(p - values_.data())].type == AnimatorParameterType::Trigger)
      p->trigger = false;
    int target = -1;
    for (std::size_t i = 0; i < states.size(); ++i) {
      if (states[i].name == t.to) target = static_cast<int>(i);
    }
    if (target < 0) {
      Log::warning(object().name() + " (Animator): a transition leads to \"" + t.to + "\", which is no state");
      continue;
    }
    enter(target);
    // The list order is the priority: the first transition that can be taken wins.
    break;
  }
  // Triggers nobody took this frame are dropped.
  for (std::size_t i = 0; i < parameters.size() && i < values_.size(); ++i) {
    if (parameters[i].type == AnimatorParameterType::Trigger) values_[i].trigger = false;
  }

  if (state_ < 0) return;
  const AnimatorState& s = states[state_];
  // A state entered above already receives this step's time, so its blend begins in the same call.
  elapsed_ += dt * speed;
  // A duration of 0 gives u = 1, which puts the target pose in place at once and avoids a division
  // by zero.
  float u = duration_ > 0.0f ? std::clamp(elapsed_ / duration_, 0.0f, 1.0f) : 1.0f;
  // Eases in and out while keeping both ends fixed: 0.25 becomes about 0.156, and 0.5 stays 0.5.
  if (s.smooth) u = u * u * (3.0f - 2.0f * u);
  SceneObject& o = object();
  // Only the parts a state asks for are written. After the blend u stays at 1, so the pose is
  // written again on each call and overrides other changes to those parts.
  if (s.setPosition) o.setLocalPosition(glm::mix(fromPos_, s.position, u));
  if (s.setRotation) o.setLocalRotation(glm::slerp(fromRot_, quatFromEuler(s.rotation), u));
  if (s.setScale) o.setLocalScale(glm::mix(fromScale_, s.scale, u));
}

void Animator::bind(Binder<Animator>& b) {
  b.field("parameters", &Animator::parameters).field("states", &Animator::states);
  b.field("transitions", &Animator::transitions).field("speed", &Animator::speed);
  b.op("SetTrigger", &Animator::SetTrigger).op("ResetTrigger", &Animator::ResetTrigger);
  b.op("SetBoolTrue", &Animator::SetBoolTrue).op("SetBoolFalse", &Animator::SetBoolFalse);
  b.op("Play", &Animator::Play);
}

}  // namespace sr
