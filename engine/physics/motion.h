#pragma once
// Motion helpers that advance at step 8 of the frame with game time: the
// waypoint path follower and the animator state machine.
#include <string>
#include <vector>

#include "engine/core/enum.h"
#include "engine/physics/physics.h"

namespace sr {

// Moves its object along a list of waypoint objects at a speed, turning to
// face its way. currentWaypoint is the index of the waypoint reached last
// (-1 before the first); a path that does not loop ends with it at the last
// index, and the follower then stays there.
class WaypointFollower : public Component {
 public:
  std::vector<Ref<SceneObject>> waypoints;
  float speed = 5.0f;        // m/s of game time
  float turnSpeed = 360.0f;  // degrees per second towards the way ahead; 0 turns at once
  bool loop = false;         // after the last waypoint, go on to the first
  bool startAtFirst = true;  // jump to the first waypoint when enabled
  bool faceTravel = true;    // turn to face the direction of travel
  bool playing = true;       // false: stands still until Play()
  int currentWaypoint = -1;

  void onEnabled() override;
  void onDisabled() override;

  const std::vector<Ref<SceneObject>>& path() const { return waypoints; }
  int currentIndex() const { return currentWaypoint; }
  int waypointCount() const { return static_cast<int>(waypoints.size()); }
  // The waypoint being walked to, or -1 when stopped at the end.
  int targetIndex() const;
  bool finished() const;

  void Stop() { playing = false; }
  void Play() { playing = true; }
  // Back to the first waypoint, playing.
  void Restart();

  // One step of the walk (the module calls it at step 8).
  void advance(float dt);
  static void bind(Binder<WaypointFollower>& b);

 private:
  bool placed_ = false;
};

// --- animator ---

SR_ENUM(AnimatorParameterType, Bool, Trigger);

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  bool value = false;  // a bool's start value
  static void bind(Binder<AnimatorParameter>& b);
};

// A state poses the object (local transform) over duration seconds, from
// where it is towards the state's targets; unset parts are left alone.
struct AnimatorState {
  std::string name;
  bool setPosition = false;
  Vec3 position{0.0f};
  bool setRotation = false;
  Vec3 rotation{0.0f};  // Euler degrees
  bool setScale = false;
  Vec3 scale{1.0f};
  float duration = 0.5f;
  bool smooth = true;  // ease in and out; false: linear
  static void bind(Binder<AnimatorState>& b);
};

// From a state (empty or "Any": from every state) to another, when the
// parameter is set (a trigger, which the move uses up) or a bool equals
// value; with no parameter, once the state's motion has finished.
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::string parameter;
  bool value = true;
  static void bind(Binder<AnimatorTransition>& b);
};

// A small state machine per object. Parameters are set by name; each frame
// the first transition whose condition holds moves it to a new state (at most
// one move a frame). A trigger that no transition takes in the frame's update
// is dropped, so a stale "Open" cannot reopen a barrier after its "Close".
class Animator : public Component {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;  // the first is the starting state
  std::vector<AnimatorTransition> transitions;
  float speed = 1.0f;  // playback rate

  void onCreated() override;
  void onEnabled() override;
  void onDisabled() override;

  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const;
  void setTrigger(const std::string& name);
  void resetTrigger(const std::string& name);
  // Jumps to a state by name (its motion starts from the current pose).
  void play(const std::string& state);
  const std::string& currentState() const;
  // The current state's motion has reached its targets.
  bool stateFinished() const { return elapsed_ >= duration_; }

  // For button bindings and scheduled calls.
  void SetTrigger(const std::string& name) { setTrigger(name); }
  void ResetTrigger(const std::string& name) { resetTrigger(name); }
  void SetBoolTrue(const std::string& name) { setBool(name, true); }
  void SetBoolFalse(const std::string& name) { setBool(name, false); }
  void Play(const std::string& state) { play(state); }

  void advance(float dt);
  static void bind(Binder<Animator>& b);

 private:
  struct Param {
    bool value = false;
    bool trigger = false;
    bool known = false;
  };
  Param* find(const std::string& name, const char* what);
  const Param* find(const std::string& name) const;
  void enter(int state);
  bool initialised_ = false;
  std::vector<Param> values_;  // parallel to parameters
  int state_ = -1;
  float elapsed_ = 0.0f;
  float duration_ = 0.0f;
  Vec3 fromPos_{0.0f}, fromScale_{1.0f};
  Quat fromRot_{1, 0, 0, 0};
};

}  // namespace sr
