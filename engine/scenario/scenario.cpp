/*
 * Runs a text script of commands and expectations against a live world and reports how many checks
 * passed. The text is first split into lines of words and each line is checked; only when the
 * whole script is sound are the lines carried out in order. Commands act on the world directly or
 * through the host's hooks, and those that let time pass do so frame by frame, with an active
 * autodrive steering before the world moves. Expectations read the world, the captured log or the
 * hooks and become a Check, which is counted as passed or printed as a failure. Script errors and
 * failed expectations stay apart throughout: the first end the run, the second are counted and the
 * run goes on.
 */
#include "engine/scenario/scenario.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/quote.h"
#include "engine/scenario/tokenize.h"

namespace sr::scenario {
namespace {

// Means that the script itself is wrong, as opposed to a check that did not hold. Runner::run
// catches it, prints the line number and ends with code 2.
struct ScriptError {
  std::string message;
};

// The outcome of one expectation. `what` is the expectation in the script's words and `got` what
// was found instead; both are printed only when `holds` is false.
struct Check {
  bool holds = false;
  std::string what;
  std::string got;
};

// One command of the script. `number` counts from 1 and includes blank lines, so it matches what
// an editor shows; `w` is never empty here, and w[0] is the command.
struct Line {
  int number = 0;
  std::vector<std::string> w;
};

const char* kNotAvailable = "not available in this build";
// Beyond these a script has a typo, not a test: a day of play, ten million frames.
constexpr double kMaxSeconds = 86400.0;
constexpr long long kMaxFrames = 10000000;
// How much of a failed check's command and answer is shown.
constexpr std::size_t kLineLimit = 400;

// Seconds of a word, within 0 to a day; throws naming what is wrong.
double secondsWord(const std::string& word, const char* what) {
  auto v = parseSeconds(word);
  if (!v) throw ScriptError{std::string(what) + " needs seconds, got " + quote(word)};
  if (*v > kMaxSeconds)
    throw ScriptError{std::string(what) + " takes at most " + std::to_string(static_cast<int>(kMaxSeconds)) +
                      " seconds, got " + excerpt(word)};
  return *v;
}

// A count for expectations: a whole number, 0 or more.
long long countWord(const std::string& word, const char* what) {
  auto n = parseInteger(word);
  if (!n || *n < 0) throw ScriptError{std::string(what) + " needs a whole number, 0 or more, got " + quote(word)};
  return *n;
}

// A number that fits the engine's float fields.
float floatWord(const std::string& word, const char* what) {
  auto v = parseNumber(word);
  // A word that is no number and a number too large for a float both end as nullopt, so one
  // message serves both.
  auto f = v ? floatInRange(*v) : std::nullopt;
  if (!f) throw ScriptError{std::string(what) + " needs a number within float range, got " + quote(word)};
  return *f;
}

// Joins with single spaces, whatever spacing the script had, so the result suits messages and is
// not meant to be tokenized again. A `from` past the end gives an empty string.
std::string joinWords(const std::vector<std::string>& w, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < w.size(); ++i) {
    if (i > from) out += ' ';
    out += w[i];
  }
  return out;
}

// "TYPE.REST" -> {TYPE, REST}
std::pair<std::string, std::string> splitTypeMember(const std::string& word) {
  // Only the first dot splits, so a nested field path stays whole: "Door.state.open" gives "Door"
  // and "state.open". A dot at either end would leave one half empty and is refused.
  auto dot = word.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == word.size())
    throw ScriptError{"expected TYPE.NAME, got " + quote(word)};
  return {word.substr(0, dot), word.substr(dot + 1)};
}

// A registered type that is not a component is refused like an unknown one, because callers go on
// to look for a live component of that type in the world.
const TypeInfo& typeNamed(const std::string& name) {
  const TypeInfo* t = Registry::instance().find(name);
  if (!t || !t->isComponent) throw ScriptError{"unknown component type " + quote(name)};
  return *t;
}

// The static type of a field path, for checking a script before it runs and
// for reading words as the field's kind.
TypeDesc descForPath(const TypeInfo& type, const std::string& path) {
  try {
    return describeFieldPath(type, path);
  } catch (const EngineError& e) {
    // A bad field path is a mistake in the script, so the engine's error is turned into the kind
    // that run() reports with a line number.
    throw ScriptError{e.what()};
  }
}

// Holds the state of a single run: counters, log mark, frame rate and autodrive. The world and the
// hooks are kept by reference and must outlive it.
class Runner {
 public:
  Runner(World& world, const Hooks& hooks, std::FILE* out, std::FILE* err, const Options& options)
      : world_(world), hooks_(hooks), out_(out), err_(err), fps_(options.fps) {}

  // Works in two passes. No line is executed until the last one has been validated, so a typo at
  // the end of a long script is reported before the world has been touched. The result's code is 2
  // for a wrong script, 1 when a check failed and 0 otherwise.
  Result run(const std::string& script) {
    std::vector<Line> lines;
    std::istringstream in(script);
    std::string text;
    int number = 0;
    Result result;
    try {
      while (std::getline(in, text)) {
        // Counted before blank lines are skipped, and kept outside the try so that the handler can
        // name the line that threw.
        ++number;
        Words words = tokenize(text);
        if (!words.error.empty()) throw ScriptError{words.error};
        if (words.words.empty()) continue;
        lines.push_back({number, std::move(words.words)});
        validate(lines.back());
      }
    } catch (const ScriptError& e) {
      std::fprintf(err_, "line %d: %s\n", number, e.message.c_str());
      return finish(2);
    }
    // An empty file is more likely a wrong path than a test that checks nothing.
    if (lines.empty()) {
      std::fprintf(err_, "the script has no commands\n");
      return finish(2);
    }
    for (const Line& line : lines) {
      // fail() prints this number, so it must be set before the line runs.
      current_ = line.number;
      try {
        execute(line);
      } catch (const ScriptError& e) {
        std::fprintf(err_, "line %d: %s\n", line.number, e.message.c_str());
        return finish(2);
      }
    }
    return finish(failed_ > 0 ? 1 : 0);
  }

 private:
  // Each way out of run() passes through here, so the summary is printed for a wrong script too,
  // as "0 passed, 0 failed" when nothing ran.
  Result finish(int code) {
    std::fprintf(out_, "%d passed, %d failed\n", passed_, failed_);
    std::fflush(out_);
    std::fflush(err_);
    return {passed_, failed_, code};
  }

  // --- checking a line before anything runs ---

  static void need(const Line& l, std::size_t min, std::size_t max, const char* usage) {
    // The limits count the command word itself: "seed N" is 2 to 2, and "start [SCENE]" is 1 to 2.
    if (l.w.size() < min || l.w.size() > max) throw ScriptError{std::string("usage: ") + usage};
  }

  // Called while validating, which is why execute() may call hooks such as click, teleport or
  // prefSet without testing them. A hook that is not required here, such as seed or soundMark, has
  // to be tested where it is called.
  void requireHook(bool present) const {
    if (!present) throw ScriptError{kNotAvailable};
  }

