/*
 * Turns a JSON settings text and --ads- command-line flags into a table of simulated ad outcomes
 * and waits, and shares such a table between threads behind a mutex. The two readers write
 * straight into the table the caller passes, without a lock, so the one that runs later wins for
 * the values it names and unnamed values keep what the table held. A filled table can then be
 * handed over with replace(), after which single entries change through the set functions. Bad
 * input comes back as messages, and a rejected format or start-up entry leaves its old values in
 * place.
 */
#include "engine/services/ad_behaviour.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/file_text.h"
#include "engine/core/quote.h"

namespace sr {
namespace {

using Json = nlohmann::json;
// The settings file is a handful of lines.
constexpr std::size_t kMaxSettingsBytes = kMiB;

// Lowers the case of text only, and only for ASCII letters, so part must already be lower case:
// "REWARD" as part would match nothing.
bool containsNoCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  // Adding to i instead of subtracting the sizes keeps the unsigned arithmetic from wrapping
  // round.
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    bool same = true;
    for (std::size_t j = 0; j < part.size() && same; ++j) {
      char a = text[i + j];
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      same = a == part[j];
    }
    if (same) return true;
  }
  return false;
}

// A simulated answer later than a day is a typo; it would also overflow the card's countdown.
constexpr double kLongestWait = 86400.0;
// Both ends count as valid, 0 and 86400; the finite check turns away NaN and infinity.
bool validSeconds(double s) { return std::isfinite(s) && s >= 0.0 && s <= kLongestWait; }

// "WORD" or "WORD:SECONDS".
bool splitValue(std::string_view value, std::string_view& word, std::optional<double>& seconds) {
  // "ok:2.5s" gives the word "ok" and 2.5 seconds. A plain "ok" has no colon, so substr takes the
  // whole value and seconds stays empty, which callers read as "keep the wait already set".
  auto colon = value.find(':');
  word = value.substr(0, colon);
  seconds.reset();
  if (colon == std::string_view::npos) return true;
  auto number = value.substr(colon + 1);
  if (!number.empty() && number.back() == 's') number.remove_suffix(1);
  double parsed = 0.0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), parsed);
  // The end check demands that the whole text was a number, so "2x" and "2ss" fail; "ok:" fails
  // too, because from_chars finds no digits.
  if (ec != std::errc() || end != number.data() + number.size() || !validSeconds(parsed)) return false;
  seconds = parsed;
  return true;
}

// Holds a view and a reference, so the origin text and the list of problems must outlive it.
struct Reporter {
  std::string_view origin;
  std::vector<std::string>& out;
  void operator()(const std::string& key, const std::string& what) const {
    // Keys are the file's own words: a hostile one is cut short.
    out.push_back(std::string(origin) + ": " + excerpt(key) + ": " + what);
  }
};

// A missing key counts as success and leaves the target alone; false means a value was there but
// unusable, and has already been reported.
bool readSeconds(const Json& node, const char* name, const std::string& key, double& into, const Reporter& report) {
  if (!node.contains(name)) return true;
  const Json& v = node[name];
  if (!v.is_number() || !validSeconds(v.get<double>())) {
    report(key + "." + name, "expected a number of seconds from 0 to 86400");
    return false;
  }
  into = v.get<double>();
  return true;
}

