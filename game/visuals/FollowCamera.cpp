#include "game/visuals/FollowCamera.h"

namespace sr::game {

Camera* FollowCamera::followed() {
  if (Camera* main = Camera::main()) return main;
  Camera* last = nullptr;
  for (Camera* c : Camera::allCameras()) {
    if (!c->targetTexture) last = c;  // render order: the last screen camera is the one seen
  }
  return last;
}

void FollowCamera::onLateUpdate() {
  if (Camera* c = followed()) object().setPosition(c->object().position() + offset);
}

}  // namespace sr::game