  // Throws when the line is wrong and otherwise changes nothing but sawStart_. execute()
  // dereferences parsed words without looking, so a check loosened here must be matched by
  // handling there. Lines have to be validated in script order, because some are allowed only
  // before or after `start`.
  void validate(const Line& l) {
    const std::string& c = l.w[0];
    if (c == "seed") {
      need(l, 2, 2, "seed N");
      if (!parseInteger(l.w[1])) throw ScriptError{"seed needs an integer"};
      if (sawStart_) throw ScriptError{"seed must come before start"};
    } else if (c == "fps") {
      need(l, 2, 2, "fps N");
      auto v = parseNumber(l.w[1]);
      if (!v || *v <= 0 || *v > kMaxFps)
        throw ScriptError{"fps needs a number above 0 and at most " + std::to_string(static_cast<int>(kMaxFps))};
    } else if (c == "pref") {
      need(l, 5, 5, "pref set KEY int|float|text VALUE");
      if (l.w[1] != "set") throw ScriptError{"usage: pref set KEY int|float|text VALUE"};
      const std::string& kind = l.w[3];
      const std::string& value = l.w[4];
      if (kind == "int") {
        auto n = parseInteger(value);
        if (!n) throw ScriptError{"not an integer: " + excerpt(value)};
        // An integer may parse and still not fit: 2147483648 is a whole number, but one more than
        // a 32-bit preference can hold.
        if (!narrowInteger<std::int32_t>(*n))
          throw ScriptError{excerpt(value) + " is out of range for an int preference (" + rangeText<std::int32_t>() +
                            ")"};
      } else if (kind == "float") {
        auto v = parseNumber(value);
        if (!v) throw ScriptError{"not a number: " + excerpt(value)};
        if (!floatInRange(*v)) throw ScriptError{excerpt(value) + " is out of range for a float preference"};
      } else if (kind != "text") {
        throw ScriptError{"kind must be int, float or text"};
      }
      requireHook(static_cast<bool>(hooks_.prefSet));
    } else if (c == "start") {
      need(l, 1, 2, "start [SCENE]");
      sawStart_ = true;
    } else if (c == "frames") {
      need(l, 2, 2, "frames N");
      auto n = parseInteger(l.w[1]);
      if (!n || *n < 0) throw ScriptError{"frames needs a whole number"};
      if (*n > kMaxFrames) throw ScriptError{"frames takes at most " + std::to_string(kMaxFrames) + " frames"};
      needStart();
    } else if (c == "advance") {
      need(l, 2, 2, "advance SECONDS");
      secondsWord(l.w[1], "advance");
      needStart();
    } else if (c == "until") {
      if (l.w.size() < 2) throw ScriptError{"usage: until CONDITION... [within SECONDS]"};
      std::size_t end = l.w.size();
      // Four words are the least that leave a condition: `until`, one word, `within`, seconds. For
      // "until scene Main within 5" there are 6 words, w[4] is "within", end drops to 4, and the
      // condition is w[1] to w[3] without the last, "scene Main".
      if (end >= 4 && l.w[end - 2] == "within") {
        secondsWord(l.w[end - 1], "within");
        end -= 2;
      }
      validateExpectation(std::vector<std::string>(l.w.begin() + 1, l.w.begin() + static_cast<long>(end)));
      needStart();
    } else if (c == "click") {
      need(l, 2, 2, "click PATH");
      requireHook(static_cast<bool>(hooks_.click));
      validatePath(l.w[1]);
      needStart();
    } else if (c == "toggle") {
      need(l, 3, 3, "toggle PATH on|off");
      if (l.w[2] != "on" && l.w[2] != "off") throw ScriptError{"toggle takes on or off"};
      requireHook(static_cast<bool>(hooks_.toggle));
      validatePath(l.w[1]);
      needStart();
    } else if (c == "call") {
      need(l, 2, 3, "call TYPE.OPERATION [ARG]");
      auto [type, op] = splitTypeMember(l.w[1]);
      const OpInfo* o = typeNamed(type).findOp(op);
      if (!o) throw ScriptError{type + " has no operation " + quote(op)};
      // Whether a third word is needed or forbidden depends on the operation's own description, so
      // both directions are checked before the word is read as the argument's kind.
      if (o->argument && l.w.size() < 3) throw ScriptError{op + " needs an argument (" + o->argument->describe() + ")"};
      if (!o->argument && l.w.size() > 2) throw ScriptError{op + " takes no argument"};
      if (o->argument) checkWord(*o->argument, l.w[2]);
    } else if (c == "set") {
      need(l, 3, 3, "set TYPE.FIELD VALUE");
      auto [type, field] = splitTypeMember(l.w[1]);
      // The field's declared type decides which words are acceptable, so "set TYPE.FIELD maybe"
      // fails for a bool field before the game starts.
      checkWord(descForPath(typeNamed(type), field), l.w[2]);
    } else if (c == "key") {
      need(l, 3, 3, "key down|up KEY");
      if (l.w[1] != "down" && l.w[1] != "up") throw ScriptError{"key takes down or up"};
      if (keyFromName(l.w[2]) == Key::Unknown) throw ScriptError{"unknown key " + quote(l.w[2])};
    } else if (c == "pointer") {
      if (l.w.size() >= 2 && l.w[1] == "move") {
        need(l, 4, 4, "pointer move DX DY");
        floatWord(l.w[2], "pointer move");
        floatWord(l.w[3], "pointer move");
      } else {
        need(l, 2, 3, "pointer down|up [BUTTON]");
        if (l.w[1] != "down" && l.w[1] != "up") throw ScriptError{"pointer takes down, up or move"};
        if (l.w.size() == 3) {
          auto b = parseInteger(l.w[2]);
          if (!b || *b < 0 || *b > 2) throw ScriptError{"pointer button is 0, 1 or 2"};
        }
      }
    } else if (c == "scroll") {
      need(l, 2, 2, "scroll D");
      floatWord(l.w[1], "scroll");
    } else if (c == "drive") {
      need(l, 3, 4, "drive THROTTLE STEER [BRAKE]");
      for (std::size_t i = 1; i < l.w.size(); ++i) {
        auto v = parseNumber(l.w[i]);
        if (!v || *v < -1 || *v > 1) throw ScriptError{"drive values are numbers from -1 to 1"};
      }
      requireHook(static_cast<bool>(hooks_.drive));
    } else if (c == "autodrive") {
      validateAutodrive(l);
    } else if (c == "teleport") {
      // The two forms are told apart by length and the word `onto`: four words name another
      // object, five give coordinates.
      if (l.w.size() == 4 && l.w[2] == "onto") {
        validatePath(l.w[3]);
      } else {
        need(l, 5, 5, "teleport PATH X Y Z | teleport PATH onto PATH");
        for (std::size_t i = 2; i < 5; ++i) floatWord(l.w[i], "teleport");
      }
      validatePath(l.w[1]);
      requireHook(static_cast<bool>(hooks_.teleport));
    } else if (c == "ads") {
      validateAds(l);
    } else if (c == "app") {
      need(l, 2, 2, "app pause|resume");
      if (l.w[1] != "pause" && l.w[1] != "resume") throw ScriptError{"app takes pause or resume"};
    } else if (c == "mark") {
      need(l, 1, 1, "mark");
    } else if (c == "expect") {
      validateExpectation(std::vector<std::string>(l.w.begin() + 1, l.w.end()));
    } else {
      throw ScriptError{"unknown command " + quote(c)};
    }
  }

  static constexpr const char* kAutodriveUsage =
      "autodrive [keys] route [within SECONDS] | autodrive [keys] PATH... [within SECONDS] | autodrive off";

  // Where the targets start: after the word `keys` when it is given.
  static std::size_t autodriveFirst(const Line& l) { return l.w.size() > 1 && l.w[1] == "keys" ? 2 : 1; }

  // The number of words before a trailing "within SECONDS", checking the seconds.
  static std::size_t autodriveEnd(const Line& l) {
    std::size_t end = l.w.size();
    if (end >= 4 && l.w[end - 2] == "within") {
      // Here the seconds are the time the driver gets for a target, so zero is refused; `until`
      // accepts zero, where it means a single look.
      if (secondsWord(l.w[end - 1], "within") <= 0.0) throw ScriptError{"within needs more than 0 seconds"};
      end -= 2;
    }
    return end;
  }

