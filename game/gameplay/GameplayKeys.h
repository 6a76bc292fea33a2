#pragma once
// The driving screen's bound controls besides driving itself (see
// game/core/control_bindings.h): the pause action (the Pause key, the pad's
// Start) presses the pause button, or resume while paused; siren and camera
// press their buttons; the horn sounds while its key is held. Each presses
// only a button in front, so nothing happens behind a dialog. The stored
// bindings are read when the scene starts. Escape is the menu navigator's
// back key, which presses the same pause button. Return closes the controls
// tip (a card the navigator leaves to the pointer, since the arrows drive).
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/ui/layout.h"

namespace sr::game {

class GameplayKeys : public Component {
 public:
  Ref<SceneObject> pauseButton;
  Ref<SceneObject> resumeButton;
  Ref<SceneObject> sirenButton;
  Ref<SceneObject> hornButton;
  Ref<SceneObject> cameraButton;
  Ref<SceneObject> tipCloseButton;

  void onCreated() override;
  void onUpdate() override;
  void onDisabled() override;

  static void bind(Binder<GameplayKeys>& b) {
    b.field("pauseButton", &GameplayKeys::pauseButton)
        .field("resumeButton", &GameplayKeys::resumeButton)
        .field("sirenButton", &GameplayKeys::sirenButton)
        .field("hornButton", &GameplayKeys::hornButton)
        .field("cameraButton", &GameplayKeys::cameraButton)
        .field("tipCloseButton", &GameplayKeys::tipCloseButton)
        .readOnly("hornHeld", &GameplayKeys::hornHeld_);
  }

 private:
  bool pressIfInFront(const Ref<SceneObject>& button);
  void sendHorn(bool down);
  bool hornHeld_ = false;
  bool tipWasInFront_ = false;
  ui::LayoutCache layout_;
};

}  // namespace sr::game
