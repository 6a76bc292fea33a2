/*
 * Writes a game run down as lines of text and plays such a text back to see whether it ends the
 * same way. While the game runs, Recorder gathers lines from taps on the world and from wrapped
 * scenario hooks; finish() then writes them, an "end" line and the outcome lines to a file. For a
 * replay, ReplayPlayer::check() must come first, because it validates the whole text and seeds the
 * random numbers. After that, next() applies events up to each frame and hands back its delta, and
 * result() compares the world's outcome with the recorded one.
 */
#include "app/recording.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/core/file_text.h"
#include "engine/core/numbers.h"
#include "engine/core/quote.h"
#include "engine/core/random.h"

namespace sr::app {

namespace {
// Compared whole with a recording's first line, so changing any part of it makes existing
// recordings refused.
constexpr const char* kMagic = "sirenroute-recording 1";
// Both hash constants are part of the recording format: with other values, the content hash and
// the poses line of existing recordings no longer match.
constexpr std::uint64_t kFnvOffset = 1469598103934665603ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// Folds n bytes into the running hash h, xor first and then multiply. Unsigned overflow wraps by
// definition, and the result depends on byte order, so callers must feed data in a reproducible
// order.
void mix(std::uint64_t& h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
}

// Always 16 digits with leading zeros, so 255 becomes 00000000000000ff; hashes are compared as
// text.
std::string hex(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Hexadecimal floating point keeps every bit of the value, where a rounded decimal could give a
// replay a slightly different delta or position. One half is written as 0x1p-1.
std::string exact(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

std::optional<double> readExact(const std::string& t) {
  char* end = nullptr;
  double d = std::strtod(t.c_str(), &end);
  // The empty text needs its own test: strtod then stops at the terminator, which looks like a
  // complete parse. Trailing characters, infinities and NaN are turned down too.
  if (t.empty() || *end != '\0' || !std::isfinite(d)) return std::nullopt;
  return d;
}

// One store entry as a single line. The value comes last, so a text with spaces still compares as
// a whole.
std::string prefLine(const CachedPrefStore& store, const std::string& key) {
  const PrefValue* v = store.find(key);
  if (!v) return "pref absent " + key;
  switch (prefKindOf(*v)) {
    case PrefKind::Int: return "pref int " + key + " " + std::to_string(std::get<std::int32_t>(*v));
    // Widening a float to double is exact, so equal lines mean equal stored values.
    case PrefKind::Float: return "pref float " + key + " " + exact(std::get<float>(*v));
    case PrefKind::Text: return "pref text " + key + " " + std::get<std::string>(*v);
  }
  return {};
}

}  // namespace

// Fingerprint of a content folder, taken from the relative path and the bytes of each regular
// file. The folder's own location does not count, so the same content elsewhere gives the same
// hash.
std::string contentHash(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(std::filesystem::relative(it->path(), dir, ec));
  }
  // Directory iteration has no promised order; without the sort the same folder could hash
  // differently from one run to the next.
  std::sort(files.begin(), files.end());
  std::uint64_t h = kFnvOffset;
  for (const auto& f : files) {
    std::string name = f.generic_string();
    // The extra byte is the string's terminator, which separates the name from the file's
    // contents. Without it, a file "ab" holding "c" would feed the same bytes as a file "a"
    // holding "bc".
    mix(h, name.data(), name.size() + 1);
    std::ifstream in(dir / f, std::ios::binary);
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) mix(h, buf, static_cast<std::size_t>(in.gcount()));
  }
  return hex(h);
}

// The end state that is compared: scene, frame count, game time, stored values and a hash of the
// object poses. finish() writes these lines and result() computes them again, so a change of
// wording or content here affects existing recordings.
std::vector<std::string> outcomeLines(World& world, const CachedPrefStore& store) {
  std::vector<std::string> out;
  out.push_back("scene " + world.sceneName());
  out.push_back("frames " + std::to_string(world.clock().frameCount));
  out.push_back("gametime " + exact(world.clock().gameTime));
  std::vector<std::string> keys = store.keys();
  // Sorted so that the store's own key order cannot change the output.
  std::sort(keys.begin(), keys.end());
  for (const auto& k : keys) out.push_back(prefLine(store, k));
  std::uint64_t h = kFnvOffset;
  std::size_t objects = 0;
  world.forEachObject([&](SceneObject& o) {
    // Overlay objects are left out of both the count and the hash, so they cannot make two runs
    // differ.
    if (o.compareTag(kAppOverlayTag)) return;
    ++objects;
    // Poses in hierarchy order, without names: some names carry object ids,
    // which count the window's own objects too.
    bool active = o.activeInHierarchy();
    mix(h, &active, sizeof active);
    Vec3 p = o.position();
    Quat q = o.rotation();
    // Hashing raw float bytes makes the comparison exact: a difference in the last bit of one
    // coordinate changes the hash.
    float f[7] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z};
    mix(h, f, sizeof f);
  });
  out.push_back("poses " + std::to_string(objects) + " " + hex(h));
  return out;
}

