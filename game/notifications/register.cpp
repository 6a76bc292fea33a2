/*
 * Registers the push notification component with the engine as the one type of the "notifications"
 * module.
 */
#include "game/notifications/register.h"

#include "game/notifications/PushNotification.h"

namespace sr::game {

void registerNotificationsComponents(Registry& registry) {
  registry.registerModule("notifications", [](Registry& r) { r.add<PushNotification>("PushNotification"); });
}

}  // namespace sr::game
