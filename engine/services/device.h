#pragma once
// Device services the game asks of the platform: open an address in the
// browser or store, quit, the app's identifier and product name, the running
// platform and the screen-sleep timeout. The screen size is the world's
// (World::screenWidth / screenHeight); the shared random generator is
// sr::Random (engine/core/random.h), included here for callers.
//
// Flags:
//   --app-id=ID            the app's identifier (the app gives its own by default)
//   --product-name=NAME    the app's product name (likewise)
//   --platform=android|iphone|desktop   which platform the game believes it runs on
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "engine/services/process.h"
#include "engine/services/service_flags.h"

namespace sr {

// Android and IPhonePlayer are the mobile platforms the game knows; Desktop
// is neither, so code asking "is this iOS?" takes its other branch.
enum class RuntimePlatform { Android, IPhonePlayer, Desktop };
const char* runtimePlatformName(RuntimePlatform platform);                   // "Android", "IPhonePlayer", "Desktop"
std::optional<RuntimePlatform> parseRuntimePlatform(std::string_view word);  // android, iphone, ios, desktop

// The app fills in its identity (app/settings.h); the engine knows no product.
struct DeviceSettings {
  std::string identifier;
  std::string productName;
  RuntimePlatform platform = RuntimePlatform::Desktop;
};

FlagParse applyDeviceFlag(std::string_view arg, DeviceSettings& settings);
std::vector<FlagHelp> deviceFlagHelp();

// The longest address openURL hands on; one process argument holds 128 KiB at most.
inline constexpr std::size_t kMaxAddressLength = 65536;
// How long an opener is watched; one still running then has a browser open in front of it.
inline constexpr double kOpenerWatchSeconds = 60.0;

// Sleep timeouts in the platform's values.
inline constexpr int kSleepNever = -1;
inline constexpr int kSleepSystemSetting = -2;

// Process-wide; the main loop calls it. Thread-safe.
class Device {
 public:
  static void configure(const DeviceSettings& settings);
  static DeviceSettings settings();
  static std::string identifier();
  static std::string productName();
  static RuntimePlatform platform();

  // Opens http, https and store (market://, itms-apps://, itms-appss://)
  // addresses of at most kMaxAddressLength characters with xdg-open, the
  // address as its one argument. Anything else is refused with a warning line
  // (showing at most 200 characters of it). Answers whether it was handed on.
  // A launcher that can watch (the real one) tells later whether xdg-open
  // managed: pollOpenedAddresses, once a frame on the main loop, reports one
  // that ended with a failure (no browser, no handler for a store address).
  static bool openURL(std::string_view address);
  static bool isOpenableAddress(std::string_view address);
  static void pollOpenedAddresses();
  // Told on the main loop of every address that could not be opened (as the
  // warning line shows it: at most 200 characters, control characters
  // escaped), so the game can say so on screen.
  enum class OpenFailure { Refused, NoOpener, OpenerFailed };
  static void setOpenFailedHook(std::function<void(const std::string& address, OpenFailure why)> hook);
  // Tests put a recording launcher here; the default starts real processes.
  static void setLauncher(ProcessLauncher launcher);

  // Asks the app loop to end: sets quitRequested() and calls the quit hook
  // (the app points it at World::requestQuit).
  static void quit();
  static bool quitRequested();
  static void setQuitHook(std::function<void()> hook);

  // -1 (kSleepNever) keeps the screen on while the game runs; any other value
  // gives the decision back to the system. The window layer hooks in here
  // (screen saver off / on); headless only the value is kept.
  static void setSleepTimeout(int timeout);
  static int sleepTimeout();
  static void setScreenSaverHook(const std::function<void(bool allowed)>& hook);

  // Back to defaults: settings, quit flag, timeout, hooks, system launcher.
  static void reset();
};

}  // namespace sr
