/*
 * Blinks up to two materials by switching their emission between their own base colour and black.
 * PlaySiren starts an endless sequence that alternates glow() and darken(); StopSiren is what ends
 * it.
 */
#include "game/gameplay/PoliceSiren.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"

namespace sr::game {

namespace {
constexpr const char* kEmission = "_EmissionColor";
constexpr const char* kBase = "_Color";
constexpr std::size_t kLights = 2;
const Color kDark{0, 0, 0, 1};
}  // namespace

void PoliceSiren::bind(Binder<PoliceSiren>& b) {
  b.field("siren", &PoliceSiren::siren);
  b.op("PlaySiren", &PoliceSiren::PlaySiren).op("StopSiren", &PoliceSiren::StopSiren);
}

void PoliceSiren::onFirstFrame() {
  std::size_t present = 0;
  // Entries past the second are ignored, and a shorter list is not overrun.
  for (std::size_t i = 0; i < std::min(siren.size(), kLights); ++i) present += siren[i] ? 1 : 0;
  if (present < kLights && !warned_) {
    // Flash what is there rather than nothing; the scene should be mended.
    Log::warning("PoliceSiren on " + object().name() + ": " + std::to_string(present) +
                 " of the 2 siren materials are set");
    warned_ = true;
  }
  darken();
}

void PoliceSiren::PlaySiren() { startSequence(flash()); }

void PoliceSiren::StopSiren() {
  // The sequence stops before the lights go dark, so it cannot light them again afterwards.
  stopAllSequences();
  darken();
}

Sequence PoliceSiren::flash() {
  // The first glow comes half a period after the start; a full on-and-off cycle takes two.
  co_await seconds(kHalfPeriod);
  while (true) {
    glow();
    co_await seconds(kHalfPeriod);
    darken();
    co_await seconds(kHalfPeriod);
  }
}

void PoliceSiren::glow() {
  for (std::size_t i = 0; i < std::min(siren.size(), kLights); ++i) {
    if (Material* m = siren[i].tryGet()) m->setColor(kEmission, m->getColor(kBase));
  }
}

void PoliceSiren::darken() {
  for (std::size_t i = 0; i < std::min(siren.size(), kLights); ++i) {
    if (Material* m = siren[i].tryGet()) m->setColor(kEmission, kDark);
  }
}

}  // namespace sr::game
