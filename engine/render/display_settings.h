#pragma once
// The window's display mode as the game asks for it and the window has it:
// full screen on or off, and the size of the window when it is not full
// screen. A settings screen asks (request...); the window takes what was
// asked at its next frame and reports what it did (its own full-screen key
// too). Without a window a request simply holds, so a settings screen works
// the same headless. Main loop only.
#include <optional>

namespace sr {

inline constexpr int kMinWindowSide = 64;
inline constexpr int kMaxWindowSide = 8192;

class DisplaySettings {
 public:
  static bool fullscreen();
  // The window's size when not full screen, in screen units.
  static int windowWidth();
  static int windowHeight();
  static void requestFullscreen(bool on);
  // Each side clamped to kMinWindowSide..kMaxWindowSide.
  static void requestWindowSize(int width, int height);
  // Bumped on every change, asked for or reported.
  static int changes();

  // --- for the window ---
  struct Mode {
    bool fullscreen = false;
    int width = 1280, height = 720;
  };
  // What was asked for since the last call, if anything.
  static std::optional<Mode> takeRequest();
  // The mode the window now has (at opening, after a request, after its own key).
  static void report(const Mode& mode);
  // Back to a window of 1280x720, nothing asked for.
  static void reset();
};

}  // namespace sr
