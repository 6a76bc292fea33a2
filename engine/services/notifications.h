#pragma once
// Local reminder notifications: schedule one after a delay, cancel all of the
// app's pending ones, list them.
//
// Pending notifications are kept in <datadir>/notifications.json, so they
// survive a restart until cancelled or due. Where the desktop has a per-user
// service manager and a notification tool (systemd-run --user, notify-send and
// a user session bus), they are also handed to it as transient timers, so
// they appear even when the game is closed; cancelling stops those timers. The
// hand-over can be switched off (tests do), and every tool is started with an
// argument vector, never through a shell.
//
// The pending list keeps every notification asked for, but the desktop shows
// identical ones (same title, text and icons) falling due within
// desktopMergeSeconds of each other once: they share one timer, which moves to
// the newest one's due time each time another is scheduled (the new timer is
// started before the old one is stopped, so one always stands).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/process.h"
#include "engine/services/service_flags.h"

namespace sr {

enum class SmallIcon { Bell, Clock, Event, Heart, Message, Star };
const char* smallIconName(SmallIcon icon);  // "bell", "clock", ...
std::optional<SmallIcon> parseSmallIcon(std::string_view word);

struct NotificationColor {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const NotificationColor&) const = default;
};

struct NotificationRequest {
  std::string title;
  std::string text;
  bool appIcon = true;  // carries the app's own icon as the large icon
  SmallIcon smallIcon = SmallIcon::Star;
  NotificationColor smallIconColor;
  bool operator==(const NotificationRequest&) const = default;
};

struct PendingNotification {
  int id = 0;
  NotificationRequest request;
  std::int64_t dueAt = 0;   // seconds since the Unix epoch
  std::string desktopUnit;  // the transient timer holding it, when handed over
};

struct NotificationOptions {
  bool useDesktop = true;     // hand over to the desktop's scheduler when it has one
  std::string appIdentifier;  // the app's identifier and product name, from the app's settings
  std::string appName;
  std::string iconPath;  // the app icon for the desktop (a file or a theme icon name); empty: a stock icon
  std::int64_t desktopMergeSeconds = 300;
  ProcessLauncher launcher = ProcessLauncher::system();
  // Wall clock, seconds since the epoch; tests move it.
  std::function<std::int64_t()> clock;
  // Whether a user session bus exists; null asks the environment.
  std::function<bool()> sessionBusAvailable;
  // Whether a tool is installed; null looks on PATH.
  std::function<bool(std::string_view tool)> toolAvailable;
};

class LocalNotifications {
 public:
  explicit LocalNotifications(const std::filesystem::path& dataDir, NotificationOptions options = {});

  // Posts `request` after `delaySeconds`; answers the notification's id, or
  // -1 when the delay is negative or not a number (a warning line says so).
  int schedule(double delaySeconds, const NotificationRequest& request);
  // Cancels every pending notification of the app, on the desktop too.
  void cancelAll();
  // Pending, in due order; ones already due are gone.
  std::vector<PendingNotification> pending() const;
  int pendingCount() const;
  // Whether notifications go to the desktop's scheduler as well.
  bool desktopActive() const { return desktop_; }
  std::filesystem::path file() const { return file_; }

 private:
  std::int64_t now() const;
  std::string unitPrefix() const;
  void load();
  void save();
  void prune();
  std::string handToDesktop(const PendingNotification& n, std::int64_t delay);
  void stopTimer(const std::string& unit);

  std::filesystem::path file_;
  NotificationOptions options_;
  bool desktop_ = false;
  mutable std::mutex mutex_;
  std::vector<PendingNotification> pending_;
  int nextId_ = 1;
};

// --desktop-notifications=on|off: whether reminders go to the desktop's scheduler too.
FlagParse applyNotificationFlag(std::string_view arg, NotificationOptions& options);
std::vector<FlagHelp> notificationFlagHelp();

// Human-readable lines of a pending list, for `sirenroute --notifications`.
std::string describeNotifications(const std::vector<PendingNotification>& list, std::int64_t now);

// Static entry points for the game's reminder component.
class Notifications {
 public:
  static void install(std::shared_ptr<LocalNotifications> service);
  static void uninstall();
  static std::shared_ptr<LocalNotifications> service();
  static int schedule(double delaySeconds, const NotificationRequest& request);  // -1 without a service
  static void cancelAll();
  static int pendingCount();
};

}  // namespace sr
