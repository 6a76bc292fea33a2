/*
 * Turns level files written as JSON into UserLevel values and leaves out a file with any fault.
 * loadUserLevels gathers the .json files of one environment's folder, reads each and hands its
 * text to parseUserLevel, which makes one Reader per file and passes it on to readTriggers and
 * readHazards. Reader methods add a message to the caller's problems list and return an empty
 * value, so checking goes on and one pass can name several faults. The Reader's own fault count
 * then decides whether the level is returned. The process-wide levels folder is only stored here;
 * the loader takes its folder as an argument.
 */
#include "game/gameplay/UserLevels.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/file_text.h"
#include "engine/core/json_nesting.h"
#include "engine/core/quote.h"

namespace sr::game {
namespace {

using json = nlohmann::json;

// Far beyond every map: a typo of a coordinate, not a place.
constexpr double kMaxCoordinate = 5000.0;
// Checked on the raw text before json::parse builds a tree: 16 levels pass, 17 are refused.
constexpr int kMaxNesting = 16;

// The position in this table is the environment number, which also goes into the progress keys
// below. Reordering the names would tie stored progress to another environment, and a fourth name
// needs the bound of 3 changed in both lookups.
const char* const kFolders[] = {"village", "track", "terrain"};

// Reads the fields of one JSON object, each fault named by its path in the file.
class Reader {
 public:
  // Keeps a reference to the caller's list, which must outlive the reader.
  Reader(std::string file, std::vector<std::string>& problems) : file_(std::move(file)), problems_(problems) {}

  // Asks about this file alone: problems_ may already hold messages from files read earlier, so
  // its size would not do.
  bool ok() const { return count_ == 0; }
  void fail(const std::string& field, const std::string& why) {
    ++count_;
    problems_.push_back(file_ + ": " + field + ": " + why);
  }

  // Every key of `o` must be one of `known`: a misspelt field is a fault, not a default.
  void onlyKnown(const json& o, const std::string& at, std::initializer_list<const char*> known) {
    // Needs an object, since only object iterators have a key; callers test is_object() first. A
    // key "yawn" in the third trigger is reported as triggers[2].yawn.
    for (auto it = o.begin(); it != o.end(); ++it) {
      bool found = std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; });
      if (!found) fail(join(at, it.key()), "unknown field (known: " + list(known) + ")");
    }
  }

  // The fallback stands in for an absent key only. A value that is present but of the wrong type
  // or out of range is a fault and gives an empty result, even when a fallback was passed.
  std::optional<double> number(const json& o, const std::string& at, const char* key, double lo, double hi,
                               std::optional<double> fallback = std::nullopt) {
    std::string field = join(at, key);
    if (!o.contains(key)) {
      if (!fallback) fail(field, "missing");
      return fallback;
    }
    // Indexing a const object with an absent key is undefined in this library, so the contains()
    // test has to come first.
    const json& v = o[key];
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
      fail(field, "must be a number");
      return std::nullopt;
    }
    double d = v.get<double>();
    // Both ends are allowed, so a range of 1 to 1 accepts just the value 1.
    if (d < lo || d > hi) {
      fail(field, "must be between " + show(lo) + " and " + show(hi) + ", is " + show(d));
      return std::nullopt;
    }
    return d;
  }

  // An absent optional text comes back as an empty string without a fault, while an empty optional
  // means a fault was reported.
  std::optional<std::string> text(const json& o, const std::string& at, const char* key, std::size_t maxBytes,
                                   bool required) {
    std::string field = join(at, key);
    if (!o.contains(key)) {
      if (required) fail(field, "missing");
      return required ? std::nullopt : std::optional<std::string>(std::string());
    }
    if (!o[key].is_string()) {
      fail(field, "must be a text");
      return std::nullopt;
    }
    std::string s = o[key].get<std::string>();
    // Counts bytes, not characters: accented letters take two or more in UTF-8 and reach the limit
    // sooner.
    if (s.size() > maxBytes) {
      fail(field, "longer than " + std::to_string(maxBytes) + " bytes");
      return std::nullopt;
    }
    return s;
  }

  // Gives all three coordinates or none. The shape is tested before the elements are read, and the
  // limit applies to the size of each number: 5000 and -5000 pass, 5000.5 does not.
  std::optional<Vec3> point(const json& v, const std::string& field) {
    if (!v.is_array() || v.size() != 3 || !std::all_of(v.begin(), v.end(), [](const json& n) {
          return n.is_number() && std::isfinite(n.get<double>()) && std::fabs(n.get<double>()) <= kMaxCoordinate;
        })) {
      fail(field, "must be three numbers [x, y, z] within " + show(kMaxCoordinate) + " m");
      return std::nullopt;
    }
    return Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
  }

  // Shared by the start, the triggers and the hazards that stand in one place. It does not look
  // for unknown fields, because the permitted set differs by caller; each runs onlyKnown itself.
  std::optional<UserPose> pose(const json& o, const std::string& at) {
    if (!o.is_object()) {
      fail(at, "must be an object with position and yaw");
      return std::nullopt;
    }
    UserPose p;
    if (!o.contains("position")) {
      fail(join(at, "position"), "missing");
      return std::nullopt;
    }
    auto pos = point(o["position"], join(at, "position"));
    // Yaw is read even when the position was bad, so both faults are named in one pass. Left out,
    // it is 0.
    auto yaw = number(o, at, "yaw", -360.0, 360.0, 0.0);
    if (!pos || !yaw) return std::nullopt;
    p.position = *pos;
    p.yaw = static_cast<float>(*yaw);
    return p;
  }

  // Null means either an absent key, which is no fault here, or a fault already reported; a caller
  // that requires the list must add its own message. The pointer leads into `o`, so the parsed
  // document must stay alive and unchanged while it is used.
  const json* list(const json& o, const std::string& at, const char* key) {
    std::string field = join(at, key);
    if (!o.contains(key)) return nullptr;
    const json& v = o[key];
    if (!v.is_array()) {
      fail(field, "must be a list");
      return nullptr;
    }
    if (v.size() > kMaxUserLevelItems) {
      fail(field, "more than " + std::to_string(kMaxUserLevelItems) + " entries");
      return nullptr;
    }
    return &v;
  }

  // At the top level `at` is empty and the key stands alone, as in "countdown"; deeper down the
  // parts are joined, as in "triggers[2].seconds".
  static std::string join(const std::string& at, const std::string& key) { return at.empty() ? key : at + "." + key; }
  static std::string index(const std::string& at, std::size_t i) { return at + "[" + std::to_string(i) + "]"; }

 private:
  // Uses %g so that a limit reads "5000" or "0.2", where std::to_string would pad it to six
  // decimals.
  static std::string show(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
  }
  static std::string list(std::initializer_list<const char*> known) {
    std::string s;
    for (const char* k : known) s += (s.empty() ? "" : ", ") + std::string(k);
    return s;
  }
  std::string file_;
  std::vector<std::string>& problems_;
  int count_ = 0;
};

