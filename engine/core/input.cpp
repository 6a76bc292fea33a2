/*
 * Queues raw input as it arrives and, at each latch, folds the queue into the state the queries
 * answer from: what is held, what went down or up, pointer motion, scroll, pad levels and touches.
 * The feed functions only append events, so nothing they report shows until the next latch; analog
 * values are the exception and apply at once. Actions sit on top: a binding names up to two keys
 * and one pad control, and the action queries combine their states. Accepted input is also written
 * as a text line to an optional tap, and replay turns such a line back into the same feed call.
 */
#include "engine/core/input.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <algorithm>
#include <utility>

namespace sr {
namespace {
struct KeyNameEntry {
  Key key;
  const char* name;
};
// Searched in both directions, by name and by key. Letters and digits have no row because both
// lookups compute them from the character.
constexpr KeyNameEntry kNamed[] = {
    {Key::Escape, "Escape"},
    {Key::Space, "Space"},
    {Key::Return, "Return"},
    {Key::Backspace, "Backspace"},
    {Key::Tab, "Tab"},
    {Key::LeftAlt, "LeftAlt"},
    {Key::RightAlt, "RightAlt"},
    {Key::LeftControl, "LeftControl"},
    {Key::RightControl, "RightControl"},
    {Key::LeftShift, "LeftShift"},
    {Key::RightShift, "RightShift"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::KeypadPlus, "KeypadPlus"},
    {Key::KeypadMinus, "KeypadMinus"},
    {Key::Pause, "Pause"},
    {Key::Insert, "Insert"},
    {Key::Delete, "Delete"},
    {Key::Home, "Home"},
    {Key::End, "End"},
    {Key::PageUp, "PageUp"},
    {Key::PageDown, "PageDown"},
    {Key::Minus, "Minus"},
    {Key::Equals, "Equals"},
    {Key::LeftBracket, "LeftBracket"},
    {Key::RightBracket, "RightBracket"},
    {Key::Backslash, "Backslash"},
    {Key::Semicolon, "Semicolon"},
    {Key::Apostrophe, "Apostrophe"},
    {Key::Grave, "Grave"},
    {Key::Comma, "Comma"},
    {Key::Period, "Period"},
    {Key::Slash, "Slash"},
    {Key::Keypad0, "Keypad0"},
    {Key::Keypad1, "Keypad1"},
    {Key::Keypad2, "Keypad2"},
    {Key::Keypad3, "Keypad3"},
    {Key::Keypad4, "Keypad4"},
    {Key::Keypad5, "Keypad5"},
    {Key::Keypad6, "Keypad6"},
    {Key::Keypad7, "Keypad7"},
    {Key::Keypad8, "Keypad8"},
    {Key::Keypad9, "Keypad9"},
    {Key::KeypadMultiply, "KeypadMultiply"},
    {Key::KeypadDivide, "KeypadDivide"},
    {Key::KeypadPeriod, "KeypadPeriod"},
};
}  // namespace

// Table names must match exactly, case included, while a single letter is taken in either case.
// The arithmetic relies on the letter keys, and likewise the digit keys, having consecutive
// values: "c" becomes 'C', which gives Key::A + 2. Anything else gives Key::Unknown.
Key keyFromName(std::string_view name) {
  for (const auto& e : kNamed) {
    if (name == e.name) return e.key;
  }
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Digit0) + (c - '0'));
  }
  return Key::Unknown;
}

// The inverse of keyFromName, with letters always in upper case. A key in neither the table nor
// the two ranges reads "Unknown", which keyFromName turns into Key::Unknown.
std::string keyName(Key key) {
  for (const auto& e : kNamed) {
    if (e.key == key) return e.name;
  }
  int k = static_cast<int>(key);
  if (k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Z))
    return std::string(1, static_cast<char>('A' + (k - static_cast<int>(Key::A))));
  if (k >= static_cast<int>(Key::Digit0) && k <= static_cast<int>(Key::Digit9))
    return std::string(1, static_cast<char>('0' + (k - static_cast<int>(Key::Digit0))));
  return "Unknown";
}

