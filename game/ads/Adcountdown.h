#pragma once
// The countdown dialog before a timed interstitial: "3", "2", "1", then the
// façade's interstitial, then the panel closes. Activating the dialog starts it.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"

namespace sr::game {

class Adcountdown : public Component {
 public:
  Ref<SceneObject> Countdown_panel;  // deactivated when the count has ended
  Ref<Text> counting;                // shows the remaining count

  void onEnabled() override;

  static void bind(Binder<Adcountdown>& b) {
    b.field("Countdown_panel", &Adcountdown::Countdown_panel)
        .field("counting", &Adcountdown::counting)
        .readOnly("count", &Adcountdown::count_);
  }

 private:
  Sequence coutdown_delay();
  int count_ = 3;
};

}  // namespace sr::game
