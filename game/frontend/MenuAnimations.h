#pragma once
// Menu motion: buttons popping in one after another, panels sliding in from
// a side of the screen.
#include <vector>

#include "engine/core/enum.h"
#include "engine/core/reflect.h"
#include "engine/ui/canvas.h"

namespace sr::game {

class animatebtns : public Component {
 public:
  // The buttons, in the order they pop in.
  std::vector<Ref<SceneObject>> btns;

  void onFirstFrame() override;
  // Restarts the pop-in from its first step.
  void AnimateBtns();
  void AnimateBtns_delay();

  static void bind(Binder<animatebtns>& b) {
    b.field("btns", &animatebtns::btns);
    b.op("AnimateBtns", &animatebtns::AnimateBtns).op("AnimateBtns_delay", &animatebtns::AnimateBtns_delay);
  }

 private:
  Sequence popIn();
  SequenceId popIn_ = 0;
};

// The side a sliding panel enters from.
SR_ENUM(SlideType, FromBottom, FromTop, FromLeft, FromRight);

class UISliding : public Component {
 public:
  using SlideType = game::SlideType;

  SlideType slideType = SlideType::FromBottom;
  // Per-frame approach factor, 0..1: 0 never moves, 1 snaps.
  float smooth = 0.0f;

  void onCreated() override;
  void onEnabled() override;
  void onUpdate() override;
  // Puts the panel one screen away on its entry side; the frames slide it in.
  void OpenWindow();
  // Sends the resting height above the screen (vertical slides only move).
  void closeWindow();

  static void bind(Binder<UISliding>& b) {
    b.field("slideType", &UISliding::slideType)
        .readOnly("rectObject", &UISliding::rectObject)
        .readOnly("anchoredPosition", &UISliding::anchoredPosition)
        .readOnly("startingPosition", &UISliding::startingPosition)
        .field("smooth", &UISliding::smooth)
        .readOnly("tempPosition", &UISliding::tempPosition);
    b.op("OpenWindow", &UISliding::OpenWindow).op("closeWindow", &UISliding::closeWindow);
  }

 private:
  Ref<RectTransform> rectObject;
  Vec2 anchoredPosition{0.0f};
  Vec2 startingPosition{0.0f};
  Vec2 tempPosition{0.0f};
};

}  // namespace sr::game
