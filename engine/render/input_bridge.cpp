/*
 * Feeds a World's Input from SDL events, one event per call of handle, which switches on the event
 * type and passes on what it recognises as engine keys, pointer moves, touches and pad levels.
 * Helper functions do the conversions: scancodes to keys, window coordinates to drawable pixels,
 * raw axis values to levels. Between calls the bridge remembers the window and drawable sizes, the
 * focus and minimised flags, the open pads, the finger slots and which finger drives the pointer.
 * Positions are worked out from the stored sizes, so setWindowSizes has to run after each resize;
 * until its first call they count as 1280 x 720.
 */
#include "engine/render/input_bridge.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <SDL2/SDL.h>

namespace sr {

InputBridge::~InputBridge() { closeGamepads(); }

// The destructor runs this too. Clearing the list after closing keeps a second call from closing
// the same handles again.
void InputBridge::closeGamepads() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
}

// Each size is held at 1 or more because toPixels divides by the window size and the finger code
// in handle divides by the drawable size; a window reported as 0 x 0 would otherwise divide by
// zero.
void InputBridge::setWindowSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  windowW_ = std::max(windowWidth, 1);
  windowH_ = std::max(windowHeight, 1);
  drawableW_ = std::max(drawableWidth, 1);
  drawableH_ = std::max(drawableHeight, 1);
}

// Scales by drawable over window size and turns y over, since SDL counts y down from the top. With
// a 1280 x 720 window on a 2560 x 1440 drawable, (100, 100) becomes (200, 1440 - 200) = (200,
// 1240).
Vec2 InputBridge::toPixels(float x, float y) const {
  float sx = static_cast<float>(drawableW_) / static_cast<float>(windowW_);
  float sy = static_cast<float>(drawableH_) / static_cast<float>(windowH_);
  return Vec2(x * sx, static_cast<float>(drawableH_) - y * sy);
}

// Letters, 1 to 9 and keypad 1 to 9 are mapped by their offset from the first of the run, so Key
// must list them without gaps in SDL's order: SDL_SCANCODE_C is A + 2 and gives Key::A + 2.
// Reordering those parts of Key breaks the mapping without a compile error.
Key InputBridge::keyForScancode(int scancode) {
  auto sc = static_cast<SDL_Scancode>(scancode);
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (sc - SDL_SCANCODE_1));
  switch (sc) {
    // Zero needs its own case: SDL places it after 9, outside the run from 1 to 9 handled above.
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: return Key::Escape;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Return;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_KP_PLUS: return Key::KeypadPlus;
    case SDL_SCANCODE_KP_MINUS: return Key::KeypadMinus;
    case SDL_SCANCODE_PAUSE: return Key::Pause;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_MINUS: return Key::Minus;
    case SDL_SCANCODE_EQUALS: return Key::Equals;
    case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
    case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
    case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return Key::Apostrophe;
    case SDL_SCANCODE_GRAVE: return Key::Grave;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH: return Key::Slash;
    case SDL_SCANCODE_KP_0: return Key::Keypad0;
    case SDL_SCANCODE_KP_MULTIPLY: return Key::KeypadMultiply;
    case SDL_SCANCODE_KP_DIVIDE: return Key::KeypadDivide;
    case SDL_SCANCODE_KP_PERIOD: return Key::KeypadPeriod;
    default:
      if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Keypad1) + (sc - SDL_SCANCODE_KP_1));
      return Key::Unknown;
  }
}

// Focus and minimising are tracked apart, and either one alone pauses: a window that regains the
// focus while still marked minimised stays paused.
void InputBridge::updatePause(World& world) {
  bool paused = !focused_ || minimized_;
  // Only the step from running to paused releases the input. A key let go while another window has
  // the focus may send no key-up here, and would otherwise still count as held after resuming.
  if (paused && !world.appPaused()) world.input().releaseAll();
  world.setAppPaused(paused);
}

// Maps SDL's finger id to a small index, the id the game sees. -1 marks a free slot, and is also
// the result for an unknown finger when create is false. With fingers 7 and 9 down the slots are 0
// and 1; once 7 lifts the list is {-1, 9}, and a new finger 12 takes slot 0 while 9 keeps slot 1.
int InputBridge::fingerSlot(std::int64_t finger, bool create) {
  auto it = std::find(fingers_.begin(), fingers_.end(), finger);
  if (it != fingers_.end()) return static_cast<int>(it - fingers_.begin());
  if (!create) return -1;
  // Reuse a freed slot so finger ids stay small.
  auto freeSlot = std::find(fingers_.begin(), fingers_.end(), -1);
  if (freeSlot != fingers_.end()) {
    *freeSlot = finger;
    return static_cast<int>(freeSlot - fingers_.begin());
  }
  // Slots are freed in place and not erased, as erasing would shift the index of fingers still
  // down. The list therefore grows only to the largest number of fingers held at once.
  fingers_.push_back(finger);
  return static_cast<int>(fingers_.size() - 1);
}

