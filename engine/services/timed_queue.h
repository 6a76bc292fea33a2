#pragma once
// Work waiting for a moment of real time; the networks release it from tick().
// Not locked: each network guards its own queue.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace sr {

class TimedQueue {
 public:
  using Id = std::uint64_t;

  // Work due at `due`; equal times keep the order they were added in.
  Id add(double due, std::function<void()> work) {
    Id id = ++lastId_;
    items_.emplace(Key{due, id}, std::move(work));
    return id;
  }

  bool cancel(Id id) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (it->first.id == id) {
        items_.erase(it);
        return true;
      }
    }
    return false;
  }

  // Removes and answers everything due at or before `now`, in order. A summed
  // frame clock lands a hair short of round times (30 x 1/60 < 0.5), so due
  // means within a microsecond.
  std::vector<std::function<void()>> takeDue(double now) {
    constexpr double kSlack = 1e-6;
    std::vector<std::function<void()>> due;
    while (!items_.empty() && items_.begin()->first.due <= now + kSlack) {
      due.push_back(std::move(items_.begin()->second));
      items_.erase(items_.begin());
    }
    return due;
  }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

 private:
  struct Key {
    double due;
    Id id;
    bool operator<(const Key& o) const { return due < o.due || (due == o.due && id < o.id); }
  };
  std::map<Key, std::function<void()>> items_;
  Id lastId_ = 0;
};

// A network's tick: moves its clock to `now` (never back) and runs the work
// due by then outside the lock, so the work may schedule more. Work made due
// at once by what ran (a show's opening) runs in the same tick, for at most
// 64 rounds in case two pieces of work keep scheduling each other.
template <class Mutex>
void runDueWork(TimedQueue& queue, double& clock, Mutex& mutex, double now) {
  {
    std::lock_guard lock(mutex);
    clock = std::max(clock, now);
  }
  for (int round = 0; round < 64; ++round) {
    std::vector<std::function<void()>> due;
    {
      std::lock_guard lock(mutex);
      due = queue.takeDue(clock);
    }
    if (due.empty()) return;
    for (auto& work : due) work();
  }
}

}  // namespace sr
