#include "game/garage/GarageKeys.h"

#include "engine/core/world.h"
#include "game/garage/Carselection.h"

namespace sr::game {

namespace {
// How far the stick or trigger must go to count as a press; it must come back before the next.
constexpr float kPressed = 0.6f;
constexpr float kReleased = 0.3f;

bool edge(float value, bool& held) {
  if (!held && value >= kPressed) return held = true;
  if (held && value < kReleased) held = false;
  return false;
}

bool shown(const Ref<SceneObject>& dialog) { return dialog && dialog->activeInHierarchy(); }
}  // namespace

GarageKeys::Press GarageKeys::readPress() {
  const Input& in = world().input();
  const bool stickLeft = edge(-in.analog("GamepadMoveX"), stickLeft_);
  const bool stickRight = edge(in.analog("GamepadMoveX"), stickRight_);
  // The pad's A arrives as the brake axis; its Back button as Escape.
  const bool padConfirm = edge(in.analog("GamepadBrake"), padConfirm_);
  if (in.getKeyDown(Key::Escape)) return Press::Back;
  if (in.getKeyDown(Key::Return) || in.getKeyDown(Key::Space) || padConfirm) return Press::Confirm;
  if (in.getKeyDown(Key::Left) || in.getKeyDown(Key::A) || stickLeft) return Press::Left;
  if (in.getKeyDown(Key::Right) || in.getKeyDown(Key::D) || stickRight) return Press::Right;
  return Press::None;
}

void GarageKeys::onUpdate() {
  const Press press = readPress();
  if (press == Press::None) return;
  Carselection& g = *garage;
  // The garage closed itself (Close): nothing in front to press.
  if (!g.isActiveAndEnabled()) return;
  const bool confirm = press == Press::Confirm, back = press == Press::Back;
  bool handled = confirm || back;
  // The topmost dialog takes the press; browsing waits until none is open.
  if (shown(g.AdNotAvailable)) {
    if (handled) g.AdNotAvailable->setActive(false);
  } else if (shown(g.AreYouSureDialog)) {
    if (confirm) g.YesClick();
    if (back) g.NoClick();
  } else if (shown(g.NotEnoughCoinsDialog)) {
    if (confirm) g.ShowRewardedVideoAd();
    if (back) g.OkClick();
  } else {
    handled = true;
    if (press == Press::Left) g.PrevVehicle();
    if (press == Press::Right) g.NextVehicle();
    if (confirm) g.SelectBtnClick();
    if (back) g.BacktoMainClicked();
  }
  if (SceneObject* sounds = g.GameSounds.tryGet(); sounds && handled) sounds->sendMessage("ButtonClick");
}

}  // namespace sr::game
