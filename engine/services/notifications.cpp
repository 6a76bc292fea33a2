/*
 * Keeps a list of timed reminders in a JSON file and, where the desktop allows it, also hands them
 * to systemd user timers that call notify-send. Scheduling adds an entry, asks the desktop for a
 * timer, drops what is due and writes the file; the constructor reads it back at the next start.
 * Entries with the same content and close due times can share one timer, named in desktopUnit. The
 * list and the next id are guarded by mutex_, which load(), prune() and save() expect the caller
 * to hold. The static Notifications calls go to whichever service is installed.
 */
#include "engine/services/notifications.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/file_text.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"

namespace sr {
namespace {

using Json = nlohmann::json;

constexpr const char* kFileName = "notifications.json";
constexpr double kLongestDelay = 2147483647.0;
constexpr std::size_t kMaxListBytes = 4 * kMiB;

// Due times are stored in the file and compared after a restart, so they need wall time and not a
// steady clock.
std::int64_t wallClock() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Either a non-empty bus address or a socket path named "bus" in the runtime directory will do.
// With the error code, a failed lookup counts as no bus instead of throwing.
bool environmentHasSessionBus() {
  if (const char* addr = std::getenv("DBUS_SESSION_BUS_ADDRESS"); addr && *addr) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(run) / "bus", ec);
  }
  return false;
}

// systemd unit names allow letters, digits and ":_.-" only.
std::string unitSafe(std::string_view text) {
  std::string out;
  for (char c : text) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    out += ok ? c : '_';
  }
  return out;
}

// The service manager expands $VAR in a command's arguments; $$ is a plain $.
std::string escapeDollars(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '$') out += '$';
  }
  return out;
}

// Gives "#rrggbbaa" with each part clamped to 0..1 and rounded: 0.5 becomes 127.5, then 128,
// written as "80".
std::string colorHex(const NotificationColor& c) {
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  static const char* hex = "0123456789abcdef";
  std::string out = "#";
  for (float v : {c.r, c.g, c.b, c.a}) {
    int b = byte(v);
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

Json toJson(const PendingNotification& n) {
  const auto& r = n.request;
  return Json{{"id", n.id},
              {"title", r.title},
              {"text", r.text},
              {"appIcon", r.appIcon},
              {"smallIcon", smallIconName(r.smallIcon)},
              {"smallIconColor", {r.smallIconColor.r, r.smallIconColor.g, r.smallIconColor.b, r.smallIconColor.a}},
              {"dueAt", n.dueAt},
              {"desktopUnit", n.desktopUnit}};
}

// A whole number of the file within [lo, hi]; the file is ours, but a hand edit may be anything.
template <class T>
std::optional<T> wholeIn(const Json& j, const char* key, T lo, T hi) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  // Unsigned values are compared before the conversion, since one above the int64 range would turn
  // negative there. This relies on hi not being negative.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(hi)) return std::nullopt;
  auto v = it->get<std::int64_t>();
  if (v < static_cast<std::int64_t>(lo) || v > static_cast<std::int64_t>(hi)) return std::nullopt;
  return static_cast<T>(v);
}

std::string textOr(const Json& j, const char* key, const char* fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

// An entry without a valid id and due time is rejected; other fields that are missing or of the
// wrong type fall back to defaults, so a small slip in the file does not lose the reminder.
std::optional<PendingNotification> fromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  // Ids stay below the largest int, so the next id never overflows.
  auto id = wholeIn<int>(j, "id", 1, std::numeric_limits<int>::max() - 1);
  auto dueAt = wholeIn<std::int64_t>(j, "dueAt", 0, std::numeric_limits<std::int64_t>::max());
  if (!id || !dueAt) return std::nullopt;
  PendingNotification n;
  n.id = *id;
  n.dueAt = *dueAt;
  n.request.title = textOr(j, "title", "");
  n.request.text = textOr(j, "text", "");
  if (auto it = j.find("appIcon"); it != j.end() && it->is_boolean()) n.request.appIcon = it->get<bool>();
  n.request.smallIcon = parseSmallIcon(textOr(j, "smallIcon", "star")).value_or(SmallIcon::Star);
  if (j.contains("smallIconColor") && j["smallIconColor"].is_array() && j["smallIconColor"].size() == 4) {
    float parts[4];
    // The colour is taken whole or not at all: one part that is no number or out of float range
    // leaves the default colour.
    bool numbers = true;
    for (std::size_t i = 0; i < 4; ++i) {
      const Json& v = j["smallIconColor"][i];
      auto f = v.is_number() ? floatInRange(v.get<double>()) : std::nullopt;
      numbers = numbers && f;
      parts[i] = f.value_or(0.0f);
    }
    if (numbers) n.request.smallIconColor = {parts[0], parts[1], parts[2], parts[3]};
  }
  n.desktopUnit = textOr(j, "desktopUnit", "");
  return n;
}

}  // namespace