  // Sorts out the optional parts by position: `keys` moves the first target from word 1 to word 2,
  // and a trailing `within SECONDS` moves the end back by two. "autodrive keys route within 90"
  // has 5 words, giving first 2 and end 3.
  void validateAutodrive(const Line& l) {
    if (l.w.size() < 2) throw ScriptError{std::string("usage: ") + kAutodriveUsage};
    requireHook(static_cast<bool>(hooks_.drive) && static_cast<bool>(hooks_.vehicle));
    needStart();
    if (l.w[1] == "off") {
      need(l, 2, 2, kAutodriveUsage);
      return;
    }
    std::size_t first = autodriveFirst(l);
    std::size_t end = autodriveEnd(l);
    // Catches lines that leave no usable target: "autodrive keys" has first 2 and end 2,
    // "autodrive A within" has lost its seconds, and "autodrive keys off" mixes two forms.
    if (end <= first || l.w[end - 1] == "within" || l.w[first] == "off")
      throw ScriptError{std::string("usage: ") + kAutodriveUsage};
    // Keys come on top of the drive hook, not instead of it: starting by keys still uses drive
    // once to clear the analogue input.
    if (first == 2) requireHook(static_cast<bool>(hooks_.driveKeys));
    if (l.w[first] == "route") {
      if (end != first + 1) throw ScriptError{"autodrive route takes no paths after it"};
      requireHook(static_cast<bool>(hooks_.route));
      return;
    }
    for (std::size_t i = first; i < end; ++i) {
      if (l.w[i] == "within") throw ScriptError{std::string("usage: ") + kAutodriveUsage};
      validatePath(l.w[i]);
    }
  }

  // Looks at the order of lines in the script, not at the world: it passes once a `start` line has
  // been validated, whether or not that scene loads later.
  void needStart() const {
    if (!sawStart_) throw ScriptError{"the game has not started yet: put `start` before this line"};
  }

  static bool isNetwork(const std::string& n) { return n == "primary" || n == "second"; }
  static bool isFormat(const std::string& f) {
    return f == "banner" || f == "interstitial" || f == "rewarded" || f == "appopen";
  }

  void validateAds(const Line& l) {
    const char* usage =
        "ads primary|second FORMAT load ok|nofill|error [after SECONDS] / ads primary|second FORMAT show "
        "completed|skipped|failed [after SECONDS]";
    if (l.w.size() != 5 && l.w.size() != 7) throw ScriptError{std::string("usage: ") + usage};
    if (!isNetwork(l.w[1])) throw ScriptError{"ads network is primary or second"};
    if (!isFormat(l.w[2])) throw ScriptError{"ad format is banner, interstitial, rewarded or appopen"};
    if (l.w[3] == "load") {
      if (l.w[4] != "ok" && l.w[4] != "nofill" && l.w[4] != "error")
        throw ScriptError{"load outcome is ok, nofill or error"};
      requireHook(static_cast<bool>(hooks_.adsLoad));
    } else if (l.w[3] == "show") {
      if (l.w[4] != "completed" && l.w[4] != "skipped" && l.w[4] != "failed")
        throw ScriptError{"show outcome is completed, skipped or failed"};
      requireHook(static_cast<bool>(hooks_.adsShow));
    } else {
      throw ScriptError{std::string("usage: ") + usage};
    }
    if (l.w.size() == 7) {
      if (l.w[5] != "after") throw ScriptError{"expected after SECONDS"};
      secondsWord(l.w[6], "after");
    }
  }

  // Only paths that name a type can be checked in advance. A plain name or Root/Child path passes
  // unexamined, since whether the object exists is known only while the game runs.
  void validatePath(const std::string& path) const {
    if (path.empty()) throw ScriptError{"empty path"};
    if (path[0] == '@') {
      auto [type, field] = splitTypeMember(path.substr(1));
      TypeDesc d = descForPath(typeNamed(type), field);
      // The field must refer to a scene object or a component, the two things resolve() can turn
      // into an object.
      if (d.kind != Kind::Object && d.kind != Kind::Component)
        throw ScriptError{"@" + excerpt(type + "." + field) + " is not a reference to an object"};
    } else if (path[0] == '#') {
      typeNamed(path.substr(1));
    }
  }

  // Takes the words after `expect` or `until`, so both accept the same conditions. evaluate()
  // relies on the word counts and numbers checked here.
  void validateExpectation(const std::vector<std::string>& w) {
    if (w.empty()) throw ScriptError{"expect what?"};
    const std::string& k = w[0];
    auto size = [&](std::size_t n, const char* usage) {
      if (w.size() != n) throw ScriptError{std::string("usage: expect ") + usage};
    };
    if (k == "scene") {
      size(2, "scene NAME");
    } else if (k == "pref") {
      size(3, "pref KEY VALUE|absent");
      requireHook(static_cast<bool>(hooks_.prefGet));
    } else if (k == "log") {
      // The level is recognised only when a text follows it: "log error" looks for a line reading
      // "error", while "log error TEXT" looks for TEXT at that level.
      if (w.size() == 3 && (w[1] == "info" || w[1] == "warning" || w[1] == "error")) return;
      size(2, "log [info|warning|error] TEXT");
    } else if (k == "nolog") {
      size(2, "nolog TEXT");
    } else if (k == "logcount") {
      size(3, "logcount TEXT N");
      countWord(w[2], "logcount");
    } else if (k == "active") {
      size(3, "active PATH true|false");
      if (w[2] != "true" && w[2] != "false") throw ScriptError{"active takes true or false"};
      validatePath(w[1]);
    } else if (k == "exists" || k == "absent") {
      size(2, "exists|absent PATH");
      validatePath(w[1]);
    } else if (k == "text") {
      size(3, "text PATH TEXT");
      validatePath(w[1]);
    } else if (k == "field") {
      size(3, "field TYPE.FIELD VALUE");
      auto [type, field] = splitTypeMember(w[1]);
      // Only the path is checked. The expected value may be any word, because sameValue() compares
      // it as text before trying it as a number.
      descForPath(typeNamed(type), field);
    } else if (k == "timescale") {
      size(2, "timescale VALUE");
      if (!parseNumber(w[1])) throw ScriptError{"timescale needs a number"};
    } else if (k == "sound") {
      size(3, "sound CLIP N");
      countWord(w[2], "sound");
      requireHook(static_cast<bool>(hooks_.soundCount));
    } else if (k == "notifications") {
      size(2, "notifications N");
      countWord(w[1], "notifications");
      requireHook(static_cast<bool>(hooks_.notificationsPending));
    } else if (k == "ad") {
      size(5, "ad primary|second FORMAT shown N");
      if (!isNetwork(w[1]) || !isFormat(w[2]) || w[3] != "shown")
        throw ScriptError{"usage: expect ad primary|second FORMAT shown N"};
      countWord(w[4], "ad shown");
      requireHook(static_cast<bool>(hooks_.adShownCount));
    } else {
      throw ScriptError{"unknown expectation " + quote(k)};
    }
  }

  // A word must be readable as the kind it is given to.
  void checkWord(const TypeDesc& desc, const std::string& word) const {
    switch (desc.kind) {
      case Kind::Bool:
        if (word != "true" && word != "false") throw ScriptError{"expected true or false, got " + quote(word)};
        break;
      case Kind::Int:
        if (!parseInteger(word)) throw ScriptError{"expected an integer, got " + quote(word)};
        break;
      case Kind::Float:
        if (!parseNumber(word)) throw ScriptError{"expected a number, got " + quote(word)};
        break;
      case Kind::Enum:
        // An enum value can be written as its number or its name.
        if (!parseInteger(word) && !(desc.enumInfo && desc.enumInfo->valueOf(word)))
          throw ScriptError{quote(word) + " is not a value of " + desc.describe()};
        break;
      case Kind::Object:
      case Kind::Component:
      case Kind::Template:
        if (word != "none") {
          // The leading @ marks a reference and the rest is an ordinary path, which may have an @
          // of its own: "@Root/Child" is the object at that path, "@@Door.target" the object that
          // the field refers to.
          if (word.empty() || word[0] != '@') throw ScriptError{"a reference is written @PATH or none"};
          validatePath(word.substr(1));
        }
        break;
      default: break;
    }
  }

