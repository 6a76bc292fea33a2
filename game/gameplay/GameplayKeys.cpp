#include "game/gameplay/GameplayKeys.h"

#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "game/core/control_bindings.h"
#include "game/frontend/MenuNavigator.h"

namespace sr::game {

namespace {
Button* buttonOf(const Ref<SceneObject>& object) {
  SceneObject* o = object.tryGet();
  return o ? o->getComponent<Button>() : nullptr;
}
}  // namespace

void GameplayKeys::onCreated() { controls::applyStored(world().input()); }

bool GameplayKeys::pressIfInFront(const Ref<SceneObject>& object) {
  Button* button = buttonOf(object);
  if (!button || !button->isInteractable() || !isInFront(layout_.get(world()), *button)) return false;
  button->press();
  return true;
}

void GameplayKeys::sendHorn(bool down) {
  SceneObject* horn = hornButton.tryGet();
  if (!horn) return;
  // As a held pointer would: every handler on the button hears the press and the release.
  PointerEvent e;
  e.pointerId = PointerEvent::kScriptedPointer;
  const unsigned wanted = down ? kPointerDown : kPointerUp;
  for (const auto& component : std::vector(horn->components())) {
    auto* handler = dynamic_cast<PointerHandler*>(component.get());
    if (!handler || !component->isActiveAndEnabled() || !(handler->pointerEvents() & wanted)) continue;
    if (down) handler->onPointerDown(e);
    else handler->onPointerUp(e);
  }
}

void GameplayKeys::onUpdate() {
  const Input& in = world().input();
  if (in.actionDown(controls::kPause) && !pressIfInFront(resumeButton)) pressIfInFront(pauseButton);
  if (in.actionDown(controls::kSiren)) pressIfInFront(sirenButton);
  if (in.actionDown(controls::kCamera)) pressIfInFront(cameraButton);
  // Only a tip that was already in front last frame: the Return that answers a dialog
  // over it must not close the tip it uncovers as well.
  Button* tip = buttonOf(tipCloseButton);
  const bool tipInFront = tip && tip->isInteractable() && isInFront(layout_.get(world()), *tip);
  if (tipInFront && tipWasInFront_ && in.getKeyDown(Key::Return)) tip->press();
  tipWasInFront_ = tipInFront;
  if (!hornHeld_ && in.actionDown(controls::kHorn)) {
    Button* horn = buttonOf(hornButton);
    if (horn && horn->isInteractable() && isInFront(layout_.get(world()), *horn)) {
      hornHeld_ = true;
      sendHorn(true);
    }
  } else if (hornHeld_ && !in.action(controls::kHorn)) {
    hornHeld_ = false;
    sendHorn(false);
  }
}

void GameplayKeys::onDisabled() {
  // A pause, a scene change: the horn does not go on sounding.
  if (hornHeld_) {
    hornHeld_ = false;
    sendHorn(false);
  }
}

}  // namespace sr::game
