/*
 * Counts down on a label, then asks AdsHandler for the interstitial and closes the panel, all in
 * one sequence that starts when the component is enabled.
 */
#include "game/ads/Adcountdown.h"

#include <string>

#include "engine/core/log.h"
#include "game/ads/AdsHandler.h"

namespace sr::game {

void Adcountdown::onEnabled() { startSequence(coutdown_delay()); }

Sequence Adcountdown::coutdown_delay() {
  count_ = 3;
  do {
    if (Text* label = counting.tryGet()) label->text = std::to_string(count_);
    // Each number stays for 1.2 seconds, so the ad is requested about 3 x 1.2 + 0.2 = 3.8 seconds
    // after the start.
    co_await seconds(1.2);
    --count_;
  } while (count_ > 0);
  co_await seconds(0.2);
  if (AdsHandler* ads = AdsHandler::Instance()) {
    ads->AdmobThenVantix();
  } else {
    Log::warning("Adcountdown: no ad façade registered; the timed interstitial is skipped");
  }
  if (SceneObject* panel = Countdown_panel.tryGet()) {
    panel->setActive(false);
  } else {
    // Closed all the same, so that the next activation counts again.
    Log::warning("Adcountdown: no Countdown_panel; closing the dialog itself");
    object().setActive(false);
  }
}

}  // namespace sr::game
