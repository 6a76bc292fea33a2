#pragma once
// How the simulated ad networks answer: per network and format, what a load
// answers and after how much real time, and how a full-screen show ends.
//
// Sources, later ones overriding earlier ones:
//   1. built-in defaults: every load fills after 0.5 s, every show completes
//      after 5 s, both networks start at once;
//   2. the settings file <datadir>/ads.json;
//   3. command-line flags (applyAdFlag);
//   4. scenario `ads` words at run time (AdBehaviour::setLoad / setShow).
//
// ads.json (every key optional):
//   {
//     "primary": {
//       "startup":      {"result": "ok" | "error", "after": 0},
//       "interstitial": {"load": "nofill", "loadAfter": 2,
//                        "show": "completed", "showAfter": 5},
//       "banner": {...}, "rewarded": {...}, "appopen": {...}
//     },
//     "second": { ...the same..., "units": {"rewardedVideo": "rewarded"} },
//     "reward": {"type": "coins", "amount": 10}
//   }
// load: ok | nofill | error | empty | none; show: completed | skipped |
// failed | indeterminate. Seconds are real time, never negative.
//
// Flags:
//   --ads-NETWORK-FORMAT=LOAD[:SECONDS]       e.g. --ads-primary-interstitial=nofill:2
//   --ads-NETWORK-FORMAT-show=SHOW[:SECONDS]  e.g. --ads-second-rewarded-show=skipped:1
//   --ads-NETWORK-startup=ok|error[:SECONDS]
// NETWORK is primary or second; FORMAT is banner, interstitial, rewarded,
// appopen, or all for every format.
#include <array>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/ad_types.h"
#include "engine/services/service_flags.h"

namespace sr {

struct FormatBehaviour {
  LoadOutcome load = LoadOutcome::Ok;
  double loadAfter = 0.5;
  ShowOutcome show = ShowOutcome::Completed;
  double showAfter = 5.0;
};

struct StartupBehaviour {
  bool ok = true;
  double after = 0.0;
};

// Plain value: the whole table, copyable.
struct AdBehaviourTable {
  std::array<std::array<FormatBehaviour, kAdFormatCount>, kAdNetworkCount> formats{};
  std::array<StartupBehaviour, kAdNetworkCount> startup{};
  // Reward record the primary network hands out on a completed rewarded show.
  std::string rewardType = "coins";
  double rewardAmount = 10.0;
  // The second network's units are free names; this says which format each
  // one is. Unlisted names are guessed: "reward" in the name means rewarded,
  // "banner" means banner, anything else is an interstitial.
  std::map<std::string, AdFormat> secondUnits;

  FormatBehaviour& at(AdNetworkId network, AdFormat format) {
    return formats[static_cast<std::size_t>(network)][static_cast<std::size_t>(format)];
  }
  const FormatBehaviour& at(AdNetworkId network, AdFormat format) const {
    return formats[static_cast<std::size_t>(network)][static_cast<std::size_t>(format)];
  }
  AdFormat secondUnitFormat(std::string_view unit) const;
};

// Reads an ads.json file into `table`. Entries that are wrong are skipped and
// reported (one message each, naming the file and the key); a file that does
// not parse leaves `table` untouched. A missing file is not a problem.
std::vector<std::string> loadAdSettingsFile(const std::filesystem::path& file, AdBehaviourTable& table);
// The same for the text of such a file; `origin` names it in messages.
std::vector<std::string> loadAdSettingsText(std::string_view text, std::string_view origin, AdBehaviourTable& table);

// One command-line argument; see the header comment for the forms.
FlagParse applyAdFlag(std::string_view arg, AdBehaviourTable& table);
std::vector<FlagHelp> adFlagHelp();

// The live table, shared by the networks and changed by scenarios while they
// run. Thread-safe.
class AdBehaviour {
 public:
  AdBehaviour() = default;
  explicit AdBehaviour(AdBehaviourTable table) : table_(std::move(table)) {}

  AdBehaviourTable snapshot() const;
  void replace(AdBehaviourTable table);
  FormatBehaviour get(AdNetworkId network, AdFormat format) const;
  StartupBehaviour startup(AdNetworkId network) const;
  AdFormat secondUnitFormat(std::string_view unit) const;
  // A negative (or non-finite) afterSeconds keeps the delay set before, for
  // scenario lines without `after`.
  void setLoad(AdNetworkId network, AdFormat format, LoadOutcome outcome, double afterSeconds);
  void setShow(AdNetworkId network, AdFormat format, ShowOutcome outcome, double afterSeconds);
  void setStartup(AdNetworkId network, bool ok, double afterSeconds);

 private:
  mutable std::mutex mutex_;
  AdBehaviourTable table_;
};

}  // namespace sr
