#pragma once
// A little main loop for the ad network tests: frames on a virtual clock,
// ticking the networks and draining the main queue as the engine does.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/main_queue.h"
#include "engine/services/ad_services.h"

namespace sr::test {

class AdLoop : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override { ads.install(); }

  // One frame: clocks advance, the networks release due work, the queue drains.
  void frame() {
    frames_ += 1;
    now = static_cast<double>(frames_) * kFrame;
    ads.tick(now);
    queue.drain();
  }
  void advance(double seconds) {
    const double until = now + seconds - 1e-9;
    while (now < until) frame();
  }

  MainQueue queue;
  AdServices ads{queue};
  double now = 0;
  std::thread::id mainThread = std::this_thread::get_id();

 private:
  long frames_ = 0;
};

// Records what arrives, from whatever thread, and on which one.
class Recorder {
 public:
  void add(std::string what) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(what));
    threads_.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::thread::id> threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
    threads_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
  std::vector<std::thread::id> threads_;
};

}  // namespace sr::test
