#include "game/notifications/register.h"

namespace sr::game {

void registerNotificationsComponents(Registry& registry) {
  registry.registerModule("notifications", [](Registry& r) {
    (void)r;
  });
}

}  // namespace sr::game
