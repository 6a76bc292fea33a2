/*
 * Exercises LocalNotifications, a store of reminders kept in notifications.json, through a fixture
 * that replaces the clock, the process launcher and the data directory. A test schedules
 * reminders, moves the fake clock or builds a second service on the same directory, and reads the
 * list back, so that persistence is checked without real waiting. With the desktop switch on, the
 * recorded command lines show what would have gone to systemd-run and systemctl. Further tests
 * cover flag parsing, the listing text and the process-wide Notifications entry points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/services/notifications.h"

namespace sr {
namespace {

namespace fs = std::filesystem;

class NotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory carries the test's name, so two tests never read each other's file. Clearing
    // it here as well as in TearDown removes what an aborted run left behind.
    dir = fs::temp_directory_path() /
          ("sr_notify_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The lambdas capture this fixture by pointer, so a service built from these options must not
  // run them once the test object is gone. Desktop use is off by default, and tests that want it
  // switch it on in their own copy.
  NotificationOptions options() {
    NotificationOptions o;
    o.useDesktop = false;
    // Reads the member at each call instead of copying its value, so raising clock in a test also
    // moves time for services that already exist.
    o.clock = [this] { return clock; };
    o.launcher = ProcessLauncher{[this](const std::vector<std::string>& argv) {
                                   runs.push_back(argv);
                                   return 0;
                                 },
                                 [](const std::vector<std::string>&) { return false; }};
    return o;
  }

  static NotificationRequest reminder(std::string text) {
    return NotificationRequest{"Siren Route", std::move(text), true, SmallIcon::Star, {0.0f, 0.6f, 1.0f, 1.0f}};
  }

  fs::path dir;
  // Counted in whole seconds, the same unit as the delays: scheduling 86400 from here is expected
  // to give a dueAt of exactly clock + 86400.
  std::int64_t clock = 1'700'000'000;
  std::vector<std::vector<std::string>> runs;
};

TEST_F(NotificationsTest, ScheduledListedAfterARestartAndCancelled) {
  {
    // The inner scope destroys this service before the next one is built, so the second one can
    // know the reminders only from the file.
    LocalNotifications service(dir, options());
    int a = service.schedule(86400, reminder("New Vehicles Have Been Added! Go Check Out!"));
    int b = service.schedule(172800, reminder("Did You check out the New Levels!"));
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(service.pendingCount(), 2);
  }
  LocalNotifications again(dir, options());  // the next launch
  auto list = again.pending();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].request.title, "Siren Route");
  EXPECT_EQ(list[0].request.text, "New Vehicles Have Been Added! Go Check Out!");
  EXPECT_EQ(list[0].request.smallIcon, SmallIcon::Star);
  EXPECT_EQ(list[0].request.smallIconColor, (NotificationColor{0.0f, 0.6f, 1.0f, 1.0f}));
  EXPECT_TRUE(list[0].request.appIcon);
  EXPECT_EQ(list[0].dueAt, clock + 86400);
  EXPECT_EQ(list[1].dueAt, clock + 172800);
  // New ids never repeat old ones, across restarts too.
  int c = again.schedule(10, reminder("x"));
  // Comparing with the highest listed id shows that the id counter survives the restart. Starting
  // again from 1 would give two reminders the same id.
  EXPECT_GT(c, list[1].id);
  again.cancelAll();
  EXPECT_EQ(again.pendingCount(), 0);
  EXPECT_EQ(LocalNotifications(dir, options()).pendingCount(), 0) << "cancelling is kept too";
  EXPECT_TRUE(runs.empty()) << "desktop hand-over was off";
}

TEST_F(NotificationsTest, PastDueOnesAreGone) {
  LocalNotifications service(dir, options());
  service.schedule(60, reminder("soon"));
  service.schedule(3600, reminder("later"));
  // 61 seconds pass the 60 second reminder but not the 3600 second one, so one remains. The next
  // step brings the total to 3661, and the check then goes through a fresh service to cover expiry
  // while loading.
  clock += 61;
  EXPECT_EQ(service.pendingCount(), 1);
  clock += 3600;
  EXPECT_EQ(LocalNotifications(dir, options()).pendingCount(), 0);
}

TEST_F(NotificationsTest, BadDelaysAreRefused) {
  LocalNotifications service(dir, options());
  LogCapture log;
  // Negative, not-a-number and far too large delays each give -1, add nothing to the list and log
  // one line, hence the three lines expected below.
  for (double d : {-1.0, std::nan(""), 1e12}) EXPECT_EQ(service.schedule(d, reminder("x")), -1) << d;
  EXPECT_EQ(service.pendingCount(), 0);
  EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(NotificationsTest, ACorruptFileIsMovedAsideNotLost) {
  // SetUp leaves no directory behind, and an ofstream does not create one, so it has to exist
  // before the file is written.
  fs::create_directories(dir);
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the service reads it.
  std::ofstream(dir / "notifications.json") << "{ broken";
  LogCapture log;
  LocalNotifications service(dir, options());
  EXPECT_EQ(service.pendingCount(), 0);
  EXPECT_TRUE(fs::exists(dir / "notifications.json.corrupt"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  // Scheduling after the recovery and reading back through another service proves that the moved
  // file does not block new saves.
  service.schedule(5, reminder("fresh"));
  EXPECT_EQ(LocalNotifications(dir, options()).pendingCount(), 1);
}

TEST_F(NotificationsTest, EntriesWithWrongKindsOrNumbersBeyondRangeAreSkippedOneByOne) {
  fs::create_directories(dir);
  const std::int64_t due = clock + 600;
  const std::string d = std::to_string(due);
  // Ids 1 and 2 are kept, each with its faulty field reset. The other three are dropped:
  // 4294967297 is 2^32 + 1 and would become 1 in 32 bits, 2147483647 is the largest int and leaves
  // no next id, and the last dueAt does not fit a signed 64-bit number. The stored nextId is too
  // large for an int as well, so numbering resumes from the highest kept id, 2, and gives 3 at the
  // end.
  std::ofstream(dir / "notifications.json") << R"({"nextId": 99999999999, "pending": [
    {"id": 1, "dueAt": )" << d << R"(, "title": "kept", "smallIconColor": [1e300, 0, 0, 1]},
    {"id": 2, "dueAt": )" << d << R"(, "title": 5},
    {"id": 4294967297, "dueAt": )" << d << R"(, "title": "wraps to 1"},
    {"id": 2147483647, "dueAt": )" << d << R"(, "title": "would overflow the next id"},
    {"id": 3, "dueAt": 18446744073709551615, "title": "beyond 64 bits"}
  ]})";
  LogCapture log;
  LocalNotifications service(dir, options());
  auto list = service.pending();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].request.title, "kept");
  EXPECT_EQ(list[0].request.smallIconColor, (NotificationColor{}));  // the colour alone fell back
  EXPECT_EQ(list[1].request.title, "");                              // a title that is no text
  EXPECT_TRUE(log.contains((dir / "notifications.json").string() + ": 3 unreadable entries skipped"));
  EXPECT_EQ(service.schedule(5, reminder("next")), 3);
}

TEST_F(NotificationsTest, DesktopHandOverUsesArgumentVectorsAndCancelStopsTheTimers) {
  auto o = options();
  o.useDesktop = true;
  o.appIdentifier = "com.example.bus";
  o.appName = "Bus Game";
  // Both probes are replaced, so the result does not depend on whether the machine running the
  // test has a session bus or the tools.
  o.sessionBusAvailable = [] { return true; };
  o.toolAvailable = [](std::string_view) { return true; };
  LocalNotifications service(dir, o);
  ASSERT_TRUE(service.desktopActive());
  const std::string tricky = "Costs $5; \"quoted\" `rm -rf` & more";
  int id = service.schedule(90, NotificationRequest{"Siren Route", tricky, true, SmallIcon::Bell, {1, 0, 0, 1}});
  ASSERT_EQ(runs.size(), 1u);
  // A reference into runs, which a later push_back may invalidate. It is therefore used only
  // before cancelAll records the next command.
  const auto& argv = runs[0];
  ASSERT_GE(argv.size(), 4u);
  EXPECT_EQ(argv[0], "systemd-run");
  EXPECT_EQ(argv[1], "--user");
  EXPECT_NE(std::find(argv.begin(), argv.end(), "--on-active=90s"), argv.end());
  EXPECT_NE(std::find(argv.begin(), argv.end(), "--hint=string:x-small-icon:bell"), argv.end());
  EXPECT_NE(std::find(argv.begin(), argv.end(), "--app-name=Bus Game"), argv.end());
  // The colour channels 1, 0, 0, 1 are scaled to bytes and written as ff, 00, 00, ff, with alpha
  // last.
  EXPECT_NE(std::find(argv.begin(), argv.end(), "--hint=string:x-small-icon-color:#ff0000ff"), argv.end());
  // Title and text are one element each; only $ is doubled for the service manager.
  EXPECT_EQ(argv[argv.size() - 2], "Siren Route");
  EXPECT_EQ(argv.back(), "Costs $$5; \"quoted\" `rm -rf` & more");
  auto list = service.pending();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, id);
  // The dots of com.example.bus turn into underscores in the unit name. Calling rfind with
  // position 0 matches at the start alone, so this is a prefix test.
  EXPECT_EQ(list[0].desktopUnit.rfind("com_example_bus-notify-", 0), 0u) << list[0].desktopUnit;
  EXPECT_EQ(list[0].request.text, tricky) << "our own list keeps the text as given";

  service.cancelAll();
  ASSERT_EQ(runs.size(), 2u);
  // list was copied before cancelAll, so the unit name is still at hand. What gets stopped is the
  // unit's timer, which keeps the delayed command from firing.
  EXPECT_EQ(runs[1], (std::vector<std::string>{"systemctl", "--user", "stop", list[0].desktopUnit + ".timer"}));
}

// Takes away one requirement at a time: first the bus while the tools are present, then a single
// tool while the bus is present. Either gap alone must turn the desktop path off.
TEST_F(NotificationsTest, DesktopNeedsASessionBusAndTheTools) {
  auto o = options();
  o.useDesktop = true;
  o.sessionBusAvailable = [] { return false; };
  o.toolAvailable = [](std::string_view) { return true; };
  EXPECT_FALSE(LocalNotifications(dir, o).desktopActive());
  o.sessionBusAvailable = [] { return true; };
  o.toolAvailable = [](std::string_view tool) { return tool != "notify-send"; };
  EXPECT_FALSE(LocalNotifications(dir, o).desktopActive());
}

TEST_F(NotificationsTest, ARefusedHandOverStillKeepsItInTheGame) {
  auto o = options();
  o.useDesktop = true;
  o.sessionBusAvailable = [] { return true; };
  o.toolAvailable = [](std::string_view) { return true; };
  // A non-zero exit status stands for a refused command. The reminder then stays in the list with
  // an empty unit name, and one line is logged.
  o.launcher.run = [](const std::vector<std::string>&) { return 1; };
  LogCapture log;
  LocalNotifications service(dir, o);
  service.schedule(30, reminder("x"));
  ASSERT_EQ(service.pendingCount(), 1);
  EXPECT_TRUE(service.pending()[0].desktopUnit.empty());
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(NotificationsTest, ListingText) {
  LocalNotifications service(dir, options());
  EXPECT_EQ(describeNotifications(service.pending(), clock), "No pending notifications.\n");
  // 3661 is 3600 + 60 + 1, so hours, minutes and seconds all appear in the text as 1.
  service.schedule(3661, reminder("Did You check out the New Levels!"));
  auto text = describeNotifications(service.pending(), clock);
  EXPECT_NE(text.find("1 pending notification:"), std::string::npos) << text;
  EXPECT_NE(text.find("in 1h 1m 1s: \"Siren Route\" - \"Did You check out the New Levels!\""), std::string::npos)
      << text;
}

TEST(NotificationFlags, DesktopSwitch) {
  NotificationOptions o;
  EXPECT_EQ(applyNotificationFlag("--desktop-notifications=off", o).status, FlagParse::Status::Applied);
  EXPECT_FALSE(o.useDesktop);
  EXPECT_EQ(applyNotificationFlag("--desktop-notifications=on", o).status, FlagParse::Status::Applied);
  EXPECT_TRUE(o.useDesktop);
  // An unknown value or a missing one is Invalid because the flag's name was recognised. A
  // different name gives NotMine, which lets a caller offer the argument to another parser.
  EXPECT_EQ(applyNotificationFlag("--desktop-notifications=maybe", o).status, FlagParse::Status::Invalid);
  EXPECT_EQ(applyNotificationFlag("--desktop-notifications", o).status, FlagParse::Status::Invalid);
  EXPECT_EQ(applyNotificationFlag("--notifications", o).status, FlagParse::Status::NotMine);
}

TEST_F(NotificationsTest, StaticEntryPoints) {
  // The installed service is process-wide, so the test first clears whatever is there. It
  // uninstalls again at the end because the service's callbacks point into this fixture.
  Notifications::uninstall();
  EXPECT_EQ(Notifications::schedule(5, reminder("x")), -1);
  Notifications::install(std::make_shared<LocalNotifications>(dir, options()));
  EXPECT_GT(Notifications::schedule(5, reminder("x")), 0);
  EXPECT_EQ(Notifications::pendingCount(), 1);
  Notifications::cancelAll();
  EXPECT_EQ(Notifications::pendingCount(), 0);
  Notifications::uninstall();
}

}  // namespace
}  // namespace sr
