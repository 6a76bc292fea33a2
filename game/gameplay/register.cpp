#include "game/gameplay/register.h"

#include "game/gameplay/BusAnimation.h"
#include "game/gameplay/HornHandler.h"
#include "game/gameplay/PoliceBusAnimation.h"
#include "game/gameplay/PoliceSiren.h"

namespace sr::game {

void registerGameplayComponents(Registry& registry) {
  registry.registerModule("gameplay", [](Registry& r) {
    (void)r;
    // Police effects and intro animations.
    r.add<PoliceSiren>("PoliceSiren");
    r.add<HornHandler>("HornHandler");
    r.add<BusAnimation>("BusAnimation");
    r.add<PoliceBusAnimation>("PoliceBusAnimation");
  });
}

}  // namespace sr::game
