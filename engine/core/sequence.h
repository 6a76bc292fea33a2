#pragma once
// Timed sequences: routines of a component that run across frames.
//
//   sr::Sequence Blink() {
//     while (true) { light->setEnabled(!light->enabled()); co_await sr::seconds(0.5); }
//   }
//   startSequence(Blink());
//
// A sequence runs inside startSequence up to its first wait, then resumes at
// step 7 of the frame in which its wait has elapsed. It ends when it returns,
// when its step throws (one error line), when stopped, or when its component
// stops being active and enabled.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace sr {

using SequenceId = std::uint64_t;

enum class WaitKind { None, GameSeconds, RealSeconds, Frame };

struct WaitRequest {
  WaitKind kind = WaitKind::None;
  double seconds = 0.0;
};

class Sequence {
 public:
  struct promise_type {
    WaitRequest wait;
    std::exception_ptr error;

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// The awaitable behind seconds(), realSeconds() and nextFrame().
struct WaitAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) noexcept { h.promise().wait = request; }
  void await_resume() const noexcept {}
};

// Wait this many seconds of scaled game time.
inline WaitAwaiter seconds(double s) { return {{WaitKind::GameSeconds, s}}; }
// Wait this many seconds of real time, whatever the time scale.
inline WaitAwaiter realSeconds(double s) { return {{WaitKind::RealSeconds, s}}; }
// Wait until the next frame's step 7.
inline WaitAwaiter nextFrame() { return {{WaitKind::Frame, 0.0}}; }

}  // namespace sr
