#pragma once
// Things a canvas draws: images and text labels. Both are raycast targets
// by default, so the topmost one under the pointer decides what is pressed.
#include <string>

#include "engine/core/enum.h"
#include "engine/core/reflect.h"
#include "engine/ui/font.h"
#include "engine/ui/sprite.h"

namespace sr {

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  // Takes part in pointer hit tests.
  bool raycastTarget = true;

  // Extra alpha set by controls (a toggle hiding its check mark); multiplies color.a when drawn.
  float crossFadeAlpha() const { return crossFadeAlpha_; }
  void setCrossFadeAlpha(float a) { crossFadeAlpha_ = a; }

  static void bind(Binder<Graphic>& b);

 private:
  float crossFadeAlpha_ = 1.0f;
};

SR_ENUM(ImageType, Simple, Sliced);
SR_ENUM(FillMethod, Horizontal, Vertical, Radial360);

class Image : public Graphic {
 public:
  Ref<Sprite> sprite;                  // empty: a plain colour rectangle
  ImageType type = ImageType::Simple;  // "imageType" in scene files ("type" names the component there)
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;

  // The visible part, 0..1 (1 shows all of it). Values outside are clamped.
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount);

  static void bind(Binder<Image>& b);

 private:
  float fillAmount_ = 1.0f;
};

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  Ref<Font> font;  // empty: the default font
  bool wrap = true;
  float lineSpacing = 1.0f;

  // The font this label draws with (the default when none is set); may be nullptr when no font can be read.
  Font* resolvedFont() const;

  static void bind(Binder<Text>& b);
};

}  // namespace sr