std::optional<PadControl> padControlFromName(std::string_view name) {
  // Built once, on the first call. The index can be cast straight to the control because SR_ENUM
  // values count from 0 in declaration order.
  static const std::vector<std::string> names = enumNames<PadControl>();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<PadControl>(i);
  }
  return std::nullopt;
}

std::string padControlName(PadControl control) {
  static const std::vector<std::string> names = enumNames<PadControl>();
  // A value cast from an out-of-range number must not index past the names, so it reads "Unknown".
  auto i = static_cast<std::size_t>(control);
  return i < names.size() ? names[i] : std::string("Unknown");
}

// ---------------------------------------------------------------------------

const InputBindings::Entry* InputBindings::find(std::string_view action) const {
  for (const Entry& e : entries_) {
    if (e.name == action) return &e;
  }
  return nullptr;
}

InputBindings::Entry* InputBindings::find(std::string_view action) {
  // Shares the const search. Casting const away is legal here because this overload runs only on a
  // non-const object.
  return const_cast<Entry*>(std::as_const(*this).find(action));
}

// Defining an action again replaces only its defaults, so a binding the player has already changed
// survives. A new action starts with its current binding equal to its defaults.
void InputBindings::define(std::string_view action, const ActionBinding& defaults) {
  if (Entry* e = find(action)) {
    e->defaults = defaults;
    return;
  }
  entries_.push_back({std::string(action), defaults, defaults});
}

// An unknown action gives an empty binding rather than an error, so the action queries treat it as
// never pressed.
ActionBinding InputBindings::binding(std::string_view action) const {
  const Entry* e = find(action);
  return e ? e->current : ActionBinding{};
}

ActionBinding InputBindings::defaults(std::string_view action) const {
  const Entry* e = find(action);
  return e ? e->defaults : ActionBinding{};
}

// Rebinding takes the chosen controls away from every other action. If Space belongs to "jump" and
// "fire" is set to {Space, Space}, "fire" ends with {Space, Unknown} and "jump" loses Space.
// Returns false and changes nothing when the action was never defined.
bool InputBindings::set(std::string_view action, const ActionBinding& binding) {
  Entry* target = find(action);
  if (!target) return false;
  ActionBinding b = binding;
  if (b.keys[0] == b.keys[1]) b.keys[1] = Key::Unknown;
  for (Entry& e : entries_) {
    // The target is skipped because its whole binding is overwritten after the loop.
    if (&e == target) continue;
    for (Key& k : e.current.keys) {
      if (k != Key::Unknown && (k == b.keys[0] || k == b.keys[1])) k = Key::Unknown;
    }
    if (e.current.pad && e.current.pad == b.pad) e.current.pad.reset();
  }
  target->current = b;
  return true;
}

void InputBindings::resetAll() {
  for (Entry& e : entries_) e.current = e.defaults;
}

std::vector<std::string> InputBindings::actions() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) out.push_back(e.name);
  return out;
}

std::optional<std::string> InputBindings::actionFor(Key key) const {
  // Unbound slots hold Key::Unknown, so without this check the first action with a free slot would
  // be given as the answer.
  if (key == Key::Unknown) return std::nullopt;
  for (const Entry& e : entries_) {
    if (e.current.keys[0] == key || e.current.keys[1] == key) return e.name;
  }
  return std::nullopt;
}