const char* smallIconName(SmallIcon icon) {
  switch (icon) {
    case SmallIcon::Bell: return "bell";
    case SmallIcon::Clock: return "clock";
    case SmallIcon::Event: return "event";
    case SmallIcon::Heart: return "heart";
    case SmallIcon::Message: return "message";
    case SmallIcon::Star: return "star";
  }
  return "star";
}

// Matches against smallIconName(), so reading and writing share one spelling. A new icon has to be
// added to this list as well as to the switch.
std::optional<SmallIcon> parseSmallIcon(std::string_view word) {
  for (auto icon :
       {SmallIcon::Bell, SmallIcon::Clock, SmallIcon::Event, SmallIcon::Heart, SmallIcon::Message, SmallIcon::Star}) {
    if (word == smallIconName(icon)) return icon;
  }
  return std::nullopt;
}

LocalNotifications::LocalNotifications(std::filesystem::path dataDir, NotificationOptions options)
    : file_(std::move(dataDir) / kFileName), options_(std::move(options)) {
  // Set before load(), whose prune() already asks for the time.
  if (!options_.clock) options_.clock = wallClock;
  if (options_.useDesktop) {
    bool bus = options_.sessionBusAvailable ? options_.sessionBusAvailable() : environmentHasSessionBus();
    auto has = options_.toolAvailable ? options_.toolAvailable
                                      : [](std::string_view tool) { return findOnPath(tool).has_value(); };
    // Decided once, here: without the bus, one of the three tools or a launcher, reminders stay in
    // the game and no timers are started.
    desktop_ = bus && has("systemd-run") && has("systemctl") && has("notify-send") && options_.launcher.run;
  }
  std::lock_guard lock(mutex_);
  load();
}

std::int64_t LocalNotifications::now() const { return options_.clock(); }

// The app's transient timers share this start, so one pattern finds them all.
std::string LocalNotifications::unitPrefix() const {
  return unitSafe(options_.appIdentifier.empty() ? std::string("app") : options_.appIdentifier) + "-notify-";
}

void LocalNotifications::load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::string text;
  // A list of reminders is a few hundred bytes; anything huge is damage too.
  bool read = readWholeFile(file_, text, kMaxListBytes).empty();
  // Parsing without exceptions gives a discarded value for bad text, and a failed read gives a
  // null one; the check below catches both.
  Json root = read ? Json::parse(text, nullptr, false) : Json();
  if (root.is_discarded() || !root.is_object() || !root.contains("pending") || !root["pending"].is_array()) {
    // Keep the damaged file for whoever wants to look at it; start empty.
    auto aside = file_;
    aside += ".corrupt";
    std::filesystem::rename(file_, aside, ec);
    Log::warning(file_.string() + ": not a notification list; moved aside to " + aside.filename().string() +
                 ", starting with no pending notifications");
    return;
  }
  int skipped = 0;
  for (const auto& j : root["pending"]) {
    if (auto n = fromJson(j)) {
      pending_.push_back(std::move(*n));
      // The next id passes the ids already used, even if the stored nextId is too low: entries 3
      // and 7 with nextId 5 give 8. Entries already due still count, as prune() comes last.
      nextId_ = std::max(nextId_, pending_.back().id + 1);
    } else {
      ++skipped;
    }
  }
  if (auto next = wholeIn<int>(root, "nextId", 1, std::numeric_limits<int>::max() - 1))
    nextId_ = std::max(nextId_, *next);
  if (skipped) Log::warning(file_.string() + ": " + std::to_string(skipped) + " unreadable entries skipped");
  prune();
}