// The three header lines must stay in this order, since check() reads them by position and
// ReplayPlayer skips exactly three. The taps capture this object, so it must stay at its address
// while they are set.
Recorder::Recorder(World& world, const std::string& hash, std::uint64_t seed) : world_(world) {
  lines_.push_back(kMagic);
  lines_.push_back("content " + hash);
  lines_.push_back("seed " + std::to_string(seed));
  world_.input().setTap([this](const std::string& line) { lines_.push_back("in " + line); });
  world_.setFrameTap([this](double dt) {
    // The layout, and so what a pointer press hits, follows the window's size.
    if (world_.screenWidth() != screenW_ || world_.screenHeight() != screenH_) {
      // A screen line is written only on a change, and before the frame line, so the replay
      // resizes before it runs that frame.
      screenW_ = world_.screenWidth();
      screenH_ = world_.screenHeight();
      lines_.push_back("screen " + std::to_string(screenW_) + " " + std::to_string(screenH_));
    }
    lines_.push_back("frame " + exact(dt));
  });
  world_.setPauseTap([this](bool paused) { lines_.push_back(paused ? "pause" : "resume"); });
}

// The world can outlive the recorder, and a tap left in place would then write into a destroyed
// object.
Recorder::~Recorder() {
  world_.input().setTap({});
  world_.setFrameTap({});
  world_.setPauseTap({});
}

// Puts a note in front of each hook and then calls the original, held by copy in the lambda. The
// note goes first so that its line precedes whatever the action itself causes to be recorded. The
// hooks refer to this recorder and must not be called after it is gone.
void Recorder::wrap(scenario::Hooks& h) {
  auto start = h.start;
  h.start = [this, start](const std::string& scene) {
    note("start " + scene);
    return start(scene);
  };
  auto prefSet = h.prefSet;
  h.prefSet = [this, prefSet](const std::string& key, const std::string& kind, const std::string& value) {
    // The line holds kind, key, value, while the hook takes key, kind, value; next() swaps them
    // back. As the line is split at spaces, only the value may contain them.
    note("set " + kind + " " + key + " " + value);
    prefSet(key, kind, value);
  };
  // An absent hook stays absent: wrapping an empty function would make it look callable to code
  // that tests for it.
  if (auto click = h.click) {
    h.click = [this, click](SceneObject& o) {
      // The path is taken before the click, which may move or remove the object.
      note("press " + o.path());
      click(o);
    };
  }
  if (auto toggle = h.toggle) {
    h.toggle = [this, toggle](SceneObject& o, bool on) {
      note(std::string("toggle ") + (on ? "on " : "off ") + o.path());
      toggle(o, on);
    };
  }
  if (auto teleport = h.teleport) {
    h.teleport = [this, teleport](SceneObject& o, const Vec3& p) {
      note("teleport " + exact(p.x) + " " + exact(p.y) + " " + exact(p.z) + " " + o.path());
      teleport(o, p);
    };
  }
}

// Returns an empty string on success, else the reason. The taps go first, so the list of lines is
// final before it is written.
std::string Recorder::finish(const std::filesystem::path& file, const CachedPrefStore& store) {
  world_.input().setTap({});
  world_.setFrameTap({});
  world_.setPauseTap({});
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return "cannot write the recording " + file.string();
  for (const auto& l : lines_) out << l << '\n';
  out << "end\n";
  for (const auto& l : outcomeLines(world_, store)) out << "outcome " << l << '\n';
  // Buffered output can fail as late as the flush, so the stream is tested again after it.
  out.flush();
  if (!out) return "cannot write the recording " + file.string();
  return {};
}

