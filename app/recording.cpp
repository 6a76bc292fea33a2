/*
 * Turns a run into a text log and plays it back to see whether it ends the same way. Recorder
 * collects lines from the world's taps and the wrapped scenario hooks in the order events happen,
 * and finish() adds "end" and the lines of outcomeLines(). For playback check() comes first, as it
 * tests the header and seeds the generator; then next() and world.frame() alternate until next()
 * gives nothing, and result() compares the endings. Both sides share the line format, so a change
 * to what is written needs the same change in next().
 */
#include "app/recording.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/file_text.h"
#include "engine/core/numbers.h"
#include "engine/core/random.h"

namespace sr::app {

namespace {
constexpr const char* kMagic = "sirenroute-recording 1";
constexpr std::uint64_t kFnvOffset = 1469598103934665603ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// Folds bytes into the running hash, so several calls in a row hash their data as one stream.
// Order counts: the same bytes mixed in another order give another hash.
void mix(std::uint64_t& h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
}

std::string hex(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Hexadecimal floating point keeps every bit, where a decimal form could round: 0.5 may be written
// as 0x1p-1 and reads back as exactly 0.5. A float passed in widens to double without loss.
std::string exact(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

// The number has to fill the whole text: "1.5x" leaves end on the x and is refused, as are
// infinities and NaN, which strtod itself accepts.
std::optional<double> readExact(const std::string& t) {
  char* end = nullptr;
  double d = std::strtod(t.c_str(), &end);
  if (t.empty() || *end != '\0' || !std::isfinite(d)) return std::nullopt;
  return d;
}

// The kind is part of the line, so an int 1 and a float 1 under the same key count as different
// endings.
std::string prefLine(const CachedPrefStore& store, const std::string& key) {
  const PrefValue* v = store.find(key);
  if (!v) return "pref absent " + key;
  switch (prefKindOf(*v)) {
    case PrefKind::Int: return "pref int " + key + " " + std::to_string(std::get<std::int32_t>(*v));
    case PrefKind::Float: return "pref float " + key + " " + exact(std::get<float>(*v));
    case PrefKind::Text: return "pref text " + key + " " + std::get<std::string>(*v);
  }
  return {};
}

// The first word and the rest of a line.
std::pair<std::string, std::string> split(const std::string& line) {
  // Only the first space divides: "set int lives 3" gives "set" and "int lives 3". Callers split
  // the rest again, and the last piece may keep spaces of its own.
  auto space = line.find(' ');
  if (space == std::string::npos) return {line, ""};
  return {line.substr(0, space), line.substr(space + 1)};
}
}  // namespace

std::string contentHash(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(std::filesystem::relative(it->path(), dir, ec));
  }
  // Directory iteration has no promised order, so without the sort the same content could hash
  // differently on two machines.
  std::sort(files.begin(), files.end());
  std::uint64_t h = kFnvOffset;
  for (const auto& f : files) {
    std::string name = f.generic_string();
    // The extra byte is the string's terminating zero, which keeps a name apart from the bytes
    // that follow it: file "ab" holding "c" differs from file "a" holding "bc".
    mix(h, name.data(), name.size() + 1);
    std::ifstream in(dir / f, std::ios::binary);
    // A final block shorter than the buffer makes read() fail, but gcount() still tells what
    // arrived. A file of 70000 bytes is mixed as 65536 and then 4464.
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) mix(h, buf, static_cast<std::size_t>(in.gcount()));
  }
  return hex(h);
}

std::optional<std::pair<int, int>> recordedScreen(const std::string& text) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    // The first line with this prefix decides: if its numbers are missing or not positive, the
    // answer is none and later screen lines are not tried.
    if (l.rfind("screen ", 0) != 0) continue;
    std::istringstream t(l.substr(7));
    int w = 0, h = 0;
    if (t >> w >> h && w > 0 && h > 0) return std::pair<int, int>{w, h};
    return std::nullopt;
  }
  return std::nullopt;
}

