#include "engine/prefs/save_watch.h"

namespace sr {

void PrefSaveModule::frameStart() {
  const double now = world_.clock().realTime;
  PrefSaveState state = store_.saveState();
  if (!state.saved && now >= nextRetry_) {
    nextRetry_ = now + kRetrySeconds;
    store_.flush();
    state = store_.saveState();
  }
  if (!state.problem.empty() && state.stretch != toldStretch_) {
    toldStretch_ = state.stretch;
    toldFailing_ = true;
    notice_ = "Progress cannot be saved right now: " + state.problem + ". It is kept and saved as soon as it can be.";
    noticeUntil_ = now + kNoticeSeconds;
  } else if (state.saved && toldFailing_) {
    // Only after a save has really gone through: a kept change is never called saved.
    toldFailing_ = false;
    notice_ = "Progress saved.";
    noticeUntil_ = now + kSavedSeconds;
  }
  if (!notice_.empty() && now >= noticeUntil_) notice_.clear();
}

void PrefSaveModule::appPaused(bool paused) {
  // The app may be closed from the background without another frame.
  if (paused) store_.flush();
}

}  // namespace sr
