/*
 * Checks the static Device: opening addresses, quitting, identity, platform and screen sleep. An
 * address is first checked for its scheme, characters and length, then handed to a ProcessLauncher
 * as one argument of xdg-open. Most tests swap in a launcher that only records its arguments,
 * while one runs real processes. Because Device keeps its state between tests, the fixture resets
 * it on both sides of each one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/services/device.h"

namespace sr {
namespace {

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Device::reset();
    Device::setLauncher(ProcessLauncher{[this](const std::vector<std::string>& argv) {
                                          launched.push_back(argv);
                                          return 0;
                                        },
                                        [this](const std::vector<std::string>& argv) {
                                          launched.push_back(argv);
                                          return true;
                                        }});
  }
  // The launcher captures this fixture, so it must be dropped before the fixture is destroyed.
  void TearDown() override { Device::reset(); }
  std::vector<std::vector<std::string>> launched;
};

TEST_F(DeviceTest, OpensWebAndStoreAddressesAsOneArgument) {
  // Shell syntax is accepted because the address stays a single argument and no shell reads it.
  // The scheme is matched without regard to case, and the address is passed on unchanged.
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

TEST_F(DeviceTest, RefusesEverythingElseWithAWarning) {
  // An address that starts with a dash would be read by the tool as an option, and a newline could
  // forge a second log line. Even a leading space is refused.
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
    EXPECT_EQ(log.lines()[0].text.find('\n'), std::string::npos) << "no raw newline in the log line";
  }
  EXPECT_TRUE(launched.empty());
}

TEST_F(DeviceTest, RealLauncherNeverGoesThroughAShell) {
  // The real fork/exec path: a missing tool is reported, and an address with
  // shell syntax, given to a harmless tool, creates nothing.
  namespace fs = std::filesystem;
  fs::path marker = fs::temp_directory_path() / "sr_services_pwned";
  // A marker left by an earlier run would fail the last check.
  fs::remove(marker);
  auto real = ProcessLauncher::system();
  // -1 means that the tool could not be started, which keeps it apart from the exit code 1 that
  // false returns below.
  EXPECT_EQ(real.run({"sr-no-such-tool-here"}), -1);
  EXPECT_FALSE(real.spawn({"sr-no-such-tool-here"}));
  // true ignores its arguments, so the marker could appear only if a shell expanded the text.
  EXPECT_EQ(real.run({"true", "https://x.example/$(touch " + marker.string() + ");touch " + marker.string()}), 0);
  EXPECT_EQ(real.run({"false"}), 1);
  EXPECT_TRUE(real.spawn({"true", "`touch " + marker.string() + "`"}));
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(DeviceTest, AnAddressTooLongForOneArgumentIsRefusedAndTheLogShowsItsStart) {
  std::string address = "https://example.com/" + std::string(200000, 'a');
  LogCapture log;
  EXPECT_FALSE(Device::openURL(address));
  EXPECT_TRUE(launched.empty());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text,
            "Refused to open \"" + address.substr(0, 200) + "...\": the address is longer than 65536 characters");
  launched.clear();
  // Exactly kMaxAddressLength characters are still accepted; the limit is inclusive.
  EXPECT_TRUE(Device::openURL(address.substr(0, kMaxAddressLength)));
  EXPECT_EQ(launched.size(), 1u);
}

TEST_F(DeviceTest, MissingBrowserToolIsReported) {
  // The run half is null, so this also shows that openURL uses only spawn.
  Device::setLauncher(ProcessLauncher{nullptr, [](const std::vector<std::string>&) { return false; }});
  LogCapture log;
  EXPECT_FALSE(Device::openURL("https://example.com"));
  EXPECT_TRUE(log.contains("Could not open \"https://example.com\": xdg-open is not available"));
  std::string longer = "https://example.com/" + std::string(1000, 'b');
  EXPECT_FALSE(Device::openURL(longer));
  EXPECT_TRUE(log.contains("Could not open \"" + longer.substr(0, 200) + "...\": xdg-open is not available"));
}

// quit sets a flag and calls the hook, then returns; ending the program is left to the loop that
// reads the flag.
TEST_F(DeviceTest, QuitIsARequestTheLoopReads) {
  int hooked = 0;
  Device::setQuitHook([&] { ++hooked; });
  EXPECT_FALSE(Device::quitRequested());
  Device::quit();
  EXPECT_TRUE(Device::quitRequested());
  EXPECT_EQ(hooked, 1);
}

TEST_F(DeviceTest, IdentityAndPlatformSettings) {
  EXPECT_EQ(Device::identifier(), "");  // until the app configures its own
  EXPECT_EQ(Device::productName(), "");
  EXPECT_EQ(Device::platform(), RuntimePlatform::Desktop);
  DeviceSettings s;
  struct Case {
    std::string arg;
    FlagParse::Status status;
  };
  // The flags fill s in order, and Device sees nothing of it until configure. The invalid ones
  // come after the valid ones, so the values checked below also show that a refused flag does not
  // overwrite an earlier setting. Names must match in full: --app-identity begins like --app-id
  // and is still NotMine.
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

TEST_F(DeviceTest, NeverSleepTurnsTheScreenSaverOffThroughTheWindowHook) {
  std::vector<bool> calls;
  Device::setSleepTimeout(kSleepNever);  // before a window exists: only recorded
  EXPECT_EQ(Device::sleepTimeout(), -1);
  Device::setScreenSaverHook([&](bool allowed) { calls.push_back(allowed); });
  Device::setSleepTimeout(kSleepSystemSetting);
  Device::setSleepTimeout(kSleepNever);
  // The first false comes from setting the hook, which at once receives the choice recorded before
  // it existed. The other two follow the later calls, true for the system setting and false for
  // never sleeping.
  EXPECT_EQ(calls, (std::vector<bool>{false, true, false}));
}

TEST(DeviceRandom, TheSharedGeneratorIsTheEngines) {
  Random::seed(42);
  int a = Random::range(0, 1000);
  // Seeding again restarts the sequence, so the first draw repeats.
  Random::seed(42);
  EXPECT_EQ(Random::range(0, 1000), a);
}

}  // namespace
}  // namespace sr
