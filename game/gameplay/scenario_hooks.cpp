#include "game/gameplay/scenario_hooks.h"

#include "game/gameplay/GameController.h"
#include "game/gameplay/level_route.h"

namespace sr::game {

namespace {
// The vehicle the level hands the player, while a level is running.
SceneObject* levelVehicle() {
  GameController* gc = GameController::Instance.tryGet();
  return gc ? gc->vehicle() : nullptr;
}
}  // namespace

void addGameplayScenarioHooks(scenario::Hooks& hooks) {
  hooks.playerVehicle = levelVehicle;
  hooks.route = [](std::string& error) {
    SceneObject* car = levelVehicle();
    return levelRoute(car ? car->position() : Vec3(0.0f), error);
  };
}

}  // namespace sr::game