// Works on a copy that starts from the current values, so an entry with only "loadAfter" changes
// the wait and keeps the outcomes.
void readFormat(const Json& node, const std::string& key, FormatBehaviour& into, const Reporter& report) {
  if (!node.is_object()) {
    report(key, "expected an object");
    return;
  }
  FormatBehaviour next = into;
  bool ok = true;
  if (node.contains("load")) {
    // The type is checked first because get<std::string>() throws on a JSON value that is not a
    // string.
    auto outcome = node["load"].is_string() ? parseLoadOutcome(node["load"].get<std::string>()) : std::nullopt;
    if (outcome) next.load = *outcome;
    else {
      report(key + ".load", "expected ok, nofill, error, empty or none");
      ok = false;
    }
  }
  if (node.contains("show")) {
    auto outcome = node["show"].is_string() ? parseShowOutcome(node["show"].get<std::string>()) : std::nullopt;
    if (outcome) next.show = *outcome;
    else {
      report(key + ".show", "expected completed, skipped, failed or indeterminate");
      ok = false;
    }
  }
  // The call stands before "&& ok" so that it runs even after an earlier failure; one pass then
  // reports every bad value of the entry.
  ok = readSeconds(node, "loadAfter", key, next.loadAfter, report) && ok;
  ok = readSeconds(node, "showAfter", key, next.showAfter, report) && ok;
  // Unknown keys are reported but do not clear ok, so a misspelt key does not cost the entry its
  // valid values.
  for (auto& [name, value] : node.items()) {
    if (name != "load" && name != "show" && name != "loadAfter" && name != "showAfter")
      report(key + "." + name, "unknown key, ignored");
  }
  // A half-valid entry would leave the format in a state nobody wrote down.
  if (ok) into = next;
}

// Each entry of the network stands alone: a bad "banner" is reported and skipped while a good
// "rewarded" beside it still takes effect.
void readNetwork(const Json& node, AdNetworkId network, AdBehaviourTable& table, const Reporter& report) {
  std::string base = adNetworkName(network);
  if (!node.is_object()) {
    report(base, "expected an object");
    return;
  }
  for (auto& [name, value] : node.items()) {
    std::string key = base + "." + name;
    if (auto format = parseAdFormat(name)) {
      readFormat(value, key, table.at(network, *format), report);
    } else if (name == "startup") {
      if (!value.is_object()) {
        report(key, "expected an object");
        continue;
      }
      StartupBehaviour next = table.startup[static_cast<std::size_t>(network)];
      bool ok = true;
      if (value.contains("result")) {
        const Json& r = value["result"];
        // Comparing a JSON value of another type with a string is simply false, so a number or
        // true ends in the error branch without a type check.
        if (r == "ok") next.ok = true;
        else if (r == "error") next.ok = false;
        else {
          report(key + ".result", "expected ok or error");
          ok = false;
        }
      }
      ok = readSeconds(value, "after", key, next.after, report) && ok;
      if (ok) table.startup[static_cast<std::size_t>(network)] = next;
    } else if (name == "units" && network == AdNetworkId::Second) {
      if (!value.is_object()) {
        report(key, "expected an object of unit name to format");
        continue;
      }
      for (auto& [unit, formatName] : value.items()) {
        auto parsed = formatName.is_string() ? parseAdFormat(formatName.get<std::string>()) : std::nullopt;
        // Units are stored one by one, so a bad format name drops only its own unit. Names already
        // in the table are overwritten, others stay.
        if (parsed) table.secondUnits[unit] = *parsed;
        else report(key + "." + unit, "expected banner, interstitial, rewarded or appopen");
      }
    } else {
      report(key, "unknown key, ignored");
    }
  }
}

}  // namespace

// An exact, case-sensitive entry in the table beats guessing from the name. The order of the
// guesses matters too: "Banner_Reward_1" holds both words and counts as rewarded.
AdFormat AdBehaviourTable::secondUnitFormat(std::string_view unit) const {
  if (auto it = secondUnits.find(std::string(unit)); it != secondUnits.end()) return it->second;
  if (containsNoCase(unit, "reward")) return AdFormat::Rewarded;
  if (containsNoCase(unit, "banner")) return AdFormat::Banner;
  return AdFormat::Interstitial;
}

