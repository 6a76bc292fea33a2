/*
 * Holds the process-wide app settings, opens web and store links through xdg-open, and forwards
 * quit and screen saver requests to hooks. Everything lives in one state object under one mutex;
 * hooks are copied out under the lock and called after it is released, so they may call back into
 * Device. A link passes the address check, goes to the launcher, and is then watched in a list if
 * the launcher can watch. pollOpenedAddresses must be called repeatedly to learn how those openers
 * ended.
 */
#include "engine/services/device.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "engine/core/log.h"

namespace sr {
namespace {

struct WatchedOpener {
  std::string address;
  ExitPoll poll;
  std::chrono::steady_clock::time_point started;
};

struct DeviceState {
  // Guards every other field except quit, which is atomic so that quitRequested can read it
  // without locking.
  std::mutex mutex;
  DeviceSettings settings;
  ProcessLauncher launcher = ProcessLauncher::system();
  std::vector<WatchedOpener> openers;
  std::function<void(const std::string&, Device::OpenFailure)> openFailedHook;
  int sleepTimeout = kSleepSystemSetting;
  std::function<void(bool)> screenSaverHook;
  std::function<void()> quitHook;
  std::atomic<bool> quit{false};
};

// Built on first use, which the language makes thread-safe, so it is ready even for a caller that
// runs during static initialisation.
DeviceState& state() {
  static DeviceState s;
  return s;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// For the warning line: control characters shown as \xNN, at most 200 chars.
std::string printable(std::string_view text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (char c : text.substr(0, 200)) {
    // Where char is signed, bytes of 0x80 and above are negative and would pass the test below as
    // control characters; the cast keeps UTF-8 text as it is. A newline, 0x0a, comes out as \x0a.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      out += "\\x";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  // The limit counts input bytes, so with every byte escaped the result can reach 800 characters
  // plus the dots.
  if (text.size() > 200) out += "...";
  return out;
}

}  // namespace

const char* runtimePlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
    case RuntimePlatform::Desktop: return "Desktop";
  }
  return "Desktop";
}

std::optional<RuntimePlatform> parseRuntimePlatform(std::string_view word) {
  if (word == "android") return RuntimePlatform::Android;
  if (word == "iphone" || word == "ios") return RuntimePlatform::IPhonePlayer;
  if (word == "desktop") return RuntimePlatform::Desktop;
  return std::nullopt;
}

// Settings change only when the result is applied; an invalid value leaves the earlier one in
// place.
FlagParse applyDeviceFlag(std::string_view arg, DeviceSettings& settings) {
  auto value = [&](std::string_view flag) -> std::optional<std::string_view> {
    // The '=' must follow the flag name directly, so a longer flag with the same beginning does
    // not match. "--platform=ios" yields "ios", and "--platform=" yields an empty value, which is
    // different from no match.
    if (arg.size() > flag.size() && arg.substr(0, flag.size()) == flag && arg[flag.size()] == '=')
      return arg.substr(flag.size() + 1);
    return std::nullopt;
  };
  if (auto v = value("--app-id")) {
    if (v->empty()) return FlagParse::invalid("--app-id: needs an identifier");
    settings.identifier = std::string(*v);
    return FlagParse::applied();
  }
  if (auto v = value("--product-name")) {
    if (v->empty()) return FlagParse::invalid("--product-name: needs a name");
    settings.productName = std::string(*v);
    return FlagParse::applied();
  }
  if (auto v = value("--platform")) {
    auto p = parseRuntimePlatform(*v);
    if (!p) return FlagParse::invalid("--platform: expected android, iphone or desktop");
    settings.platform = *p;
    return FlagParse::applied();
  }
  // A bare flag has no '=' and falls through the checks above; it is caught here so that it is
  // reported as incomplete and not passed on as unknown.
  if (arg == "--app-id" || arg == "--product-name" || arg == "--platform")
    return FlagParse::invalid(std::string(arg) + ": needs a value (" + std::string(arg) + "=...)");
  return FlagParse::notMine();
}

std::vector<FlagHelp> deviceFlagHelp() {
  return {
      {"--app-id=ID", "the app's identifier, as store links use it"},
      {"--product-name=NAME", "the app's product name: the window title, the sender of reminders"},
      {"--platform=android|iphone|desktop", "the platform the game believes it runs on (default desktop)"},
  };
}

void Device::configure(const DeviceSettings& settings) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.settings = settings;
}

DeviceSettings Device::settings() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.settings;
}

// Each of these getters takes its own locked copy; use settings() when several values must belong
// together.
std::string Device::identifier() { return settings().identifier; }
std::string Device::productName() { return settings().productName; }
RuntimePlatform Device::platform() { return settings().platform; }

bool Device::isOpenableAddress(std::string_view address) {
  if (address.size() > kMaxAddressLength) return false;
  for (char c : address) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return false;
  }
  for (std::string_view scheme : {"http://", "https://", "market://", "itms-apps://", "itms-appss://"}) {
    if (startsWithNoCase(address, scheme)) return address.size() > scheme.size();
  }
  return false;
}

