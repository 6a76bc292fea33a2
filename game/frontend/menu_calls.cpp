/*
 * Turns menu requests into sounds and opened links. Addresses are built from the platform, the
 * shared Links value and the identifier the device reports; an empty string tells open that there
 * is nothing to launch. A missing music controller or notice is passed over, so the menu carries
 * on.
 */
#include "game/frontend/menu_calls.h"

#include "engine/core/log.h"
#include "engine/services/device.h"
#include "game/audio/SoundAndMusicController.h"
#include "game/frontend/LinkNotice.h"
#include "game/frontend/Managers.h"

namespace sr::game::menu {

void click() {
  if (SoundAndMusicController* sound = managers::musicFor("the menu click")) sound->PlayButtonPressedSound();
}

void startMenuMusic() {
  SoundAndMusicController* sound = managers::musicFor("the menu music");
  if (!sound) return;
  sound->SetMainMenuMusic();
  if (AudioSource* music = sound->Music.tryGet()) music->Play();
}

// Built on first use and handed out by reference, so an override written through it shows in the
// addresses built afterwards.
Links& links() {
  static Links value;
  return value;
}

// Dots may stand inside the name but not at either end: "a.b" passes, ".a" does not. Refusing an
// empty name first is what lets front and back be read.
bool isPlainAppIdentifier(std::string_view identifier) {
  if (identifier.empty() || identifier.size() > 255) return false;
  for (char c : identifier) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    if (!ok) return false;
  }
  return identifier.front() != '.' && identifier.back() != '.';
}

std::string storePageAddress() {
  const std::string id = Device::identifier();
  if (!isPlainAppIdentifier(id)) {
    Log::warning("The app identifier \"" + id + "\" is not a package name; the store page is not opened");
    return {};
  }
  return links().storePagePrefix + id;
}

std::string rateUsAddress() {
  return Device::platform() == RuntimePlatform::Desktop ? links().desktopPage : storePageAddress();
}

std::string moreGamesAddress() {
  return Device::platform() == RuntimePlatform::Desktop ? links().desktopPage : links().moreApps;
}

void open(const std::string& address) {
  if (!address.empty()) {
    Device::openURL(address);
  } else if (LinkNotice* notice = LinkNotice::current()) {
    // The store page had no identifier to point at; the warning line says why.
    notice->ShowMessage("This build has no store page to open");
  }
}

}  // namespace sr::game::menu
