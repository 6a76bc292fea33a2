#pragma once
// What the menus ask of the rest of the game and the device: the click, the
// menu music, the store and privacy links, the pause value under dialogs.
#include <string>
#include <string_view>

namespace sr::game::menu {

// The time scale while a menu dialog is up, and the one the closing buttons restore.
inline constexpr double kDialogTimeScale = 0.001;
inline constexpr double kRunningTimeScale = 1.0;

// The menu click through the music controller (skipped with a warning when there is none).
void click();
// A random menu track, then playback.
void startMenuMusic();

// Addresses the menus open. Settings of the build, overridable for tests and ports.
struct Links {
  std::string moreApps = "https://play.google.com/store/apps/developer?id=Siren+Route+Games";
  // The app's identifier is appended to this to form its store page.
  std::string storePagePrefix = "market://details?id=";
  std::string privacyPolicy = "https://sirenroute.io/privacy-policy.html";
  // A desktop has no app store to open: "Rate us" and "More games" open the game's own page there.
  std::string desktopPage = "https://sirenroute.io/";
};
Links& links();

// What "Rate us" and "More games" open on the platform the game runs on:
// the store pages on the mobile platforms, the game's page on a desktop.
std::string rateUsAddress();
std::string moreGamesAddress();

// The store page of this app: the prefix and the identifier the device reports.
// Empty (with a warning) when the identifier is not a plain package name, so
// no outside text can change what the address points at.
std::string storePageAddress();
bool isPlainAppIdentifier(std::string_view identifier);
// Hands the address to the device; an empty one is skipped (the notice says so).
void open(const std::string& address);

}  // namespace sr::game::menu
