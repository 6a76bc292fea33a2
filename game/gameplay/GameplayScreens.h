#pragma once
// The gameplay scene's screens and transitions: pause and result buttons, the
// objective dialog, the key screen, the in-game rate-us dialog, the black
// fader, a self-hiding black image and the demonstration path arrows.
#include <vector>

#include "engine/core/reflect.h"

namespace sr::game {

class SoundManager;

class GamePlayButtonHandler : public Component {
 public:
  Ref<SceneObject> car;
  Ref<SceneObject> pauseScreen;

  void onCreated() override;
  void PauseBtnClicked();
  void ResumeBtnClicked();
  void NextLevelBtnClicked();
  void RestartBtnClicked();
  void BackToHomeBtnClicked();
  static void bind(Binder<GamePlayButtonHandler>& b);

 private:
  void click();
  // Hands over to the loading scene with "SceneToLoad" = target.
  void leaveFor(std::string_view target);
  int totalLevels = 10;
  Ref<SoundManager> Soundmanager;  // found when created; may be empty
};

class ObjectiveScreenDisabler : public Component {
 public:
  Ref<SceneObject> ObjectiveScreen;
  void OnStartButtonClicked();
  static void bind(Binder<ObjectiveScreenDisabler>& b);
};

class GameplayKeyDisabler : public Component {
 public:
  Ref<SceneObject> KeyScreen;
  void onFirstFrame() override;
  void DisbletheKeyScreen();
  static void bind(Binder<GameplayKeyDisabler>& b);
};

class GamePlayRateUsHandler : public Component {
 public:
  TemplateRef RateUsPrefeb;
  void showRateUsDialog();
  static void bind(Binder<GamePlayRateUsHandler>& b);

 private:
  Ref<SceneObject> Rateusdialogue;
  int gamepayrateuscount = 0;
};

// Fades a full-screen black image in or out over about a second of game time.
class FadeInandFadeOut : public Component {
 public:
  Ref<SceneObject> BlackoutImage;
  void StartFadingIn();
  void StartFadingOut();
  void DisabletheImageNow();
  void FadeImage(bool fadeAway);  // starts one fade sequence
  float alpha() const { return alpha_; }
  static void bind(Binder<FadeInandFadeOut>& b);

 private:
  Sequence fade(bool fadeAway);
  void setAlpha(float a);
  float alpha_ = 0.0f;  // the value last shown
};

class BlackoutImageHandler : public Component {
 public:
  void Hide();
  static void bind(Binder<BlackoutImageHandler>& b);
};

// Walks a glowing marker along the path's arrows, one a second, round and round.
class DemoPathShowing : public Component {
 public:
  Ref<SceneObject> GlowingArrow;
  std::vector<Ref<SceneObject>> PathArrows;
  void onFirstFrame() override;
  static void bind(Binder<DemoPathShowing>& b);

 private:
  Sequence walk();
  int LengthofPatharrows = 0;
  int i = 0;
};

}  // namespace sr::game
