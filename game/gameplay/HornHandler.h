#pragma once
// The horn button of the driving screen. Its press and release only log;
// the scene's button bindings decide which of them starts and stops the horn.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/ui/controls.h"

namespace sr::game {

class HornHandler : public Component, public PointerHandler {
 public:
  // Taken from this object's own audio source before the first frame.
  Ref<AudioSource> HornSound;

  void PlayHornSound();
  void StopHornSound();

  void onFirstFrame() override;
  unsigned pointerEvents() const override { return kPointerDown | kPointerUp; }
  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;

  static void bind(Binder<HornHandler>& b);
};

}  // namespace sr::game
