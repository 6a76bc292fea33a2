#pragma once
// The level selection's page of added levels (docs/levels.md): after the ten
// shipped buttons, a page of its own lists the chosen map's added levels in
// file-name order, each with its best time, locked beyond the map's own
// unlock counter. Choosing an open one plays it.
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"

namespace sr::game {

class AddedLevelsPage : public Component {
 public:
  Ref<SceneObject> page;
  // Each slot: a button with children "Name" and "Best" (text labels) and "Lock".
  std::vector<Ref<SceneObject>> slots;
  Ref<Text> note;  // says where to put level files when there are none

  // The shipped buttons play the shipped levels: an added level chosen before is forgotten here.
  void onFirstFrame() override;
  void Open();
  void Close();
  void Choose(int slot);

  static void bind(Binder<AddedLevelsPage>& b);

 private:
  std::vector<std::string> files_;
  int unlocked_ = 1;
};

}  // namespace sr::game
