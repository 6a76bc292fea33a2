#pragma once
// Turns SDL events into the world's input, pause and quit state.
//
// Keyboard keys arrive as sr::Key (by physical position). The pointer:
// buttons 0 primary, 1 secondary, 2 middle; movement feeds the "Mouse X" /
// "Mouse Y" axes (window pixels times kPointerAxisScale, y up) and the
// position in drawable pixels from the bottom-left corner; each wheel notch
// is kScrollStep on "Mouse ScrollWheel". The first finger on a touch screen
// drives the pointer as well as the touch list. SDL's own touch-to-mouse
// events are ignored so a touch never counts twice.
//
// Gamepads (opened as they are plugged in) feed every control as a pad
// control (Input::feedPad): A, B, X, Y, Start, the shoulders, the stick
// presses and the d-pad as 0 or 1, the triggers 0..1, and each half of both
// sticks 0..1 past the dead zone (LeftStickLeft is the left stick pushed
// left). The Back / Select button is the Escape key. They also set
//   "GamepadMoveX"     left stick x, -1 (left) .. 1 (right)
//   "GamepadMoveY"     left stick y, -1 (pulled back) .. 1 (pushed forward)
// for whatever walks or steers by the stick as one axis.
//
// Losing the focus or being minimised pauses the app (World::setAppPaused),
// with every held key and button released; getting both back resumes it.
// Closing the window asks the world to quit.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/world.h"

union SDL_Event;
struct _SDL_GameController;

namespace sr {

inline constexpr float kPointerAxisScale = 0.1f;
inline constexpr float kScrollStep = 0.1f;
inline constexpr float kStickDeadZone = 0.12f;

class InputBridge {
 public:
  InputBridge() = default;
  ~InputBridge();
  InputBridge(const InputBridge&) = delete;
  InputBridge& operator=(const InputBridge&) = delete;

  // Window size in SDL's coordinates and the drawable size in pixels.
  void setWindowSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
  // Handles one event; false when it meant nothing to the game.
  bool handle(const SDL_Event& event, World& world);
  // The key at an SDL scancode; Key::Unknown for keys the game has no name for.
  static Key keyForScancode(int scancode);
  void closeGamepads();
  std::size_t gamepadCount() const { return pads_.size(); }

 private:
  Vec2 toPixels(float windowX, float windowY) const;
  void updatePause(World& world);
  int fingerSlot(std::int64_t finger, bool create);

  int windowW_ = 1280, windowH_ = 720, drawableW_ = 1280, drawableH_ = 720;
  std::vector<std::pair<std::int32_t, _SDL_GameController*>> pads_;
  std::vector<std::int64_t> fingers_;  // index = the finger id the game sees
  std::int64_t primaryFinger_ = -1;
  bool hasPrimary_ = false;
  Vec2 lastPrimary_{0.0f};
  bool focused_ = true, minimized_ = false;
};

}  // namespace sr