namespace {

// The hook receives the printable form, escaped and cut at 200 bytes, not the raw address. Call
// this without holding the state mutex, since it locks it itself.
void tellOpenFailed(std::string_view address, Device::OpenFailure why) {
  std::function<void(const std::string&, Device::OpenFailure)> hook;
  {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    hook = s.openFailedHook;
  }
  if (hook) hook(printable(address), why);
}

}  // namespace

bool Device::openURL(std::string_view address) {
  // isOpenableAddress checks the length too; testing it first gives an overlong address its own
  // message instead of the one about schemes.
  if (address.size() > kMaxAddressLength) {
    // Far past any real link, and past what one argument of a new process may hold.
    Log::warning("Refused to open \"" + printable(address) + "\": the address is longer than " +
                 std::to_string(kMaxAddressLength) + " characters");
    tellOpenFailed(address, OpenFailure::Refused);
    return false;
  }
  if (!isOpenableAddress(address)) {
    Log::warning("Refused to open \"" + printable(address) +
                 "\": only http, https and store (market://, itms-apps://) addresses are opened");
    tellOpenFailed(address, OpenFailure::Refused);
    return false;
  }
  // Copied out so that the process is started without holding the lock.
  ProcessLauncher launcher;
  {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    launcher = s.launcher;
  }
  std::vector<std::string> argv{"xdg-open", std::string(address)};
  bool started = false;
  // Watching is preferred because it reveals the exit status later; spawn only tells whether the
  // start worked. An empty poll from watch counts as a failed start, and spawn is not tried after
  // it.
  if (launcher.watch) {
    if (ExitPoll poll = launcher.watch(argv)) {
      started = true;
      auto& s = state();
      std::lock_guard lock(s.mutex);
      s.openers.push_back({std::string(address), std::move(poll), std::chrono::steady_clock::now()});
    }
  } else if (launcher.spawn) {
    started = launcher.spawn(argv);
  }
  if (!started) {
    Log::warning("Could not open \"" + printable(address) + "\": xdg-open is not available");
    tellOpenFailed(address, OpenFailure::NoOpener);
    return false;
  }
  // True means only that the opener started. With a watching launcher, a later failure arrives
  // through pollOpenedAddresses.
  return true;
}

void Device::pollOpenedAddresses() {
  // Failures are gathered under the lock and reported after it, because tellOpenFailed takes the
  // same non-recursive mutex.
  std::vector<std::pair<std::string, int>> failed;
  {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.openers.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(s.openers, [&](WatchedOpener& o) {
      // Runs with the lock held, so a poll function must not call into Device. No value means the
      // opener is still running.
      std::optional<int> status = o.poll();
      if (status) {
        // The address can be moved out because returning true erases this entry.
        if (*status != 0) failed.emplace_back(std::move(o.address), *status);
        return true;
      }
      // An opener still running after this time is dropped from the list, and its eventual exit
      // status is not reported.
      return std::chrono::duration<double>(now - o.started).count() > kOpenerWatchSeconds;
    });
  }
  for (const auto& [address, status] : failed) {
    // xdg-open's own codes: 3 no browser or handler found, 4 the handler failed; 127 it did not start.
    Log::warning("Could not open \"" + printable(address) + "\": " +
                 (status == 127 ? std::string("xdg-open could not be started")
                                : "xdg-open ended with status " + std::to_string(status)));
    tellOpenFailed(address, OpenFailure::OpenerFailed);
  }
}

void Device::setOpenFailedHook(std::function<void(const std::string& address, OpenFailure why)> hook) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.openFailedHook = std::move(hook);
}

void Device::setLauncher(ProcessLauncher launcher) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.launcher = std::move(launcher);
}

void Device::quit() {
  std::function<void()> hook;
  {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Set even when no hook is installed, so a loop that checks quitRequested still sees the
    // request.
    s.quit = true;
    hook = s.quitHook;
  }
  if (hook) hook();
}

void Device::setQuitHook(std::function<void()> hook) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.quitHook = std::move(hook);
}
bool Device::quitRequested() { return state().quit; }

void Device::setSleepTimeout(int timeout) {
  std::function<void(bool)> hook;
  {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sleepTimeout = timeout;
    hook = s.screenSaverHook;
  }
  // The hook's argument is whether the screen saver may run: false only for kSleepNever, true for
  // any other timeout.
  if (hook) hook(timeout != kSleepNever);
}

int Device::sleepTimeout() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.sleepTimeout;
}

void Device::setScreenSaverHook(const std::function<void(bool allowed)>& hook) {
  int timeout;
  {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.screenSaverHook = hook;
    // Read under the same lock that stores the hook, so a timeout set earlier is passed on below
    // and a later one reaches the hook through setSleepTimeout.
    timeout = s.sleepTimeout;
  }
  // A window made after the game asked for never-sleep still honours it.
  if (hook) hook(timeout != kSleepNever);
}

// Watched openers are forgotten without a report, and the hooks are removed without being called.
void Device::reset() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.settings = DeviceSettings{};
  s.launcher = ProcessLauncher::system();
  s.openers.clear();
  s.openFailedHook = nullptr;
  s.sleepTimeout = kSleepSystemSetting;
  s.screenSaverHook = nullptr;
  s.quitHook = nullptr;
  s.quit = false;
}

}  // namespace sr
