#pragma once
// Says in the window, for a few seconds, that a link could not be opened: no
// program opens addresses here (xdg-open missing), none answered it (no
// browser, no store app for a store address), or the address was refused.
// The device writes the warning line; this is what the player sees. One
// lives with the managers of the first scene and is kept across scenes.
#include <string>

#include "engine/services/device.h"
#include "engine/ui/graphic.h"
#include "game/core/singletons.h"

namespace sr::game {

class LinkNotice : public PersistentSingleton<LinkNotice> {
 public:
  Ref<SceneObject> panel;  // shown while a message is up
  Ref<Text> title;
  Ref<Text> detail;
  float seconds = 5.0f;  // real seconds a message stays (game time may be slowed by a dialog)

  // The registered notice, if the first scene had one.
  static LinkNotice* current() { return _instance.tryGet(); }

  void ShowMessage(std::string text);
  void Hide();
  void showFailure(const std::string& address, Device::OpenFailure why);

  void onCreated() override;
  void onDestroyed() override;
  void onUpdate() override;

  static void bind(Binder<LinkNotice>& b);

 private:
  double shownAt_ = -1.0;
};

// What the notice says for a failure: why, then the address shortened to fit its line.
std::string linkFailureText(const std::string& address, Device::OpenFailure why);

}  // namespace sr::game
