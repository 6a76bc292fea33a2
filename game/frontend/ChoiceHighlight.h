#pragma once
// Marks the chosen one of a row of menu options (weather, level): each option
// has a child named markerName that is shown only on the chosen one. The row
// opens on the stored choice when it names a preference key, else on `initial`.
#include <string>
#include <vector>

#include "engine/core/reflect.h"

namespace sr::game {

class ChoiceHighlight : public Component {
 public:
  std::vector<Ref<SceneObject>> options;
  std::string markerName = "Selected";
  // An integer preference holding the choice; empty: none.
  std::string preferenceKey;
  int initial = 0;

  void onFirstFrame() override;
  // Shows the marker of option index and hides the others (none for an index outside the row).
  void Select(int index);

  static void bind(Binder<ChoiceHighlight>& b) {
    b.field("options", &ChoiceHighlight::options)
        .field("markerName", &ChoiceHighlight::markerName)
        .field("preferenceKey", &ChoiceHighlight::preferenceKey)
        .field("initial", &ChoiceHighlight::initial)
        .readOnly("selected", &ChoiceHighlight::selected_);
    b.op("Select", &ChoiceHighlight::Select);
  }

 private:
  int selected_ = -1;
};

}  // namespace sr::game
