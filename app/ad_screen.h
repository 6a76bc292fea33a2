#pragma once
// Draws what the simulated ad networks show (banner strips, the full-screen
// "Advertisement" card with its countdown and close button) over the game,
// in the overlay pass of a windowed run.
#include "engine/core/component.h"
#include "engine/services/ad_display.h"

namespace sr::app {

class AdScreen : public Component {
 public:
  AdDisplay* display = nullptr;  // set by the app; not scene data
  void onOverlay() override;
};

}  // namespace sr::app