// The match is exact, capitals included: "Goal" is refused. A new word also has to go into the
// message in readTriggers that lists the accepted ones.
std::optional<UserTrigger::Kind> triggerKind(const std::string& s) {
  if (s == "checkpoint") return UserTrigger::Kind::Checkpoint;
  if (s == "stones") return UserTrigger::Kind::Stones;
  if (s == "time") return UserTrigger::Kind::Time;
  if (s == "collectible") return UserTrigger::Kind::Collectible;
  if (s == "goal") return UserTrigger::Kind::Goal;
  return std::nullopt;
}

std::optional<UserHazard::Kind> hazardKind(const std::string& s) {
  if (s == "mud") return UserHazard::Kind::Mud;
  if (s == "drum") return UserHazard::Kind::Drum;
  if (s == "animal") return UserHazard::Kind::Animal;
  if (s == "barrier") return UserHazard::Kind::Barrier;
  return std::nullopt;
}

// An absent list adds no triggers and no fault here; parseUserLevel later refuses a level that
// nothing completes.
void readTriggers(Reader& r, const json& root, UserLevel& level) {
  const json* items = r.list(root, "", "triggers");
  if (!items) return;
  for (std::size_t i = 0; i < items->size(); ++i) {
    std::string at = Reader::index("triggers", i);
    const json& t = (*items)[i];
    if (!t.is_object()) {
      r.fail(at, "must be an object");
      continue;
    }
    auto kindText = r.text(t, at, "kind", 32, true);
    if (!kindText) continue;
    auto kind = triggerKind(*kindText);
    if (!kind) {
      r.fail(Reader::join(at, "kind"), quote(*kindText) + " is not checkpoint, stones, time, collectible or goal");
      continue;
    }
    UserTrigger trig;
    trig.kind = *kind;
    // Fields are checked against the kind, so "seconds" on a goal is reported as unknown instead
    // of being silently ignored.
    switch (*kind) {
      case UserTrigger::Kind::Time: r.onlyKnown(t, at, {"kind", "position", "yaw", "seconds"}); break;
      case UserTrigger::Kind::Stones: r.onlyKnown(t, at, {"kind", "position", "yaw", "stones"}); break;
      default: r.onlyKnown(t, at, {"kind", "position", "yaw"}); break;
    }
    auto p = r.pose(t, at);
    if (p) trig.pose = *p;
    if (*kind == UserTrigger::Kind::Time) {
      if (auto s = r.number(t, at, "seconds", 1.0, 600.0)) trig.seconds = static_cast<float>(*s);
    }
    if (*kind == UserTrigger::Kind::Stones) {
      const json* stones = r.list(t, at, "stones");
      // Covers an absent list and an empty one, since list() stays silent on both.
      if (!stones || stones->empty()) r.fail(Reader::join(at, "stones"), "a stone gate needs a list of stone positions");
      else
        for (std::size_t k = 0; k < stones->size(); ++k)
          if (auto s = r.point((*stones)[k], Reader::index(Reader::join(at, "stones"), k))) trig.stones.push_back(*s);
    }
    // Added even when some of its fields were faulty. That does no harm, because the counted fault
    // makes parseUserLevel drop the whole level.
    level.triggers.push_back(trig);
  }
}

