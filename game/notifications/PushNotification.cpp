/*
 * Drives the local reminders from the app's life cycle: the first frame clears what is pending,
 * and each pause or resume schedules both through ScheduleNormalNotif.
 */
#include "game/notifications/PushNotification.h"

#include "engine/core/world.h"
#include "engine/services/device.h"
#include "engine/services/notifications.h"

namespace sr::game {

void PushNotification::bind(Binder<PushNotification>&) {}

void PushNotification::ScheduleNormalNotif(std::int32_t secondsDelay, const std::string& title,
                                           const std::string& body) {
  NotificationRequest request;
  request.title = title;
  request.text = body;
  request.appIcon = true;
  request.smallIcon = SmallIcon::Star;
  request.smallIconColor = NotificationColor{0.0f, 0.6f, 1.0f, 1.0f};
  Notifications::schedule(secondsDelay, request);
}

void PushNotification::CancelAllNotif() { Notifications::cancelAll(); }

void PushNotification::onFirstFrame() {
  // The object has to outlive its scene, or the pause callback that schedules the reminders would
  // be lost at the next scene change.
  world().keepAcrossScenes(&object());
  CancelAllNotif();
}

// Leaving and coming back are handled alike.
void PushNotification::onAppPause(bool) { scheduleReminders(); }

void PushNotification::scheduleReminders() {
  // Both reminders carry the product name as their title and differ only in delay and text.
  const std::string title = Device::productName();
  ScheduleNormalNotif(kFirstDelay, title, kFirstText);
  ScheduleNormalNotif(kSecondDelay, title, kSecondText);
}

}  // namespace sr::game
