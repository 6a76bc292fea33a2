/*
 * Checks the static Device interface: which addresses it opens and with what command, how a failed
 * opening is told, and how quitting, identity and sleep settings are passed on. Device keeps its
 * state between calls, so the fixture resets it before and after each test. Most address tests
 * swap in a ProcessLauncher made of lambdas that record the argument vectors, so no browser
 * starts; two tests run the system launcher on small command-line tools. With a watching launcher,
 * openURL only starts the opener, and its result reaches the hook when pollOpenedAddresses is
 * called.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/log.h"
#include "engine/services/device.h"

namespace sr {
namespace {

// Puts a recording launcher into Device for each test. The lambdas hold a pointer to the fixture,
// while Device outlives it, so TearDown resets Device before the fixture object goes.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Device::reset();
    // The launcher's functions come in the order run, spawn, watch. Run returns an exit status and
    // spawn only whether the tool started; watch is left empty here, and opening an address must
    // work without it.
    Device::setLauncher(ProcessLauncher{[this](const std::vector<std::string>& argv) {
                                          launched.push_back(argv);
                                          return 0;
                                        },
                                        [this](const std::vector<std::string>& argv) {
                                          launched.push_back(argv);
                                          return true;
                                        }});
  }
  void TearDown() override { Device::reset(); }
  std::vector<std::vector<std::string>> launched;
};

// The address must arrive unchanged as a single element after "xdg-open", whatever quotes,
// backquotes or semicolons it holds. The upper-case entry shows that the scheme is matched without
// regard to case.
TEST_F(DeviceTest, OpensWebAndStoreAddressesAsOneArgument) {
  const std::string accepted[] = {
      "https://example.com/privacy",
      "http://example.com",
      "market://details?id=io.sirenroute.game",
      "itms-apps://itunes.example.com/app/id123",
      "HTTPS://EXAMPLE.COM",
      "https://x.example/$(touch /tmp/pwned);rm",
      "https://x.example/a'b\"c`d`|e&&f>g",
  };
  for (const auto& address : accepted) {
    launched.clear();
    EXPECT_TRUE(Device::openURL(address)) << address;
    ASSERT_EQ(launched.size(), 1u) << address;
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", address}));
  }
}

// Each refusal gives exactly one warning and starts nothing. Besides other schemes, the list has a
// scheme with no host, addresses that begin with a dash and could be read as options by xdg-open,
// a leading space and an embedded newline.
TEST_F(DeviceTest, RefusesEverythingElseWithAWarning) {
  const std::string refused[] = {
      "file:///etc/passwd",
      "javascript:alert(1)",
      "",
      "https://",
      "example.com",
      "-h",
      "--help https://example.com",
      "ftp://example.com",
      "https://example.com/\nrm -rf",
      "data:text/html,<b>x</b>",
      " https://example.com",
  };
  for (const auto& address : refused) {
    LogCapture log;
    EXPECT_FALSE(Device::openURL(address)) << address;
    ASSERT_EQ(log.lines().size(), 1u) << address;
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    // The warning quotes the address, so a newline in it has to be escaped, or one refusal could
    // look like two log entries.
    EXPECT_EQ(log.lines()[0].text.find('\n'), std::string::npos) << "no raw newline in the log line";
  }
  // Checked once after the loop: nothing clears the list in between, so a single launch for any
  // address would show.
  EXPECT_TRUE(launched.empty());
}

TEST_F(DeviceTest, RealLauncherNeverGoesThroughAShell) {
  // The real fork/exec path: a missing tool is reported, and an address with
  // shell syntax, given to a harmless tool, creates nothing.
  namespace fs = std::filesystem;
  fs::path marker = fs::temp_directory_path() / "sr_services_pwned";
  // A marker left by an earlier run would fail the last check, so it is removed first.
  fs::remove(marker);
  auto real = ProcessLauncher::system();
  // A tool that cannot be started gives -1, which is distinct from a tool that ran and failed, as
  // "false" does below with 1.
  EXPECT_EQ(real.run({"sr-no-such-tool-here"}), -1);
  EXPECT_FALSE(real.spawn({"sr-no-such-tool-here"}));
  // "true" ignores its arguments and exits with 0. A shell would have expanded the $(...) part and
  // run the touch after the semicolon, creating the marker.
  EXPECT_EQ(real.run({"true", "https://x.example/$(touch " + marker.string() + ");touch " + marker.string()}), 0);
  EXPECT_EQ(real.run({"false"}), 1);
  EXPECT_TRUE(real.spawn({"true", "`touch " + marker.string() + "`"}));
  EXPECT_FALSE(fs::exists(marker));
}

// The address has 20 + 200000 characters, far over the limit. The log shows its first 200, the 20
// of the prefix and 180 times "a", followed by dots, so a huge address cannot flood the log.
TEST_F(DeviceTest, AnAddressTooLongForOneArgumentIsRefusedAndTheLogShowsItsStart) {
  std::string address = "https://example.com/" + std::string(200000, 'a');
  LogCapture log;
  EXPECT_FALSE(Device::openURL(address));
  EXPECT_TRUE(launched.empty());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text,
            "Refused to open \"" + address.substr(0, 200) + "...\": the address is longer than 65536 characters");
  launched.clear();
  // The limit itself is still allowed: an address of exactly kMaxAddressLength characters opens.
  EXPECT_TRUE(Device::openURL(address.substr(0, kMaxAddressLength)));
  EXPECT_EQ(launched.size(), 1u);
}

// With run and watch empty, the address has to go through spawn, whose false means that the tool
// did not start. The second address has 1020 characters and shows that this message is cut at 200
// as well.
TEST_F(DeviceTest, MissingBrowserToolIsReported) {
  Device::setLauncher(ProcessLauncher{nullptr, [](const std::vector<std::string>&) { return false; }});
  LogCapture log;
  EXPECT_FALSE(Device::openURL("https://example.com"));
  EXPECT_TRUE(log.contains("Could not open \"https://example.com\": xdg-open is not available"));
  std::string longer = "https://example.com/" + std::string(1000, 'b');
  EXPECT_FALSE(Device::openURL(longer));
  EXPECT_TRUE(log.contains("Could not open \"" + longer.substr(0, 200) + "...\": xdg-open is not available"));
}

// The real watched start: each tool's exit status comes back without blocking;
// a tool that is not there cannot be started at all.
TEST_F(DeviceTest, RealLauncherTellsHowAWatchedToolEnded) {
  auto real = ProcessLauncher::system();
  EXPECT_FALSE(real.watch({"sr-no-such-tool-here"}));
  struct Case {
    std::vector<std::string> argv;
    int status;
  };
  const Case cases[] = {{{"true"}, 0}, {{"false"}, 1}, {{"sh", "-c", "exit 3"}, 3}};
  for (const Case& c : cases) {
    // A poll that tests false means the tool did not start. Otherwise each call returns an empty
    // optional while the tool runs and its exit status once it has ended.
    ExitPoll poll = real.watch(c.argv);
    ASSERT_TRUE(poll) << c.argv[0];
    std::optional<int> status;
    // Waits at most 500 times 10 ms, about 5 s, so a tool that never reports an end fails the test
    // instead of hanging it.
    for (int i = 0; i < 500 && !status; ++i) {
      status = poll();
      if (!status) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(status, std::optional<int>(c.status)) << c.argv[0];
  }
  ExitPoll slow = real.watch({"sleep", "1"});
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow(), std::nullopt) << "still running: asking does not wait";
}

// What the game is told, on the loop that asks: refused addresses and a
// missing xdg-open at once, an xdg-open that found no browser at the next poll.
TEST_F(DeviceTest, EveryAddressThatDoesNotOpenIsToldToTheHook) {
  std::vector<std::pair<std::string, Device::OpenFailure>> told;
  Device::setOpenFailedHook([&](const std::string& address, Device::OpenFailure why) { told.emplace_back(address, why); });
  // Stands for the state of xdg-open. The polls handed out below refer to this variable, so
  // setting it makes the opener "end" with that status, and it has to outlive every poll.
  std::optional<int> answer;
  Device::setLauncher(ProcessLauncher{nullptr, nullptr, [&](const std::vector<std::string>& argv) -> ExitPoll {
                                        launched.push_back(argv);
                                        return [&answer] { return answer; };
                                      }});
  LogCapture log;
  EXPECT_FALSE(Device::openURL("file:///etc/passwd"));
  // True means only that the opener was started. Its failure comes later through the hook, so
  // callers cannot take true as proof that a page opened.
  EXPECT_TRUE(Device::openURL("market://details?id=io.sirenroute.game"));
  ASSERT_EQ(launched.size(), 1u);
  Device::pollOpenedAddresses();
  ASSERT_EQ(told.size(), 1u) << "xdg-open still running";
  answer = 3;  // xdg-open: no method available for opening it
  Device::pollOpenedAddresses();
  // The second poll must find nothing: an opening whose end has been told is no longer watched.
  Device::pollOpenedAddresses();
  ASSERT_EQ(told.size(), 2u) << "told once";
  EXPECT_EQ(told[0], std::make_pair(std::string("file:///etc/passwd"), Device::OpenFailure::Refused));
  EXPECT_EQ(told[1], std::make_pair(std::string("market://details?id=io.sirenroute.game"),
                                    Device::OpenFailure::OpenerFailed));
  EXPECT_TRUE(log.contains("Could not open \"market://details?id=io.sirenroute.game\": xdg-open ended with status 3"));

  // Status 0 counts as opened, so the hook stays silent and the count remains 2.
  answer = 0;
  EXPECT_TRUE(Device::openURL("https://example.com"));
  Device::pollOpenedAddresses();
  EXPECT_EQ(told.size(), 2u) << "opened";

  // An empty ExitPoll says that the opener could not be started, which is told at once as
  // NoOpener, without waiting for a poll.
  Device::setLauncher(ProcessLauncher{nullptr, nullptr, [](const std::vector<std::string>&) { return ExitPoll{}; }});
  // The control character makes the address refused. The hook gets it as the four visible
  // characters \x01, not as the raw byte.
  EXPECT_FALSE(Device::openURL("https://example.com/\x01"));
  EXPECT_FALSE(Device::openURL("https://example.com"));
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[2].first, "https://example.com/\\x01") << "shown as the log line shows it";
  EXPECT_EQ(told[3], std::make_pair(std::string("https://example.com"), Device::OpenFailure::NoOpener));
}

// quit() sets a flag and calls the hook once, then returns; ending the program is left to the loop
// that reads the flag.
TEST_F(DeviceTest, QuitIsARequestTheLoopReads) {
  int hooked = 0;
  Device::setQuitHook([&] { ++hooked; });
  EXPECT_FALSE(Device::quitRequested());
  Device::quit();
  EXPECT_TRUE(Device::quitRequested());
  EXPECT_EQ(hooked, 1);
}

// All the flags write into the same settings object, and Device sees none of it before
// configure(). The refused "--platform=windows" and "--app-id=" come after the good values, so the
// final checks also prove that a refused flag leaves the earlier value. "--app-identity" is
// NotMine although it begins with "--app-id", as the whole name must match.
TEST_F(DeviceTest, IdentityAndPlatformSettings) {
  EXPECT_EQ(Device::identifier(), "");  // until the app configures its own
  EXPECT_EQ(Device::productName(), "");
  EXPECT_EQ(Device::platform(), RuntimePlatform::Desktop);
  DeviceSettings s;
  struct Case {
    std::string arg;
    FlagParse::Status status;
  };
  const Case cases[] = {{"--app-id=com.example.bus", FlagParse::Status::Applied},
                        {"--product-name=Bus Game", FlagParse::Status::Applied},
                        {"--platform=iphone", FlagParse::Status::Applied},
                        {"--platform=windows", FlagParse::Status::Invalid},
                        {"--app-id=", FlagParse::Status::Invalid},
                        {"--platform", FlagParse::Status::Invalid},
                        {"--app-identity=x", FlagParse::Status::NotMine},
                        {"--seed=3", FlagParse::Status::NotMine}};
  for (const auto& c : cases) EXPECT_EQ(applyDeviceFlag(c.arg, s).status, c.status) << c.arg;
  Device::configure(s);
  EXPECT_EQ(Device::identifier(), "com.example.bus");
  EXPECT_EQ(Device::productName(), "Bus Game");
  EXPECT_EQ(Device::platform(), RuntimePlatform::IPhonePlayer);
  EXPECT_STREQ(runtimePlatformName(Device::platform()), "IPhonePlayer");
  EXPECT_FALSE(deviceFlagHelp().empty());
}

// Setting the hook calls it at once with the timeout already recorded, which gives the first
// false. Going back to the system setting gives true, and asking for never again gives the last
// false.
TEST_F(DeviceTest, NeverSleepTurnsTheScreenSaverOffThroughTheWindowHook) {
  std::vector<bool> calls;
  Device::setSleepTimeout(kSleepNever);  // before a window exists: only recorded
  EXPECT_EQ(Device::sleepTimeout(), -1);
  Device::setScreenSaverHook([&](bool allowed) { calls.push_back(allowed); });
  Device::setSleepTimeout(kSleepSystemSetting);
  Device::setSleepTimeout(kSleepNever);
  EXPECT_EQ(calls, (std::vector<bool>{false, true, false}));
}

// Seeding restarts the shared sequence, so the same seed must give the same first number. No
// Device state is used, hence no fixture.
TEST(DeviceRandom, TheSharedGeneratorIsTheEngines) {
  Random::seed(42);
  int a = Random::range(0, 1000);
  Random::seed(42);
  EXPECT_EQ(Random::range(0, 1000), a);
}

}  // namespace
}  // namespace sr
