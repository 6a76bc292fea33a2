#pragma once
// Two local reminders, a day and two days after the player last left or came
// back to the app: scheduled on every pause and every resume, and every
// pending one cancelled when the component starts (a fresh launch). It lives
// in a scene loaded once per run; it has no duplicate guard of its own.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace sr::game {

class PushNotification : public Component {
 public:
  static constexpr std::int32_t kFirstDelay = 86400;    // 24 h
  static constexpr std::int32_t kSecondDelay = 172800;  // 48 h
  static constexpr const char* kFirstText = "New Vehicles Have Been Added! Go Check Out!";
  static constexpr const char* kSecondText = "Did You check out the New Levels!";

  // Posts one notification after secondsDelay, with the app icon, the star
  // small icon and its blue colour; the service's identifier is not kept.
  void ScheduleNormalNotif(std::int32_t secondsDelay, const std::string& title, const std::string& body);

  void onFirstFrame() override;
  void onAppPause(bool paused) override;

  static void bind(Binder<PushNotification>& b);

 private:
  void CancelAllNotif();
  void scheduleReminders();
};

}  // namespace sr::game