// An entry due exactly now is dropped too. The stable sort keeps entries with equal due times in
// the order they were added.
void LocalNotifications::prune() {
  auto t = now();
  std::erase_if(pending_, [t](const PendingNotification& n) { return n.dueAt <= t; });
  std::stable_sort(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) { return a.dueAt < b.dueAt; });
}

// Writes a temporary file beside the real one and renames it over, so a failed write leaves the
// old list in place. Failures are logged and the list in memory stays as it is.
void LocalNotifications::save() {
  Json list = Json::array();
  for (const auto& n : pending_) list.push_back(toJson(n));
  Json root{{"nextId", nextId_}, {"pending", list}};
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  auto temp = file_;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << root.dump(2) << '\n';
    // A full disk shows only when the buffer is flushed: check after closing, and
    // never put a half-written list in place of the last good one.
    out.close();
    if (!out) {
      Log::warning(file_.string() + ": cannot write the pending notifications");
      std::filesystem::remove(temp, ec);
      return;
    }
  }
  std::filesystem::rename(temp, file_, ec);
  if (ec) Log::warning(file_.string() + ": cannot write the pending notifications: " + ec.message());
}

// Returns the unit name of the new timer, or an empty string if the reminder stays in the game
// only. It does not touch pending_; schedule() records the result.
std::string LocalNotifications::handToDesktop(const PendingNotification& n, std::int64_t delay) {
  const auto& r = n.request;
  if (r.title.find('%') != std::string::npos || r.text.find('%') != std::string::npos) {
    // The service manager would read % as a specifier; keep it ours only.
    Log::warning("Notification " + std::to_string(n.id) + " kept in the game only: its text has a % sign");
    return {};
  }
  // The user manager's PATH may differ from ours; name the tool by its full path when we know it.
  auto found = findOnPath("notify-send");
  std::string notifySend = found ? found->string() : "notify-send";
  // For app "my.game", id 4 and due time 5000 this gives "my_game-notify-4-5000".
  std::string unit = unitPrefix() + std::to_string(n.id) + "-" + std::to_string(n.dueAt);
  // The timer is relative and at least 1 second, so a delay of 0 becomes "1s". The "--" ends
  // notify-send's options, so a title starting with a dash is still read as text. The dollar signs
  // are doubled in the free texts, which the service manager would otherwise expand.
  std::vector<std::string> argv{
      "systemd-run",
      "--user",
      "--quiet",
      "--collect",
      "--unit=" + unit,
      "--on-active=" + std::to_string(std::max<std::int64_t>(1, delay)) + "s",
      "--timer-property=AccuracySec=1s",
      notifySend,
      "--app-name=" + escapeDollars(options_.appName),
      "--icon=" + escapeDollars(options_.iconPath.empty() ? "dialog-information" : options_.iconPath),
      "--hint=string:x-small-icon:" + std::string(smallIconName(r.smallIcon)),
      "--hint=string:x-small-icon-color:" + colorHex(r.smallIconColor),
      "--",
      escapeDollars(r.title),
      escapeDollars(r.text)};
  int status = options_.launcher.run(argv);
  if (status != 0) {
    Log::warning("Notification " + std::to_string(n.id) +
                 " kept in the game only: the desktop scheduler refused it (status " + std::to_string(status) + ")");
    return {};
  }
  return unit;
}