// A non-empty result does not mean the table is unchanged: only text that is not a JSON object is
// refused whole, otherwise the valid parts are applied and the rest is reported.
std::vector<std::string> loadAdSettingsText(std::string_view text, std::string_view origin, AdBehaviourTable& table) {
  std::vector<std::string> problems;
  Reporter report{origin, problems};
  // The final false turns exceptions off, so a syntax error yields a discarded value to test for.
  Json root = Json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) {
    problems.push_back(std::string(origin) + ": not valid JSON; the ad settings keep their defaults");
    return problems;
  }
  if (!root.is_object()) {
    problems.push_back(std::string(origin) + ": expected a JSON object; the ad settings keep their defaults");
    return problems;
  }
  // Changes gather in a copy that is moved into the caller's table only once the whole text has
  // been walked.
  AdBehaviourTable next = table;
  for (auto& [name, value] : root.items()) {
    if (auto network = parseAdNetwork(name)) {
      readNetwork(value, *network, next, report);
    } else if (name == "reward") {
      if (!value.is_object()) {
        report("reward", "expected an object");
        continue;
      }
      if (value.contains("type")) {
        if (value["type"].is_string()) next.rewardType = value["type"].get<std::string>();
        else report("reward.type", "expected a text");
      }
      if (value.contains("amount")) {
        if (value["amount"].is_number() && std::isfinite(value["amount"].get<double>()))
          next.rewardAmount = value["amount"].get<double>();
        else report("reward.amount", "expected a number");
      }
    } else {
      report(name, "unknown key, ignored");
    }
  }
  table = std::move(next);
  return problems;
}

std::vector<std::string> loadAdSettingsFile(const std::filesystem::path& file, AdBehaviourTable& table) {
  std::string text;
  // No file is the usual case and says nothing; anything else that cannot be read (a pipe, a loop of links) does.
  std::string why = readWholeFile(file, text, kMaxSettingsBytes);
  if (why == kFileDoesNotExist) return {};
  if (!why.empty()) return {file.string() + ": " + why + "; the ad settings keep their defaults"};
  return loadAdSettingsText(text, file.string(), table);
}

// Takes one argument of the form --ads-NETWORK-REST=VALUE. Everything is checked before the table
// is written, so an invalid flag changes nothing.
FlagParse applyAdFlag(std::string_view arg, AdBehaviourTable& table) {
  constexpr std::string_view prefix = "--ads-";
  // An argument with another prefix is handed back as not mine, which differs from invalid: the
  // caller can still offer it elsewhere.
  if (arg.substr(0, prefix.size()) != prefix) return FlagParse::notMine();
  auto eq = arg.find('=');
  // Only ever shown in messages, where a name from the command line is cut short.
  std::string flag = excerpt(arg.substr(0, eq));
  if (eq == std::string_view::npos) return FlagParse::invalid(flag + ": needs a value (" + flag + "=...)");
  std::string_view value = arg.substr(eq + 1);
  // The prefix has no '=', so eq lies at or beyond its end and the subtraction cannot wrap.
  // "--ads-primary-banner-show=skipped:2" leaves "primary-banner-show" here, then "banner-show",
  // then "banner" with show set.
  std::string_view rest = std::string_view(arg).substr(prefix.size(), eq - prefix.size());

  auto dash = rest.find('-');
  auto network = parseAdNetwork(rest.substr(0, dash));
  if (!network || dash == std::string_view::npos)
    return FlagParse::invalid(flag + ": unknown flag; expected --ads-primary-... or --ads-second-...");
  rest = rest.substr(dash + 1);

  std::string_view word;
  std::optional<double> seconds;
  if (!splitValue(value, word, seconds))
    return FlagParse::invalid(flag + ": bad seconds in " + quote(value) + " (expected WORD:SECONDS, 0 to 86400)");

  if (rest == "startup") {
    if (word != "ok" && word != "error") return FlagParse::invalid(flag + ": expected ok or error");
    auto& s = table.startup[static_cast<std::size_t>(*network)];
    s.ok = word == "ok";
    if (seconds) s.after = *seconds;
    return FlagParse::applied();
  }

  bool show = false;
  constexpr std::string_view showSuffix = "-show";
  // The strict comparison leaves a bare "-show" untouched, so it is refused below as an unknown
  // format instead of becoming an empty one.
  if (rest.size() > showSuffix.size() && rest.substr(rest.size() - showSuffix.size()) == showSuffix) {
    show = true;
    rest.remove_suffix(showSuffix.size());
  }
  std::vector<AdFormat> formats;
  if (rest == "all") {
    formats = {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen};
  } else if (auto format = parseAdFormat(rest)) {
    formats = {*format};
  } else {
    return FlagParse::invalid(flag + ": unknown ad format " + quote(rest) +
                              " (banner, interstitial, rewarded, appopen or all)");
  }
  if (show) {
    auto outcome = parseShowOutcome(word);
    if (!outcome) return FlagParse::invalid(flag + ": expected completed, skipped, failed or indeterminate");
    for (auto f : formats) {
      auto& b = table.at(*network, f);
      b.show = *outcome;
      // Without a ":SECONDS" part each format keeps its own wait, even when "all" sets the same
      // outcome for the four of them.
      if (seconds) b.showAfter = *seconds;
    }
  } else {
    auto outcome = parseLoadOutcome(word);
    if (!outcome) return FlagParse::invalid(flag + ": expected ok, nofill, error, empty or none");
    for (auto f : formats) {
      auto& b = table.at(*network, f);
      b.load = *outcome;
      if (seconds) b.loadAfter = *seconds;
    }
  }
  return FlagParse::applied();
}