// Recorder::finish() and ReplayPlayer::result() both build the ending here, and result() compares
// whole lines as text, so any change of wording or number format makes existing recordings differ.
std::vector<std::string> outcomeLines(World& world, const CachedPrefStore& store) {
  std::vector<std::string> out;
  out.push_back("scene " + world.sceneName());
  out.push_back("frames " + std::to_string(world.clock().frameCount));
  out.push_back("gametime " + exact(world.clock().gameTime));
  std::vector<std::string> keys = store.keys();
  // Sorted so that the file does not depend on the order in which the store lists its keys.
  std::sort(keys.begin(), keys.end());
  for (const auto& k : keys) out.push_back(prefLine(store, k));
  std::uint64_t h = kFnvOffset;
  std::size_t objects = 0;
  world.forEachObject([&](SceneObject& o) {
    if (o.compareTag(kAppOverlayTag)) return;
    ++objects;
    // Poses in hierarchy order, without names: some names carry object ids,
    // which count the window's own objects too.
    bool active = o.activeInHierarchy();
    mix(h, &active, sizeof active);
    Vec3 p = o.position();
    Quat q = o.rotation();
    // The order of these seven values and the float width are part of the hash. Floats are mixed
    // by their bits, so even the smallest drift in a pose changes the result.
    float f[7] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z};
    mix(h, f, sizeof f);
  });
  out.push_back("poses " + std::to_string(objects) + " " + hex(h));
  return out;
}

// The three header lines must stay first and in this order, because check() looks for them at
// positions 0, 1 and 2. The taps capture this, so the recorder must stay at its address while they
// are set, and the world must outlive it.
Recorder::Recorder(World& world, std::string hash, std::uint64_t seed) : world_(world) {
  lines_.push_back(kMagic);
  lines_.push_back("content " + hash);
  lines_.push_back("seed " + std::to_string(seed));
  world_.input().setTap([this](const std::string& line) { lines_.push_back("in " + line); });
  world_.setFrameTap([this](double dt) {
    // The layout, and so what a pointer press hits, follows the window's size.
    if (world_.screenWidth() != screenW_ || world_.screenHeight() != screenH_) {
      // The size starts at 0 by 0, so the first frame with a real window size writes a screen
      // line. It goes before the frame line so that playback resizes the world before it returns
      // that frame's delta.
      screenW_ = world_.screenWidth();
      screenH_ = world_.screenHeight();
      lines_.push_back("screen " + std::to_string(screenW_) + " " + std::to_string(screenH_));
    }
    lines_.push_back("frame " + exact(dt));
  });
  world_.setPauseTap([this](bool paused) { lines_.push_back(paused ? "pause" : "resume"); });
}

// The taps would otherwise call into a destroyed recorder, also when a run ends without finish().
Recorder::~Recorder() {
  world_.input().setTap({});
  world_.setFrameTap({});
  world_.setPauseTap({});
}

// Each wrapper keeps a copy of the old hook and notes its line before calling it, so whatever the
// call itself records comes after its cause. The wrapped hooks hold this and must not be called
// once the recorder is gone.
void Recorder::wrap(scenario::Hooks& h) {
  auto start = h.start;
  h.start = [this, start](const std::string& scene) {
    note("start " + scene);
    return start(scene);
  };
  auto prefSet = h.prefSet;
  h.prefSet = [this, prefSet](const std::string& key, const std::string& kind, const std::string& value) {
    // The value goes last because it runs to the end of the line and may contain spaces; the key
    // ends at its first space.
    note("set " + kind + " " + key + " " + value);
    prefSet(key, kind, value);
  };
  // The hooks from here on are optional. An unset one stays unset, so code that tests for it still
  // sees it as missing.
  if (auto click = h.click) {
    h.click = [this, click](SceneObject& o) {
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
      // The path comes after the coordinates for the same reason as a stored value: it takes the
      // rest of the line, spaces included.
      note("teleport " + exact(p.x) + " " + exact(p.y) + " " + exact(p.z) + " " + o.path());
      teleport(o, p);
    };
  }
}

// Taking the taps off first closes the log, so nothing that happens from here on can add a line to
// it.
std::string Recorder::finish(const std::filesystem::path& file, const CachedPrefStore& store) {
  world_.input().setTap({});
  world_.setFrameTap({});
  world_.setPauseTap({});
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return "cannot write the recording " + file.string();
  for (const auto& l : lines_) out << l << '\n';
  out << "end\n";
  for (const auto& l : outcomeLines(world_, store)) out << "outcome " << l << '\n';
  // Buffered text may fail to reach the disk only now, for instance when it is full, so the stream
  // is tested again after the flush.
  out.flush();
  if (!out) return "cannot write the recording " + file.string();
  return {};
}