  // --- running ---

  void execute(const Line& l) {
    const std::string& c = l.w[0];
    if (c == "seed") {
      // The seed is optional for the host: without a hook the line has no effect and is not an
      // error.
      if (hooks_.seed) hooks_.seed(static_cast<std::uint64_t>(*parseInteger(l.w[1])));
    } else if (c == "fps") {
      // Takes effect from the next frame, and changes both the length of a frame and the number of
      // frames that `advance` and `until` make of their seconds.
      fps_ = *parseNumber(l.w[1]);
    } else if (c == "pref") {
      hooks_.prefSet(l.w[2], l.w[3], l.w[4]);
    } else if (c == "start") {
      std::string scene = l.w.size() > 1 ? l.w[1] : "";
      // The host's start hook replaces the world's own loading when there is one. Without a scene
      // word the name is empty. A scene that fails to load is one failure, and the lines after it
      // still run.
      bool ok = hooks_.start ? hooks_.start(scene) : world_.loadSceneNow(scene);
      if (!ok) fail("start " + scene, "the scene could not be loaded");
    } else if (c == "frames") {
      for (long long i = 0; i < *parseInteger(l.w[1]); ++i) frame();
    } else if (c == "advance") {
      // Seconds become whole frames by rounding. At 60 fps, 0.5 s is 30 frames and 0.01 s is 0.6,
      // so 1 frame, while 0.008 s is 0.48 and runs none.
      long long n = static_cast<long long>(std::llround(*parseSeconds(l.w[1]) * fps_));
      for (long long i = 0; i < n; ++i) frame();
    } else if (c == "until") {
      runUntil(l);
    } else if (c == "click" || c == "toggle") {
      SceneObject* o = resolve(l.w[1]);
      if (!o) {
        fail(joinWords(l.w, 0), "no object at " + l.w[1]);
        return;
      }
      if (c == "click") hooks_.click(*o);
      else hooks_.toggle(*o, l.w[2] == "on");
      // One frame runs after the click so that the next line sees a world that has had a chance to
      // react. When the object was not found, no frame passes.
      frame();
    } else if (c == "call") {
      auto [type, op] = splitTypeMember(l.w[1]);
      Component* comp = world_.findComponentByType(type);
      if (!comp) {
        fail(joinWords(l.w, 0), "no live " + type);
        return;
      }
      const OpInfo* o = comp->typeInfo().findOp(op);
      Value arg;
      if (o && o->argument) arg = wordToValue(*o->argument, l.w[2]);
      // The name is captured by copy: clang before 16 refuses a lambda that names a structured binding.
      World::guarded(comp, op, [&, name = op] { callOperation(*comp, name, o && o->argument ? &arg : nullptr); });
    } else if (c == "set") {
      auto [type, field] = splitTypeMember(l.w[1]);
      Component* comp = world_.findComponentByType(type);
      if (!comp) {
        fail(joinWords(l.w, 0), "no live " + type);
        return;
      }
      // Both a path that cannot be written and a reference to an object that does not exist arrive
      // as an EngineError; each counts as one failure and the script continues.
      try {
        writePath(*comp, field, wordToValue(descForPath(comp->typeInfo(), field), l.w[2]));
      } catch (const EngineError& e) {
        fail(joinWords(l.w, 0), e.what());
      }
    } else if (c == "key") {
      world_.input().feedKey(keyFromName(l.w[2]), l.w[1] == "down");
    } else if (c == "pointer") {
      if (l.w[1] == "move") {
        world_.input().feedPointerMove(floatWord(l.w[2], "pointer move"), floatWord(l.w[3], "pointer move"));
      } else {
        int button = l.w.size() == 3 ? static_cast<int>(*parseInteger(l.w[2])) : 0;
        world_.input().feedPointerButton(button, l.w[1] == "down");
      }
    } else if (c == "scroll") {
      world_.input().feedScroll(floatWord(l.w[1], "scroll"));
    } else if (c == "drive") {
      float brake = l.w.size() == 4 ? static_cast<float>(*parseNumber(l.w[3])) : 0.0f;
      hooks_.drive(static_cast<float>(*parseNumber(l.w[1])), static_cast<float>(*parseNumber(l.w[2])), brake);
    } else if (c == "autodrive") {
      startAutodrive(l);
    } else if (c == "teleport") {
      SceneObject* o = resolve(l.w[1]);
      if (!o) {
        fail(joinWords(l.w, 0), "no object at " + l.w[1]);
        return;
      }
      Vec3 target;
      if (l.w[2] == "onto") {
        SceneObject* onto = resolve(l.w[3]);
        if (!onto) {
          fail(joinWords(l.w, 0), "no object at " + l.w[3]);
          return;
        }
        target = onto->position();
      } else {
        target = Vec3(floatWord(l.w[2], "teleport"), floatWord(l.w[3], "teleport"), floatWord(l.w[4], "teleport"));
      }
      hooks_.teleport(*o, target);
    } else if (c == "ads") {
      // A negative delay tells the hook that the line had no `after`, which differs from an
      // explicit `after 0`.
      double after = l.w.size() == 7 ? *parseSeconds(l.w[6]) : -1.0;
      if (l.w[3] == "load") hooks_.adsLoad(l.w[1], l.w[2], l.w[4], after);
      else hooks_.adsShow(l.w[1], l.w[2], l.w[4], after);
    } else if (c == "app") {
      world_.setAppPaused(l.w[1] == "pause");
    } else if (c == "mark") {
      // Later log expectations count only lines from this index on. Sounds and ads are marked
      // through their hooks at the same moment, so all three start counting from here.
      logMark_ = log_.lines().size();
      if (hooks_.soundMark) hooks_.soundMark();
      if (hooks_.adsMark) hooks_.adsMark();
    } else if (c == "expect") {
      Check check = evaluate(std::vector<std::string>(l.w.begin() + 1, l.w.end()));
      record(check);
    }
  }

  // The only place where the script lets the world move. Steering comes first, so the driver works
  // from the pose the previous frame left and its input is there for this one. A command that
  // stepped the world itself would leave an autodrive without steering for that frame.
  void frame() {
    if (autodrive_) steerAutodrive();
    world_.frame(1.0 / fps_);
  }

  // --- autodrive ---

  // Wide berths first, so that a long vehicle keeps to roads it can turn in; a tight squeeze only
  // when there is no other way.
  std::vector<Vec3> planWay(const Vec3& from, const Vec3& to) const {
    // A clear straight line a bus width and a hand either side wide needs no detour (a mud strip
    // beside the lane is passed, not gone round).
    if (blockedWide(from, to, 3.2f, hooks_.blocked) != Blocker::Solid) return {to};
    // planPath returns an empty way when there is none, so the 4 m search runs only after the 8 m
    // one has failed. If both fail the result is empty, and steerAutodrive() then aims straight at
    // the target.
    std::vector<Vec3> way = planPath(from, to, hooks_.blocked, 8.0f);
    return way.empty() ? planPath(from, to, hooks_.blocked, 4.0f) : way;
  }