namespace {
float stick(Sint16 v) {
  // The raw range is lopsided, -32768 to 32767, so the lowest value would land just past -1
  // without the clamp.
  float f = std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
  float a = std::abs(f);
  if (a < kStickDeadZone) return 0.0f;
  // Rescales what lies past the dead zone to start at 0, so the level doesn't jump at its edge.
  // With a dead zone of 0.12, a deflection of 0.56 gives (0.56 - 0.12) / 0.88 = 0.5, and full
  // deflection still gives 1. The sign is put back last.
  return std::copysign((a - kStickDeadZone) / (1.0f - kStickDeadZone), f);
}
float trigger(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, 0.0f, 1.0f); }

// Buttons without a pad control give nullopt, which handle reports as not handled. Back is absent
// here because handle turns it into a key before calling this.
std::optional<PadControl> padButton(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadControl::A;
    case SDL_CONTROLLER_BUTTON_B: return PadControl::B;
    case SDL_CONTROLLER_BUTTON_X: return PadControl::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadControl::Y;
    case SDL_CONTROLLER_BUTTON_START: return PadControl::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadControl::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadControl::RightShoulder;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadControl::LeftStickPress;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadControl::RightStickPress;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadControl::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadControl::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadControl::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadControl::DpadRight;
    default: return std::nullopt;
  }
}

// One stick axis as its two halves: negative, positive.
void feedHalves(Input& in, float value, PadControl negative, PadControl positive) {
  // Both halves are fed every time, so a stick swung straight from one side to the other also
  // clears the half it left. A value of -0.5 feeds 0.5 to negative and 0 to positive.
  in.feedPad(negative, std::max(0.0f, -value));
  in.feedPad(positive, std::max(0.0f, value));
}
}  // namespace

