/*
 * Lists the level files found for the chosen map and starts the one picked. Open reads the folder,
 * fills the slots and keeps the file paths and the unlock counter; Choose works from those kept
 * values, so it does nothing until Open has run. The pick reaches the next scene through the
 * UserLevelFile preference.
 */
#include "game/gameplay/AddedLevelsPage.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "game/core/prefs_keys.h"
#include "game/core/scene_names.h"
#include "game/gameplay/BestTimes.h"
#include "game/gameplay/UserLevels.h"

namespace sr::game {
namespace {

void setText(SceneObject& slot, const char* child, const std::string& text) {
  if (SceneObject* o = slot.findChild(child)) {
    if (auto* t = o->getComponent<Text>()) t->text = text;
  }
}

}  // namespace

void AddedLevelsPage::onFirstFrame() {
  if (!keys::UserLevelFile.get().empty()) keys::UserLevelFile.set("");
}

void AddedLevelsPage::Open() {
  int environment = keys::EnvironmentType.get();
  std::vector<std::string> problems;
  auto levels = loadUserLevels(userLevelsFolder(), environment, problems);
  for (const auto& p : problems) Log::warning(p);
  files_.clear();
  unlocked_ = Prefs::current().getInt(addedUnlockKey(environment), 1);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    SceneObject* slot = slots[i].tryGet();
    if (!slot) continue;
    // Slots beyond the last level are hidden, and levels beyond the last slot are not listed.
    bool used = i < levels.size();
    slot->setActive(used);
    if (!used) continue;
    files_.push_back(levels[i].file.string());
    setText(*slot, "Name", levels[i].name);
    auto best = storedBestTime(addedBestTimeKey(environment, levels[i].file));
    setText(*slot, "Best", best ? "Best " + formatLapTime(*best) : "");
    // With the default counter of 1, slot 0 is open and slot 1 onwards shows its lock. Choose
    // makes the same comparison, so picture and refusal agree.
    if (SceneObject* lock = slot->findChild("Lock")) lock->setActive(static_cast<int>(i) >= unlocked_);
  }
  if (note) {
    note->text = levels.empty() ? "No added levels for this map yet: put level files in\n" +
                                      (userLevelsFolder() / userLevelFolder(environment)).string() +
                                      "\n(the format: docs/levels.md)"
                                : "";
  }
  if (page) page->setActive(true);
}

void AddedLevelsPage::Close() {
  if (page) page->setActive(false);
}

void AddedLevelsPage::Choose(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= files_.size() || slot >= unlocked_) return;
  // Stored before the hand-over, so the path is already in place when the next scene loads.
  keys::UserLevelFile.set(files_[static_cast<std::size_t>(slot)]);
  scenes::handOver("GamePlay");
}

void AddedLevelsPage::bind(Binder<AddedLevelsPage>& b) {
  b.field("page", &AddedLevelsPage::page).field("slots", &AddedLevelsPage::slots).field("note", &AddedLevelsPage::note);
  b.readOnly("files", &AddedLevelsPage::files_).readOnly("unlocked", &AddedLevelsPage::unlocked_);
  b.op("Open", &AddedLevelsPage::Open).op("Close", &AddedLevelsPage::Close).op("Choose", &AddedLevelsPage::Choose);
}

}  // namespace sr::game
