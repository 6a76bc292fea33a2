#include "game/gameplay/register.h"

#include "game/gameplay/BackOnTheRoad.h"
#include "game/gameplay/BestTimes.h"
#include "game/gameplay/BusAnimation.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/GameplayKeys.h"
#include "game/gameplay/GameplayScreens.h"
#include "game/gameplay/Guidance.h"
#include "game/gameplay/HornHandler.h"
#include "game/gameplay/ImpactFeedback.h"
#include "game/gameplay/LevelInfo.h"
#include "game/gameplay/LevelTriggers.h"
#include "game/gameplay/Minimap.h"
#include "game/gameplay/PoliceBusAnimation.h"
#include "game/gameplay/PoliceSiren.h"
#include "game/gameplay/Timer.h"

namespace sr::game {

void registerGameplayComponents(Registry& registry) {
  registry.registerModule("gameplay", [](Registry& r) {
    r.defineEnum<PLAYER_VEHICLE>();
    r.add<GameController>("GameController");
    r.add<Timer>("Timer");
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
    r.add<Guidance>("Guidance");
    r.add<BackOnTheRoad>("BackOnTheRoad");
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
