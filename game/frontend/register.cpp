/*
 * Enters the frontend's enums and components in the engine's registry as one module called
 * "frontend". The entries are made by a lambda handed to registerModule, and each component is
 * paired there with the name it is known by. What a component exposes is stated by the class
 * itself, as SplashHandler does in its static bind.
 */
#include "game/frontend/register.h"

#include "game/frontend/ChoiceHighlight.h"
#include "game/frontend/ChoiceLabel.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/LevelManager.h"
#include "game/frontend/LinkNotice.h"
#include "game/frontend/LoadingManager.h"
#include "game/frontend/LogFileLabel.h"
#include "game/frontend/MainMenuButtonHandler.h"
#include "game/frontend/MainMenuDialogs.h"
#include "game/frontend/MainmenuSettingsHandler.h"
#include "game/frontend/MenuAnimations.h"
#include "game/frontend/MenuNavigator.h"
#include "game/frontend/MyUtilityFunctionsHandler.h"
#include "game/frontend/SelectionScreensManager.h"
#include "game/frontend/SettingsPages.h"
#include "game/frontend/SplashHandler.h"

namespace sr::game {

void registerFrontendComponents(Registry& registry) {
  // The lambda captures nothing and fills the registry it is given, so it does not rely on the
  // outer reference.
  registry.registerModule("frontend", [](Registry& r) {
    // Enums are defined by type alone; the component names below are written by hand, so renaming
    // a class leaves its registered name unchanged.
    r.defineEnum<SELECTION_SCREENS_ENUM>();
    r.defineEnum<SlideType>();
    r.add<SplashHandler>("SplashHandler");
    r.add<LoadingManager>("LoadingManager");
    r.add<GameSettings>("GameSettings");
    r.add<MainMenuButtonHandler>("MainMenuButtonHandler");
    r.add<MainMenuBackHandler>("MainMenuBackHandler");
    r.add<ExitDialogButtonHandler>("ExitDialogButtonHandler");
    r.add<MainMenuRateUsHandler>("MainMenuRateUsHandler");
    r.add<RateUsButtonsHandler>("RateUsButtonsHandler");
    r.add<MainmenuSettingsHandler>("MainmenuSettingsHandler");
    // The registered name leaves out the CustomAdsPackage namespace.
    r.add<CustomAdsPackage::LevelManager>("LevelManager");
    r.add<SelectionScreensManager>("SelectionScreensManager");
    r.add<MyUtilityFunctionsHandler>("MyUtilityFunctionsHandler");
    r.add<animatebtns>("animatebtns");
    r.add<UISliding>("UISliding");
    r.add<ChoiceHighlight>("ChoiceHighlight");
    r.add<ChoiceLabel>("ChoiceLabel");
    r.add<MenuNavigator>("MenuNavigator");
    r.add<LogFileLabel>("LogFileLabel");
    r.add<LinkNotice>("LinkNotice");
    r.add<ControlsPage>("ControlsPage");
    r.add<ControlsLegend>("ControlsLegend");
    r.add<DisplaySettingsHandler>("DisplaySettingsHandler");
  });
}

}  // namespace sr::game
