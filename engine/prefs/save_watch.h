#pragma once
// Keeps a store's unsaved changes moving to disk while the game runs (a
// retry every few seconds and whenever the app goes to the background), and
// gives the window one notice per stretch of failed saves: that progress
// cannot be saved right now, and why; then, once it is, that it is saved.
#include <cstdint>
#include <string>

#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"

namespace sr {

class PrefSaveModule : public EngineModule {
 public:
  static constexpr double kRetrySeconds = 2.0;   // real time between tries while saves fail
  static constexpr double kNoticeSeconds = 8.0;  // how long a notice stays up
  static constexpr double kSavedSeconds = 3.0;

  PrefSaveModule(World& world, PrefStore& store) : world_(world), store_(store) {}

  void frameStart() override;
  void appPaused(bool paused) override;

  // The line the window shows now; empty for none.
  const std::string& notice() const { return notice_; }

 private:
  World& world_;
  PrefStore& store_;
  std::string notice_;
  double noticeUntil_ = 0.0;
  double nextRetry_ = 0.0;
  std::uint64_t toldStretch_ = 0;
  bool toldFailing_ = false;
};

}  // namespace sr
