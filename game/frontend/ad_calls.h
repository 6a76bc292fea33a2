#pragma once
// Front-end requests to the ad façade. A screen must keep working without
// one (a scene that lacks it, a test fixture): the request is then skipped
// with a warning instead of ending the routine that asked.
#include <string>
#include <string_view>

#include "engine/core/log.h"

#include "game/ads/AdsHandler.h"

namespace sr::game {

template <class Fn>
void askAds(std::string_view what, Fn&& fn) {
  if (AdsHandler* ads = AdsHandler::Instance()) {
    fn(*ads);
  } else {
    Log::warning("No ad handler to ask for " + std::string(what));
  }
}

}  // namespace sr::game
