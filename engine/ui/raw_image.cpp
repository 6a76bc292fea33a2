/*
 * Binds the raw image's fields and keeps the one texture lookup shared by the whole process.
 */
#include "engine/ui/raw_image.h"

namespace sr {

void RawImage::bind(Binder<RawImage>& b) {
  b.base<Graphic>();
  b.field("texture", &RawImage::texture).field("uvMin", &RawImage::uvMin).field("uvMax", &RawImage::uvMax);
}

namespace ui {
namespace {
TextureSource& source() {
  static TextureSource s;
  return s;
}
}  // namespace

void setTextureSource(TextureSource s) { source() = std::move(s); }

// Calling an empty function would throw, hence the test.
unsigned textureFor(Asset& asset) { return source() ? source()(asset) : 0u; }
}  // namespace ui

}  // namespace sr
