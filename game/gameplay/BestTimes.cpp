/*
 * Measures how long a level run takes, keeps the lowest time per preference key and writes stored
 * times onto the level buttons. The tracker sums frame time while the countdown runs; the first
 * finish call freezes that sum, reads the old best and only then offers the new time, so the
 * result text can still quote the old one. The label component rereads the store when the selected
 * environment changes, not when a time is written.
 */
#include "game/gameplay/BestTimes.h"

#include <cmath>
#include <cstdio>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "game/core/prefs_keys.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/Timer.h"

namespace sr::game {

std::string formatLapTime(float seconds) {
  // NaN, infinities and negatives print as 0:00.0; the integer cast below would be undefined for
  // the first two.
  if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
  // The small addition lifts products that fall just short of a whole tenth: 0.7f is really
  // 0.69999999, which would otherwise floor to 6 tenths instead of 7.
  const long long tenths = static_cast<long long>(std::floor(static_cast<double>(seconds) * 10.0 + 1e-6));
  char buf[48];
  // 834 tenths give 834 / 600 = 1 minute, 83 % 60 = 23 seconds and 4 tenths.
  std::snprintf(buf, sizeof buf, "%lld:%02lld.%lld", tenths / 600, (tenths / 10) % 60, tenths % 10);
  return buf;
}

std::optional<float> storedBestTime(int environment, int level) { return storedBestTime(bestTimeKey(environment, level)); }

std::optional<float> storedBestTime(const std::string& key) {
  PrefStore& store = Prefs::current();
  if (!store.hasKey(key)) return std::nullopt;
  float t = store.getFloat(key, 0.0f);
  // A hand-edited store may hold nonsense; it counts as no time yet.
  if (!std::isfinite(t) || t <= 0.0f) return std::nullopt;
  return t;
}

bool offerBestTime(int environment, int level, float seconds) {
  return offerBestTime(bestTimeKey(environment, level), seconds);
}

bool offerBestTime(const std::string& key, float seconds) {
  // Zero is refused as well, because storedBestTime would read it back as no time.
  if (!std::isfinite(seconds) || seconds <= 0.0f) return false;
  auto best = storedBestTime(key);
  // A tie is not a new best: with 80 stored, 80 is turned down and 79.9 is written.
  if (best && seconds >= *best) return false;
  Prefs::current().setFloat(key, seconds);
  return true;
}

void BestTimeTracker::onCreated() { Instance.reset(this); }

void BestTimeTracker::onUpdate() {
  // The level runs while its countdown does; pauses, dialogs and the intro stop both.
  if (!finished_ && Timer::Instance && Timer::Instance->isRunning) elapsed_ += static_cast<float>(Time::deltaTime());
  if (resultPanel) {
    SceneObject* screen = completionScreen.tryGet();
    // The fallback is looked up again on each update, not cached.
    if (!screen && GameController::Instance) screen = GameController::Instance->gameCompleteScreen.tryGet();
    bool show = finished_ && screen && screen->activeInHierarchy();
    if (resultPanel->activeSelf() != show) resultPanel->setActive(show);
  }
}

void BestTimeTracker::LevelFinished(int environment, int level) { LevelFinishedAs(bestTimeKey(environment, level)); }

void BestTimeTracker::LevelFinishedAs(const std::string& key) {
  // A second call would compare the run with the best it had just stored and turn newBest_ back to
  // false.
  if (finished_) return;
  finished_ = true;
  finishedTime_ = elapsed_;
  auto before = storedBestTime(key);
  // -1 can stand for none because storedBestTime returns positive times only.
  previousBest_ = before ? *before : -1.0f;
  newBest_ = offerBestTime(key, finishedTime_);
  if (!resultText) return;
  std::string text = "Time " + formatLapTime(finishedTime_);
  if (newBest_) text += "   New best!";
  else if (before) text += "   Best " + formatLapTime(*before);
  resultText->text = text;
}

void BestTimeTracker::bind(Binder<BestTimeTracker>& b) {
  b.field("resultPanel", &BestTimeTracker::resultPanel)
      .field("resultText", &BestTimeTracker::resultText)
      .field("completionScreen", &BestTimeTracker::completionScreen)
      .readOnly("elapsed", &BestTimeTracker::elapsed_)
      .readOnly("finishedTime", &BestTimeTracker::finishedTime_)
      .readOnly("previousBest", &BestTimeTracker::previousBest_)
      .readOnly("finished", &BestTimeTracker::finished_)
      .readOnly("newBest", &BestTimeTracker::newBest_);
}

// Builds a backing image with a text child under each button. labels_ keeps the order of the
// children, since refresh takes a label's index as its level number.
void LevelBestTimeLabels::onFirstFrame() {
  labels_.clear();
  if (!levelsParent) return;
  for (SceneObject* button : levelsParent->children()) {
    SceneObject* back = world().createObject("BestTime", button);
    auto* backRect = back->addComponent<RectTransform>();
    // The strip spans 10% to 90% of the button's width at its bottom edge; with a font size of 18
    // it is 26 high.
    backRect->anchorMin = Vec2(0.1f, 0.0f);
    backRect->anchorMax = Vec2(0.9f, 0.0f);
    backRect->pivot = Vec2(0.5f, 0.0f);
    backRect->anchoredPosition = Vec2(0.0f, 6.0f);
    backRect->sizeDelta = Vec2(0.0f, static_cast<float>(fontSize) + 8.0f);
    auto* backing = back->addComponent<Image>();
    backing->color = Color{0.0f, 0.0f, 0.0f, 0.6f};
    // Neither the backing nor the text takes pointer hits, so clicks still reach the button.
    backing->raycastTarget = false;
    SceneObject* label = world().createObject("Text", back);
    label->addComponent<RectTransform>()->stretch();
    auto* text = label->addComponent<Text>();
    text->fontSize = fontSize;
    text->alignment = TextAnchor::MiddleCenter;
    text->wrap = false;
    text->raycastTarget = false;
    labels_.emplace_back(text);
  }
  refresh();
}

void LevelBestTimeLabels::onUpdate() {
  if (keys::EnvironmentType.get() != shownEnvironment_) refresh();
}

void LevelBestTimeLabels::refresh() {
  shownEnvironment_ = keys::EnvironmentType.get();
  ++refreshes_;
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    Text* text = labels_[i].tryGet();
    // Skipping a lost label leaves the other indexes, and so their level numbers, unchanged.
    if (!text) continue;
    auto best = storedBestTime(shownEnvironment_, static_cast<int>(i));
    text->text = best ? "Best " + formatLapTime(*best) : "";
    // No time yet: no backing either, the button stays as it was.
    text->object().parent()->setActive(best.has_value());
  }
}

void LevelBestTimeLabels::bind(Binder<LevelBestTimeLabels>& b) {
  b.field("levelsParent", &LevelBestTimeLabels::levelsParent)
      .field("fontSize", &LevelBestTimeLabels::fontSize)
      .readOnly("labels", &LevelBestTimeLabels::labels_)
      .readOnly("shownEnvironment", &LevelBestTimeLabels::shownEnvironment_)
      .readOnly("refreshes", &LevelBestTimeLabels::refreshes_);
}

}  // namespace sr::game
