#pragma once
// A marker the scenes carry where banners sit at the top and bottom right;
// it has no settings and does nothing when activated, started or deactivated.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace sr::game {

class showBannersonTopRightandBottomRight : public Component {
 public:
  void onEnabled() override {}
  void onFirstFrame() override {}
  void onDisabled() override {}
  // No per-frame hook: an empty one would only cost a call a frame.

  static void bind(Binder<showBannersonTopRightandBottomRight>&) {}
};

}  // namespace sr::game
