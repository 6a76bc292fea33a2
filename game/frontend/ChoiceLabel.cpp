/*
 * Rewrites the label whenever the component is enabled, picking up a changed preference; without a
 * label or key the text stays as it is.
 */
#include "game/frontend/ChoiceLabel.h"

#include "engine/prefs/pref_store.h"

namespace sr::game {

void ChoiceLabel::onEnabled() {
  Text* text = label.tryGet();
  if (!text || preferenceKey.empty()) return;
  const int value = Prefs::current().getInt(preferenceKey, 0);
  text->text =
      value >= 0 && static_cast<std::size_t>(value) < names.size() ? names[static_cast<std::size_t>(value)] : unknown;
}

}  // namespace sr::game
