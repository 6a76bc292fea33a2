#pragma once
// Work posted from backend threads (audio, the simulated ad network) to run
// on the main loop. The frame drains it at its second step.
#include <functional>
#include <mutex>
#include <vector>

namespace sr {

class MainQueue {
 public:
  // Thread-safe; may be called from any thread.
  void post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
  }

  // Runs everything posted so far, in posting order; work posted while
  // draining waits for the next drain. Main loop only.
  void drain() {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(pending_);
    }
    for (auto& work : batch) work();
  }

  bool empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace sr
