#pragma once
// Draws the preference store's notice (progress cannot be saved right now,
// and why; then that it is saved) over a windowed game, in the overlay pass.
#include "engine/core/component.h"

namespace sr::app {

class SaveNotice : public Component {
 public:
  void onOverlay() override;
};

}  // namespace sr::app