namespace {
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    // Drops the carriage return of files saved with Windows line ends; otherwise "end" and the
    // header lines would not match.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

// Lines count from 1, so 0 stands for a refusal that concerns the recording as a whole and gets no
// line prefix.
ReplayResult refusal(std::size_t line, const std::string& why) {
  return ReplayResult{2, line ? "line " + std::to_string(line) + ": " + why : why};
}
}  // namespace

// Needs no world, so a recording can be turned down before one is touched.
std::optional<ReplayResult> ReplayPlayer::check(const std::string& text, const std::string& hash) {
  std::vector<std::string> lines = linesOf(text);
  if (lines.empty() || lines[0] != kMagic)
    return refusal(0, "not a recording of this game (no \"" + std::string(kMagic) + "\" line)");
  if (lines.size() < 3 || split(lines[1]).first != "content" || split(lines[2]).first != "seed")
    return refusal(0, "the recording has no content hash and seed");
  if (split(lines[1]).second != hash)
    return refusal(0, "recorded against other content (" + split(lines[1]).second + "; this content is " + hash +
                          "): it cannot replay the same run");
  auto seed = parseWholeInteger(split(lines[2]).second);
  if (!seed || *seed < 0) return refusal(3, "the seed is not a whole number");
  if (std::find(lines.begin(), lines.end(), "end") == lines.end())
    return refusal(0, "the recording stops before its \"end\" line (cut short?)");
  // Seeding comes after every test, so a refused recording leaves the shared generator as it was.
  Random::seed(static_cast<std::uint64_t>(*seed));
  return std::nullopt;
}

// Does not call check() itself. The text should have passed it, since reading starts at the fourth
// line, just past the header.
ReplayPlayer::ReplayPlayer(World& world, const std::string& text, scenario::Hooks hooks)
    : world_(world), hooks_(std::move(hooks)), lines_(linesOf(text)) {}