void readHazards(Reader& r, const json& root, UserLevel& level) {
  const json* items = r.list(root, "", "hazards");
  if (!items) return;
  for (std::size_t i = 0; i < items->size(); ++i) {
    std::string at = Reader::index("hazards", i);
    const json& h = (*items)[i];
    if (!h.is_object()) {
      r.fail(at, "must be an object");
      continue;
    }
    auto kindText = r.text(h, at, "kind", 32, true);
    if (!kindText) continue;
    auto kind = hazardKind(*kindText);
    if (!kind) {
      r.fail(Reader::join(at, "kind"), quote(*kindText) + " is not mud, drum, animal or barrier");
      continue;
    }
    UserHazard hz;
    hz.kind = *kind;
    // An animal has no position or yaw field: its pose starts at the first path point, with yaw
    // left at 0.
    if (*kind == UserHazard::Kind::Animal) {
      r.onlyKnown(h, at, {"kind", "path", "speed"});
      const json* path = r.list(h, at, "path");
      if (!path || path->size() < 2) r.fail(Reader::join(at, "path"), "an animal walks a path of two points or more");
      else
        for (std::size_t k = 0; k < path->size(); ++k)
          if (auto s = r.point((*path)[k], Reader::index(Reader::join(at, "path"), k))) hz.path.push_back(*s);
      // Optional: an animal without a speed gets 1.5.
      if (auto s = r.number(h, at, "speed", 0.2, 10.0, 1.5)) hz.speed = static_cast<float>(*s);
      if (!hz.path.empty()) hz.pose.position = hz.path.front();
    } else {
      if (*kind == UserHazard::Kind::Mud) r.onlyKnown(h, at, {"kind", "position", "yaw", "size"});
      else r.onlyKnown(h, at, {"kind", "position", "yaw"});
      if (auto p = r.pose(h, at)) hz.pose = *p;
      // Without a size the mud keeps the 3 by 3 default of UserHazard. Other kinds have already
      // had the field reported as unknown.
      if (*kind == UserHazard::Kind::Mud && h.contains("size")) {
        const json& s = h["size"];
        // The array and length tests must stand first, because the later ones index elements 0 and
        // 1.
        if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number() || s[0].get<double>() < 0.5 ||
            s[1].get<double>() < 0.5 || s[0].get<double>() > 50 || s[1].get<double>() > 50)
          r.fail(Reader::join(at, "size"), "must be [width, length], each 0.5 to 50 m");
        else
          hz.size = Vec3(s[0].get<float>(), 0.0f, s[1].get<float>());
      }
    }
    level.hazards.push_back(hz);
  }
}

}  // namespace

namespace {
// A function-local static is built on first use, so it is ready however early it is called. The
// setter and the getter share this one path, and a reference obtained earlier sees a later change.
std::filesystem::path& levelsFolder() {
  static std::filesystem::path folder;
  return folder;
}
}  // namespace

void setUserLevelsFolder(std::filesystem::path folder) { levelsFolder() = std::move(folder); }
const std::filesystem::path& userLevelsFolder() { return levelsFolder(); }

std::string addedUnlockKey(int environment) { return "AddedLevelsUnlocked" + std::to_string(environment); }
// Built from the file's stem: hill.json in environment 2 gives "BestTimeAdded2_hill". Editing the
// level keeps its time, while renaming the file starts a new one.
std::string addedBestTimeKey(int environment, const std::filesystem::path& file) {
  return "BestTimeAdded" + std::to_string(environment) + "_" + file.stem().string();
}

std::optional<int> userLevelEnvironment(std::string_view folderName) {
  for (int e = 0; e < 3; ++e)
    if (folderName == kFolders[e]) return e;
  return std::nullopt;
}

const char* userLevelFolder(int environment) {
  return environment >= 0 && environment < 3 ? kFolders[environment] : "";
}

