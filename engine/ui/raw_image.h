#pragma once
// An element that shows a texture the renderer owns (a camera's render
// texture, a picture): the UI layer knows textures only as assets and asks
// the texture source the window installs for their GPU side. Without a
// source (headless) or a texture it draws nothing.
#include <functional>

#include "engine/core/asset.h"
#include "engine/ui/graphic.h"

namespace sr {

class RawImage : public Graphic {
 public:
  Ref<Asset> texture;
  // The part of the texture shown, in texture coordinates (0..1).
  Vec2 uvMin{0.0f, 0.0f};
  Vec2 uvMax{1.0f, 1.0f};

  static void bind(Binder<RawImage>& b);
};

namespace ui {
// The GPU texture of an asset, or 0 when it has none; set by the window's renderer.
using TextureSource = std::function<unsigned(Asset&)>;
void setTextureSource(TextureSource source);
unsigned textureFor(Asset& asset);
}  // namespace ui

}  // namespace sr
