#include "game/garage/GarageKeys.h"

#include "engine/core/world.h"
#include "game/garage/Carselection.h"

namespace sr::game {

namespace {
bool shown(const Ref<SceneObject>& dialog) { return dialog && dialog->activeInHierarchy(); }
}  // namespace

void GarageKeys::onUpdate() {
  const Input& in = world().input();
  const bool back = in.getKeyDown(Key::Escape);
  const bool left = in.getKeyDown(Key::A), right = in.getKeyDown(Key::D);
  if (!back && !left && !right) return;
  Carselection& g = *garage;
  // The garage closed itself (Close): nothing in front to press.
  if (!g.isActiveAndEnabled()) return;
  bool handled = back;
  // The topmost dialog takes the back key; browsing waits until none is open.
  if (shown(g.AdNotAvailable)) {
    if (back) g.AdNotAvailable->setActive(false);
  } else if (shown(g.AreYouSureDialog)) {
    if (back) g.NoClick();
  } else if (shown(g.NotEnoughCoinsDialog)) {
    if (back) g.OkClick();
  } else if (back) {
    g.BacktoMainClicked();
  } else {
    handled = true;
    if (left) g.PrevVehicle();
    else g.NextVehicle();
  }
  if (SceneObject* sounds = g.GameSounds.tryGet(); sounds && handled) sounds->sendMessage("ButtonClick");
}

}  // namespace sr::game
