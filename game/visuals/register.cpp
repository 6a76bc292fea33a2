#include "game/visuals/register.h"

namespace sr::game {

void registerVisualsComponents(Registry& registry) {
  registry.registerModule("visuals", [](Registry& r) {
    (void)r;
  });
}

}  // namespace sr::game