// Returns the new id, or -1 if the delay is refused. The finite check is needed for NaN, which
// passes both comparisons. The launcher runs with mutex_ held, so it must not call back into this
// object.
int LocalNotifications::schedule(double delaySeconds, const NotificationRequest& request) {
  if (!std::isfinite(delaySeconds) || delaySeconds < 0 || delaySeconds > kLongestDelay) {
    Log::warning("Notification \"" + request.title + "\" not scheduled: the delay must be 0 to 2147483647 seconds");
    return -1;
  }
  std::lock_guard lock(mutex_);
  prune();
  // Rounded up so a reminder is not early: 0.2 becomes 1 second.
  auto delay = static_cast<std::int64_t>(std::ceil(delaySeconds));
  PendingNotification n{nextId_++, request, now() + delay, {}};
  if (desktop_) {
    // The same reminder already on the desktop, falling due close to this one: the player sees one.
    // A timer's due time is that of the latest entry it stands for.
    std::string twin;
    std::int64_t twinDue = 0;
    // Looks for a timer with the same content whose latest due time is near enough. With a merge
    // window of 60, entries at 1000 and 1050 share a timer due 1050, so a new one at 1100 is
    // compared with 1050 and joins them.
    for (const auto& p : pending_) {
      if (p.desktopUnit.empty() || !(p.request == request)) continue;
      std::int64_t due = 0;
      for (const auto& q : pending_) {
        if (q.desktopUnit == p.desktopUnit) due = std::max(due, q.dueAt);
      }
      if (std::llabs(due - n.dueAt) <= options_.desktopMergeSeconds) {
        twin = p.desktopUnit;
        twinDue = due;
        break;
      }
    }
    // A new timer is needed if there is no twin or this entry is due later than the twin's. With a
    // twin due 1000, an entry at 980 uses the old timer, while one at 1030 asks for its own.
    if (twin.empty() || n.dueAt > twinDue) n.desktopUnit = handToDesktop(n, delay);
    if (!twin.empty()) {
      if (n.desktopUnit.empty()) {
        n.desktopUnit = twin;  // the new timer was refused (or this one is due first): the old one stands for both
      } else {
        // The old timer is stopped after the new one was accepted, so a refusal cannot leave the
        // earlier entries without a timer. They are then pointed at the new unit.
        stopTimer(twin);
        for (auto& p : pending_) {
          if (p.desktopUnit == twin) p.desktopUnit = n.desktopUnit;
        }
      }
    }
  }
  pending_.push_back(n);
  // Puts the new entry in due order before saving. One with delay 0 is already due and is dropped
  // here, though the caller still gets its id.
  prune();
  save();
  return n.id;
}

void LocalNotifications::stopTimer(const std::string& unit) {
  options_.launcher.run({"systemctl", "--user", "stop", unit + ".timer"});
}

// Stops the timers where the hand-over is on, then saves an empty list. nextId_ is kept, so
// cancelled ids are not given out again.
void LocalNotifications::cancelAll() {
  std::lock_guard lock(mutex_);
  int leftOnDesktop = 0;
  std::vector<std::string> stopped;
  for (const auto& n : pending_) {
    if (n.desktopUnit.empty()) continue;
    // Entries sharing a timer stop it once.
    if (std::find(stopped.begin(), stopped.end(), n.desktopUnit) != stopped.end()) continue;
    stopped.push_back(n.desktopUnit);
    if (desktop_) stopTimer(n.desktopUnit);
    else ++leftOnDesktop;
  }
  if (leftOnDesktop) {
    Log::warning(std::to_string(leftOnDesktop) +
                 " cancelled notifications stay with the desktop scheduler: the hand-over is switched off "
                 "(systemctl --user stop " +
                 unitPrefix() + "*.timer removes them)");
  }
  pending_.clear();
  save();
}