namespace {
// The line that starts at pos, without its ending (a "\r" before the "\n"
// too), moving pos to the next one; none after the last. Replays read their
// text in place: no copy of it and nothing kept per line, so a recording of
// millions of lines costs no more than its bytes.
std::optional<std::string_view> takeLine(std::string_view text, std::size_t& pos) {
  // A final newline does not produce an extra empty line: "a\r\nb\n" gives "a", then "b", then
  // nothing.
  if (pos >= text.size()) return std::nullopt;
  std::size_t nl = text.find('\n', pos);
  std::size_t end = nl == std::string_view::npos ? text.size() : nl;
  std::string_view line = text.substr(pos, end - pos);
  pos = nl == std::string_view::npos ? text.size() : nl + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Its views point into the text given, which must outlive them.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  std::optional<std::string_view> next() {
    auto line = takeLine(text_, pos_);
    if (line) ++number_;
    return line;
  }
  // The number of the line next() gave last, from 1.
  std::size_t number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t number_ = 0;
};

// Cuts at the first space only: "toggle on A/B C" gives "toggle" and "on A/B C". Without a space
// the second part is empty.
std::pair<std::string_view, std::string_view> split(std::string_view line) {
  auto space = line.find(' ');
  if (space == std::string_view::npos) return {line, {}};
  return {line.substr(0, space), line.substr(space + 1)};
}

ReplayResult refusal(std::size_t line, const std::string& why) {
  return ReplayResult{2, line ? "line " + std::to_string(line) + ": " + why : why};
}

std::optional<double> frameDelta(std::string_view rest) {
  auto dt = readExact(std::string(rest));
  // A delta of zero is allowed; negative ones and those above an hour are not.
  if (!dt || *dt < 0 || *dt > 3600) return std::nullopt;
  return dt;
}

std::optional<std::pair<int, int>> screenSize(std::string_view rest) {
  auto [w, h] = split(rest);
  auto width = parseWholeInteger(w), height = parseWholeInteger(h);
  // The limits are checked before the casts below, so both sides fit an int.
  if (!width || !height || *width < 1 || *height < 1 || *width > 65536 || *height > 65536) return std::nullopt;
  return std::pair<int, int>{static_cast<int>(*width), static_cast<int>(*height)};
}

// Views into the recording's text, usable only as long as that text exists.
struct StoredValue {
  std::string_view kind, key, value;
};

// A "set KIND KEY VALUE" line whose value the store can hold as it is (an
// int within 32 bits, a float within float range); else why not.
std::optional<std::string> storedValueProblem(const StoredValue& v) {
  // A text value passes with no further test, even an empty one.
  if (v.key.empty() || (v.kind != "int" && v.kind != "float" && v.kind != "text"))
    return "a stored value needs a kind (int, float or text), a key and a value";
  if (v.kind == "int") {
    auto n = parseWholeInteger(v.value);
    if (!n) return "the int value " + quote(v.value) + " is not a whole number";
    if (!narrowInteger<std::int32_t>(*n))
      return "the int value " + quote(v.value) + " is out of range (" + rangeText<std::int32_t>() + ")";
  } else if (v.kind == "float") {
    auto d = parseFiniteNumber(v.value);
    if (!d) return "the float value " + quote(v.value) + " is not a number";
    if (!floatInRange(*d)) return "the float value " + quote(v.value) + " is beyond the range of a float";
  }
  return std::nullopt;
}

StoredValue storedValue(std::string_view rest) {
  auto [kind, more] = split(rest);
  auto [key, value] = split(more);
  return {kind, key, value};
}

struct Teleport {
  Vec3 position{0.0f};
  std::string_view path;
};

std::optional<Teleport> teleportOf(std::string_view rest) {
  auto [x, more] = split(rest);
  auto [y, more2] = split(more);
  auto [z, path] = split(more2);
  auto px = readExact(std::string(x)), py = readExact(std::string(y)), pz = readExact(std::string(z));
  // The range is tested before narrowing, because converting a double beyond float range is
  // undefined.
  if (!px || !py || !pz || !floatInRange(*px) || !floatInRange(*py) || !floatInRange(*pz)) return std::nullopt;
  while (!path.empty() && path.front() == ' ') path.remove_prefix(1);
  return Teleport{Vec3(static_cast<float>(*px), static_cast<float>(*py), static_cast<float>(*pz)), path};
}

// Why a line before "end" cannot be played, judged by its form alone; what
// it names (a scene, an object, an input) is found out when it plays.
std::optional<std::string> lineProblem(std::string_view line) {
  auto [word, rest] = split(line);
  if (word == "frame") {
    if (!frameDelta(rest)) return "a frame needs its delta in seconds";
  } else if (word == "screen") {
    if (!screenSize(rest)) return "a screen size needs a width and a height";
  } else if (word == "set") {
    return storedValueProblem(storedValue(rest));
  } else if (word == "toggle") {
    auto state = split(rest).first;
    if (state != "on" && state != "off") return "toggle takes on or off";
  } else if (word == "teleport") {
    if (!teleportOf(rest)) return "a teleport needs three coordinates and a path";
  } else if (word != "pause" && word != "resume" && word != "in" && word != "start" && word != "press") {
    return "unknown line " + quote(line);
  }
  return std::nullopt;
}

// What the replay reports of a different ending: enough lines to see what went otherwise.
constexpr std::size_t kMaxDifferencesShown = 20;
}  // namespace

