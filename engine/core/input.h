#pragma once
// Device state as the game reads it. Backends (the window, a scenario) feed
// events at any time; they take effect when the frame latches them at step 5,
// so "down this frame" and "up this frame" hold for exactly one frame.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/math.h"

namespace sr {

enum class Key {
  Unknown,
  Escape,
  Space,
  Return,
  Backspace,
  Tab,
  LeftAlt,
  RightAlt,
  LeftControl,
  RightControl,
  LeftShift,
  RightShift,
  Up,
  Down,
  Left,
  Right,
  KeypadPlus,
  KeypadMinus,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Count
};

// "Escape", "P", "LeftAlt", "KeypadPlus", "Up", "7", ...; Key::Unknown for anything else.
Key keyFromName(std::string_view name);
std::string keyName(Key key);

struct Touch {
  int fingerId = 0;
  Vec2 position{0.0f};
  enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input {
 public:
  // --- read by the game ---
  bool getKey(Key k) const { return held_[index(k)]; }
  bool getKeyDown(Key k) const { return downNow_[index(k)]; }
  bool getKeyUp(Key k) const { return upNow_[index(k)]; }
  bool anyKeyDown() const;
  // Pointer buttons: 0 primary, 1 secondary, 2 middle.
  bool getMouseButton(int b) const { return valid(b) && buttonHeld_[b]; }
  bool getMouseButtonDown(int b) const { return valid(b) && buttonDown_[b]; }
  bool getMouseButtonUp(int b) const { return valid(b) && buttonUp_[b]; }
  // Screen pixels, origin bottom-left as the user interface lays out.
  Vec2 mousePosition() const { return mousePosition_; }
  // "Mouse X", "Mouse Y" (movement this frame), "Mouse ScrollWheel"; "Horizontal"/"Vertical" from keys; 0 for others.
  float getAxis(std::string_view name) const;
  const std::vector<Touch>& touches() const { return touches_; }

  // --- fed by backends ---
  void feedKey(Key k, bool down);
  void feedPointerButton(int button, bool down);
  // Movement: adds to the "Mouse X"/"Mouse Y" axes and moves the pointer.
  void feedPointerMove(float dx, float dy);
  // Where the pointer is now (screen pixels, bottom-left origin); the axes are not touched.
  void feedPointerPosition(const Vec2& position);
  void feedScroll(float delta);
  void feedTouch(const Touch& touch);
  // Levels rather than events (gamepad axes, the driving input a scenario sets):
  // they hold from the call on, without waiting for the latch.
  void setAnalog(std::string_view name, float value);
  float analog(std::string_view name) const;
  void releaseAll();

  // Called by the frame at step 5.
  void latch();

  // Hears every feed as one line ("key 12 1", "analog DriveSteer 0x1p-1", ...),
  // exact enough for replay() to feed it again; an empty function stops it.
  void setTap(std::function<void(const std::string&)> tap) { tap_ = std::move(tap); }
  // Feeds one tapped line again; false for a line it does not know.
  bool replay(std::string_view line);

 private:
  static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
  static bool valid(int b) { return b >= 0 && b < 3; }
  struct Event {
    enum class Type { Key, Button, Move, Position, Scroll, Touch } type;
    int code = 0;
    bool down = false;
    Vec2 v{0.0f};
    Touch touch;
  };
  std::vector<Event> pending_;
  static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
  std::array<bool, kKeys> held_{}, downNow_{}, upNow_{};
  std::array<bool, 3> buttonHeld_{}, buttonDown_{}, buttonUp_{};
  Vec2 mousePosition_{0.0f}, mouseDelta_{0.0f};
  float scroll_ = 0.0f;
  std::vector<Touch> touches_;
  std::vector<std::pair<std::string, float>> analog_;
  std::function<void(const std::string&)> tap_;
  bool tapMuted_ = false;
  void note(const char* format, ...);
};

}  // namespace sr
