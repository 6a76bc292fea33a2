#pragma once
// The main menu's two dialogs: the exit dialog on the back key and the
// rate-us offer on every third visit. Both pause game time while up.
#include "engine/core/reflect.h"

namespace sr::game {

class MainMenuBackHandler : public Component {
 public:
  // The exit dialog; its root carries an ExitDialogButtonHandler.
  TemplateRef exitDialogTemplate;

  void onUpdate() override;
  // Each press spawns another dialog; each closes with its own No.
  void showBackDialog();

  static void bind(Binder<MainMenuBackHandler>& b) {
    b.field("exitDialogTemplate", &MainMenuBackHandler::exitDialogTemplate)
        .readOnly("exitDialog", &MainMenuBackHandler::exitDialog);
    b.op("showBackDialog", &MainMenuBackHandler::showBackDialog);
  }

 private:
  Ref<SceneObject> exitDialog;
};

class ExitDialogButtonHandler : public Component {
 public:
  void ExitNoPressed();
  void ExitYesPressed();

  static void bind(Binder<ExitDialogButtonHandler>& b) {
    b.op("ExitNoPressed", &ExitDialogButtonHandler::ExitNoPressed)
        .op("ExitYesPressed", &ExitDialogButtonHandler::ExitYesPressed);
  }
};

class MainMenuRateUsHandler : public Component {
 public:
  // The rate-us dialog; its root carries a RateUsButtonsHandler.
  TemplateRef RateUsPrefeb;

  void onFirstFrame() override;
  void showRateUsDialog();

  static void bind(Binder<MainMenuRateUsHandler>& b) {
    b.field("RateUsPrefeb", &MainMenuRateUsHandler::RateUsPrefeb)
        .readOnly("Rateusdialogue", &MainMenuRateUsHandler::Rateusdialogue)
        .readOnly("mainmenurateuscount", &MainMenuRateUsHandler::mainmenurateuscount);
    b.op("showRateUsDialog", &MainMenuRateUsHandler::showRateUsDialog);
  }

 private:
  Ref<SceneObject> Rateusdialogue;
  int mainmenurateuscount = 0;
};

// Also the gameplay scene's rate-us dialog.
class RateUsButtonsHandler : public Component {
 public:
  void RateUsNoPressed();
  // The dialog stays open.
  void RateUsYesPressed();

  static void bind(Binder<RateUsButtonsHandler>& b) {
    b.op("RateUsNoPressed", &RateUsButtonsHandler::RateUsNoPressed)
        .op("RateUsYesPressed", &RateUsButtonsHandler::RateUsYesPressed);
  }
};

}  // namespace sr::game