  // Walkers in the way, ahead within the distance the vehicle needs to stop and a few metres more.
  bool walkerAhead(const VehiclePose& pose) {
    double dt = 1.0 / fps_;
    std::unordered_map<const void*, std::pair<Vec3, Vec3>> seen;
    bool inTheWay = false;
    float v = std::max(pose.speed, 0.0f);
    // Braking distance at 4 m/s² plus 4 m: at 10 m/s it is 100 / 8 + 4 = 16.5 m, and at a
    // standstill 4 m. Reversing counts as standing.
    float stop = v * v / (2.0f * 4.0f) + 4.0f;
    Vec3 fwd = pose.forward;
    fwd.y = 0.0f;
    if (glm::length(fwd) > 1e-4f) fwd = glm::normalize(fwd);
    for (const Hooks::WalkerAt& w : hooks_.walkers()) {
      auto last = walkers_.find(w.id);
      // A walker seen for the first time has no earlier position and is taken as standing still.
      Vec3 vel(0.0f);
      // Each frame moves the estimate a fifth of the way to the newest velocity, which smooths
      // jerky movement at the price of a short delay: a walker at a steady 1 m/s reads 0.2, then
      // 0.36, then 0.488.
      if (last != walkers_.end())
        vel = glm::mix(last->second.second, (w.position - last->second.first) / float(dt), 0.2f);
      // Recorded before the distance test below, so a distant walker already has a settled
      // velocity by the time it matters.
      seen[w.id] = {w.position, vel};
      // The gap along the heading from the vehicle's front to the walker's near edge. A walker 12
      // m ahead with radius 1, before a vehicle 4.5 m long, is 12 - 1 - 2.25 = 8.75 m away. Zero
      // or less means it is level with the vehicle or behind its nose.
      float nose = glm::dot(w.position - pose.position, fwd) - w.radius - pose.length * 0.5f;
      if (nose > stop + 30.0f) continue;
      // Alongside already: stopping would leave the vehicle standing in its way; carry on past.
      if (nose > 0.0f && nose < stop && walkerInTheWay(pose, Walker{w.position, vel, w.radius})) inTheWay = true;
    }
    // Replacing the whole map also forgets walkers the hook no longer reports.
    walkers_ = std::move(seen);
    return inTheWay;
  }

  // A gate with solid posts a vehicle can catch with its front corner.
  bool hasPosts(SceneObject& gate) const { return hooks_.solidParts && hooks_.solidParts(gate); }

  // Something dropping onto the stretch ahead (a rockfall set off by a gate just passed).
  bool fallingOnto(const Vec3& from, const Vec3& to) const {
    if (!hooks_.falling) return false;
    // Measured on the ground plane only: a body still high in the air counts as soon as it is
    // above the stretch.
    Vec2 a(from.x, from.z), ab = Vec2(to.x, to.z) - a;
    float len2 = glm::dot(ab, ab);
    for (const Vec4& body : hooks_.falling()) {
      Vec2 p(body.x, body.z);
      // How far along the stretch the point nearest to the body lies, from 0 to 1; the clamp
      // measures bodies behind or beyond it to the nearer end, and a stretch of no length uses its
      // start. For a body with w 0.5 the limit below is 1.6 + 0.5 + 1.0 = 3.1 m.
      float k = len2 > 1e-6f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
      // Half a bus width, the body, and a hand for the bounce.
      if (glm::length(p - (a + ab * k)) < 1.6f + body.w + 1.0f) return true;
    }
    return false;
  }

  // Everything one `autodrive` line needs from frame to frame. `targets`, `names` and `seenActive`
  // run in parallel and must keep the same length; `next` indexes all three and equals their size
  // once the last target is reached. `line` is kept so that a late failure is reported against the
  // command that caused it.
  struct Autodrive {
    int line = 0;
    // Held as Ref and looked up again each frame, because the game may destroy a target while the
    // vehicle is on its way.
    std::vector<Ref<SceneObject>> targets;
    std::vector<std::string> names;
    // Tells a target that was switched off after being seen active, which counts as passed, from
    // one that has not been active yet.
    std::vector<bool> seenActive;
    std::size_t next = 0;
    Autodriver driver;
    bool finished = false;
    // The way to the current target round obstacles, planned again after each reversal.
    std::vector<Vec3> way;
    // Just reached a gate with posts: straight on until the nose is through (where, heading).
    std::optional<std::pair<Vec3, Vec3>> clearing;
    // The driver's count of reversals when the way was planned. A different count now means that
    // the way is stale; -1 matches no count and so forces a plan.
    int plannedAt = -1;
    double sinceCheck = 0.0;
    bool waiting = false;
    // By keys: what each is doing and how long ago it last changed (a finger taps, it does not buzz).
    bool keys = false;
    int keyThrottle = 0, keySteer = 0;
    bool keyHandbrake = false;
    // Starting above the shortest tap lets the first key press go through at once.
    double sinceThrottleKey = 1.0, sinceSteerKey = 1.0;
  };

  // The driver's wish as a player on a keyboard gives it: the throttle, brake and steering keys
  // pressed and let go, no finer; the vehicle ramps the steering keys itself. The wheels are
  // watched, as a player watches the bus turn, to know when to let go.
  void applyKeys(Autodrive& a, const VehiclePose& pose, const DriveCommand& cmd) {
    constexpr double kTap = 0.1;    // s: the quickest press or release
    constexpr float kSlack = 0.06f;  // of full lock either side of the wheel wanted
    double dt = 1.0 / fps_;
    a.sinceThrottleKey += dt;
    a.sinceSteerKey += dt;
    int throttle = 0;
    bool handbrake = false;
    // Between -0.25 and 0.25 no throttle key is pressed. The brake is looked at only inside that
    // band, so a clear throttle wish wins over it.
    if (cmd.throttle > 0.25f) {
      throttle = 1;
    } else if (cmd.throttle < -0.25f) {
      throttle = -1;
    } else if (cmd.brake > 0.3f) {
      // The brake key reverses once stopped: near a standstill the hand brake holds it instead.
      if (pose.speed > 1.0f) throttle = -1;
      else handbrake = true;
    }
    // A key that has just changed keeps its state until the tap time is over, and a wish that
    // flips back sooner is dropped. The timer restarts only on a real change.
    if (throttle != a.keyThrottle && a.sinceThrottleKey >= kTap) {
      a.keyThrottle = throttle;
      a.sinceThrottleKey = 0.0;
    }
    // Steering works by comparing the wheels with the wish. For a wish of 0.50 the right key is
    // down below 0.44, the left key above 0.56, and neither in between, which keeps the keys from
    // flipping at each small overshoot.
    int steer = 0;
    if (pose.steering < cmd.steer - kSlack) steer = 1;
    else if (pose.steering > cmd.steer + kSlack) steer = -1;
    if (steer != a.keySteer && a.sinceSteerKey >= kTap) {
      a.keySteer = steer;
      a.sinceSteerKey = 0.0;
    }
    // The hand brake follows the wish at once, without the tap delay of the other keys.
    a.keyHandbrake = handbrake;
    hooks_.driveKeys(a.keyThrottle, a.keySteer, a.keyHandbrake);
  }

  // Sends the driver's wish: as the driving input, or as keys.
  void send(Autodrive& a, const VehiclePose* pose, const DriveCommand& cmd) {
    if (!a.keys) {
      hooks_.drive(cmd.throttle, cmd.steer, cmd.brake);
    } else if (pose) {
      applyKeys(a, *pose, cmd);
    } else {
      // Without a pose there are no wheels to compare with, so both axes are released and only the
      // brake remains, as the hand brake. This is how a finished drive is brought to a halt.
      hooks_.driveKeys(0, 0, cmd.brake > 0.3f);
    }
  }

