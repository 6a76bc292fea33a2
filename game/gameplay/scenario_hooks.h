#pragma once
// What gameplay tells the scenario runner: which vehicle is the player's and
// the running level's route, for the word `autodrive`.
#include "engine/scenario/scenario.h"

namespace sr::game {

void addGameplayScenarioHooks(scenario::Hooks& hooks);

}  // namespace sr::game