// Text that is too deep, is not JSON or is not an object ends the check at once, as there are no
// fields to look at. After that, faults are gathered until the end.
std::optional<UserLevel> parseUserLevel(const std::string& text, const std::filesystem::path& file, int environment,
                                        std::vector<std::string>& problems) {
  Reader r(file.string(), problems);
  if (jsonNesting(text, kMaxNesting) > kMaxNesting) {
    r.fail("(file)", "nested deeper than " + std::to_string(kMaxNesting) + " levels");
    return std::nullopt;
  }
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {
    r.fail("(file)", std::string("not valid JSON: ") + excerpt(e.what()));
    return std::nullopt;
  }
  if (!root.is_object()) {
    r.fail("(file)", "must hold one JSON object");
    return std::nullopt;
  }
  r.onlyKnown(root, "", {"format", "name", "objective", "countdown", "start", "onFoot", "triggers", "hazards", "traffic"});
  UserLevel level;
  level.file = file;
  level.environment = environment;
  // The value is required and must be 1, but is not stored; the call is made for its check.
  if (auto f = r.number(root, "", "format", 1, 1)) (void)f;
  if (auto s = r.text(root, "", "name", 40, true)) level.name = *s;
  if (level.name.empty() && root.contains("name") && root["name"].is_string()) r.fail("name", "must not be empty");
  if (auto s = r.text(root, "", "objective", 400, true)) level.objective = *s;
  // No fallback is passed, so the field is required and the 60 second default of UserLevel never
  // reaches a returned level.
  if (auto c = r.number(root, "", "countdown", 5.0, 3600.0)) level.countdown = static_cast<float>(*c);
  // root is not const, so indexing an absent key would insert a null into it; contains() prevents
  // that.
  if (!root.contains("start")) r.fail("start", "missing");
  else if (auto p = r.pose(root["start"], "start")) level.start = *p;
  if (root.contains("start") && root["start"].is_object()) r.onlyKnown(root["start"], "start", {"position", "yaw"});
  // Listed among the known fields so that this message appears instead of "unknown field". Any
  // value is refused, even false.
  if (root.contains("onFoot"))
    r.fail("onFoot", "an added level starts in the vehicle: on-foot starts belong to the shipped levels only for now");
  if (root.contains("traffic")) {
    if (root["traffic"].is_boolean()) level.traffic = root["traffic"].get<bool>();
    else r.fail("traffic", "must be true or false");
  }
  readTriggers(r, root, level);
  readHazards(r, root, level);
  // A level must end somehow: a chain of gates, coins to collect or a goal.
  auto count = [&](UserTrigger::Kind k) {
    return std::count_if(level.triggers.begin(), level.triggers.end(), [&](const UserTrigger& t) { return t.kind == k; });
  };
  // Checkpoints and stone gates count as one way to finish, so a level may mix them.
  auto gates = count(UserTrigger::Kind::Checkpoint) + count(UserTrigger::Kind::Stones);
  auto coins = count(UserTrigger::Kind::Collectible);
  auto goals = count(UserTrigger::Kind::Goal);
  // Judged only when nothing failed so far: a skipped trigger would make the counts wrong and add
  // a misleading message.
  if (r.ok()) {
    // Each comparison adds 0 or 1. Three checkpoints and two stone gates give 1 and pass; three
    // checkpoints and a goal give 2 and are refused. Time gates alone give 0.
    int ways = (gates > 0) + (coins > 0) + (goals > 0);
    if (ways == 0) r.fail("triggers", "nothing completes the level: add checkpoints, stones gates, collectibles or a goal");
    else if (ways > 1) r.fail("triggers", "checkpoints, collectibles and a goal each complete a level: use one of them");
    else if (goals > 1) r.fail("triggers", "a level has one goal");
  }
  // Asked again because the completion rules above may have added a fault of their own.
  if (!r.ok()) return std::nullopt;
  return level;
}

std::vector<UserLevel> loadUserLevels(const std::filesystem::path& levelsFolder, int environment,
                                      std::vector<std::string>& problems) {
  std::vector<UserLevel> out;
  std::filesystem::path folder = levelsFolder / userLevelFolder(environment);
  std::error_code ec;
  // A folder that does not exist is normal and gives no levels and no problem. The error_code
  // forms keep file system errors from being thrown.
  if (!std::filesystem::is_directory(folder, ec)) return out;
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec)) {
    // The extension must match exactly, so "hill.JSON" is passed over without a message.
    if (it->path().extension() == ".json") files.push_back(it->path());
    if (files.size() > kMaxUserLevelItems) break;
  }
  // Directory order is unspecified, so sorting gives the levels the same order on each run. Names
  // compare as text: "10.json" comes before "2.json".
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string text;
    // An empty answer means the file was read; otherwise it is the reason, and the remaining files
    // are still tried.
    std::string why = readWholeFile(file, text, kMaxUserLevelBytes);
    if (!why.empty()) {
      problems.push_back(file.string() + ": (file): " + why);
      continue;
    }
    if (auto level = parseUserLevel(text, file, environment, problems)) out.push_back(std::move(*level));
  }
  return out;
}

}  // namespace sr::game