std::optional<std::string> InputBindings::actionFor(PadControl control) const {
  for (const Entry& e : entries_) {
    // An empty optional never equals a control, so actions without a pad binding are passed over.
    // If two share a control, the one defined earlier answers.
    if (e.current.pad == control) return e.name;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------

std::optional<Key> Input::firstKeyDown() const {
  // Index 0 is skipped. When several keys went down in the same latch, the lowest-numbered one is
  // returned.
  for (std::size_t k = 1; k < kKeys; ++k) {
    if (downNow_[k]) return static_cast<Key>(k);
  }
  return std::nullopt;
}

std::optional<PadControl> Input::firstPadDown() const {
  for (std::size_t c = 0; c < kPadControls; ++c) {
    if (padDown_[c]) return static_cast<PadControl>(c);
  }
  return std::nullopt;
}

// A held key counts as full deflection and wins over the pad: with the pad at 0.4 and a bound key
// held, the level is 1.0.
float Input::actionLevel(std::string_view action) const {
  return actionKeyHeld(action) ? 1.0f : actionPadLevel(action);
}

bool Input::actionKeyHeld(std::string_view action) const {
  const ActionBinding b = bindings_.binding(action);
  for (Key k : b.keys) {
    if (k != Key::Unknown && getKey(k)) return true;
  }
  return false;
}

float Input::actionPadLevel(std::string_view action) const {
  const ActionBinding b = bindings_.binding(action);
  return b.pad ? padLevel(*b.pad) : 0.0f;
}

// True only when the action goes from not held to held. With W and Up bound to it and W already
// held, pressing Up sets both pressed and heldBefore, so the result is false.
bool Input::actionDown(std::string_view action) const {
  const ActionBinding b = bindings_.binding(action);
  bool pressed = false, heldBefore = false;
  if (b.pad) {
    pressed = getPadDown(*b.pad);
    // Held now but not newly pressed means it was already down before this latch.
    heldBefore = getPad(*b.pad) && !pressed;
  }
  for (Key k : b.keys) {
    if (k == Key::Unknown) continue;
    pressed = pressed || getKeyDown(k);
    heldBefore = heldBefore || (getKey(k) && !getKeyDown(k));
  }
  // A second control pressed while the first still holds the action is no new press.
  return pressed && !heldBefore;
}

bool Input::actionUp(std::string_view action) const {
  const ActionBinding b = bindings_.binding(action);
  bool released = b.pad && getPadUp(*b.pad);
  for (Key k : b.keys) released = released || (k != Key::Unknown && getKeyUp(k));
  // Let go only once nothing else bound to it is still held.
  return released && !this->action(action);
}

// Counts keys and pointer buttons, but not pad controls; those are found with firstPadDown.
bool Input::anyKeyDown() const {
  return std::any_of(downNow_.begin(), downNow_.end(), [](bool b) { return b; }) ||
         std::any_of(buttonDown_.begin(), buttonDown_.end(), [](bool b) { return b; });
}

// For the two direction axes the keyboard comes first and the analog value fills in when the keys
// give 0, which includes opposite keys held together. Other names fall through to the analog
// values, where an unknown one reads 0.
float Input::getAxis(std::string_view name) const {
  if (name == "Mouse X") return mouseDelta_.x;
  if (name == "Mouse Y") return mouseDelta_.y;
  if (name == "Mouse ScrollWheel") return scroll_;
  if (name == "Horizontal") {
    float v =
        (getKey(Key::D) || getKey(Key::Right) ? 1.0f : 0.0f) - (getKey(Key::A) || getKey(Key::Left) ? 1.0f : 0.0f);
    return v != 0 ? v : analog("Horizontal");
  }
  if (name == "Vertical") {
    float v = (getKey(Key::W) || getKey(Key::Up) ? 1.0f : 0.0f) - (getKey(Key::S) || getKey(Key::Down) ? 1.0f : 0.0f);
    return v != 0 ? v : analog("Vertical");
  }
  return analog(name);
}

void Input::note(const char* format, ...) {
  // Muted while releaseAll feeds its own events, so that they are not recorded a second time.
  if (!tap_ || tapMuted_) return;
  char line[256];
  va_list args;
  va_start(args, format);
  // Bounded by the buffer: a longer line is cut to 255 characters.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  tap_(line);
}

void Input::feedKey(Key k, bool down) {
  // Dropped before it is noted or queued, so the tap never holds a line that replay would refuse.
  if (k == Key::Unknown) return;
  note("key %d %d", static_cast<int>(k), down ? 1 : 0);
  pending_.push_back({Event::Type::Key, static_cast<int>(k), down, {}, {}});
}
void Input::feedPointerButton(int button, bool down) {
  if (!valid(button)) return;
  note("button %d %d", button, down ? 1 : 0);
  pending_.push_back({Event::Type::Button, button, down, {}, {}});
}
void Input::feedPointerMove(float dx, float dy) {
  // Written as hexadecimal floating point, which keeps every bit, so a replayed move is exactly
  // the recorded one.
  note("move %a %a", static_cast<double>(dx), static_cast<double>(dy));
  pending_.push_back({Event::Type::Move, 0, false, {dx, dy}, {}});
}
void Input::feedPointerPosition(const Vec2& position) {
  note("position %a %a", static_cast<double>(position.x), static_cast<double>(position.y));
  pending_.push_back({Event::Type::Position, 0, false, position, {}});
}
void Input::feedScroll(float delta) {
  note("scroll %a", static_cast<double>(delta));
  // The scroll amount travels in the x of the event's vector, where latch reads it; pad levels do
  // the same.
  pending_.push_back({Event::Type::Scroll, 0, false, {delta, 0}, {}});
}
void Input::feedTouch(const Touch& touch) {
  note("touch %d %a %a %d", touch.fingerId, static_cast<double>(touch.position.x),
       static_cast<double>(touch.position.y), static_cast<int>(touch.phase));
  pending_.push_back({Event::Type::Touch, 0, false, {}, touch});
}

void Input::feedPad(PadControl control, float level) {
  const auto c = padIndex(control);
  if (c >= kPadControls) return;
  // The finite check comes first because clamp would let a NaN through. A level of 1.3 becomes 1,
  // and NaN or infinity becomes 0.
  level = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
  note("pad %d %a", static_cast<int>(c), static_cast<double>(level));
  pending_.push_back({Event::Type::Pad, static_cast<int>(c), false, {level, 0.0f}, {}});
}

// Not queued: the value replaces the old one at once and stays, untouched by latch, until it is
// set again or releaseAll clears it.
void Input::setAnalog(std::string_view name, float value) {
  // Analog names are the backends' own identifiers, never spaced.
  note("analog %.*s %a", static_cast<int>(name.size()), name.data(), static_cast<double>(value));
  for (auto& [n, v] : analog_) {
    if (n == name) {
      v = value;
      return;
    }
  }
  analog_.emplace_back(std::string(name), value);
}

float Input::analog(std::string_view name) const {
  for (const auto& [n, v] : analog_) {
    if (n == name) return v;
  }
  return 0.0f;
}

// Queues a release for whatever the last latch left held, so the matching up edges appear at the
// next latch like ordinary ones. Analog values go to 0 immediately.
void Input::releaseAll() {
  // One line stands for the whole operation and must be noted before muting. On replay it calls
  // releaseAll again, which works out the individual releases itself.
  note("release");
  tapMuted_ = true;
  for (std::size_t k = 0; k < kKeys; ++k) {
    if (held_[k]) feedKey(static_cast<Key>(k), false);
  }
  for (int b = 0; b < 3; ++b) {
    if (buttonHeld_[b]) feedPointerButton(b, false);
  }
  for (std::size_t c = 0; c < kPadControls; ++c) {
    if (padLevel_[c] != 0.0f) feedPad(static_cast<PadControl>(c), 0.0f);
  }
  analog_.clear();
  tapMuted_ = false;
}

bool Input::replay(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::string word;
  in >> word;
  // Reads one number as a whole word through strtod, which accepts the hexadecimal form that note
  // writes. Words with trailing characters, infinities and NaN are refused.
  auto real = [&in](float& v) {
    std::string t;
    if (!(in >> t)) return false;
    char* end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end != '\0' || !std::isfinite(d)) return false;
    v = static_cast<float>(d);
    return true;
  };
  // Numbers from the text are range-checked before they are cast to an enumeration or used as an
  // index.
  int a = 0, b = 0;
  float x = 0, y = 0;
  if (word == "key" && (in >> a >> b) && a > 0 && a < static_cast<int>(Key::Count))
    feedKey(static_cast<Key>(a), b != 0);
  else if (word == "button" && (in >> a >> b) && valid(a)) feedPointerButton(a, b != 0);
  else if (word == "move" && real(x) && real(y)) feedPointerMove(x, y);
  else if (word == "position" && real(x) && real(y)) feedPointerPosition(Vec2(x, y));
  else if (word == "scroll" && real(x)) feedScroll(x);
  else if (word == "touch" && (in >> a) && real(x) && real(y) && (in >> b) && b >= 0 && b <= 3)
    feedTouch(Touch{a, Vec2(x, y), static_cast<Touch::Phase>(b)});
  else if (word == "analog" && (in >> word) && real(x)) setAnalog(word, x);
  else if (word == "pad" && (in >> a) && a >= 0 && a < static_cast<int>(kPadControls) && real(x))
    feedPad(static_cast<PadControl>(a), x);
  else if (word == "release") releaseAll();
  else return false;
  std::string rest;
  return !(in >> rest);
}

// Pressed and released flags, pointer motion and scroll last from one latch to the next, so they
// are cleared before the queued events are applied in arrival order. Held state, pad levels and
// the pointer position carry over.
void Input::latch() {
  downNow_.fill(false);
  upNow_.fill(false);
  buttonDown_.fill(false);
  buttonUp_.fill(false);
  padDown_.fill(false);
  padUp_.fill(false);
  mouseDelta_ = Vec2(0.0f);
  scroll_ = 0.0f;
  // An ended touch stays visible for one full latch and is dropped here at the next. The survivors
  // count as stationary unless an event below says otherwise.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
  for (auto& t : touches_) t.phase = Touch::Phase::Stationary;
  for (const Event& e : pending_) {
    switch (e.type) {
      case Event::Type::Key: {
        auto k = static_cast<std::size_t>(e.code);
        // Edges are judged against the state so far, not the state at the start. A repeated down
        // for a held key makes no new press, and a press and release in the same batch sets both
        // flags and leaves the key up, so a quick tap is not lost.
        if (e.down && !held_[k]) downNow_[k] = true;
        if (!e.down && held_[k]) upNow_[k] = true;
        held_[k] = e.down;
        break;
      }
      case Event::Type::Button: {
        auto b = static_cast<std::size_t>(e.code);
        if (e.down && !buttonHeld_[b]) buttonDown_[b] = true;
        if (!e.down && buttonHeld_[b]) buttonUp_[b] = true;
        buttonHeld_[b] = e.down;
        break;
      }
      case Event::Type::Move:
        // Several moves in one batch add up: (3, 0) then (2, 1) gives a delta of (5, 1), and the
        // position shifts by the same amount.
        mouseDelta_ += e.v;
        mousePosition_ += e.v;
        break;
      case Event::Type::Position:
        // Where the pointer is; the axes come from move events, which a
        // backend may scale (mouse sensitivity), so a position never adds to them.
        mousePosition_ = e.v;
        break;
      case Event::Type::Scroll: scroll_ += e.v.x; break;
      case Event::Type::Pad: {
        auto c = static_cast<std::size_t>(e.code);
        // A pad control is analog, so its edges come from crossing kPadPressed. The old level must
        // be compared before it is overwritten below.
        const bool was = padLevel_[c] >= kPadPressed, now = e.v.x >= kPadPressed;
        if (now && !was) padDown_[c] = true;
        if (!now && was) padUp_[c] = true;
        padLevel_[c] = e.v.x;
        break;
      }
      case Event::Type::Touch: {
        // Keeps one entry per finger: a known finger is overwritten in place, so its last event in
        // the batch wins.
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.fingerId == e.touch.fingerId; });
        if (it == touches_.end()) touches_.push_back(e.touch);
        else *it = e.touch;
        break;
      }
    }
  }
  // Without this the same events would be applied again at the next latch.
  pending_.clear();
}

}  // namespace sr
