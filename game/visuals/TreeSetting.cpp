/*
 * Spawns one copy of the template at each marker's position and rotation on every activation,
 * without keeping a reference to the copies.
 */
#include "game/visuals/TreeSetting.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace sr::game {

void TreeSetting::onEnabled() {
  for (std::size_t i = 0; i < TreesTransform.size(); ++i) {
    Log::error("trees");
    SceneObject* marker = TreesTransform[i].tryGet();
    if (!marker || !ModelTemplate) {
      Log::warning("TreeSetting on \"" + object().path() + "\": " +
                   (!ModelTemplate ? std::string("ModelTemplate is not set")
                                   : "TreesTransform[" + std::to_string(i) + "] is not set") +
                   ", no tree planted there");
      // Skips only this marker; with no template, every marker ends here with its own warning.
      continue;
    }
    world().spawn(ModelTemplate, Pose{marker->position(), marker->rotation()});
  }
}

}  // namespace sr::game
