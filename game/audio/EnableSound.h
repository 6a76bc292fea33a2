#pragma once
// A development aid kept in the product: releasing P switches this object's
// audio source on and off.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace sr::game {

class EnableSound : public Component {
 public:
  // Replaced before the first frame by this object's own audio source.
  Ref<AudioSource> pSound;

  void onFirstFrame() override;
  void onUpdate() override;

  static void bind(Binder<EnableSound>& b);
};

}  // namespace sr::game
