/*
 * Ties the player's controls to the preference store and puts them into words for the screens.
 * Each action starts from the defaults set up by defineActions; applyStored lays the stored names
 * over them, and storeAll writes the current bindings back as names. Keys and pad control are
 * stored under separate keys, so a bad value in one leaves the other in force. The label functions
 * make display text, which is separate from the names kept in the store.
 */
#include "game/core/control_bindings.h"

#include <sstream>

#include "engine/core/log.h"
#include "engine/physics/vehicle.h"
#include "engine/prefs/pref_store.h"
#include "game/core/prefs_keys.h"

namespace sr::game::controls {

// The driving actions come from the engine's definition and the rest are the game's own. Each of
// those starts with one key, its second slot empty (Key::Unknown).
void defineActions(InputBindings& bindings) {
  defineDriveActions(bindings);
  bindings.define(kSiren, {{Key::Q, Key::Unknown}, PadControl::X});
  bindings.define(kHorn, {{Key::H, Key::Unknown}, PadControl::Y});
  bindings.define(kCamera, {{Key::C, Key::Unknown}, PadControl::RightShoulder});
  // Escape pauses as well: it is the back key, and the gameplay scene's back is its pause button.
  bindings.define(kPause, {{Key::Pause, Key::Unknown}, PadControl::Start});
  bindings.define(kBackOnTheRoad, {{Key::R, Key::Unknown}, PadControl::LeftShoulder});
}

namespace {

// Replaces the keys of `b` with those named in `text` and keeps its pad control. It is all or
// nothing: one unknown or reserved name, or a third key, rejects the whole text. "W Up" fills both
// slots, "W Up S" gives nullopt, and an empty text is valid and leaves the action without keys.
std::optional<ActionBinding> parseKeys(const std::string& text, ActionBinding b) {
  std::istringstream in(text);
  std::string word;
  std::size_t n = 0;
  b.keys = {Key::Unknown, Key::Unknown};
  while (in >> word) {
    const Key k = keyFromName(word);
    // The count is tested before the write below, so a third word can't land past the two slots.
    if (k == Key::Unknown || isReservedKey(k) || n >= b.keys.size()) return std::nullopt;
    b.keys[n++] = k;
  }
  return b;
}

// Empty slots are skipped, so a key held only in the second slot comes back in the first when the
// text is read again.
std::string keysText(const ActionBinding& b) {
  std::string out;
  for (Key k : b.keys) {
    if (k == Key::Unknown) continue;
    if (!out.empty()) out += ' ';
    out += keyName(k);
  }
  return out;
}

}  // namespace

void applyStored(Input& input) {
  InputBindings& bindings = input.bindings();
  defineActions(bindings);
  PrefStore& store = Prefs::current();
  for (const std::string& action : bindings.actions()) {
    // Starting from the defaults, not from what is bound now, makes an absent stored key mean the
    // default.
    ActionBinding b = bindings.defaults(action);
    const std::string keysKey = keyBindingKey(action), padKey = padBindingKey(action);
    // hasKey tells a missing entry (default stays) from a stored empty text (the player left the
    // action without keys).
    if (store.hasKey(keysKey)) {
      const std::string text = store.getString(keysKey);
      // parseKeys works on its own copy, so a failed parse leaves `b` with its default keys.
      if (auto parsed = parseKeys(text, b)) b = *parsed;
      else Log::warning("\"" + keysKey + "\" = \"" + text + "\" names no keys to bind; the default stays");
    }
    if (store.hasKey(padKey)) {
      const std::string text = store.getString(padKey);
      // Empty text is tested first because it means "no pad control" and must not end in the
      // warning.
      if (text.empty()) b.pad.reset();
      else if (auto c = padControlFromName(text)) b.pad = *c;
      else Log::warning("\"" + padKey + "\" = \"" + text + "\" names no pad control; the default stays");
    }
    bindings.set(action, b);
  }
}

// Unbound parts are written as empty text; leaving them out would bring the defaults back at the
// next applyStored.
void storeAll(const InputBindings& bindings) {
  PrefStore& store = Prefs::current();
  for (const std::string& action : bindings.actions()) {
    const ActionBinding b = bindings.binding(action);
    store.setString(keyBindingKey(action), keysText(b));
    store.setString(padBindingKey(action), b.pad ? padControlName(*b.pad) : std::string());
  }
}

// Actions are defined first so that each one has defaults to return to. The defaults are then
// written out, replacing the stored choices.
void resetAll(Input& input) {
  defineActions(input.bindings());
  input.bindings().resetAll();
  storeAll(input.bindings());
}

// Key::Unknown counts as reserved because it marks an empty slot and can't stand for a real key.
bool isReservedKey(Key key) { return key == Key::Escape || key == Key::P || key == Key::Unknown; }

std::string actionLabel(std::string_view action) {
  struct Name {
    std::string_view action, label;
  };
  static constexpr Name names[] = {{kAccelerateAction, "ACCELERATE"},
                                   {kBrakeAction, "BRAKE / REVERSE"},
                                   {kSteerLeftAction, "STEER LEFT"},
                                   {kSteerRightAction, "STEER RIGHT"},
                                   {kHandbrakeAction, "HAND BRAKE"},
                                   {kSiren, "SIREN"},
                                   {kHorn, "HORN"},
                                   {kCamera, "MIRROR CAMERA"},
                                   {kPause, "PAUSE"},
                                   {kBackOnTheRoad, "BACK ON THE ROAD"}};
  for (const Name& n : names) {
    if (n.action == action) return std::string(n.label);
  }
  // An action missing from the table shows its own name in capitals, so "Turbo" would read
  // "TURBO".
  std::string out(action);
  for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

// The switch lists keys whose label is chosen by hand; the digits of the keypad are worked out,
// and the rest use the key's name in capitals.
std::string keyLabel(Key key) {
  switch (key) {
    case Key::Unknown: return "-";
    case Key::LeftAlt: return "L ALT";
    case Key::RightAlt: return "R ALT";
    case Key::LeftControl: return "L CTRL";
    case Key::RightControl: return "R CTRL";
    case Key::LeftShift: return "L SHIFT";
    case Key::RightShift: return "R SHIFT";
    case Key::KeypadPlus: return "NUM +";
    case Key::KeypadMinus: return "NUM -";
    case Key::KeypadMultiply: return "NUM *";
    case Key::KeypadDivide: return "NUM /";
    case Key::KeypadPeriod: return "NUM .";
    case Key::PageUp: return "PAGE UP";
    case Key::PageDown: return "PAGE DOWN";
    case Key::Minus: return "MINUS";
    case Key::Equals: return "=";
    case Key::LeftBracket: return "[";
    case Key::RightBracket: return "]";
    case Key::Backslash: return "\\";
    case Key::Semicolon: return ";";
    case Key::Apostrophe: return "'";
    case Key::Grave: return "`";
    case Key::Comma: return ",";
    case Key::Period: return ".";
    case Key::Slash: return "/";
    default: break;
  }
  // Relies on Keypad0 to Keypad9 being consecutive in the enum: Keypad5 lies 5 after Keypad0 and
  // gives "NUM 5".
  if (key >= Key::Keypad0 && key <= Key::Keypad9)
    return "NUM " + std::to_string(static_cast<int>(key) - static_cast<int>(Key::Keypad0));
  std::string out = keyName(key);
  for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

std::string padLabel(PadControl control) {
  // There is no default case, so a compiler that checks switches over enums can point out a
  // control added without a label. A value outside the list falls through to "?".
  switch (control) {
    case PadControl::A: return "A";
    case PadControl::B: return "B";
    case PadControl::X: return "X";
    case PadControl::Y: return "Y";
    case PadControl::Start: return "START";
    case PadControl::LeftShoulder: return "LB";
    case PadControl::RightShoulder: return "RB";
    case PadControl::LeftStickPress: return "L STICK PRESS";
    case PadControl::RightStickPress: return "R STICK PRESS";
    case PadControl::DpadUp: return "D-PAD UP";
    case PadControl::DpadDown: return "D-PAD DOWN";
    case PadControl::DpadLeft: return "D-PAD LEFT";
    case PadControl::DpadRight: return "D-PAD RIGHT";
    case PadControl::LeftTrigger: return "LT";
    case PadControl::RightTrigger: return "RT";
    case PadControl::LeftStickLeft: return "L STICK LEFT";
    case PadControl::LeftStickRight: return "L STICK RIGHT";
    case PadControl::LeftStickUp: return "L STICK UP";
    case PadControl::LeftStickDown: return "L STICK DOWN";
    case PadControl::RightStickLeft: return "R STICK LEFT";
    case PadControl::RightStickRight: return "R STICK RIGHT";
    case PadControl::RightStickUp: return "R STICK UP";
    case PadControl::RightStickDown: return "R STICK DOWN";
  }
  return "?";
}

// An empty slot adds no separator: W and Up give "W / UP", while a lone key in the second slot
// gives just its label.
std::string keysLabel(const ActionBinding& binding) {
  std::string out;
  for (Key k : binding.keys) {
    if (k == Key::Unknown) continue;
    if (!out.empty()) out += " / ";
    out += keyLabel(k);
  }
  return out.empty() ? "-" : out;
}

// Builds four lines for the keyboard and two for the pad, with no line break after the last. The
// text is a snapshot, so it has to be built again after a rebinding.
std::string legend(const InputBindings& bindings) {
  auto keys = [&](const char* action) { return keysLabel(bindings.binding(action)); };
  auto pad = [&](const char* action) {
    const auto c = bindings.binding(action).pad;
    return c ? padLabel(*c) : std::string("-");
  };
  const ActionBinding pauseKeys = bindings.binding(kPause);
  // Escape pauses whatever is bound, so it is always listed. Without this test an action with no
  // keys would read "- / ESC" instead of "ESC".
  const bool noPauseKey = pauseKeys.keys[0] == Key::Unknown && pauseKeys.keys[1] == Key::Unknown;
  const std::string pause = noPauseKey ? std::string("ESC") : keys(kPause) + " / ESC";
  // One stick for both ways reads as the stick.
  std::string steerPad = pad(kSteerLeftAction) + " , " + pad(kSteerRightAction);
  // An unbound side compares unequal, and so does a stick bound the wrong way round; both keep
  // their two separate labels.
  if (bindings.binding(kSteerLeftAction).pad == PadControl::LeftStickLeft &&
      bindings.binding(kSteerRightAction).pad == PadControl::LeftStickRight)
    steerPad = "L STICK";
  const char* gap = "    ";
  std::string out = keys(kAccelerateAction) + ": accelerate" + gap + keys(kBrakeAction) + ": brake, reverse\n";
  out += keys(kSteerLeftAction) + " , " + keys(kSteerRightAction) + ": steer" + gap + keys(kHandbrakeAction) +
         ": hand brake\n";
  out += keys(kSiren) + ": siren" + gap + keys(kHorn) + ": horn" + gap + keys(kCamera) + ": mirror" + gap + pause +
         ": pause\n" + keys(kBackOnTheRoad) + ": back on the road, when stuck\n";
  out += "Pad: " + pad(kAccelerateAction) + " / " + pad(kBrakeAction) + " drive, " + steerPad + " steer, " +
         pad(kHandbrakeAction) + " hand brake\n";
  out += pad(kSiren) + " siren, " + pad(kHorn) + " horn, " + pad(kCamera) + " mirror, " + pad(kPause) + " pause, " +
         pad(kBackOnTheRoad) + " back on road";
  return out;
}

}  // namespace sr::game::controls
