#pragma once
// A soft dark patch on the ground under an object (a vehicle, a person, an
// animal), drawn at the quality levels that have no shadow map. The patch
// lies in the object's own frame at `height` above its origin, `size` wide
// (x) and long (z), so it tilts and turns with it.
#include "engine/core/reflect.h"

namespace sr {

class BlobShadow : public Component {
 public:
  Vec2 size{2.0f, 4.0f};  // metres across x and z
  float height = 0.0f;    // above the origin, in the object's frame
  Vec2 offset{0.0f};      // of the patch's centre, x and z in the object's frame

  static void bind(Binder<BlobShadow>& b) {
    b.field("size", &BlobShadow::size).field("height", &BlobShadow::height).field("offset", &BlobShadow::offset);
  }
};

}  // namespace sr