// The first screen line decides, even when a later one changes the size; a malformed one gives no
// size.
std::optional<std::pair<int, int>> recordedScreen(const std::string& text) {
  LineReader in(text);
  while (auto line = in.next()) {
    auto [word, rest] = split(*line);
    if (word == "screen") return screenSize(rest);
  }
  return std::nullopt;
}

// Returns nothing when the recording can be played. Call it before making the player, since
// accepting a recording also sets the random seed.
std::optional<ReplayResult> ReplayPlayer::check(const std::string& text, const std::string& hash) {
  LineReader in(text);
  auto magic = in.next();
  if (!magic || *magic != kMagic)
    return refusal(0, "not a recording of this game (no \"" + std::string(kMagic) + "\" line)");
  auto content = in.next();
  auto seedLine = in.next();
  if (!content || !seedLine || split(*content).first != "content" || split(*seedLine).first != "seed")
    return refusal(0, "the recording has no content hash and seed");
  // The same events on other content would lead elsewhere, so this is refused up front and not
  // reported later as a difference.
  if (split(*content).second != hash)
    return refusal(0, "recorded against other content (" + excerpt(split(*content).second) + "; this content is " +
                          hash + "): it cannot replay the same run");
  auto seed = parseWholeInteger(split(*seedLine).second);
  if (!seed || *seed < 0) return refusal(3, "the seed is not a whole number");
  // Every line is checked for its form before the first frame, so a bad one
  // further on refuses the recording before anything plays.
  bool ended = false;
  while (auto line = in.next()) {
    if (*line == "end") {
      ended = true;
      break;
    }
    if (auto why = lineProblem(*line)) return refusal(in.number(), *why);
  }
  if (!ended) return refusal(0, "the recording stops before its \"end\" line (cut short?)");
  while (auto line = in.next()) {
    if (!line->empty() && split(*line).first != "outcome")
      return refusal(in.number(), "only outcome lines may follow \"end\"");
  }
  // Seeded last, so a refused recording leaves the random state alone. Random numbers drawn
  // between here and the first frame would shift the replay's sequence.
  Random::seed(static_cast<std::uint64_t>(*seed));
  return std::nullopt;
}

ReplayPlayer::ReplayPlayer(World& world, std::string_view text, scenario::Hooks hooks)
    : world_(world), hooks_(std::move(hooks)), text_(text) {
  // Past the name, the content hash and the seed.
  for (int i = 0; i < 3 && readLine(); ++i) {}
}

// Applies the events up to the next frame line and returns that frame's delta; the caller runs the
// frame and calls again. No value means the replay is over, and stopped_ then holds why and keeps
// later calls from reading on.
std::optional<double> ReplayPlayer::next() {
  if (stopped_) return std::nullopt;
  auto stop = [&](ReplayResult r) -> std::optional<double> {
    stopped_ = std::move(r);
    return std::nullopt;
  };
  // The line is well formed but its object is missing, so this counts as a different run (1), not
  // as a bad recording (2).
  auto otherwise = [&](std::size_t n, std::string_view path) {
    return stop(
        ReplayResult{1, "line " + std::to_string(n) + ": no object at " + excerpt(path) + " (the run went otherwise)"});
  };
  while (auto line = readLine()) {
    const std::size_t n = at_;
    // Code 0 with no message only says that the end was reached. The reading position now stands
    // at the outcome lines, where result() continues.
    if (*line == "end") return stop(ReplayResult{0, ""});
    // Having passed this test, the size and teleport parsed below are known to hold a value.
    if (auto why = lineProblem(*line)) return stop(refusal(n, *why));
    auto [word, rest] = split(*line);
    if (word == "frame") return frameDelta(rest);
    if (word == "pause" || word == "resume") {
      world_.setAppPaused(word == "pause");
    } else if (word == "screen") {
      auto size = screenSize(rest);
      world_.setScreenSize(size->first, size->second);
    } else if (word == "in") {
      // Inputs, like scenes, can only be judged by trying them, so a well-formed line can still be
      // refused midway.
      if (!world_.input().replay(rest)) return stop(refusal(n, "unknown input " + quote(rest)));
    } else if (word == "start") {
      if (!hooks_.start(std::string(rest)))
        return stop(refusal(n, "the scene " + quote(rest) + " could not be loaded"));
    } else if (word == "set") {
      StoredValue v = storedValue(rest);
      hooks_.prefSet(std::string(v.key), std::string(v.kind), std::string(v.value));
    } else if (word == "press" || word == "toggle") {
      bool on = false;
      std::string_view path = rest;
      if (word == "toggle") {
        auto [state, p] = split(rest);
        on = state == "on";
        path = p;
      }
      // Looked up at this moment, since earlier events and frames decide which objects exist.
      SceneObject* o = world_.findByPath(path);
      if (!o) return otherwise(n, path);
      if (word == "press" && hooks_.click) hooks_.click(*o);
      else if (word == "toggle" && hooks_.toggle) hooks_.toggle(*o, on);
    } else if (word == "teleport") {
      Teleport t = *teleportOf(rest);
      SceneObject* o = world_.findByPath(t.path);
      if (!o) return otherwise(n, t.path);
      if (hooks_.teleport) hooks_.teleport(*o, t.position);
    }
  }
  return stop(refusal(0, "the recording stops before its \"end\" line (cut short?)"));
}

