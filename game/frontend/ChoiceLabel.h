#pragma once
// Shows a stored choice by name, e.g. the map on the level selection's header.
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"

namespace sr::game {

class ChoiceLabel : public Component {
 public:
  Ref<Text> label;
  // An integer preference holding the choice.
  std::string preferenceKey;
  // Name of each value from 0; a value outside the list shows `unknown`.
  std::vector<std::string> names;
  std::string unknown;

  void onEnabled() override;

  static void bind(Binder<ChoiceLabel>& b) {
    b.field("label", &ChoiceLabel::label)
        .field("preferenceKey", &ChoiceLabel::preferenceKey)
        .field("names", &ChoiceLabel::names)
        .field("unknown", &ChoiceLabel::unknown);
  }
};

}  // namespace sr::game
