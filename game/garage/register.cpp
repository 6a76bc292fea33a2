#include "game/garage/register.h"

namespace sr::game {

void registerGarageComponents(Registry& registry) {
  registry.registerModule("garage", [](Registry& r) {
    (void)r;
  });
}

}  // namespace sr::game
