// The two reminders: scheduled on every pause and resume, cancelled at start.
#include <filesystem>

#include "engine/services/device.h"
#include "engine/services/notifications.h"
#include "game/notifications/PushNotification.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

namespace fs = std::filesystem;

// Keeps the service's folder, a hand-driven clock and the installed service together, so a test
// can replay several launches of the app against the same saved data.
struct Reminders : GameWorld {
  fs::path dir;
  std::int64_t clock = 1'800'000'000;
  std::shared_ptr<LocalNotifications> service;

  Reminders() {
    // The folder carries the test's name, so tests do not share saved reminders, and it is emptied
    // first in case an interrupted run left something behind.
    dir = fs::temp_directory_path() /
          ("sr_reminders_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    launchService();
  }
  ~Reminders() override {
    // The installed service and the device settings are global, so both are put back here, or the
    // next test would start with them.
    Notifications::uninstall();
    Device::reset();
    fs::remove_all(dir);
  }
  // A new service on the same folder, as the next launch of the app has.
  void launchService() {
    NotificationOptions o;
    o.useDesktop = false;
    // The clock is read through the fixture at each call, so changing the member moves time for a
    // running service. The service must not be used after the fixture is gone.
    o.clock = [this] { return clock; };
    service = std::make_shared<LocalNotifications>(dir, o);
    Notifications::install(service);
  }
  void launchGame() {
    ASSERT_TRUE(loadText("Splash", R"({"scene": "Splash", "objects": [{"name": "Reminders", "components": [
        {"type": "PushNotification"}]}]})"));
    frames(1);
  }
};

TEST_F(Reminders, LeavingAndComingBackSchedulesFourThatTheNextLaunchCancels) {
  DeviceSettings device;
  device.productName = "Bus Patrol Test";
  Device::configure(device);
  // Something has to be pending beforehand, or the zero after start-up would prove nothing.
  service->schedule(500, NotificationRequest{"old", "left from before", true, SmallIcon::Bell, {}});
  launchGame();
  EXPECT_EQ(service->pendingCount(), 0) << "start-up cancels what was pending";
  // Leaving schedules both reminders and coming back schedules both again, which makes the four
  // expected below.
  world.setAppPaused(true);
  frames(1);
  world.setAppPaused(false);
  frames(1);
  const auto list = service->pending();
  ASSERT_EQ(list.size(), 4u);
  int firstKind = 0;
  for (const PendingNotification& n : list) {
    EXPECT_EQ(n.request.title, "Bus Patrol Test");
    EXPECT_TRUE(n.request.appIcon);
    EXPECT_EQ(n.request.smallIcon, SmallIcon::Star);
    EXPECT_EQ(n.request.smallIconColor, (NotificationColor{0.0f, 0.6f, 1.0f, 1.0f}));
    const bool first = n.request.text == "New Vehicles Have Been Added! Go Check Out!";
    EXPECT_TRUE(first || n.request.text == "Did You check out the New Levels!") << n.request.text;
    // The clock stands still during the test, so due times can be compared exactly: 86400 seconds
    // is one day and 172800 is two.
    EXPECT_EQ(n.dueAt, clock + (first ? 86400 : 172800));
    firstKind += first ? 1 : 0;
  }
  EXPECT_EQ(firstKind, 2);
  // The component persists across scene loads.
  ASSERT_TRUE(loadText("Menu", R"({"scene": "Menu", "objects": []})"));
  frames(1);
  EXPECT_NE(world.find<game::PushNotification>(), nullptr);
  // The next launch, before any of them is due.
  clock += 3600;
  launchService();
  EXPECT_EQ(service->pendingCount(), 4) << "kept across the restart";
  launchGame();  // a fresh copy of the component starts
  EXPECT_EQ(service->pendingCount(), 0);
}

TEST_F(Reminders, WithoutAServiceTheGameGoesOnWithAnErrorLine) {
  DeviceSettings identity;
  identity.productName = "Siren Route";
  Device::configure(identity);
  // The fixture still holds its own pointer to the service; what becomes empty is the global place
  // where the game looks it up.
  Notifications::uninstall();
  DeviceSettings device;
  device.productName = "Siren Route";
  Device::configure(device);
  launchGame();
  world.setAppPaused(true);
  frames(1);
  // Two lines because a single pause tries both reminders and each attempt reports its own
  // failure.
  EXPECT_EQ(logCount("Notification service is not installed; \"Siren Route\" not scheduled"), 2);
}

}  // namespace
}  // namespace sr::test
