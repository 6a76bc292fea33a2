#include "game/frontend/register.h"

#include "game/frontend/GameSettings.h"
#include "game/frontend/LoadingManager.h"
#include "game/frontend/SplashHandler.h"

namespace sr::game {

void registerFrontendComponents(Registry& registry) {
  registry.registerModule("frontend", [](Registry& r) {
    r.add<SplashHandler>("SplashHandler");
    r.add<LoadingManager>("LoadingManager");
    r.add<GameSettings>("GameSettings");
  });
}

}  // namespace sr::game
