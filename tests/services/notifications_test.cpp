/*
 * Checks a service that keeps scheduled reminders in a JSON file and can also hand them to the
 * desktop as systemd timers. Each test gives it a directory, a clock it moves by hand and a
 * launcher that records commands instead of running them. A restart is played by building another
 * LocalNotifications on the same directory, so whatever the new one lists was read from disk.
 * Desktop tests read the recorded commands, either directly or by replaying them through
 * DesktopTimers to see which timers would still stand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/log.h"
#include "engine/services/notifications.h"

namespace sr {
namespace {

namespace fs = std::filesystem;

// Gives each test its own directory, named after the test. SetUp removes it without creating it:
// the service makes it when needed, and tests that plant a file first create it themselves.
class NotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("sr_notify_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The lambdas refer to the fixture, so adding to clock moves time for services that already
  // exist, and all of them record into the same runs. Desktop hand-over is off here, and run
  // answers 0, which means success. No service made from these options may outlive the fixture.
  NotificationOptions options() {
    NotificationOptions o;
    o.useDesktop = false;
    o.clock = [this] { return clock; };
    o.launcher = ProcessLauncher{[this](const std::vector<std::string>& argv) {
                                   runs.push_back(argv);
                                   return 0;
                                 },
                                 [](const std::vector<std::string>&) { return false; }};
    return o;
  }

  // Title, icon and colour are fixed, so two reminders with the same text are identical in
  // content; the tests on shared timers depend on that.
  static NotificationRequest reminder(std::string text) {
    return NotificationRequest{"Siren Route", std::move(text), true, SmallIcon::Star, {0.0f, 0.6f, 1.0f, 1.0f}};
  }

  fs::path dir;
  // Counted in seconds: a reminder's due time is this value plus its delay.
  std::int64_t clock = 1'700'000'000;
  std::vector<std::vector<std::string>> runs;
};

TEST_F(NotificationsTest, ScheduledListedAfterARestartAndCancelled) {
  {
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
  // Greater, not merely different: ids go on from where the previous run stopped.
  EXPECT_GT(c, list[1].id);
  again.cancelAll();
  EXPECT_EQ(again.pendingCount(), 0);
  EXPECT_EQ(LocalNotifications(dir, options()).pendingCount(), 0) << "cancelling is kept too";
  EXPECT_TRUE(runs.empty()) << "desktop hand-over was off";
}

// Reminders drop out of the list by time alone, without a cancel. At 61 s the one due at 60 s is
// gone and the one due at 3600 s is left. At 3661 s a newly started service must not bring that
// one back from the file.
TEST_F(NotificationsTest, PastDueOnesAreGone) {
  LocalNotifications service(dir, options());
  service.schedule(60, reminder("soon"));
  service.schedule(3600, reminder("later"));
  clock += 61;
  EXPECT_EQ(service.pendingCount(), 1);
  clock += 3600;
  EXPECT_EQ(LocalNotifications(dir, options()).pendingCount(), 0);
}

// Each refused delay returns -1, stores nothing and logs one line. NaN has its own place because
// every ordered comparison with it is false, so a plain check for "less than zero" would let it
// pass.
TEST_F(NotificationsTest, BadDelaysAreRefused) {
  LocalNotifications service(dir, options());
  LogCapture log;
  for (double d : {-1.0, std::nan(""), 1e12}) EXPECT_EQ(service.schedule(d, reminder("x")), -1) << d;
  EXPECT_EQ(service.pendingCount(), 0);
  EXPECT_EQ(log.lines().size(), 3u);
}

// The unreadable text is moved to a ".corrupt" name, so the next save cannot overwrite what might
// still be rescued by hand. The service then starts empty, and later saves work as usual.
TEST_F(NotificationsTest, ACorruptFileIsMovedAsideNotLost) {
  fs::create_directories(dir);
  std::ofstream(dir / "notifications.json") << "{ broken";
  LogCapture log;
  LocalNotifications service(dir, options());
  EXPECT_EQ(service.pendingCount(), 0);
  EXPECT_TRUE(fs::exists(dir / "notifications.json.corrupt"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  service.schedule(5, reminder("fresh"));
  EXPECT_EQ(LocalNotifications(dir, options()).pendingCount(), 1);
}

// The list is first written to a ".tmp" file that then takes the place of the real one. Here that
// name is a link to /dev/full, where writes fail for lack of space. The failure has to be noticed
// before the replacement, or the good list with "kept" would be lost.
TEST_F(NotificationsTest, AFullDiskLeavesTheLastWrittenListAsItWas) {
  {
    LocalNotifications service(dir, options());
    service.schedule(86400, reminder("kept"));
  }
  // The next save's temporary file lands on a device that is always full.
  fs::create_symlink("/dev/full", dir / "notifications.json.tmp");
  LogCapture log;
  {
    LocalNotifications service(dir, options());
    service.schedule(3600, reminder("not written"));
  }
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  // Removes the link itself, not the device it points to.
  fs::remove(dir / "notifications.json.tmp");
  LogCapture reload;
  LocalNotifications again(dir, options());
  ASSERT_EQ(again.pendingCount(), 1) << "the list on disk was replaced by a half-written one";
  EXPECT_EQ(again.pending()[0].request.text, "kept");
  EXPECT_FALSE(fs::exists(dir / "notifications.json.corrupt"));
}

// One bad entry must not cost the others. Id 4294967297 is 2^32 + 1 and would become 1 if cut to
// 32 bits; 2147483647 is the largest 32-bit int, so no id could follow it; the last due time is
// 2^64 - 1, beyond a signed 64-bit number. These three are skipped. A wrong title or colour costs
// only that field, so entries 1 and 2 stay.
TEST_F(NotificationsTest, EntriesWithWrongKindsOrNumbersBeyondRangeAreSkippedOneByOne) {
  fs::create_directories(dir);
  // Ten minutes ahead, so that no entry goes missing merely for being past due.
  const std::int64_t due = clock + 600;
  const std::string d = std::to_string(due);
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
  // The stored nextId does not fit an int, so the next id follows from the entries kept: the
  // highest is 2, which gives 3. The skipped entry with id 3 does not count.
  EXPECT_EQ(service.schedule(5, reminder("next")), 3);
}

// Follows one reminder from schedule to the recorded systemd-run command, then to the systemctl
// command that cancels it. The text holds quotes, backquotes, a semicolon and an ampersand, all of
// which must stay inside a single argument.
TEST_F(NotificationsTest, DesktopHandOverUsesArgumentVectorsAndCancelStopsTheTimers) {
  auto o = options();
  o.useDesktop = true;
  o.appIdentifier = "com.example.bus";
  o.appName = "Bus Game";
  o.sessionBusAvailable = [] { return true; };
  o.toolAvailable = [](std::string_view) { return true; };
  LocalNotifications service(dir, o);
  ASSERT_TRUE(service.desktopActive());
  const std::string tricky = "Costs $5; \"quoted\" `rm -rf` & more";
  int id = service.schedule(90, NotificationRequest{"Siren Route", tricky, true, SmallIcon::Bell, {1, 0, 0, 1}});
  ASSERT_EQ(runs.size(), 1u);
  // Refers to an element of runs, which the next recorded command may reallocate, so it must not
  // be used after cancelAll() below.
  const auto& argv = runs[0];
  ASSERT_GE(argv.size(), 4u);
  EXPECT_EQ(argv[0], "systemd-run");
  EXPECT_EQ(argv[1], "--user");
  EXPECT_NE(std::find(argv.begin(), argv.end(), "--on-active=90s"), argv.end());
  EXPECT_NE(std::find(argv.begin(), argv.end(), "--hint=string:x-small-icon:bell"), argv.end());
  EXPECT_NE(std::find(argv.begin(), argv.end(), "--app-name=Bus Game"), argv.end());
  // Each colour part from 0 to 1 becomes two hex digits in the order red, green, blue, alpha: {1,
  // 0, 0, 1} gives ff, 00, 00, ff.
  EXPECT_NE(std::find(argv.begin(), argv.end(), "--hint=string:x-small-icon-color:#ff0000ff"), argv.end());
  // Title and text are one element each; only $ is doubled for the service manager.
  EXPECT_EQ(argv[argv.size() - 2], "Siren Route");
  EXPECT_EQ(argv.back(), "Costs $$5; \"quoted\" `rm -rf` & more");
  // Taken before the cancel, since the unit's name is needed afterwards and the service's own list
  // is empty by then.
  auto list = service.pending();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, id);
  // The unit's name starts with the app identifier, its dots turned into underscores.
  EXPECT_EQ(list[0].desktopUnit.rfind("com_example_bus-notify-", 0), 0u) << list[0].desktopUnit;
  EXPECT_EQ(list[0].request.text, tricky) << "our own list keeps the text as given";

  service.cancelAll();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1], (std::vector<std::string>{"systemctl", "--user", "stop", list[0].desktopUnit + ".timer"}));
}

// Hand-over needs the session bus and the tools together. The first case lacks only the bus, the
// second only notify-send, so each condition is seen to matter by itself.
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

// A non-zero status from the launcher means that the desktop took nothing. The reminder stays in
// the service's list with an empty desktopUnit, which marks that no timer stands for it, and one
// line is logged.
TEST_F(NotificationsTest, ARefusedHandOverStillKeepsItInTheGame) {
  auto o = options();
  o.useDesktop = true;
  o.sessionBusAvailable = [] { return true; };
  o.toolAvailable = [](std::string_view) { return true; };
  o.launcher.run = [](const std::vector<std::string>&) { return 1; };
  LogCapture log;
  LocalNotifications service(dir, o);
  service.schedule(30, reminder("x"));
  ASSERT_EQ(service.pendingCount(), 1);
  EXPECT_TRUE(service.pending()[0].desktopUnit.empty());
  EXPECT_EQ(log.lines().size(), 1u);
}

// The desktop's side of the hand-over: which transient timers stand, from the commands the service ran.
struct DesktopTimers {
  // Units started and not stopped since, in the order they were started.
  std::vector<std::string> live;
  // The delay each unit was started with. Stopped units keep their entry, and follow() does not
  // clear it.
  std::map<std::string, std::string> delayOf;
  // Replays the commands from the first one, so live is built anew on each call. A systemctl stop
  // removes the unit it names, after the ".timer" ending is cut off. In other commands the unit
  // and delay are read behind "--unit=" (7 characters) and "--on-active=" (12 characters); a
  // command without a unit changes nothing.
  void follow(const std::vector<std::vector<std::string>>& runs) {
    live.clear();
    for (const auto& argv : runs) {
      if (argv.size() >= 4 && argv[0] == "systemctl" && argv[2] == "stop") {
        std::erase(live, argv[3].substr(0, argv[3].size() - std::string(".timer").size()));
        continue;
      }
      std::string unit, delay;
      for (const auto& a : argv) {
        if (a.rfind("--unit=", 0) == 0) unit = a.substr(7);
        if (a.rfind("--on-active=", 0) == 0) delay = a.substr(12);
      }
      if (!unit.empty()) {
        live.push_back(unit);
        delayOf[unit] = delay;
      }
    }
  }
};

// Works on its own copy, so the caller's options stay as they were. The bus and tool checks answer
// true, which makes the result independent of the machine the test runs on.
NotificationOptions desktopOptions(NotificationOptions o) {
  o.useDesktop = true;
  o.appIdentifier = "io.sirenroute.game";
  o.sessionBusAvailable = [] { return true; };
  o.toolAvailable = [](std::string_view) { return true; };
  return o;
}

// Six steps, 7 s apart, schedule the same two reminders. The due times of one reminder differ by
// 35 s at most, so each new timer takes over from the one before it, and the older entries are
// pointed at the new unit. The list keeps all 12 entries while only two timers remain.
TEST_F(NotificationsTest, FocusCyclesKeepEveryReminderPendingButTheDesktopShowsEachOnce) {
  LocalNotifications service(dir, desktopOptions(options()));
  const auto first = reminder("New Vehicles Have Been Added! Go Check Out!");
  const auto second = reminder("Did You check out the New Levels!");
  // Three trips away from the window and back, a few seconds apart: two reminders at each step.
  for (int step = 0; step < 6; ++step) {
    service.schedule(86400, first);
    service.schedule(172800, second);
    clock += 7;
  }
  EXPECT_EQ(service.pendingCount(), 12) << "the pending list is the game's, every one kept";
  DesktopTimers desktop;
  desktop.follow(runs);
  ASSERT_EQ(desktop.live.size(), 2u) << "one timer per distinct reminder and due time";
  // The timers are the newest ones', due a day and two days after the last return.
  auto list = service.pending();
  // The list is sorted by due time, not by the order of scheduling: 0 to 5 are the one-day
  // reminders and 6 to 11 the two-day ones, so 5 and 11 are the newest of each.
  const std::string lastFirst = list[5].desktopUnit, lastSecond = list[11].desktopUnit;
  EXPECT_NE(std::find(desktop.live.begin(), desktop.live.end(), lastFirst), desktop.live.end());
  EXPECT_NE(std::find(desktop.live.begin(), desktop.live.end(), lastSecond), desktop.live.end());
  EXPECT_EQ(desktop.delayOf[lastFirst], "86400s");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list[static_cast<std::size_t>(i)].desktopUnit, lastFirst) << i;
  for (int i = 6; i < 12; ++i) EXPECT_EQ(list[static_cast<std::size_t>(i)].desktopUnit, lastSecond) << i;

  // Drops the commands from scheduling, so that only those of the cancel are counted: 12 entries
  // on two units give two stops.
  runs.clear();
  service.cancelAll();
  EXPECT_EQ(runs.size(), 2u) << "a shared timer is stopped once";
}

// Five reminders end up on four timers. The first two are equal and due in the same second, so
// they share one without a second command. Another text, another icon and a due time 3600 s later
// each get their own.
TEST_F(NotificationsTest, OnlyIdenticalRemindersCloseTogetherShareATimer) {
  LocalNotifications service(dir, desktopOptions(options()));
  service.schedule(86400, reminder("a"));
  service.schedule(86400, reminder("a"));  // the same second: nothing new to hand over
  EXPECT_EQ(runs.size(), 1u);
  service.schedule(86400, reminder("b"));  // another text
  auto other = reminder("a");
  other.smallIcon = SmallIcon::Bell;  // another look
  service.schedule(86400, other);
  clock += 3600;
  service.schedule(86400, reminder("a"));  // an hour later: due an hour apart, shown apart
  DesktopTimers desktop;
  desktop.follow(runs);
  EXPECT_EQ(desktop.live.size(), 4u);
  EXPECT_EQ(service.pendingCount(), 5);
}

// A replacement must be started before the standing timer is stopped. The launcher accepts the
// first command and refuses the rest, so the second reminder, due 30 s later, has to join the old
// timer. Stopping first would leave neither reminder with a timer.
TEST_F(NotificationsTest, ARefusedReplacementLeavesTheStandingTimer) {
  int calls = 0;
  auto o = desktopOptions(options());
  o.launcher.run = [&](const std::vector<std::string>& argv) {
    runs.push_back(argv);
    return ++calls == 1 ? 0 : 1;  // the desktop takes the first timer, then refuses
  };
  LocalNotifications service(dir, o);
  service.schedule(86400, reminder("a"));
  clock += 30;
  service.schedule(86400, reminder("a"));
  auto list = service.pending();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_FALSE(list[0].desktopUnit.empty());
  EXPECT_EQ(list[1].desktopUnit, list[0].desktopUnit) << "the old timer still stands for both";
  EXPECT_EQ(std::count_if(runs.begin(), runs.end(), [](const auto& a) { return a[0] == "systemctl"; }), 0)
      << "nothing was stopped";
}

TEST_F(NotificationsTest, TheDesktopShowsTheAppsOwnIcon) {
  struct Case {
    std::string iconPath, expected;
  };
  for (const Case& c : {Case{"/usr/share/icons/hicolor/256x256/apps/io.sirenroute.game.png",
                             "--icon=/usr/share/icons/hicolor/256x256/apps/io.sirenroute.game.png"},
                        Case{"", "--icon=dialog-information"}}) {
    runs.clear();
    // The second case must not find the first one's reminder on disk: it has the same text and due
    // time and could share its timer, leaving no command to look at.
    fs::remove_all(dir);
    auto o = desktopOptions(options());
    o.iconPath = c.iconPath;
    LocalNotifications service(dir, o);
    service.schedule(60, reminder("a"));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NE(std::find(runs[0].begin(), runs[0].end(), c.expected), runs[0].end()) << c.expected;
  }
}

// Covers the empty list, the singular form for one entry and the split of the time left: 3661 s is
// 3600 + 60 + 1, shown as 1h 1m 1s.
TEST_F(NotificationsTest, ListingText) {
  LocalNotifications service(dir, options());
  EXPECT_EQ(describeNotifications(service.pending(), clock), "No pending notifications.\n");
  service.schedule(3661, reminder("Did You check out the New Levels!"));
  auto text = describeNotifications(service.pending(), clock);
  EXPECT_NE(text.find("1 pending notification:"), std::string::npos) << text;
  EXPECT_NE(text.find("in 1h 1m 1s: \"Siren Route\" - \"Did You check out the New Levels!\""), std::string::npos)
      << text;
}

// Only "on" and "off" are accepted. Another value or none is Invalid, while "--notifications" is a
// different flag and NotMine.
TEST(NotificationFlags, DesktopSwitch) {
  NotificationOptions o;
  EXPECT_EQ(applyNotificationFlag("--desktop-notifications=off", o).status, FlagParse::Status::Applied);
  EXPECT_FALSE(o.useDesktop);
  EXPECT_EQ(applyNotificationFlag("--desktop-notifications=on", o).status, FlagParse::Status::Applied);
  EXPECT_TRUE(o.useDesktop);
  EXPECT_EQ(applyNotificationFlag("--desktop-notifications=maybe", o).status, FlagParse::Status::Invalid);
  EXPECT_EQ(applyNotificationFlag("--desktop-notifications", o).status, FlagParse::Status::Invalid);
  EXPECT_EQ(applyNotificationFlag("--notifications", o).status, FlagParse::Status::NotMine);
}

// The static calls pass through to whichever service is installed; with none, schedule() returns
// -1 just as it does for a bad delay.
TEST_F(NotificationsTest, StaticEntryPoints) {
  // The installed service is shared by the whole process, so the test starts by clearing any that
  // is there.
  Notifications::uninstall();
  EXPECT_EQ(Notifications::schedule(5, reminder("x")), -1);
  Notifications::install(std::make_shared<LocalNotifications>(dir, options()));
  EXPECT_GT(Notifications::schedule(5, reminder("x")), 0);
  EXPECT_EQ(Notifications::pendingCount(), 1);
  Notifications::cancelAll();
  EXPECT_EQ(Notifications::pendingCount(), 0);
  // The service's options refer to this fixture, so it must not stay installed after the test
  // ends.
  Notifications::uninstall();
}

}  // namespace
}  // namespace sr