// Applies the lines in between at once and pauses at each frame line, so the caller decides when
// the frame runs. With "screen 1280 720" and then "frame 0x1p-4", one call resizes the world and
// returns 0.0625.
std::optional<double> ReplayPlayer::next() {
  if (stopped_) return std::nullopt;
  for (; at_ < lines_.size(); ++at_) {
    const std::size_t n = at_ + 1;
    auto [word, rest] = split(lines_[at_]);
    // Leaves at_ on the line that ended playback; result() relies on this to find what follows
    // "end". Every later call to next() then gives none.
    auto stop = [&](ReplayResult r) -> std::optional<double> {
      stopped_ = std::move(r);
      return std::nullopt;
    };
    if (word == "end") return stop(ReplayResult{0, ""});
    if (word == "frame") {
      auto dt = readExact(rest);
      if (!dt || *dt < 0 || *dt > 3600) return stop(refusal(n, "a frame needs its delta in seconds"));
      // The return skips the loop's own increment; without this step the same frame would be
      // returned forever.
      ++at_;
      return *dt;
    }
    if (word == "pause" || word == "resume") {
      world_.setAppPaused(word == "pause");
    } else if (word == "screen") {
      std::istringstream t(rest);
      // Read wide and checked before narrowing to int. A third word on the line is refused too.
      long long w = 0, h = 0;
      std::string more;
      if (!(t >> w >> h) || (t >> more) || w < 1 || h < 1 || w > 65536 || h > 65536)
        return stop(refusal(n, "a screen size needs a width and a height"));
      world_.setScreenSize(static_cast<int>(w), static_cast<int>(h));
    } else if (word == "in") {
      if (!world_.input().replay(rest)) return stop(refusal(n, "unknown input \"" + rest + "\""));
    } else if (word == "start") {
      if (!hooks_.start(rest)) return stop(refusal(n, "the scene \"" + rest + "\" could not be loaded"));
    } else if (word == "set") {
      auto [kind, more] = split(rest);
      auto [key, value] = split(more);
      // Numbers are tested before the hook sees them, while text passes as it is and may be empty.
      bool ok = kind == "text" || (kind == "int" && parseWholeInteger(value)) ||
                (kind == "float" && parseFiniteNumber(value));
      if (!ok || key.empty()) return stop(refusal(n, "a stored value needs a kind, a key and a value"));
      hooks_.prefSet(key, kind, value);
    } else if (word == "press" || word == "toggle") {
      bool on = false;
      std::string path = rest;
      if (word == "toggle") {
        auto [state, p] = split(rest);
        if (state != "on" && state != "off") return stop(refusal(n, "toggle takes on or off"));
        on = state == "on";
        path = p;
      }
      SceneObject* o = world_.findByPath(path);
      // Exit 1 rather than 2: the line is well formed, but this run has no such object, which
      // means it has already gone a different way.
      if (!o)
        return stop(
            ReplayResult{1, "line " + std::to_string(n) + ": no object at " + path + " (the run went otherwise)"});
      if (word == "press" && hooks_.click) hooks_.click(*o);
      else if (word == "toggle" && hooks_.toggle) hooks_.toggle(*o, on);
    } else if (word == "teleport") {
      std::istringstream t(rest);
      std::string x, y, z, path;
      t >> x >> y >> z;
      // Skips the space after z and then takes the rest of the line, so a path with spaces stays
      // whole.
      std::getline(t >> std::ws, path);
      auto px = readExact(x), py = readExact(y), pz = readExact(z);
      if (!px || !py || !pz) return stop(refusal(n, "a teleport needs three coordinates and a path"));
      SceneObject* o = world_.findByPath(path);
      if (!o)
        return stop(
            ReplayResult{1, "line " + std::to_string(n) + ": no object at " + path + " (the run went otherwise)"});
      if (hooks_.teleport)
        hooks_.teleport(*o, Vec3(static_cast<float>(*px), static_cast<float>(*py), static_cast<float>(*pz)));
    } else {
      return stop(refusal(n, "unknown line \"" + lines_[at_] + "\""));
    }
  }
  // Reached only with text that has no "end" line, which check() refuses beforehand.
  stopped_ = refusal(0, "the recording stops before its \"end\" line (cut short?)");
  return std::nullopt;
}

ReplayResult ReplayPlayer::result(const CachedPrefStore& store) {
  if (!stopped_) return ReplayResult{1, "the replay was stopped before the recording's end (window closed?)"};
  // A refusal or a missing object has already settled the result, so the endings are not compared.
  if (stopped_->exitCode != 0) return *stopped_;
  std::vector<std::string> expected;
  for (std::size_t i = at_ + 1; i < lines_.size(); ++i) {
    if (lines_[i].empty()) continue;
    auto [word, rest] = split(lines_[i]);
    if (word != "outcome") return refusal(i + 1, "only outcome lines may follow \"end\"");
    expected.push_back(rest);
  }
  std::vector<std::string> got = outcomeLines(world_, store);
  std::string diff;
  // Looks for each line on the other side wherever it stands, so order does not matter. A changed
  // value shows up twice: "frames 600" as recorded and "frames 601" as replayed.
  for (const auto& e : expected) {
    if (std::find(got.begin(), got.end(), e) == got.end()) diff += "\n  recorded: " + e;
  }
  for (const auto& g : got) {
    if (std::find(expected.begin(), expected.end(), g) == expected.end()) diff += "\n  replayed: " + g;
  }
  if (!diff.empty()) return ReplayResult{1, "the replay ended otherwise than the recording:" + diff};
  return ReplayResult{0, "the replay ended as recorded (" + std::to_string(expected.size()) + " outcome lines)"};
}

ReplayResult replay(World& world, const CachedPrefStore& store, const std::string& text, const std::string& hash,
                    scenario::Hooks& hooks) {
  // Has to come before the first frame, because it also seeds the generator the run draws from.
  if (auto refused = ReplayPlayer::check(text, hash)) return *refused;
  ReplayPlayer player(world, text, hooks);
  while (auto dt = player.next()) world.frame(*dt);
  return player.result(store);
}

}  // namespace sr::app