  void startAutodrive(const Line& l) {
    // Keys from an earlier drive stay down until told otherwise, so they are let go here, while
    // the old state still says that keys were in use.
    if (autodrive_ && autodrive_->keys) hooks_.driveKeys(0, 0, false);
    autodrive_.reset();
    if (l.w[1] == "off") {
      hooks_.drive(0.0f, 0.0f, 0.0f);
      return;
    }
    std::size_t first = autodriveFirst(l);
    std::size_t end = autodriveEnd(l);
    AutodriveTuning tuning;
    // A shorter end means that `within` was given. The time applies to each target anew and is not
    // a limit for the whole route.
    if (end < l.w.size()) tuning.targetSeconds = *parseSeconds(l.w.back());
    // Filled in by position: line, targets, names, seenActive, next, driver, finished. A member
    // added among these in the struct must be added here too.
    Autodrive a{current_, {}, {}, {}, 0, Autodriver(tuning), false};
    a.keys = first == 2;
    // Keys alone: no driving input left over from `drive` helps them along.
    if (a.keys) hooks_.drive(0.0f, 0.0f, 0.0f);
    if (l.w[first] == "route") {
      std::string why;
      for (SceneObject* o : hooks_.route(why)) {
        a.targets.emplace_back(o);
        a.names.push_back(o->name());
      }
      if (a.targets.empty()) {
        fail(joinWords(l.w, 0), why.empty() ? "the level has no route" : why);
        return;
      }
    } else {
      for (std::size_t i = first; i < end; ++i) {
        // Targets are resolved once, now. If one is missing the function returns before autodrive_
        // is set, so no half-built route is driven.
        SceneObject* o = resolve(l.w[i]);
        if (!o) {
          fail(joinWords(l.w, 0), "no object at " + l.w[i]);
          return;
        }
        a.targets.emplace_back(o);
        a.names.push_back(l.w[i]);
      }
    }
    a.seenActive.assign(a.targets.size(), false);
    autodrive_ = std::move(a);
  }

  // One frame of driving: passes over reached targets, then steers for the next.
  void steerAutodrive() {
    Autodrive& a = *autodrive_;
    if (a.finished) return;
    // No vehicle (the level took it away at its end): nothing to steer, the script's expectations decide.
    std::optional<VehiclePose> pose = hooks_.vehicle();
    if (!pose) return;
    // A loop and not a single test, so several targets that are already reached or gone are passed
    // in the same frame.
    while (a.next < a.targets.size()) {
      SceneObject* o = a.targets[a.next].tryGet();
      bool gone = !o || o->isDestroyed();
      bool active = !gone && o->activeInHierarchy();
      if (active) a.seenActive[a.next] = true;
      // A trigger that hides or removes itself once passed counts as reached, as does driving onto a marker.
      if (gone || (a.seenActive[a.next] && !active) || a.driver.reached(*pose, o->position())) {
        Vec3 heading = pose->forward;
        heading.y = 0.0f;
        if (o && !gone && pose->speed > 1.0f && glm::length(heading) > 1e-3f && hasPosts(*o))
          a.clearing = std::make_pair(o->position(), glm::normalize(heading));
        ++a.next;
        a.driver.nextTarget();
        // nextTarget() starts the counters afresh, so the new count of reversals could equal the
        // old plannedAt and the way to the previous target would be kept.
        a.plannedAt = -1;
        continue;
      }
      break;
    }
    // The end of the route counts neither as passed nor as failed. The brake is sent once, and
    // later frames leave the vehicle alone.
    if (a.next == a.targets.size()) {
      a.finished = true;
      send(a, nullptr, {0.0f, 0.0f, 1.0f});
      return;
    }
    Vec3 target = a.targets[a.next]->position();
    std::optional<Vec3> after;
    if (a.next + 1 < a.targets.size()) {
      if (SceneObject* n = a.targets[a.next + 1].tryGet()) after = n->position();
    }
    if (hooks_.blocked) {
      // The way ends where the target stood when it was planned. Once the target is more than 3 m
      // from there on the ground, a new way is needed.
      bool moved = !a.way.empty() && glm::length(Vec2(a.way.back().x - target.x, a.way.back().z - target.z)) > 3.0f;
      if (a.plannedAt != a.driver.reversals() || moved) {
        a.way = planWay(pose->position, target);
        a.plannedAt = a.driver.reversals();
      }
      passCorners(a.way, pose->position, hooks_.blocked);
    }
    // With a single point left, the aim is the target's present position and not the planned copy,
    // so small movements are followed without a new plan.
    Vec3 aim = a.way.size() > 1 ? a.way.front() : target;
    if (a.way.size() > 1) after = a.way[1];
    // A long vehicle that turns for the next target the moment its nose touches a gate drives its
    // front corner into the gate's post: straight on until the nose is through.
    if (a.clearing) {
      auto [from, heading] = *a.clearing;
      // How far the vehicle's position has come past the gate along the heading it had there;
      // negative while still short of it.
      float past = glm::dot(pose->position - from, heading);
      Vec3 to = aim - pose->position;
      to.y = 0.0f;
      // The next aim counts as a turn when it lies more than 0.45 rad, about 26 degrees, off that
      // heading. For a smaller angle, holding straight is not worth it.
      bool turning = glm::length(to) > 1e-3f && glm::dot(glm::normalize(to), heading) < std::cos(0.45f);
      // The nose is half a length ahead of the position, so this holds until the nose is 2 m past
      // the gate: for a 12 m vehicle while `past` is below -4. The first frame in which a
      // condition fails, such as when reversing, drops the clearing for good.
      if (past < 2.0f - pose->length * 0.5f && pose->speed > -0.5f && turning) {
        // The real aim becomes the point after, so the driver can already slow for the turn while
        // it holds straight towards a point 20 m ahead.
        after = aim;
        aim = pose->position + heading * 20.0f;
      } else {
        a.clearing.reset();
      }
    }
    bool wait = false;
    if (hooks_.blocked) {
      // The stretch the vehicle covers in the next two and a half seconds, and a bus length more.
      Vec3 fwd = pose->forward;
      fwd.y = 0.0f;
      if (glm::length(fwd) > 1e-3f) fwd = glm::normalize(fwd);
      // The look ahead is cut off at the aim, since the way may bend there and what lies straight
      // beyond it does not matter. At 10 m/s it is at most 10 + 25 = 35 m.
      float reach = std::min(glm::length(Vec2(aim.x - pose->position.x, aim.z - pose->position.z)),
                             10.0f + std::max(pose->speed, 0.0f) * 2.5f);
      Vec3 ahead = pose->position + fwd * reach;
      Vec3 front = pose->position + fwd * 6.0f;
      // While reversing the stretch ahead is not where the vehicle is going, so nothing there is
      // looked for.
      Blocker b = pose->speed > -0.5f ? blockedWide(front, ahead, 3.2f, hooks_.blocked) : Blocker::None;
      // Stopped for a walker: it goes on once the walker is clear of a band a road wide, so
      // that it does not creep up and stop again as the walker turns back.
      bool near = false;
      // The wider band is used only by hosts that cannot list their walkers; otherwise
      // walkerAhead() judges each walker by its movement.
      if (a.waiting && b == Blocker::None && pose->speed > -0.5f && !hooks_.walkers) {
        Vec3 side(-fwd.z, 0.0f, fwd.x);
        for (float off : {-6.0f, -4.0f, 4.0f, 6.0f})
          near = near || hooks_.blocked(front + side * off, ahead + side * off) == Blocker::Moving;
      }
      // A walker in the lane ahead, or walking into it before the vehicle is past: stop short of it,
      // close enough to be past quickly once it is out of the way.
      if (!near && hooks_.walkers) near = walkerAhead(*pose);
      // Waiting is for things that will move on. Something solid does not make the vehicle wait
      // but leads to a new way below.
      wait = b == Blocker::Moving || near || fallingOnto(pose->position, ahead);
      a.waiting = wait;
      // Something new in the way (a stone came down): a fresh way round it, at most twice a second.
      a.sinceCheck += 1.0 / fps_;
      if (b == Blocker::Solid && a.sinceCheck > 0.5) {
        a.sinceCheck = 0.0;
        // The aim for this frame is already chosen, so the new way is followed from the next frame
        // on.
        a.way = planWay(pose->position, target);
      }
    }
    DriveCommand cmd = a.driver.step(*pose, aim, after, 1.0 / fps_, wait);
    // Giving up ends the drive and is recorded once, because later frames return early on
    // `finished`. The script itself carries on.
    if (a.driver.gaveUp()) {
      a.finished = true;
      send(a, nullptr, {0.0f, 0.0f, 1.0f});
      // The line running now may be an `advance` far below the `autodrive` that failed, so the
      // number is swapped for the report and then put back.
      int was = current_;
      current_ = a.line;
      fail("autodrive to " + a.names[a.next] + " (target " + std::to_string(a.next + 1) + " of " +
               std::to_string(a.targets.size()) + ")",
           *a.driver.gaveUp());
      current_ = was;
      return;
    }
    send(a, &*pose, cmd);
  }

