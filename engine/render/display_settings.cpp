/*
 * Holds one shared State: request calls write it, the window collects it with takeRequest and
 * answers with report. The getters show a request at once, before a window has acted on it.
 */
#include "engine/render/display_settings.h"

#include <algorithm>

namespace sr {

namespace {
struct State {
  DisplaySettings::Mode mode;
  bool asked = false;
  int changes = 0;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

bool DisplaySettings::fullscreen() { return state().mode.fullscreen; }
int DisplaySettings::windowWidth() { return state().mode.width; }
int DisplaySettings::windowHeight() { return state().mode.height; }
int DisplaySettings::changes() { return state().changes; }

void DisplaySettings::requestFullscreen(bool on) {
  State& s = state();
  s.mode.fullscreen = on;
  s.asked = true;
  ++s.changes;
}

void DisplaySettings::requestWindowSize(int width, int height) {
  State& s = state();
  s.mode.width = std::clamp(width, kMinWindowSide, kMaxWindowSide);
  s.mode.height = std::clamp(height, kMinWindowSide, kMaxWindowSide);
  s.asked = true;
  ++s.changes;
}

std::optional<DisplaySettings::Mode> DisplaySettings::takeRequest() {
  State& s = state();
  if (!s.asked) return std::nullopt;
  // Requests between two calls merge: 800x600, then full screen, comes out as one mode with both,
  // and the next call returns nothing.
  s.asked = false;
  return s.mode;
}

void DisplaySettings::report(const Mode& mode) {
  State& s = state();
  s.mode.fullscreen = mode.fullscreen;
  s.mode.width = std::clamp(mode.width, kMinWindowSide, kMaxWindowSide);
  s.mode.height = std::clamp(mode.height, kMinWindowSide, kMaxWindowSide);
  // The asked flag is left alone, so a report does not itself become a request.
  ++s.changes;
}

void DisplaySettings::reset() { state() = State{}; }

}  // namespace sr
