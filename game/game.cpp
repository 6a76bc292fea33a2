/*
 * Gathers what the subsystems offer the engine (types, clip recipes and scenario hooks) behind
 * three functions that forward to them and keep no state.
 */
#include "game/game.h"

#include "game/ads/register.h"
#include "game/audio/clips/sound_recipes.h"
#include "game/audio/register.h"
#include "game/core/register.h"
#include "game/frontend/register.h"
#include "game/gameplay/register.h"
#include "game/gameplay/scenario_hooks.h"
#include "game/garage/register.h"
#include "game/notifications/register.h"
#include "game/visuals/register.h"

namespace sr::game {

void registerGameTypes(Registry& registry) {
  registerCoreComponents(registry);
  registerGameplayComponents(registry);
  registerFrontendComponents(registry);
  registerGarageComponents(registry);
  registerAdsComponents(registry);
  registerAudioComponents(registry);
  registerVisualsComponents(registry);
  registerNotificationsComponents(registry);
}

std::vector<ClipRecipe> gameClips() { return gameClipRecipes(); }

// The caller's hooks object is passed straight on, so the entries are added to it in place and
// nothing is returned.
void addScenarioHooks(scenario::Hooks& hooks) { addGameplayScenarioHooks(hooks); }

}  // namespace sr::game
