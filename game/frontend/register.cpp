#include "game/frontend/register.h"

namespace sr::game {

void registerFrontendComponents(Registry& registry) {
  registry.registerModule("frontend", [](Registry& r) {
    (void)r;
  });
}

}  // namespace sr::game