bool InputBridge::handle(const SDL_Event& e, World& world) {
  Input& in = world.input();
  switch (e.type) {
    case SDL_QUIT: world.requestQuit(); return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: minimized_ = false; break;
        case SDL_WINDOWEVENT_CLOSE: world.requestQuit(); return true;
        // Other window events, such as moves, leave before the pause state is worked out again.
        default: return false;
      }
      updatePause(world);
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is swallowed but reported as handled, so a held key feeds a single press.
      if (e.key.repeat) return true;
      Key k = keyForScancode(e.key.keysym.scancode);
      if (k == Key::Unknown) return false;
      in.feedKey(k, e.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;
      int b = e.button.button == SDL_BUTTON_LEFT     ? 0
              : e.button.button == SDL_BUTTON_RIGHT  ? 1
              : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                     : -1;
      if (b < 0) return false;
      // The position goes in before the button, so the press is fed with the pointer already where
      // the click happened.
      in.feedPointerPosition(toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      in.feedPointerButton(b, e.type == SDL_MOUSEBUTTONDOWN);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      // Movement stays in window units, unlike the position, so its speed doesn't depend on the
      // drawable's pixel density. SDL's y grows downwards, hence the minus sign.
      in.feedPointerMove(static_cast<float>(e.motion.xrel) * kPointerAxisScale,
                         -static_cast<float>(e.motion.yrel) * kPointerAxisScale);
      in.feedPointerPosition(toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      return true;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
      // preciseY carries fractions of a notch from smooth wheels and touchpads; when it is 0 the
      // whole-notch count is used.
      float notches = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
      // A flipped wheel reports the opposite sign (natural scrolling), so negating it gives the
      // same direction for both settings.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      in.feedScroll(notches * kScrollStep);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger coordinates are fractions of the window from the top-left. They scale straight to
      // drawable pixels without toPixels: y = 0.25 on a 1440 pixel high drawable gives 0.75 * 1440
      // = 1080.
      Vec2 px(e.tfinger.x * static_cast<float>(drawableW_), (1.0f - e.tfinger.y) * static_cast<float>(drawableH_));
      // Only a finger going down may claim a slot; motion or release of a finger never seen going
      // down is ignored.
      int slot = fingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (slot < 0) return false;
      Touch t;
      t.fingerId = slot;
      t.position = px;
      t.phase = e.type == SDL_FINGERDOWN ? Touch::Phase::Began
                : e.type == SDL_FINGERUP ? Touch::Phase::Ended
                                         : Touch::Phase::Moved;
      in.feedTouch(t);
      // The pointer stays with this finger until it lifts. Others reach only the touch list, and
      // when the primary lifts none of those still down takes over; the next finger to go down
      // does.
      if (e.type == SDL_FINGERDOWN && !hasPrimary_) {
        hasPrimary_ = true;
        primaryFinger_ = e.tfinger.fingerId;
        lastPrimary_ = px;
        in.feedPointerPosition(px);
        in.feedPointerButton(0, true);
      } else if (hasPrimary_ && e.tfinger.fingerId == primaryFinger_) {
        Vec2 d = px - lastPrimary_;
        lastPrimary_ = px;
        // Same scale as a mouse: drawable pixels back to window units, then the axis factor.
        float sx = static_cast<float>(windowW_) / static_cast<float>(drawableW_);
        float sy = static_cast<float>(windowH_) / static_cast<float>(drawableH_);
        // On a drawable twice the window's width, 20 pixels of travel are 10 window units and feed
        // 1.0. y needs no minus sign here, as px already counts upwards.
        in.feedPointerMove(d.x * sx * kPointerAxisScale, d.y * sy * kPointerAxisScale);
        in.feedPointerPosition(px);
        if (e.type == SDL_FINGERUP) {
          in.feedPointerButton(0, false);
          hasPrimary_ = false;
        }
      }
      // Freed last, after the Ended touch has been fed under this slot's number.
      if (e.type == SDL_FINGERUP) fingers_[static_cast<std::size_t>(slot)] = -1;
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      // For this event `which` is a device index, while for removal it is an instance id. The list
      // is therefore keyed by the instance id read from the opened pad.
      SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
      if (!pad) return false;
      SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
      for (auto& [known, p] : pads_) {
        if (known == id) {
          SDL_GameControllerClose(pad);  // already open: SDL reports pads present at start-up twice
          return true;
        }
      }
      pads_.emplace_back(id, pad);
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = std::find_if(pads_.begin(), pads_.end(), [&](const auto& p) { return p.first == e.cdevice.which; });
      if (it == pads_.end()) return false;
      SDL_GameControllerClose(it->second);
      pads_.erase(it);
      if (pads_.empty()) {
        // A pulled pad must not leave the bus driving on its own.
        for (const char* n : {"GamepadMoveX", "GamepadMoveY"}) in.setAnalog(n, 0.0f);
        for (std::size_t c = 0; c < kPadControls; ++c) {
          // Only controls that are not already at 0 are fed, so idle ones get no needless release.
          if (in.padLevel(static_cast<PadControl>(c)) != 0.0f) in.feedPad(static_cast<PadControl>(c), 0.0f);
        }
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION:
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: {
          const float x = stick(e.caxis.value);
          in.setAnalog("GamepadMoveX", x);
          feedHalves(in, x, PadControl::LeftStickLeft, PadControl::LeftStickRight);
          return true;
        }
        case SDL_CONTROLLER_AXIS_LEFTY: {
          // SDL's stick y is positive when pulled back, so it is negated to make forward positive;
          // the right stick below does the same.
          const float y = -stick(e.caxis.value);
          in.setAnalog("GamepadMoveY", y);
          feedHalves(in, y, PadControl::LeftStickDown, PadControl::LeftStickUp);
          return true;
        }
        case SDL_CONTROLLER_AXIS_RIGHTX:
          feedHalves(in, stick(e.caxis.value), PadControl::RightStickLeft, PadControl::RightStickRight);
          return true;
        case SDL_CONTROLLER_AXIS_RIGHTY:
          feedHalves(in, -stick(e.caxis.value), PadControl::RightStickDown, PadControl::RightStickUp);
          return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: in.feedPad(PadControl::LeftTrigger, trigger(e.caxis.value)); return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
          in.feedPad(PadControl::RightTrigger, trigger(e.caxis.value));
          return true;
        default: return false;
      }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) {
        in.feedKey(Key::Escape, down);
        return true;
      }
      const auto control = padButton(e.cbutton.button);
      if (!control) return false;
      in.feedPad(*control, down ? 1.0f : 0.0f);
      return true;
    }
    default: return false;
  }
}

}  // namespace sr
