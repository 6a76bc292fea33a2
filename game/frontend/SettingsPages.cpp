/*
 * Runs the settings pages for controls and display, and the card listing the bindings. The
 * controls page is a small state machine: a button's press records an action and slot and suspends
 * menu navigation, and a later update takes the next key or pad control, binds it, stores it and
 * ends the wait. The display page applies and stores each choice, then redraws its markers from
 * the current settings. Both pages refresh whenever they are enabled.
 */
#include "game/frontend/SettingsPages.h"

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/world.h"
#include "engine/render/display_settings.h"
#include "engine/render/render_settings.h"
#include "engine/ui/graphic.h"
#include "game/core/control_bindings.h"
#include "game/core/prefs_keys.h"
#include "game/frontend/MenuNavigator.h"

namespace sr::game {

namespace {

Text* textOf(SceneObject* o) { return o ? o->getComponent<Text>() : nullptr; }

// These must match the names of the button objects in each row, as refresh finds them by name.
const char* slotName(int slot) { return slot == 2 ? "Pad" : slot == 1 ? "Key2" : "Key1"; }

}  // namespace

// ---------------------------------------------------------------------------
// Controls page

void ControlsPage::onCreated() { controls::applyStored(world().input()); }

void ControlsPage::onEnabled() {
  // What the store holds, even if another screen changed it since.
  controls::applyStored(world().input());
  refresh();
  say("Choose a control to change it.");
}

// However the page gets hidden, the wait ends here; otherwise the navigators would stay suspended
// with nothing left to release them.
void ControlsPage::onDisabled() { stopWaiting(); }

void ControlsPage::say(const std::string& text) {
  if (Text* t = textOf(prompt.tryGet())) t->text = text;
}

void ControlsPage::suspendNavigation(bool on) {
  // The keys the player presses now are the answer, not moves between the page's buttons.
  for (MenuNavigator* nav : world().findAll<MenuNavigator>()) nav->setSuspended(on);
}

void ControlsPage::refresh() {
  SceneObject* list = rows.tryGet();
  if (!list) return;
  const InputBindings& bindings = world().input().bindings();
  for (SceneObject* row : list->children()) {
    // A row whose name is not a defined action is left untouched, so headings can sit in the same
    // list.
    if (!bindings.defined(row->name())) continue;
    const ActionBinding b = bindings.binding(row->name());
    for (int slot = 0; slot < 3; ++slot) {
      SceneObject* button = row->findChild(slotName(slot));
      Text* label = textOf(button ? button->findChild("Label") : nullptr);
      // A row may lack a button or its label; the other slots are still filled.
      if (!label) continue;
      const bool isWaiting = slot_ == slot && waitingAction_ == row->name();
      if (isWaiting) label->text = slot == 2 ? "PRESS A BUTTON" : "PRESS A KEY";
      else if (slot == 2) label->text = b.pad ? controls::padLabel(*b.pad) : "-";
      else label->text = controls::keyLabel(b.keys[static_cast<std::size_t>(slot)]);
      label->color = isWaiting ? waitingColor : normalColor;
    }
  }
}

void ControlsPage::startWaiting(const std::string& action, int slot) {
  if (!world().input().bindings().defined(action)) {
    Log::warning("The controls page has no action \"" + action + "\"");
    return;
  }
  // The same button again: the player changed their mind.
  if (slot_ == slot && waitingAction_ == action) {
    finish("Nothing changed.");
    return;
  }
  // Moving from one waiting button to another needs no stop in between: the new action and slot
  // replace the old, and refresh restores the former label.
  waitingAction_ = action;
  slot_ = slot;
  // The press that asked (Return, the pad's A) is this frame's; the answer comes later.
  startedFrame_ = world().clock().frameCount;
  suspendNavigation(true);
  refresh();
  const std::string what = controls::actionLabel(action);
  say(slot == 2 ? "Press a pad button or pull a trigger for " + what + "  (Escape: keep it)"
                : "Press a key for " + what + "  (Escape: keep it)");
}

void ControlsPage::stopWaiting() {
  // Makes a second call harmless, as when CloseControls stops the wait and onDisabled then does so
  // again.
  if (slot_ < 0) return;
  // Cleared before refresh, which would otherwise still write the "press" text on the button.
  slot_ = -1;
  waitingAction_.clear();
  suspendNavigation(false);
  refresh();
}

void ControlsPage::finish(const std::string& message) {
  stopWaiting();
  say(message);
}

void ControlsPage::ChangeKey(const std::string& action) { startWaiting(action, 0); }
void ControlsPage::ChangeSecondKey(const std::string& action) { startWaiting(action, 1); }
void ControlsPage::ChangePad(const std::string& action) { startWaiting(action, 2); }

void ControlsPage::ResetControls() {
  stopWaiting();
  controls::resetAll(world().input());
  refresh();
  say("Every control is back to its default.");
}

void ControlsPage::OpenControls() { object().setActive(true); }

void ControlsPage::CloseControls() {
  stopWaiting();
  object().setActive(false);
}

void ControlsPage::onUpdate() {
  if (slot_ < 0 || world().clock().frameCount == startedFrame_) return;
  const Input& in = world().input();
  InputBindings& bindings = world().input().bindings();
  const std::string action = waitingAction_;
  const std::optional<Key> key = in.firstKeyDown();
  // Tested before the slot, so the keyboard's Escape also ends a wait for a pad control. An empty
  // `key` does not equal Escape.
  if (key == Key::Escape) {
    finish("Nothing changed.");
    return;
  }
  ActionBinding b = bindings.binding(action);
  std::optional<std::string> taken;
  if (slot_ == 2) {
    const std::optional<PadControl> pad = in.firstPadDown();
    if (!pad) return;
    // Asked before the new binding is set, since afterwards this action would hold the control
    // itself.
    taken = bindings.actionFor(*pad);
    b.pad = *pad;
  } else {
    if (!key) return;
    // A reserved key is refused, but the wait goes on, so the player can press another at once.
    if (controls::isReservedKey(*key)) {
      say(controls::keyLabel(*key) + (*key == Key::P ? " is the lights switch" : " is kept") +
          "; press another key  (Escape: keep it)");
      return;
    }
    taken = bindings.actionFor(*key);
    const auto s = static_cast<std::size_t>(slot_);
    // The key already in the other slot of this action moves here rather than counting twice.
    if (b.keys[1 - s] == *key) b.keys[1 - s] = b.keys[s];
    b.keys[s] = *key;
  }
  bindings.set(action, b);
  // Stores from the live bindings, so it has to follow the set.
  controls::storeAll(bindings);
  const std::string what = slot_ == 2 ? controls::padLabel(*b.pad) : controls::keyLabel(*key);
  std::string message = controls::actionLabel(action) + ": " + what + ".";
  // After a swap within one action, `taken` is that action itself, and nothing is reported as
  // taken.
  if (taken && *taken != action) message += " (taken from " + controls::actionLabel(*taken) + ")";
  finish(message);
}

// ---------------------------------------------------------------------------
// Legend

void ControlsLegend::onEnabled() {
  Text* t = textOf(label.tryGet());
  if (!t) return;
  // Loads the stored bindings first, so the card matches what is saved.
  controls::applyStored(world().input());
  t->text = controls::legend(world().input().bindings());
}

// ---------------------------------------------------------------------------
// Display page

std::optional<std::pair<int, int>> parseWindowSize(const std::string& text) {
  // Splits at the first lowercase x: "1280x720" gives 1280 and 720, while "1280X720" is refused.
  const auto x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto w = parseWholeInteger(std::string_view(text).substr(0, x));
  const auto h = parseWholeInteger(std::string_view(text).substr(x + 1));
  // The range is checked before the casts to int below, so they cannot cut off a larger number.
  if (!w || !h || *w < kMinWindowSide || *w > kMaxWindowSide || *h < kMinWindowSide || *h > kMaxWindowSide)
    return std::nullopt;
  return std::pair<int, int>{static_cast<int>(*w), static_cast<int>(*h)};
}

void DisplaySettingsHandler::refresh() {
  // Remembering the counter here keeps onUpdate from refreshing again until the next change.
  seenChanges_ = DisplaySettings::changes();
  const bool full = DisplaySettings::fullscreen();
  if (SceneObject* on = fullscreenOn.tryGet()) on->setActive(full);
  if (SceneObject* off = fullscreenOff.tryGet()) off->setActive(!full);
  const bool dynamic = DynamicResolution::allowed();
  if (SceneObject* on = dynamicOn.tryGet()) on->setActive(dynamic);
  if (SceneObject* off = dynamicOff.tryGet()) off->setActive(!dynamic);
  // The markers follow the stored size, not the window's actual one, so a size that matches no
  // option leaves them all off.
  const int w = keys::WindowWidth.get(), h = keys::WindowHeight.get();
  for (std::size_t i = 0; i < sizeOptions.size(); ++i) {
    SceneObject* option = sizeOptions[i].tryGet();
    SceneObject* marker = option ? option->child(0) : nullptr;
    if (!marker) continue;
    // An option without an entry in `sizes`, or with an unreadable one, gets its marker switched
    // off.
    const auto size = i < sizes.size() ? parseWindowSize(sizes[i]) : std::nullopt;
    marker->setActive(size && size->first == w && size->second == h);
  }
}

void DisplaySettingsHandler::onEnabled() { refresh(); }

void DisplaySettingsHandler::onUpdate() {
  // F11 or Alt+Enter while the page is up.
  if (DisplaySettings::changes() != seenChanges_) refresh();
}

void DisplaySettingsHandler::ToggleFullscreen() {
  const bool on = !DisplaySettings::fullscreen();
  DisplaySettings::requestFullscreen(on);
  // Stored as 1 or 0 beside the live request, so the choice is there for the next start.
  keys::Fullscreen.set(on ? 1 : 0);
  refresh();
}

void DisplaySettingsHandler::ToggleDynamicResolution() {
  const bool on = !DynamicResolution::allowed();
  DynamicResolution::setAllowed(on);
  keys::DynamicResolution.set(on ? 1 : 0);
  refresh();
}

void DisplaySettingsHandler::SelectWindowSize(int index) {
  // Checked against `sizes` and not sizeOptions, because the text is what gets applied.
  if (index < 0 || static_cast<std::size_t>(index) >= sizes.size()) {
    Log::warning("The display page has no window size " + std::to_string(index));
    return;
  }
  const auto size = parseWindowSize(sizes[static_cast<std::size_t>(index)]);
  if (!size) {
    Log::warning("The display page's window size \"" + sizes[static_cast<std::size_t>(index)] +
                 "\" is not WIDTHxHEIGHT from 64 to 8192");
    return;
  }
  // Both are stored before refresh, which reads them back to move the marker.
  keys::WindowWidth.set(size->first);
  keys::WindowHeight.set(size->second);
  // Full screen keeps the desktop's size; the window takes this one when it leaves full screen.
  DisplaySettings::requestWindowSize(size->first, size->second);
  refresh();
}

void DisplaySettingsHandler::OpenDisplaySettings() { object().setActive(true); }

void DisplaySettingsHandler::CloseDisplaySettings() { object().setActive(false); }

}  // namespace sr::game
