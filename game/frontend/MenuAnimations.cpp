/*
 * Moves menu elements over several frames. The button pop-in is a sequence that waits between
 * steps, while a sliding panel is put off screen when enabled and then eased by onUpdate towards
 * its resting place, a share of the remaining distance each frame.
 */
#include "game/frontend/MenuAnimations.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/tween.h"

namespace sr::game {

void animatebtns::onFirstFrame() { AnimateBtns(); }

void animatebtns::AnimateBtns() {
  if (popIn_ != 0) stopSequence(popIn_);
  popIn_ = startSequence(popIn());
}

void animatebtns::AnimateBtns_delay() { popIn_ = startSequence(popIn()); }

Sequence animatebtns::popIn() {
  for (const Ref<SceneObject>& b : btns) b->setLocalScale(Vec3(0.0f));
  co_await seconds(0.35);
  for (const Ref<SceneObject>& b : btns) {
    Tweens::scale(*b, Vec3(1.0f), 0.3).ease(Ease::InSine);
    // The wait follows each start, so the first button grows at 0.35 s and the second at 0.60 s.
    co_await seconds(0.25);
  }
}

void UISliding::onCreated() {
  rectObject.reset(getComponent<RectTransform>());
  // The designed position is where the panel comes to rest.
  if (rectObject) startingPosition = anchoredPosition = rectObject->anchoredPosition;
}

void UISliding::onEnabled() { OpenWindow(); }

void UISliding::OpenWindow() {
  const auto w = static_cast<float>(world().screenWidth());
  const auto h = static_cast<float>(world().screenHeight());
  // On a screen 1080 high, a panel resting at y = 0 starts at -1080 from the bottom and at 1080
  // from the top.
  switch (slideType) {
    case SlideType::FromBottom: startingPosition.y = -h - startingPosition.y; break;
    case SlideType::FromTop: startingPosition.y = startingPosition.y + h; break;
    case SlideType::FromLeft: startingPosition.x = -w - startingPosition.x; break;
    case SlideType::FromRight: startingPosition.x = startingPosition.x + w; break;
  }
  rectObject->anchoredPosition = startingPosition;
}

void UISliding::onUpdate() {
  // Without its element OpenWindow has reported it once; no line every frame.
  if (!rectObject) return;
  const float s = std::clamp(smooth, 0.0f, 1.0f);
  // Smoothstep of the factor: 0.1 gives 0.03 - 0.002 = 0.028, so the panel covers 2.8% of what is
  // left in this frame. startingPosition holds the current place, not the original start.
  const float f = 3.0f * s * s - 2.0f * s * s * s;
  switch (slideType) {
    case SlideType::FromLeft:
    case SlideType::FromRight: startingPosition.x = anchoredPosition.x * f + startingPosition.x * (1.0f - f); break;
    case SlideType::FromBottom:
    case SlideType::FromTop: startingPosition.y = anchoredPosition.y * f + startingPosition.y * (1.0f - f); break;
  }
  rectObject->anchoredPosition = startingPosition;
}

void UISliding::closeWindow() { anchoredPosition.y = 1.25f * static_cast<float>(world().screenHeight()); }

}  // namespace sr::game
