#include "game/gameplay/register.h"

namespace sr::game {

void registerGameplayComponents(Registry& registry) {
  registry.registerModule("gameplay", [](Registry& r) {
    (void)r;
  });
}

}  // namespace sr::game