std::optional<std::string_view> ReplayPlayer::readLine() {
  auto line = takeLine(text_, pos_);
  if (line) ++at_;
  return line;
}

// Call once, after the last frame: it reads the outcome lines from where next() stopped and uses
// them up. A refusal or a missing object is returned as it is, without a comparison.
ReplayResult ReplayPlayer::result(const CachedPrefStore& store) {
  if (!stopped_) return ReplayResult{1, "the replay was stopped before the recording's end (window closed?)"};
  if (stopped_->exitCode != 0) return *stopped_;
  std::vector<std::string> got = outcomeLines(world_, store);
  // The replayed lines sorted, each found by halving; the recorded ones are read where they stand.
  std::vector<std::size_t> order(got.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Indices are sorted and not the lines, so unmatched replayed lines can later be listed in their
  // natural order.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return got[a] < got[b]; });
  std::vector<bool> matched(got.size(), false);
  std::string diff;
  std::size_t differences = 0, expected = 0;
  auto differ = [&](const char* side, std::string_view line) {
    // Differences past the limit are still counted: with 25 of them, 20 are listed and the ending
    // says 5 more. A changed value usually counts twice, once as recorded and once as replayed.
    if (++differences <= kMaxDifferencesShown) diff += std::string("\n  ") + side + ": " + excerpt(line);
  };
  while (auto line = readLine()) {
    if (line->empty()) continue;
    auto [word, rest] = split(*line);
    if (word != "outcome") return refusal(at_, "only outcome lines may follow \"end\"");
    ++expected;
    // Finds the first replayed line not less than the recorded one; it is a match only if it is
    // also equal, which is tested next.
    auto it = std::lower_bound(order.begin(), order.end(), rest,
                               [&](std::size_t i, std::string_view v) { return std::string_view(got[i]) < v; });
    if (it != order.end() && got[*it] == rest) {
      // Every replayed line equal to it is matched.
      for (auto same = it; same != order.end() && got[*same] == rest; ++same) matched[*same] = true;
    } else {
      differ("recorded", rest);
    }
  }
  // What stays unmatched appeared only in the replay, such as a stored key the recorded run never
  // had.
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (!matched[i]) differ("replayed", got[i]);
  }
  if (differences > kMaxDifferencesShown)
    diff += "\n  ... and " + std::to_string(differences - kMaxDifferencesShown) + " more";
  if (differences > 0) return ReplayResult{1, "the replay ended otherwise than the recording:" + diff};
  return ReplayResult{0, "the replay ended as recorded (" + std::to_string(expected) + " outcome lines)"};
}

// Runs a whole replay without a window. The text is not copied, so it must stay unchanged until
// this returns.
ReplayResult replay(World& world, const CachedPrefStore& store, const std::string& text, const std::string& hash,
                    scenario::Hooks& hooks) {
  if (auto refused = ReplayPlayer::check(text, hash)) return *refused;
  ReplayPlayer player(world, text, hooks);
  while (auto dt = player.next()) world.frame(*dt);
  return player.result(store);
}

}  // namespace sr::app
