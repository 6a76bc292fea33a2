#pragma once
// The trigger volumes and hazards a level is built from. Each reacts to the
// tag of what touches it and reports to the level controller.
//   "PlayerCar"       the player vehicle's colliders
//   "PlayerCollider"  what the goal and the get-in volume expect (the on-foot
//                     character, or the vehicle's goal sensor)
//   "Ground", "lb_groundTarget"  ground surfaces
//   "GroundCollider"  failure zones and ground pieces
#include <vector>

#include "engine/core/reflect.h"
#include "engine/physics/collider.h"
#include "engine/physics/motion.h"

namespace sr::game {

class GameController;

// A route: passing one shows the next; the last completes the level 1 s later.
class checkPoint : public Component {
 public:
  void onFirstFrame() override { flag = true; }
  void onTriggerEnter(Collider& other) override;
  void GameComplete();
  static void bind(Binder<checkPoint>& b);

 private:
  Ref<SceneObject> nextCheckPoint;  // scene data; empty on the last one
  bool flag = false;
};

// A checkpoint that also drops its stones when passed.
class StonesScript : public Component {
 public:
  void onFirstFrame() override { flag = true; }
  void onTriggerEnter(Collider& other) override;
  void gameComplete();
  static void bind(Binder<StonesScript>& b);

 private:
  std::vector<Ref<SceneObject>> stones;  // scene data; activated when passed
  Ref<SceneObject> nextCP;               // scene data; empty on the last gate
  bool flag = false;
};

class Collectible : public Component {
 public:
  int total = 0;  // collectibles needed to complete the level
  // Shared by every collectible; the level controller zeroes it on each scene load.
  static inline int collected = 0;

  void onCreated() override;
  void onFirstFrame() override;
  void onTriggerEnter(Collider& other) override;
  void LevelComplete();
  static void bind(Binder<Collectible>& b);

 private:
  void showCount();
  Ref<GameController> gController;
};

// An extra-time gate: removes itself on any entry, gives time only to the player's vehicle.
class IncreaseTimer : public Component {
 public:
  float TimetoIncrease = 0.0f;
  void onFirstFrame() override;
  void onTriggerEnter(Collider& other) override;
  static void bind(Binder<IncreaseTimer>& b);

 private:
  Ref<GameController> GPcontroller;
};

// The goal.
class LevelCompleteonTrigger : public Component {
 public:
  void onFirstFrame() override;
  void onTriggerEnter(Collider& other) override;
  static void bind(Binder<LevelCompleteonTrigger>& b);

 private:
  Ref<GameController> GPController;
};

// On the vehicle: touching the ground with the body, or entering a failure
// zone, fails the level (not in free mode).
class LevelFailonGround : public Component {
 public:
  void onFirstFrame() override;
  void onCollisionEnter(const Collision& collision) override;
  void onTriggerEnter(Collider& other) override;
  void LevelFail();
  static void bind(Binder<LevelFailonGround>& b);

 private:
  Ref<GameController> GPController;
};

// A ground piece: colliding with another "GroundCollider" fails the level 1.5 s later.
class GroundCollider : public Component {
 public:
  void onCollisionEnter(const Collision& collision) override;
  void GameOver();
  static void bind(Binder<GroundCollider>& b);
};

// An animal walking its path; hit by the vehicle it dies, the vehicle stops
// and the level fails 2 s later.
class sheepScript : public Component {
 public:
  void onCollisionEnter(const Collision& collision) override;
  void GameOver();
  static void bind(Binder<sheepScript>& b);
};

// A pick-up: the key-hit sound, then it hides itself.
class ObjectsDisablerAferPlayerCollision : public Component {
 public:
  void onFirstFrame() override;
  void onTriggerEnter(Collider& other) override;
  static void bind(Binder<ObjectsDisablerAferPlayerCollision>& b);

 private:
  Ref<GameController> GPController;
};

// Opens its barrier while anything is inside the volume, closes it when something leaves.
class BarrierController : public Component {
 public:
  Ref<Animator> Barrier;
  void onTriggerEnter(Collider& other) override;
  void onTriggerStay(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  static void bind(Binder<BarrierController>& b);
};

// Near the parked vehicle: shows the get-in button while the character is inside.
class DetectTheCarandBtn : public Component {
 public:
  Ref<SceneObject> GoInsidertheCarBtn;
  void onFirstFrame() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  static void bind(Binder<DetectTheCarandBtn>& b);
};

}  // namespace sr::game