// Filters into a copy and leaves the list alone; due entries stay stored until the next prune().
std::vector<PendingNotification> LocalNotifications::pending() const {
  std::lock_guard lock(mutex_);
  auto t = now();
  std::vector<PendingNotification> out;
  for (const auto& n : pending_) {
    if (n.dueAt > t) out.push_back(n);
  }
  return out;
}

int LocalNotifications::pendingCount() const { return static_cast<int>(pending().size()); }

// "=on" and "=off" are applied; a bare flag or another value after "=" is invalid. A longer flag
// that merely starts the same way is left to other parsers.
FlagParse applyNotificationFlag(std::string_view arg, NotificationOptions& options) {
  constexpr std::string_view flag = "--desktop-notifications";
  if (arg.substr(0, flag.size()) != flag) return FlagParse::notMine();
  auto rest = arg.substr(flag.size());
  if (rest == "=on") options.useDesktop = true;
  else if (rest == "=off") options.useDesktop = false;
  else if (rest.empty() || rest[0] == '=') return FlagParse::invalid("--desktop-notifications: expected on or off");
  else return FlagParse::notMine();
  return FlagParse::applied();
}

std::vector<FlagHelp> notificationFlagHelp() {
  return {{"--desktop-notifications=on|off",
           "hand reminders to the desktop's scheduler (systemd-run --user, notify-send) so they appear while the "
           "game is closed (default on where available)"}};
}

// The time is passed in, so the text depends on its arguments alone. 3725 seconds left prints as
// "1h 2m 5s"; a due time in the past prints as zero.
std::string describeNotifications(const std::vector<PendingNotification>& list, std::int64_t now) {
  if (list.empty()) return "No pending notifications.\n";
  std::ostringstream out;
  out << list.size() << (list.size() == 1 ? " pending notification:\n" : " pending notifications:\n");
  for (const auto& n : list) {
    std::int64_t left = std::max<std::int64_t>(0, n.dueAt - now);
    out << "  #" << n.id << " in " << left / 3600 << "h " << (left % 3600) / 60 << "m " << left % 60 << "s: \""
        << n.request.title << "\" - \"" << n.request.text << "\" (" << smallIconName(n.request.smallIcon) << " "
        << colorHex(n.request.smallIconColor) << (n.desktopUnit.empty() ? "" : ", on the desktop") << ")\n";
  }
  return out.str();
}

namespace {
struct InstalledNotifications {
  std::mutex mutex;
  std::shared_ptr<LocalNotifications> service;
};
// A function-local static is built on first use, so install() works even during the start-up of
// other static objects.
InstalledNotifications& installedNotifications() {
  static InstalledNotifications slot;
  return slot;
}
}  // namespace

void Notifications::install(std::shared_ptr<LocalNotifications> service) {
  auto& slot = installedNotifications();
  std::lock_guard lock(slot.mutex);
  slot.service = std::move(service);
}

void Notifications::uninstall() { install(nullptr); }

// Returns a shared copy, so a service replaced or uninstalled during a call lives until that call
// ends, and slot.mutex is not held while it works.
std::shared_ptr<LocalNotifications> Notifications::service() {
  auto& slot = installedNotifications();
  std::lock_guard lock(slot.mutex);
  return slot.service;
}

// Without a service the result is -1, the same as for a refused delay.
int Notifications::schedule(double delaySeconds, const NotificationRequest& request) {
  auto s = service();
  if (!s) {
    Log::error("Notification service is not installed; \"" + request.title + "\" not scheduled");
    return -1;
  }
  return s->schedule(delaySeconds, request);
}

void Notifications::cancelAll() {
  if (auto s = service()) s->cancelAll();
}

int Notifications::pendingCount() {
  auto s = service();
  return s ? s->pendingCount() : 0;
}

}  // namespace sr
