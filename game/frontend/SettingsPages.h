#pragma once
// The settings screen's own pages beside the choices of its main panel: the
// display page (full screen, window size) and the controls page (every
// action's two keys and pad control, rebound by pressing one), and the
// card that lists the controls as they are bound (the pause screen's).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace sr::game {

// The controls page. `rows` holds one child per action, named by the action
// ("Accelerate", "Siren", ...), each with the buttons "Key1", "Key2" and "Pad"
// whose "Label" child shows what is bound. A button's press waits for the
// next key (or pad control) and binds it; Escape, or pressing the same button
// again, gives up waiting. Every change is stored at once.
class ControlsPage : public Component {
 public:
  Ref<SceneObject> rows;
  Ref<SceneObject> prompt;  // a Text saying what the page waits for, or what changed
  Color waitingColor{0.95f, 0.72f, 0.14f, 1.0f};
  Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};

  void onCreated() override;
  void onEnabled() override;
  void onDisabled() override;
  void onUpdate() override;

  void ChangeKey(const std::string& action);
  void ChangeSecondKey(const std::string& action);
  void ChangePad(const std::string& action);
  void ResetControls();
  // Shows and hides the page (its own object).
  void OpenControls();
  void CloseControls();

  bool waiting() const { return slot_ >= 0; }

  static void bind(Binder<ControlsPage>& b) {
    b.field("rows", &ControlsPage::rows)
        .field("prompt", &ControlsPage::prompt)
        .field("waitingColor", &ControlsPage::waitingColor)
        .field("normalColor", &ControlsPage::normalColor)
        .readOnly("waitingFor", &ControlsPage::waitingAction_)
        .readOnly("waitingSlot", &ControlsPage::slot_);
    b.op("ChangeKey", &ControlsPage::ChangeKey)
        .op("ChangeSecondKey", &ControlsPage::ChangeSecondKey)
        .op("ChangePad", &ControlsPage::ChangePad)
        .op("ResetControls", &ControlsPage::ResetControls)
        .op("OpenControls", &ControlsPage::OpenControls)
        .op("CloseControls", &ControlsPage::CloseControls);
  }

 private:
  void startWaiting(const std::string& action, int slot);
  void stopWaiting();
  void finish(const std::string& message);
  void refresh();
  void say(const std::string& text);
  void suspendNavigation(bool on);

  std::string waitingAction_;
  int slot_ = -1;  // 0, 1: the keys; 2: the pad control; -1: not waiting
  std::uint64_t startedFrame_ = 0;
};

// Writes the controls as bound now into its Text each time it is shown.
class ControlsLegend : public Component {
 public:
  Ref<SceneObject> label;

  void onEnabled() override;

  static void bind(Binder<ControlsLegend>& b) { b.field("label", &ControlsLegend::label); }
};

// The display page: full screen on and off, the dynamic resolution on and off
// (the 3D view drawn smaller while frames run late, at the quality levels that
// allow it), and the window's size when not full screen, from a row of options
// (each option's first child is its "selected" marker). Each applies at once
// and is stored for the next start; a change by the window's own key shows here too.
class DisplaySettingsHandler : public Component {
 public:
  Ref<SceneObject> fullscreenOn;   // shown while full screen
  Ref<SceneObject> fullscreenOff;  // shown while in a window
  Ref<SceneObject> dynamicOn;      // shown while the dynamic resolution is allowed
  Ref<SceneObject> dynamicOff;
  std::vector<Ref<SceneObject>> sizeOptions;
  std::vector<std::string> sizes;  // "1280x720", one per option

  void onEnabled() override;
  void onUpdate() override;

  void ToggleFullscreen();
  void ToggleDynamicResolution();
  void SelectWindowSize(int index);
  // Shows and hides the page (its own object).
  void OpenDisplaySettings();
  void CloseDisplaySettings();

  static void bind(Binder<DisplaySettingsHandler>& b) {
    b.field("fullscreenOn", &DisplaySettingsHandler::fullscreenOn)
        .field("fullscreenOff", &DisplaySettingsHandler::fullscreenOff)
        .field("dynamicOn", &DisplaySettingsHandler::dynamicOn)
        .field("dynamicOff", &DisplaySettingsHandler::dynamicOff)
        .field("sizeOptions", &DisplaySettingsHandler::sizeOptions)
        .field("sizes", &DisplaySettingsHandler::sizes);
    b.op("ToggleFullscreen", &DisplaySettingsHandler::ToggleFullscreen)
        .op("ToggleDynamicResolution", &DisplaySettingsHandler::ToggleDynamicResolution)
        .op("SelectWindowSize", &DisplaySettingsHandler::SelectWindowSize)
        .op("OpenDisplaySettings", &DisplaySettingsHandler::OpenDisplaySettings)
        .op("CloseDisplaySettings", &DisplaySettingsHandler::CloseDisplaySettings);
  }

 private:
  void refresh();
  int seenChanges_ = -1;
};

// "1280x720" as a width and height, each 64 to 8192; nothing for anything else.
std::optional<std::pair<int, int>> parseWindowSize(const std::string& text);

}  // namespace sr::game
