/*
 * Connects the gameplay code to the rest of the program at start-up. It hands over reset functions
 * for state that outlives a scene, gives the ads code a way to find the pacing timer, and lists
 * the gameplay types for the registry. The type list sits in a module callback, while the other
 * hooks are set directly when the function runs.
 */
#include "game/gameplay/register.h"

#include "engine/physics/vehicle.h"
#include "game/ads/PacingTimer.h"
#include "game/core/process_state.h"
#include "game/gameplay/AddedLevelsPage.h"
#include "game/gameplay/BackOnTheRoad.h"
#include "game/gameplay/BestTimes.h"
#include "game/gameplay/BusAnimation.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/GameplayKeys.h"
#include "game/gameplay/GameplayScreens.h"
#include "game/gameplay/GhostRace.h"
#include "game/gameplay/Guidance.h"
#include "game/gameplay/HornHandler.h"
#include "game/gameplay/ImpactFeedback.h"
#include "game/gameplay/LevelInfo.h"
#include "game/gameplay/Traffic.h"
#include "game/gameplay/LevelTriggers.h"
#include "game/gameplay/Minimap.h"
#include "game/gameplay/PoliceBusAnimation.h"
#include "game/gameplay/PoliceSiren.h"
#include "game/gameplay/Timer.h"
#include "game/gameplay/UserLevelRun.h"

namespace sr::game {

void registerGameplayComponents(Registry& registry) {
  // Each run starts with nothing collected; the gameplay scene's load clears it too.
  process_state::add(&Collectible::collected, [] { Collectible::collected = 0; });
  // The on-screen control scheme is the physics package's, shared by the process.
  process_state::add(&DrivingSettings::instance(), [] { DrivingSettings::instance() = DrivingSettings{}; });
  // The ads library drives the level controller's pacing timer without knowing the controller.
  setPacingTimerFinder([]() -> AdvirtismentTimer* {
    // The controller is looked up on every call instead of being captured, because it may be
    // absent or replaced. The pointer returned leads into the controller itself, so it is good
    // only while that controller lives.
    GameController* controller = GameController::Instance.tryGet();
    return controller ? &controller->advirtismentTimer : nullptr;
  });
  // Captures nothing and works on the registry it is given, so it does not depend on this
  // function's arguments still being alive.
  registry.registerModule("gameplay", [](Registry& r) {
    r.defineEnum<PLAYER_VEHICLE>();
    // The string is the name the type is registered under. In each entry it equals the class name,
    // odd spellings included, but it is a separate literal: renaming a class does not change it.
    r.add<GameController>("GameController");
    r.add<Timer>("Timer");
    // levelRoute searches for this type and the four after it, and reads the gates' links through
    // their registered field names.
    r.add<checkPoint>("checkPoint");
    r.add<StonesScript>("StonesScript");
    r.add<Collectible>("Collectible");
    r.add<IncreaseTimer>("IncreaseTimer");
    r.add<LevelCompleteonTrigger>("LevelCompleteonTrigger");
    r.add<LevelFailonGround>("LevelFailonGround");
    r.add<GroundCollider>("GroundCollider");
    r.add<sheepScript>("sheepScript");
    r.add<ObjectsDisablerAferPlayerCollision>("ObjectsDisablerAferPlayerCollision");
    r.add<BarrierController>("BarrierController");
    r.add<DetectTheCarandBtn>("DetectTheCarandBtn");
    r.add<GamePlayButtonHandler>("GamePlayButtonHandler");
    r.add<ObjectiveScreenDisabler>("ObjectiveScreenDisabler");
    r.add<GameplayKeyDisabler>("GameplayKeyDisabler");
    r.add<GamePlayRateUsHandler>("GamePlayRateUsHandler");
    r.add<GameplayKeys>("GameplayKeys");
    r.add<FadeInandFadeOut>("FadeInandFadeOut");
    r.add<BlackoutImageHandler>("BlackoutImageHandler");
    r.add<DemoPathShowing>("DemoPathShowing");
    r.add<BestTimeTracker>("BestTimeTracker");
    r.add<LevelBestTimeLabels>("LevelBestTimeLabels");
    r.add<GhostRace>("GhostRace");
    r.add<GhostSetting>("GhostSetting");
    r.add<UserLevelRun>("UserLevelRun");
    r.add<AddedLevelsPage>("AddedLevelsPage");
    r.add<Guidance>("Guidance");
    r.add<BackOnTheRoad>("BackOnTheRoad");
    r.defineEnum<TrafficState>();
    r.add<Traffic>("Traffic");
    r.add<TrafficCar>("TrafficCar");
    r.add<LevelTraffic>("LevelTraffic");
    r.add<Minimap>("Minimap");
    r.add<MinimapSetting>("MinimapSetting");
    // Police effects and intro animations.
    r.add<PoliceSiren>("PoliceSiren");
    r.add<HornHandler>("HornHandler");
    r.add<ImpactFeedback>("ImpactFeedback");
    r.add<BusAnimation>("BusAnimation");
    r.add<PoliceBusAnimation>("PoliceBusAnimation");
  });
}

}  // namespace sr::game
