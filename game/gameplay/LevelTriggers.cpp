/*
 * Turns physics contacts into level outcomes: a component reacts to what touched it, does its
 * local effect, then reports success, failure or extra time to the GameController. Delayed
 * outcomes go through invoke, with a name that the class's bind also registers as an operation, so
 * the two strings must stay equal. Some components look the controller up as they start and keep
 * the reference; others ask GameController::Instance when they report.
 */
#include "game/gameplay/LevelTriggers.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/audio/SoundAndMusicController.h"
#include "game/core/prefs_keys.h"
#include "game/gameplay/GameController.h"
#include "game/frontend/Managers.h"
#include "game/gameplay/GhostRace.h"

namespace sr::game {
namespace {

bool tagged(const Collider& c, std::string_view tag) { return c.object().compareTag(tag); }
// A collision may carry no object, which counts as not tagged; the Collider overload gets its
// object by reference and needs no such check.
bool tagged(const Collision& c, std::string_view tag) { return c.object && c.object->compareTag(tag); }

GameController* findController(World& world) { return world.find<GameController>(true); }

bool freeMode() { return keys::FreeMode.get() == 1; }

void complete() {
  // Looks at Instance when the delayed call fires, not when the gate was passed; with no
  // controller by then, nothing is reported.
  if (GameController::Instance) GameController::Instance->LevelCompleted();
}

void fail() {
  if (GameController::Instance) GameController::Instance->levelFailed();
}

}  // namespace

// --- checkpoint route ---

void checkPoint::onTriggerEnter(Collider& other) {
  if (!tagged(other, "PlayerCar") || !flag) return;
  // Cleared before anything else, so a second collider of the same vehicle cannot count this gate
  // twice; onFirstFrame raises it.
  flag = false;
  GhostRace::CheckpointPassed();
  if (nextCheckPoint) {
    nextCheckPoint->setActive(true);
    world().destroy(&object());
  } else {
    // The last gate is deactivated rather than destroyed, because the call due in 1 s belongs to
    // this component.
    object().setActive(false);
    invoke("GameComplete", 1.0);
  }
}

void checkPoint::GameComplete() { complete(); }

void checkPoint::bind(Binder<checkPoint>& b) {
  b.field("nextCheckPoint", &checkPoint::nextCheckPoint).readOnly("flag", &checkPoint::flag);
  b.op("GameComplete", &checkPoint::GameComplete);
}

void StonesScript::onTriggerEnter(Collider& other) {
  if (!tagged(other, "PlayerCar") || !flag) return;
  flag = false;
  GhostRace::CheckpointPassed();
  for (const auto& stone : stones) {
    // An empty entry in the scene's list is skipped, and the stones appear whether or not another
    // gate follows.
    if (stone) stone->setActive(true);
  }
  if (nextCP) {
    nextCP->setActive(true);
    world().destroy(&object());
  } else {
    object().setActive(false);
    invoke("gameComplete", 1.0);
  }
}

void StonesScript::gameComplete() { complete(); }

void StonesScript::bind(Binder<StonesScript>& b) {
  b.field("stones", &StonesScript::stones).field("nextCP", &StonesScript::nextCP).readOnly("flag", &StonesScript::flag);
  b.op("gameComplete", &StonesScript::gameComplete);
}

// --- collectibles ---

void Collectible::onCreated() { gController.reset(findController(world())); }

void Collectible::showCount() {
  // With collected 2 and total 5 this shows "2 / 5"; without a controller or its text the count
  // still runs, only unshown.
  if (gController && gController->CollectibleText) {
    gController->CollectibleText->text = std::to_string(collected) + " / " + std::to_string(total);
  }
}

void Collectible::onFirstFrame() { showCount(); }

void Collectible::onTriggerEnter(Collider& other) {
  if (!tagged(other, "PlayerCar")) return;
  ++collected;
  showCount();
  GhostRace::CheckpointPassed();
  if (gController) gController->CheckpointSound();
  // Tested after the increment, the equality holds at one count: with total 3, the third pick-up
  // schedules the completion 0.5 s later. A total of 0 is not matched, as collected is at least 1
  // here.
  if (total == collected) invoke("LevelComplete", 0.5);
}

void Collectible::LevelComplete() {
  if (gController) gController->LevelCompleted();
}

void Collectible::bind(Binder<Collectible>& b) {
  b.field("total", &Collectible::total).readOnly("gController", &Collectible::gController);
  b.op("LevelComplete", &Collectible::LevelComplete);
}

// --- extra time, goal ---

void IncreaseTimer::onFirstFrame() { GPcontroller.reset(findController(world())); }

void IncreaseTimer::onTriggerEnter(Collider& other) {
  if (tagged(other, "PlayerCar") && GPcontroller) GPcontroller->increasetimeoncheck(TimetoIncrease);
  object().setActive(false);
}

void IncreaseTimer::bind(Binder<IncreaseTimer>& b) {
  b.field("TimetoIncrease", &IncreaseTimer::TimetoIncrease).readOnly("GPcontroller", &IncreaseTimer::GPcontroller);
}

void LevelCompleteonTrigger::onFirstFrame() { GPController.reset(findController(world())); }

void LevelCompleteonTrigger::onTriggerEnter(Collider& other) {
  if (tagged(other, "PlayerCollider") && GPController) GPController->LevelCompleted();
}

void LevelCompleteonTrigger::bind(Binder<LevelCompleteonTrigger>& b) {
  b.readOnly("GPController", &LevelCompleteonTrigger::GPController);
}

// --- hazards ---

void LevelFailonGround::onFirstFrame() { GPController.reset(findController(world())); }

void LevelFailonGround::onCollisionEnter(const Collision& collision) {
  // Contact with the ground fails the level at once, while the trigger below waits 1 s. Free mode
  // is tested at the contact, so LevelFail does not ask again.
  if (!(tagged(collision, "Ground") || tagged(collision, "lb_groundTarget")) || freeMode()) return;
  Log::error("Level Is failed after collision");
  if (GPController) GPController->levelFailed();
}

void LevelFailonGround::onTriggerEnter(Collider& other) {
  if (!tagged(other, "GroundCollider") || freeMode()) return;
  Log::error("Level Is failed after triggered");
  invoke("LevelFail", 1.0);
}

void LevelFailonGround::LevelFail() {
  if (GPController) GPController->levelFailed();
}

void LevelFailonGround::bind(Binder<LevelFailonGround>& b) {
  b.readOnly("GPController", &LevelFailonGround::GPController);
  b.op("LevelFail", &LevelFailonGround::LevelFail);
}

void GroundCollider::onCollisionEnter(const Collision& collision) {
  // Reads the tag from the collider that was hit, not from collision.object as the tagged helper
  // does.
  if (!collision.collider || !collision.collider->object().compareTag("GroundCollider")) return;
  Log::error("Ground Collided");
  invoke("GameOver", 1.5);
}

void GroundCollider::GameOver() { fail(); }

void GroundCollider::bind(Binder<GroundCollider>& b) { b.op("GameOver", &GroundCollider::GameOver); }

void sheepScript::onCollisionEnter(const Collision& collision) {
  if (!tagged(collision, "PlayerCar")) return;
  // The walker and the animator are both optional; an animal without them still fails the level.
  if (auto* walker = getComponent<WaypointFollower>()) walker->Stop();
  if (auto* animator = getComponent<Animator>()) animator->setBool("isDead", true);
  invoke("GameOver", 2.0);
  // Takes the vehicle's speed away once, at the impact; nothing here holds it still during the 2 s
  // before GameOver.
  if (collision.body) collision.body->setVelocity(Vec3(0.0f));
}

void sheepScript::GameOver() { fail(); }

void sheepScript::bind(Binder<sheepScript>& b) { b.op("GameOver", &sheepScript::GameOver); }

// --- pick-ups, barriers, get-in volume ---

void ObjectsDisablerAferPlayerCollision::onFirstFrame() { GPController.reset(findController(world())); }

void ObjectsDisablerAferPlayerCollision::onTriggerEnter(Collider& other) {
  if (!tagged(other, "PlayerCar")) return;
  if (auto* m = managers::music()) m->PlayKeyHitSound();
  object().setActive(false);
}

void ObjectsDisablerAferPlayerCollision::bind(Binder<ObjectsDisablerAferPlayerCollision>& b) {
  b.readOnly("GPController", &ObjectsDisablerAferPlayerCollision::GPController);
}

void BarrierController::onTriggerEnter(Collider&) {
  if (Barrier) Barrier->setTrigger("Open");
}

void BarrierController::onTriggerStay(Collider&) {
  // Asking again while something stays inside undoes an early close: if two colliders are in the
  // volume and one leaves, onTriggerExit sends "Close", and the next stay call for the other sends
  // "Open".
  if (Barrier) Barrier->setTrigger("Open");
}

void BarrierController::onTriggerExit(Collider&) {
  if (Barrier) Barrier->setTrigger("Close");
}

void BarrierController::bind(Binder<BarrierController>& b) { b.field("Barrier", &BarrierController::Barrier); }

void DetectTheCarandBtn::onFirstFrame() {
  // The button starts hidden, whatever state the scene saved it in, until the character enters.
  if (GoInsidertheCarBtn) GoInsidertheCarBtn->setActive(false);
}

void DetectTheCarandBtn::onTriggerEnter(Collider& other) {
  if (tagged(other, "PlayerCollider") && GoInsidertheCarBtn) GoInsidertheCarBtn->setActive(true);
}

void DetectTheCarandBtn::onTriggerExit(Collider& other) {
  if (tagged(other, "PlayerCollider") && GoInsidertheCarBtn) GoInsidertheCarBtn->setActive(false);
}

void DetectTheCarandBtn::bind(Binder<DetectTheCarandBtn>& b) {
  b.field("GoInsidertheCarBtn", &DetectTheCarandBtn::GoInsidertheCarBtn);
}

}  // namespace sr::game