// The words and defaults quoted here are plain text; a change to the parsers or to the table's
// defaults has to be repeated by hand.
std::vector<FlagHelp> adFlagHelp() {
  return {
      {"--ads-NETWORK-FORMAT=LOAD[:SECONDS]",
       "how the simulated ad network answers loads of FORMAT (banner, interstitial, rewarded, appopen, all): "
       "ok, nofill, error, empty (neither ad nor error) or none (no answer), after SECONDS of real time "
       "(default ok:0.5); NETWORK is primary or second"},
      {"--ads-NETWORK-FORMAT-show=SHOW[:SECONDS]",
       "how shows of FORMAT end: completed, skipped, failed or indeterminate, after SECONDS of real time "
       "(default completed:5)"},
      {"--ads-NETWORK-startup=ok|error[:SECONDS]", "whether the network's start-up succeeds (default ok:0)"},
      {"<datadir>/ads.json", "the same settings as a file; flags override it"},
  };
}

// Returns a copy made while the lock is held, so the caller can read it at leisure but does not
// see later changes.
AdBehaviourTable AdBehaviour::snapshot() const {
  std::lock_guard lock(mutex_);
  return table_;
}

// Swaps the whole table, so a set call made between a snapshot() and the replace() that writes it
// back is lost.
void AdBehaviour::replace(AdBehaviourTable table) {
  std::lock_guard lock(mutex_);
  table_ = std::move(table);
}

FormatBehaviour AdBehaviour::get(AdNetworkId network, AdFormat format) const {
  std::lock_guard lock(mutex_);
  return table_.at(network, format);
}

StartupBehaviour AdBehaviour::startup(AdNetworkId network) const {
  std::lock_guard lock(mutex_);
  return table_.startup[static_cast<std::size_t>(network)];
}

// The lookup walks the unit table, which replace() may exchange, hence the lock for the whole
// search.
AdFormat AdBehaviour::secondUnitFormat(std::string_view unit) const {
  std::lock_guard lock(mutex_);
  return table_.secondUnitFormat(unit);
}

// The outcome is always stored, but a wait outside 0 to 86400 is ignored: passing -1 changes the
// outcome and keeps the earlier wait. The other two setters follow the same rule.
void AdBehaviour::setLoad(AdNetworkId network, AdFormat format, LoadOutcome outcome, double afterSeconds) {
  std::lock_guard lock(mutex_);
  auto& b = table_.at(network, format);
  b.load = outcome;
  if (validSeconds(afterSeconds)) b.loadAfter = afterSeconds;
}

void AdBehaviour::setShow(AdNetworkId network, AdFormat format, ShowOutcome outcome, double afterSeconds) {
  std::lock_guard lock(mutex_);
  auto& b = table_.at(network, format);
  b.show = outcome;
  if (validSeconds(afterSeconds)) b.showAfter = afterSeconds;
}

void AdBehaviour::setStartup(AdNetworkId network, bool ok, double afterSeconds) {
  std::lock_guard lock(mutex_);
  auto& s = table_.startup[static_cast<std::size_t>(network)];
  s.ok = ok;
  if (validSeconds(afterSeconds)) s.after = afterSeconds;
}

}  // namespace sr
