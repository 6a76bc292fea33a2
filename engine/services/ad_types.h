#pragma once
// Vocabulary shared by the two simulated ad networks, their behaviour table
// and the "what to draw" state.
#include <optional>
#include <string>
#include <string_view>

namespace sr {

enum class AdNetworkId { Primary, Second };
enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };

inline constexpr int kAdNetworkCount = 2;
inline constexpr int kAdFormatCount = 4;

// How a load answers:
//   Ok      - the ad fills.
//   NoFill  - the load fails with the network's "no fill" error.
//   Error   - the load fails with an internal error.
//   Empty   - the answer carries neither an ad nor an error (the primary
//             network's odd case; the second network answers nothing).
//   Silent  - no answer ever comes.
enum class LoadOutcome { Ok, NoFill, Error, Empty, Silent };

// How a full-screen show ends once it has run its time. Indeterminate is the
// second network's "state unknown" completion; the primary network treats it
// like a skip (closed, no reward).
enum class ShowOutcome { Completed, Skipped, Failed, Indeterminate };

// Where a banner sits on the screen; both networks' positions map onto it.
enum class ScreenAnchor { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight, Center };

// Scenario and flag words: "primary"/"second", "banner"/"interstitial"/
// "rewarded"/"appopen", "ok"/"nofill"/"error"/"empty"/"none",
// "completed"/"skipped"/"failed"/"indeterminate".
const char* adNetworkName(AdNetworkId network);
const char* adFormatName(AdFormat format);
const char* loadOutcomeName(LoadOutcome outcome);
const char* showOutcomeName(ShowOutcome outcome);
const char* screenAnchorName(ScreenAnchor anchor);
std::optional<AdNetworkId> parseAdNetwork(std::string_view word);
std::optional<AdFormat> parseAdFormat(std::string_view word);
std::optional<LoadOutcome> parseLoadOutcome(std::string_view word);
std::optional<ShowOutcome> parseShowOutcome(std::string_view word);

}  // namespace sr
