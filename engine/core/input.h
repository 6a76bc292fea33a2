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

#include "engine/core/enum.h"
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
  // Added after the first set: recordings name keys by number, so new ones go last.
  Pause,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Minus,
  Equals,
  LeftBracket,
  RightBracket,
  Backslash,
  Semicolon,
  Apostrophe,
  Grave,
  Comma,
  Period,
  Slash,
  Keypad0,
  Keypad1,
  Keypad2,
  Keypad3,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad7,
  Keypad8,
  Keypad9,
  KeypadMultiply,
  KeypadDivide,
  KeypadPeriod,
  Count
};

// "Escape", "P", "LeftAlt", "KeypadPlus", "Up", "7", ...; Key::Unknown for anything else.
Key keyFromName(std::string_view name);
std::string keyName(Key key);

// The controls of a game controller, each read as a level from 0 to 1: the
// buttons 0 or 1, the triggers and each half of a stick's axes in between
// (past the dead zone). The Back button is not here: it is the Escape key.
SR_ENUM(PadControl, A, B, X, Y, Start, LeftShoulder, RightShoulder, LeftStickPress, RightStickPress, DpadUp, DpadDown,
        DpadLeft, DpadRight, LeftTrigger, RightTrigger, LeftStickLeft, LeftStickRight, LeftStickUp, LeftStickDown,
        RightStickLeft, RightStickRight, RightStickUp, RightStickDown);
inline constexpr std::size_t kPadControls = static_cast<std::size_t>(PadControl::RightStickDown) + 1;
// A level at or past this counts as pressed.
inline constexpr float kPadPressed = 0.5f;
// "A", "LeftTrigger", ...; nothing for other names.
std::optional<PadControl> padControlFromName(std::string_view name);
std::string padControlName(PadControl control);

// What a named action listens to: up to two keys and one pad control.
struct ActionBinding {
  std::array<Key, 2> keys{Key::Unknown, Key::Unknown};
  std::optional<PadControl> pad;
  bool operator==(const ActionBinding&) const = default;
};

// The actions a game reads instead of fixed keys, so a player can change
// them. Each is defined once with its defaults (defining it again keeps what
// it is bound to now); the order of definition is the order they are listed in.
class InputBindings {
 public:
  void define(std::string_view action, const ActionBinding& defaults);
  bool defined(std::string_view action) const { return find(action) != nullptr; }
  // What the action is bound to now; unbound for an unknown action.
  ActionBinding binding(std::string_view action) const;
  ActionBinding defaults(std::string_view action) const;
  // Binds the action (false for an unknown one). A key or pad control another
  // action had is taken from it, so one press never means two things.
  bool set(std::string_view action, const ActionBinding& binding);
  void resetAll();
  std::vector<std::string> actions() const;
  // The action a key / pad control is bound to, if any.
  std::optional<std::string> actionFor(Key key) const;
  std::optional<std::string> actionFor(PadControl control) const;

 private:
  struct Entry {
    std::string name;
    ActionBinding defaults, current;
  };
  const Entry* find(std::string_view action) const;
  Entry* find(std::string_view action);
  std::vector<Entry> entries_;
};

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
  // A pad control's level (0..1), whether it is pressed, and its press and release this frame.
  float padLevel(PadControl c) const { return padLevel_[padIndex(c)]; }
  bool getPad(PadControl c) const { return padLevel_[padIndex(c)] >= kPadPressed; }
  bool getPadDown(PadControl c) const { return padDown_[padIndex(c)]; }
  bool getPadUp(PadControl c) const { return padUp_[padIndex(c)]; }
  // The first key / pad control pressed this frame (for a rebinding that waits for one).
  std::optional<Key> firstKeyDown() const;
  std::optional<PadControl> firstPadDown() const;

  // Actions through the bindings: the level (1 for a held key, else the pad
  // control's level), held, and pressed or released this frame.
  InputBindings& bindings() { return bindings_; }
  const InputBindings& bindings() const { return bindings_; }
  float actionLevel(std::string_view action) const;
  // The two halves of it: any bound key held (all or nothing), and the bound pad control's level.
  bool actionKeyHeld(std::string_view action) const;
  float actionPadLevel(std::string_view action) const;
  bool action(std::string_view action) const { return actionLevel(action) >= kPadPressed; }
  bool actionDown(std::string_view action) const;
  bool actionUp(std::string_view action) const;

  // --- fed by backends ---
  void feedKey(Key k, bool down);
  void feedPointerButton(int button, bool down);
  // Movement: adds to the "Mouse X"/"Mouse Y" axes and moves the pointer.
  void feedPointerMove(float dx, float dy);
  // Where the pointer is now (screen pixels, bottom-left origin); the axes are not touched.
  void feedPointerPosition(const Vec2& position);
  void feedScroll(float delta);
  void feedTouch(const Touch& touch);
  // A pad control's new level, clamped to 0..1; latched like a key.
  void feedPad(PadControl control, float level);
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
  static std::size_t padIndex(PadControl c) { return static_cast<std::size_t>(c); }
  struct Event {
    enum class Type { Key, Button, Move, Position, Scroll, Touch, Pad } type;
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
  std::array<float, kPadControls> padLevel_{};
  std::array<bool, kPadControls> padDown_{}, padUp_{};
  InputBindings bindings_;
  std::function<void(const std::string&)> tap_;
  bool tapMuted_ = false;
  void note(const char* format, ...);
};

}  // namespace sr