  // The condition is tried before the first frame and after each one, so one that already holds
  // passes without time moving, and `within 0` is a single look. Without `within` the limit is 60
  // s, which at 60 fps is 3600 frames. The outcome counts as one check, however many frames it
  // took.
  void runUntil(const Line& l) {
    std::size_t end = l.w.size();
    double within = 60.0;
    if (end >= 4 && l.w[end - 2] == "within") {
      within = *parseSeconds(l.w[end - 1]);
      end -= 2;
    }
    std::vector<std::string> cond(l.w.begin() + 1, l.w.begin() + static_cast<long>(end));
    long long limit = static_cast<long long>(std::llround(within * fps_));
    Check check = evaluate(cond);
    for (long long i = 0; i < limit && !check.holds; ++i) {
      frame();
      check = evaluate(cond);
    }
    if (!check.holds) check.what = "until " + check.what + " within " + formatNumber(within) + "s";
    record(check);
  }

  void record(const Check& check) {
    if (check.holds) {
      ++passed_;
    } else {
      fail(check.what, check.got);
    }
  }

  void fail(const std::string& what, const std::string& got) {
    ++failed_;
    // Both may hold the script's words or the game's texts: cut to a line's length.
    std::fprintf(err_, "FAIL line %d: %s (got: %s)\n", current_, excerpt(what, kLineLimit).c_str(),
                 excerpt(got, kLineLimit).c_str());
    std::fflush(err_);
  }

  // --- paths and values ---

  SceneObject* resolve(const std::string& path) const {
    // Finds an object by the forms of PATH: @TYPE.FIELD, #TYPE, a path with slashes, or a bare
    // name. Null means not found, and callers decide whether that is a failure.
    if (path.empty()) return nullptr;
    if (path[0] == '@') {
      auto [type, field] = splitTypeMember(path.substr(1));
      Component* comp = world_.findComponentByType(type);
      if (!comp) return nullptr;
      try {
        // A field may refer to an object or to a component, and a component stands for the object
        // it sits on. An empty reference or a path that cannot be read ends as null.
        Object* o = readPath(*comp, field).object();
        if (auto* so = dynamic_cast<SceneObject*>(o)) return so;
        if (auto* c = dynamic_cast<Component*>(o)) return &c->object();
      } catch (const EngineError&) {}
      return nullptr;
    }
    if (path[0] == '#') {
      Component* comp = world_.findComponentByType(path.substr(1));
      return comp ? &comp->object() : nullptr;
    }
    if (path.find('/') != std::string::npos) return world_.findByPath(path);
    // Roots are tried before the search by name, so a root wins over a nested object of the same
    // name.
    for (SceneObject* r : world_.roots()) {
      if (!r->isDestroyed() && r->name() == path) return r;
    }
    return world_.findByName(path, true);
  }

  // Counterpart of checkWord(): the words were checked against the same kinds, so the parse
  // results are used without a test. A missing object can only be noticed here, and throws
  // EngineError.
  Value wordToValue(const TypeDesc& desc, const std::string& word) const {
    switch (desc.kind) {
      case Kind::Bool: return word == "true";
      case Kind::Int: return static_cast<std::int64_t>(*parseInteger(word));
      case Kind::Float: return *parseNumber(word);
      case Kind::Text: return word;
      case Kind::Enum:
        if (auto i = parseInteger(word)) return static_cast<std::int64_t>(*i);
        return word;
      case Kind::Object:
      case Kind::Component:
      case Kind::Template: {
        if (word == "none") return Ref<Object>();
        SceneObject* o = resolve(word.substr(1));
        if (!o) throw EngineError("no object at " + excerpt(word.substr(1)));
        return Ref<Object>(o);
      }
      default:
        // With no kind to go by, the look of the word decides, and the order matters: "12" must be
        // tried as an integer first, or it would become a float. "1.5" is a number, "@Door" a
        // reference, and the rest stays text.
        if (word == "true" || word == "false") return word == "true";
        if (auto i = parseInteger(word)) return static_cast<std::int64_t>(*i);
        if (auto d = parseNumber(word)) return *d;
        if (!word.empty() && word[0] == '@') {
          SceneObject* o = resolve(word.substr(1));
          return o ? Value(Ref<Object>(o)) : Value();
        }
        return word;
    }
  }

  // A text label is any component with a text field named "text".
  static const FieldInfo* textFieldOf(const TypeInfo& info) {
    const FieldInfo* f = info.findField("text");
    return f && f->type.kind == Kind::Text ? f : nullptr;
  }

  // Takes the first live component that has such a field. `found` is separate from the result
  // because a label may be there with an empty text.
  static std::string textOn(SceneObject& o, bool& found) {
    for (const auto& c : o.components()) {
      if (c->isDestroyed()) continue;
      const TypeInfo* info = Registry::instance().find(typeid(*c));
      if (!info) continue;
      if (const FieldInfo* f = textFieldOf(*info)) {
        found = true;
        return f->get(info->cast(c.get())).text();
      }
    }
    found = false;
    return {};
  }

  // The comparable form of a field's value, following the rules of `expect field`.
  static std::pair<std::string, std::optional<double>> comparable(const Value& v, const TypeDesc& desc) {
    // The number in the pair is set only where comparing numerically makes sense. A list is
    // compared by its length, so three entries give "3" and 3.
    if (desc.kind == Kind::List || v.isList())
      return {std::to_string(v.isList() ? v.list().size() : 0), static_cast<double>(v.isList() ? v.list().size() : 0)};
    if (v.isRef()) {
      Object* o = v.object();
      if (!o) return {"none", std::nullopt};
      // A reference to a component is compared by what it displays: first its text, then its fill
      // amount, and its name only when it has neither.
      if (auto* c = dynamic_cast<Component*>(o)) {
        const TypeInfo& info = c->typeInfo();
        if (const FieldInfo* f = textFieldOf(info)) return {f->get(info.cast(c)).text(), std::nullopt};
        if (const FieldInfo* f = info.findField("fillAmount"); f && f->type.kind == Kind::Float) {
          double d = f->get(info.cast(c)).number();
          return {formatNumber(d), d};
        }
        return {c->name(), std::nullopt};
      }
      return {v.describe(), std::nullopt};
    }
    // Both forms are returned, so an expectation may give the value's name or its number. An index
    // beyond the known names is shown as the number.
    if (desc.kind == Kind::Enum && v.isInt() && desc.enumInfo) {
      auto i = static_cast<std::size_t>(std::get<std::int64_t>(v.data));
      std::string name = i < desc.enumInfo->names.size() ? desc.enumInfo->names[i] : std::to_string(i);
      return {name, v.number()};
    }
    if (v.isBool()) return {std::get<bool>(v.data) ? "true" : "false", std::nullopt};
    if (v.isNumber()) return {formatNumber(v.number()), v.number()};
    return {v.describe(), std::nullopt};
  }

