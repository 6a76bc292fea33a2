/*
 * Binds the fields of graphics, base class first, and holds the fill range and the font fallback.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

namespace sr {

void Graphic::bind(Binder<Graphic>& b) {
  b.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

// NaN is caught first because clamp would let it through, its comparisons all being false.
void Image::setFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

void Image::bind(Binder<Image>& b) {
  b.base<Graphic>();
  b.field("sprite", &Image::sprite).field("imageType", &Image::type);
  b.field("fillMethod", &Image::fillMethod).field("fillOrigin", &Image::fillOrigin);
  b.field("fillClockwise", &Image::fillClockwise);
  // Bound through the setter, so bound values are clamped too: 1.5 is stored as 1.
  b.property<float>("fillAmount", &Image::fillAmount, &Image::setFillAmount);
}

Font* Text::resolvedFont() const {
  if (Font* f = font.tryGet()) return f;
  return Font::defaultFont();
}

void Text::bind(Binder<Text>& b) {
  b.base<Graphic>();
  b.field("text", &Text::text).field("fontSize", &Text::fontSize).field("alignment", &Text::alignment);
  b.field("font", &Text::font).field("wrap", &Text::wrap).field("lineSpacing", &Text::lineSpacing);
}

}  // namespace sr
