/*
 * Translates the ad enums to the words used in flags and scenarios, and back again. The parsers
 * compare against the name functions where they can, so each spelling is written once. Matching is
 * exact and case-sensitive, and an unknown word gives nullopt, leaving the error message to the
 * caller.
 */
#include "engine/services/ad_types.h"

namespace sr {

// Anything that is not Primary reads as "second", so a third network would need its own case here
// and in parseAdNetwork().
const char* adNetworkName(AdNetworkId network) { return network == AdNetworkId::Primary ? "primary" : "second"; }

const char* adFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::AppOpen: return "appopen";
  }
  // Reached only by a value outside the enum, such as a bad cast; a valid word is returned so that
  // callers never get a null pointer.
  return "banner";
}

const char* loadOutcomeName(LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::Ok: return "ok";
    case LoadOutcome::NoFill: return "nofill";
    case LoadOutcome::Error: return "error";
    case LoadOutcome::Empty: return "empty";
    // The one outcome whose word differs from its enumerator: parsing "none" gives Silent, while
    // "silent" is unknown.
    case LoadOutcome::Silent: return "none";
  }
  return "ok";
}

const char* showOutcomeName(ShowOutcome outcome) {
  switch (outcome) {
    case ShowOutcome::Completed: return "completed";
    case ShowOutcome::Skipped: return "skipped";
    case ShowOutcome::Failed: return "failed";
    case ShowOutcome::Indeterminate: return "indeterminate";
  }
  return "completed";
}

const char* screenAnchorName(ScreenAnchor anchor) {
  switch (anchor) {
    case ScreenAnchor::TopLeft: return "top-left";
    case ScreenAnchor::TopCenter: return "top-center";
    case ScreenAnchor::TopRight: return "top-right";
    case ScreenAnchor::BottomLeft: return "bottom-left";
    case ScreenAnchor::BottomCenter: return "bottom-center";
    case ScreenAnchor::BottomRight: return "bottom-right";
    case ScreenAnchor::Center: return "center";
  }
  return "top-center";
}

std::optional<AdNetworkId> parseAdNetwork(std::string_view word) {
  if (word == "primary") return AdNetworkId::Primary;
  if (word == "second") return AdNetworkId::Second;
  return std::nullopt;
}

std::optional<AdFormat> parseAdFormat(std::string_view word) {
  // Relies on the enumerators running from 0 without gaps and on kAdFormatCount matching them.
  // "rewarded" fails at 0 and 1 and matches at 2; a format beyond the count would have a name but
  // could not be parsed.
  for (int i = 0; i < kAdFormatCount; ++i) {
    auto format = static_cast<AdFormat>(i);
    if (word == adFormatName(format)) return format;
  }
  return std::nullopt;
}

std::optional<LoadOutcome> parseLoadOutcome(std::string_view word) {
  // This list is kept by hand: a new outcome must be added here as well as to loadOutcomeName(),
  // or its word will be rejected. The show outcomes below work the same way.
  for (auto outcome :
       {LoadOutcome::Ok, LoadOutcome::NoFill, LoadOutcome::Error, LoadOutcome::Empty, LoadOutcome::Silent}) {
    if (word == loadOutcomeName(outcome)) return outcome;
  }
  return std::nullopt;
}

std::optional<ShowOutcome> parseShowOutcome(std::string_view word) {
  for (auto outcome : {ShowOutcome::Completed, ShowOutcome::Skipped, ShowOutcome::Failed, ShowOutcome::Indeterminate}) {
    if (word == showOutcomeName(outcome)) return outcome;
  }
  return std::nullopt;
}

}  // namespace sr