  static bool sameValue(const std::pair<std::string, std::optional<double>>& got, const std::string& expected) {
    if (got.first == expected) return true;
    // The number is tried only after the text differs, so "0.50" still matches 0.5, and rounding
    // up to 0.0001 is forgiven.
    if (got.second) {
      if (auto e = parseNumber(expected)) return std::abs(*got.second - *e) <= 1e-4;
    }
    return false;
  }

  // Counts lines since the last mark whose whole text equals `text`; a part of a line does not
  // match. A null level accepts any.
  int logCount(const std::string& text, const std::string* level) const {
    auto lines = log_.lines();
    int n = 0;
    for (std::size_t i = logMark_; i < lines.size(); ++i) {
      if (lines[i].text != text) continue;
      if (level && *level != logLevelName(lines[i].level)) continue;
      ++n;
    }
    return n;
  }

  // Only reads, which matters because `until` calls it again after each frame. `got` is filled in
  // for a check that holds too.
  Check evaluate(const std::vector<std::string>& w) const {
    Check c;
    c.what = joinWords(w, 0);
    const std::string& k = w[0];
    if (k == "scene") {
      c.got = world_.sceneName();
      c.holds = c.got == w[1];
    } else if (k == "pref") {
      auto stored = hooks_.prefGet(w[1]);
      // The word `absent` is reserved here: it asks that nothing is stored under the key.
      if (w[2] == "absent") {
        c.holds = !stored;
        c.got = stored ? stored->second : "absent";
      } else if (!stored) {
        c.got = "absent";
      } else {
        c.got = stored->second;
        // Text and int preferences must match character for character, so "07" does not match a
        // stored "7"; floats are compared as numbers within 0.0001.
        if (stored->first == "text") c.holds = stored->second == w[2];
        else if (stored->first == "int") c.holds = stored->second == w[2];
        else {
          auto a = parseNumber(stored->second), b = parseNumber(w[2]);
          c.holds = a && b && std::abs(*a - *b) <= 1e-4;
        }
      }
    } else if (k == "log") {
      const std::string* level = w.size() == 3 ? &w[1] : nullptr;
      // The text is the last word with or without a level before it.
      int n = logCount(w.back(), level);
      c.holds = n > 0;
      c.got = std::to_string(n) + " such lines";
    } else if (k == "nolog") {
      int n = logCount(w[1], nullptr);
      c.holds = n == 0;
      c.got = std::to_string(n) + " such lines";
    } else if (k == "logcount") {
      int n = logCount(w[1], nullptr);
      c.holds = n == *parseInteger(w[2]);
      c.got = std::to_string(n);
    } else if (k == "active") {
      SceneObject* o = resolve(w[1]);
      // A missing object counts as not active, so "active PATH false" holds for it as well.
      bool active = o && o->activeInHierarchy();
      c.holds = active == (w[2] == "true");
      c.got = o ? (active ? "true" : "false") : "no such object";
    } else if (k == "exists" || k == "absent") {
      SceneObject* o = resolve(w[1]);
      c.holds = (o != nullptr) == (k == "exists");
      c.got = o ? "exists" : "absent";
    } else if (k == "text") {
      SceneObject* o = resolve(w[1]);
      if (!o) {
        c.got = "no such object";
      } else {
        bool found = false;
        c.got = textOn(*o, found);
        if (!found) c.got = "no text label";
        c.holds = found && c.got == w[2];
      }
    } else if (k == "field") {
      auto [type, field] = splitTypeMember(w[1]);
      Component* comp = world_.findComponentByType(type);
      if (!comp) {
        c.got = "no live " + type;
      } else {
        try {
          Value v = readPath(*comp, field);
          auto cmp = comparable(v, descForPath(comp->typeInfo(), field));
          c.got = cmp.first;
          c.holds = sameValue(cmp, w[2]);
        } catch (const EngineError& e) {
          // A path that cannot be read at this moment makes the check fail instead of ending the
          // run, so `until` can go on waiting for it.
          c.got = e.what();
        }
      }
    } else if (k == "timescale") {
      c.got = formatNumber(world_.clock().timeScale);
      c.holds = std::abs(world_.clock().timeScale - *parseNumber(w[1])) <= 1e-6;
    } else if (k == "sound") {
      int n = hooks_.soundCount(w[1]);
      c.got = std::to_string(n);
      c.holds = n == *parseInteger(w[2]);
    } else if (k == "notifications") {
      int n = hooks_.notificationsPending();
      c.got = std::to_string(n);
      c.holds = n == *parseInteger(w[1]);
    } else if (k == "ad") {
      int n = hooks_.adShownCount(w[1], w[2]);
      c.got = std::to_string(n);
      c.holds = n == *parseInteger(w[4]);
    }
    return c;
  }

  World& world_;
  const Hooks& hooks_;
  std::FILE* out_;
  std::FILE* err_;
  LogCapture log_;
  // Index of the first captured line that expectations count; 0 until the first `mark`.
  std::size_t logMark_ = 0;
  double fps_ = 60.0;
  // Belongs to the validating pass; execute() does not look at it.
  bool sawStart_ = false;
  std::optional<Autodrive> autodrive_;
  std::unordered_map<const void*, std::pair<Vec3, Vec3>> walkers_;  // last position and velocity of each
  int current_ = 0;
  int passed_ = 0;
  int failed_ = 0;
};

}  // namespace

// Each call builds a new Runner, so counts, marks and autodrive start afresh, while the world
// keeps whatever the script did to it.
Result run(World& world, const std::string& script, const Hooks& hooks, std::FILE* out, std::FILE* err,
           const Options& options) {
  Runner runner(world, hooks, out, err, options);
  return runner.run(script);
}

// Each list continues over lines ending in "|": read as one, as a man page fills it.
std::string scenarioHelp() {
  // Written by hand beside the usage texts in validate(), so a command or expectation changed
  // there has to be changed here too.
  return R"(Scenario commands (one a line, # comments):
  seed N | fps N | pref set KEY int|float|text VALUE | start [SCENE] |
  frames N | advance SECONDS | until CONDITION... [within SECONDS] |
  click PATH | toggle PATH on|off | call TYPE.OPERATION [ARG] |
  set TYPE.FIELD VALUE |
  key down|up KEY | pointer down|up [BUTTON] | pointer move DX DY | scroll D |
  drive THROTTLE STEER [BRAKE] | teleport PATH X Y Z | teleport PATH onto PATH |
  autodrive [keys] route [within SECONDS] |
  autodrive [keys] PATH... [within SECONDS] | autodrive off |
  ads primary|second FORMAT load ok|nofill|error [after SECONDS] |
  ads primary|second FORMAT show completed|skipped|failed [after SECONDS] |
  app pause|resume | mark
Expectations (expect ...; also as until conditions):
  scene NAME | pref KEY VALUE|absent | log [info|warning|error] TEXT |
  nolog TEXT | logcount TEXT N |
  active PATH true|false | exists PATH | absent PATH | text PATH TEXT |
  field TYPE.FIELD VALUE |
  timescale VALUE | sound CLIP N | notifications N |
  ad primary|second FORMAT shown N
PATH: a name, Root/Child, @TYPE.FIELD (the object a field refers to) or #TYPE.
Exit: 0 all passed, 1 an expectation failed, 2 the script is wrong.
)";
}

}  // namespace sr::scenario
