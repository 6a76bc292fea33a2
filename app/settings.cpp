/*
 * Holds the table of command-line settings, reads argv into it and prints the help from it. The
 * constructor fills the table; parse() then marks entries as given and stores their raw text,
 * which the readers look up by name. Values are checked in two stages: parse() returns a message
 * for a missing or empty one, while number(), wholeNumber() and size() judge form and range when
 * called and throw SettingError. Unknown flags written --NAME=VALUE are collected for the modules
 * instead of being refused.
 */
#include "app/settings.h"

#include <cstdio>
#include <sstream>

#include "engine/core/numbers.h"
#include "engine/core/quote.h"

namespace sr::app {

Settings::Settings() {
  declare({"--help", "", "", "print this help and exit"});
  declare({"--version", "", "", "print the game's version and exit"});
  // Comes after the declarations, since alias() silently ignores a name that is not in the table
  // yet.
  alias("-h", "--help");
  alias("-V", "--version");
  declare({"--headless", "", "", "run without a window on the virtual clock (needs --scenario)"});
  declare({"--scenario", "FILE", "",
           "run a scenario script headless; exit 0 passed, 1 failed, 2 bad script or setting, 3 data directory in use "
           "or unusable"});
  declare({"--check-content", "DIR", "the shipped content", "validate every scene and template file and exit", true});
  declare({"--check-level", "FILE", "",
           "play an added level (docs/levels.md) headless, driven through its route, and report the time left; "
           "exit 0 completed, 1 broken or not completed"});
  declare({"--notifications", "", "", "list the pending local notifications and exit"});
  declare({"--data-dir", "DIR",
           "$XDG_DATA_HOME/sirenroute or ~/.local/share/sirenroute (headless: a fresh temporary folder)",
           "where the preference store and other saved data live; a folder named here also keeps the run's log "
           "and sound cache, so nothing goes into the home folder"});
  declare({"--content", "DIR", "the shipped content folder", "load scene and template files from another folder"});
  declare({"--scene", "NAME", "the first scene of the content", "start with this scene instead"});
  declare({"--seed", "N", "the clock", "seed of the shared random generator"});
  declare({"--fps", "N", "60", "frames per second of the headless virtual clock, 1 to 10000"});
  declare({"--size", "WxH", "the stored size, else 1280x720", "window size, each side 64 to 8192"});
  declare({"--fullscreen", "", "", "start in full screen (else as stored; F11 or Alt+Enter switches)"});
  declare({"--quality", "N", "the stored choice", "graphics quality level 0, 1 or 2"});
  declare({"--max-fps", "N", "60, or the stored choice",
           "most frames per second in a window, 0 for no cap; stored for later runs"});
  declare({"--dynamic-resolution", "0|1", "1, or the stored choice",
           "1: at quality 0 and 1 the 3D view drops to as little as 60 % of the window while frames run late; 0: "
           "never; stored for later runs"});
  declare({"--screenshot", "FILE.png", "", "write a picture of the window after --after seconds, then quit"});
  declare({"--after", "SECONDS", "3", "seconds of play before --screenshot"});
  declare({"--mute", "", "", "play without sound; no sound device is opened"});
  declare({"--record", "FILE", "",
           "write the run (seed, content hash, every input and frame time, the ending) to FILE; windowed or with "
           "--headless --scenario, always on a fresh store"});
  declare({"--replay", "FILE", "",
           "play a recorded run back in a window (with --headless, without) and compare its ending: exit 0 the "
           "same, 1 different, 2 refused (other content, not a recording)"});
}

// Declaring a name again replaces the whole entry in its old place, so help() keeps its order and
// lists it once. A value, given mark or short name set on the old entry goes with it.
void Settings::declare(Setting s) {
  if (Setting* existing = find(s.name)) {
    *existing = std::move(s);
    return;
  }
  settings_.push_back(std::move(s));
}

// The pointer goes into settings_, so it holds only until declare() next adds an entry, which may
// move the vector's storage.
Setting* Settings::find(const std::string& name) {
  for (auto& s : settings_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

const Setting* Settings::find(const std::string& name) const {
  for (const auto& s : settings_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

std::optional<std::string> Settings::parse(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string inlineValue;
    bool hasInline = false;
    // Splits at the first '=', so a value may contain one itself: --data-dir=/tmp/a=b gives
    // --data-dir and /tmp/a=b. Without the two leading dashes the argument stays whole and is not
    // passed on to the modules.
    if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInline = true;
    }
    Setting* s = find(arg);
    // Short forms are looked for only in arguments of exactly two characters, so -hV is not read
    // as two switches.
    if (!s && !hasInline && arg.size() == 2 && arg[0] == '-') {
      for (auto& candidate : settings_) {
        if (candidate.shortName == arg) s = &candidate;
      }
    }
    if (!s) {
      if (hasInline) {
        // NAME=VALUE flags belong to the modules, which say whether they are theirs.
        passthrough_.push_back(argv[i]);
        continue;
      }
      return "unknown setting " + excerpt(arg) + " (see --help)";
    }
    s->given = true;
    // A switch is only marked as given and its value stays unset: has() tells it from an absent
    // one, get() does not.
    if (s->argument.empty()) {
      if (hasInline) return arg + " takes no value";
      continue;
    }
    if (hasInline) {
      s->value = inlineValue;
    } else if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) {
      // Whatever does not start with two dashes is taken, so --seed -5 stores -5, while --seed
      // --mute reports that --seed needs N. The increment keeps the loop from reading the value
      // again as a setting.
      s->value = argv[++i];
    } else if (!s->optionalArgument) {
      return arg + " needs " + s->argument;
    }
    // An unset variable in a calling script; never a quiet fall-back to the default.
    if (s->value && s->value->empty()) return arg + " needs " + s->argument + ", got an empty value";
  }
  return std::nullopt;
}

double Settings::number(const std::string& name, double min, double max) const {
  std::string text = get(name);
  auto v = parseFiniteNumber(text);
  if (!v || *v < min || *v > max)
    throw SettingError(name + ": expected a number from " + formatNumber(min) + " to " + formatNumber(max) + ", got " +
                       quote(text));
  return *v;
}

// Stays in 64-bit integers throughout, so a large seed keeps all its digits, which a double could
// lose above 2^53.
std::int64_t Settings::wholeNumber(const std::string& name, std::int64_t min, std::int64_t max) const {
  std::string text = get(name);
  auto v = parseWholeInteger(text);
  if (!v || *v < min || *v > max)
    throw SettingError(name + ": expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                       ", got " + quote(text));
  return *v;
}

std::pair<int, int> Settings::size(const std::string& name, int min, int max) const {
  std::string text = get(name);
  // "1280x720" splits at index 4 into "1280" and "720". Without an 'x' both sides stay empty and
  // the check below throws; a capital X does not count as one.
  auto x = text.find('x');
  auto w = x == std::string::npos ? std::nullopt : parseWholeInteger(std::string_view(text).substr(0, x));
  auto h = x == std::string::npos ? std::nullopt : parseWholeInteger(std::string_view(text).substr(x + 1));
  if (!w || !h || *w < min || *w > max || *h < min || *h > max)
    throw SettingError(name + ": expected WxH with each side a whole number from " + std::to_string(min) + " to " +
                       std::to_string(max) + ", like 1280x720, got " + quote(text));
  return {static_cast<int>(*w), static_cast<int>(*h)};
}

void Settings::alias(const std::string& shortName, const std::string& name) {
  if (Setting* s = find(name)) s->shortName = shortName;
}

void Settings::declareModuleFlag(const std::string& pattern, const std::string& help) {
  // Kept apart from settings_, so parse() does not recognise these: they reach passthrough_ like
  // other unknown --NAME=VALUE flags, and the pattern serves help() alone.
  moduleFlags_.emplace_back(pattern, help);
}

bool Settings::has(const std::string& name) const {
  const Setting* s = find(name);
  return s && s->given;
}

std::string Settings::get(const std::string& name) const {
  const Setting* s = find(name);
  // An undeclared name, a switch and a setting without a value all give an empty string; has()
  // tells whether a setting was on the command line.
  if (!s) return {};
  return s->value ? *s->value : std::string();
}

// Whitespace in the text, line breaks included, only separates words. A word longer than the room
// is not split: it gets a line of its own and runs past the width.
std::string wrapText(const std::string& text, std::size_t indent, std::size_t width) {
  std::string out;
  std::size_t column = indent;
  bool lineEmpty = true;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    // The 1 is the space before the word. At width 80 and column 75, a word of four ends at 80 and
    // stays; one of five would reach 81 and moves to the next line.
    if (!lineEmpty && column + 1 + word.size() > width) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineEmpty = false;
  }
  return out;
}

namespace {
// "  --name ARG" then the help from column 30, wrapped; a long name puts the help on the next line.
constexpr std::size_t kHelpColumn = 30;
void helpEntry(std::ostringstream& out, const std::string& left, const std::string& help) {
  out << left;
  // At least two spaces must part name and help. "      --seed N" is 14 long and gets 16 spaces; "
  // --dynamic-resolution 0|1" is 30 long, so its help starts on the next line.
  if (left.size() + 2 <= kHelpColumn) {
    out << std::string(kHelpColumn - left.size(), ' ') << wrapText(help, kHelpColumn, kHelpWidth);
  } else {
    out << "\n" << std::string(kHelpColumn, ' ') << wrapText(help, kHelpColumn, kHelpWidth);
  }
  out << "\n";
}
}  // namespace

std::string Settings::help() const {
  std::ostringstream out;
  out << "Usage: sirenroute [SETTINGS]\n\n"
         "Modes:\n"
         "  sirenroute                          play in a window\n"
         "  sirenroute --headless --scenario F  run a scenario on the virtual clock\n"
         "  sirenroute --check-content [DIR]    validate scene and template files\n"
         "  sirenroute --check-level FILE       play an added level by autodrive\n"
         "  sirenroute --notifications          list pending reminders\n\n"
         "Settings:\n";
  for (const auto& s : settings_) {
    std::string left = "  ";
    // Four columns either way, as "-h, " has four, so that the long names line up.
    left += s.shortName.empty() ? "    " : s.shortName + ", ";
    left += s.name;
    if (!s.argument.empty()) left += s.optionalArgument ? " [" + s.argument + "]" : " " + s.argument;
    std::string help = s.help;
    if (!s.defaultValue.empty()) help += " (default: " + s.defaultValue + ")";
    helpEntry(out, left, help);
  }
  if (!moduleFlags_.empty()) out << "\nService settings (written NAME=VALUE):\n";
  for (const auto& [pattern, help] : moduleFlags_) helpEntry(out, "  " + pattern, help);
  return out.str();
}

std::string Settings::filesHelp() {
  std::ostringstream out;
  out << "Files:\n";
  helpEntry(out, "  $XDG_DATA_HOME/sirenroute",
            "the preference store and reminders (default ~/.local/share/sirenroute)");
  helpEntry(out, "  $XDG_STATE_HOME/sirenroute/sirenroute.log",
            "the log of the last run in a window, .1 to .3 the runs before it (default ~/.local/state/sirenroute); "
            "its place is printed at start and shown in the settings");
  helpEntry(out, "  $XDG_CACHE_HOME/sirenroute/audio",
            "synthesized sounds, made again when missing (default ~/.cache/sirenroute)");
  return out.str();
}

}  // namespace sr::app
