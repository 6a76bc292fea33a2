/*
 * Sets the markers once on the first frame, from the stored or initial index, and again on each
 * Select call, which does not write the preference.
 */
#include "game/frontend/ChoiceHighlight.h"

#include "engine/prefs/pref_store.h"

namespace sr::game {

void ChoiceHighlight::onFirstFrame() {
  Select(preferenceKey.empty() ? initial : Prefs::current().getInt(preferenceKey, initial));
}

void ChoiceHighlight::Select(int index) {
  selected_ = index;
  for (std::size_t i = 0; i < options.size(); ++i) {
    SceneObject* option = options[i].tryGet();
    // An empty entry still uses up its index.
    if (!option) continue;
    if (SceneObject* marker = option->findChild(markerName)) marker->setActive(static_cast<int>(i) == index);
  }
}

}  // namespace sr::game
