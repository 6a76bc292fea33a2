#pragma once
// Frame pacing for the windowed loop: a limiter that sleeps to a frame-rate
// cap when the display does not hold frames back itself, the check that
// tells whether it does, and the frame-time figures of the readout overlay.
// Everything here is arithmetic on times in seconds, so tests drive it
// without a window or a clock.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sr {

// Sleeps to a cap by deadlines: each frame is due one period after the last
// one was, so the time lost to waking a little late never adds up. A frame
// that is already past its due time sleeps nothing and the schedule goes on
// from it, instead of rushing the next frames to catch up.
class FrameLimiter {
 public:
  explicit FrameLimiter(int maxFps = 60) { setMaxFps(maxFps); }
  // 0 or less: uncapped.
  void setMaxFps(int maxFps);
  int maxFps() const { return maxFps_; }
  double period() const { return period_; }
  // Called once a frame is presented at time `now`; returns how long to sleep
  // before the next one begins (0 when uncapped or already late).
  double wait(double now);

 private:
  int maxFps_ = 0;
  double period_ = 0.0;
  double deadline_ = -1.0;
};

// Whether the buffer swap waits for the display: with vsync honoured the
// time from one presented frame to the next never falls much below the
// display's period; a driver that ignores it (virtual or software displays)
// presents as fast as the game draws.
class VsyncCheck {
 public:
  explicit VsyncCheck(double displayHz = 60.0) : period_(displayHz > 0 ? 1.0 / displayHz : 1.0 / 60.0) {}
  // One interval between presented frames, measured with nothing else sleeping.
  void addInterval(double seconds);
  bool decided() const { return decided_; }
  bool honoured() const { return honoured_; }
  static constexpr std::size_t kSamples = 20;

 private:
  double period_;
  std::vector<double> samples_;
  bool decided_ = false;
  bool honoured_ = false;
};

// The last frames' times for the readout, and every frame's for a median.
class FrameTimes {
 public:
  void add(double seconds);
  std::size_t count() const { return all_.size(); }
  // Mean of the last frames (up to a second's worth at 60 fps); 0 without frames.
  double recentMean() const;
  // Median over every frame added; 0 without frames.
  double median() const;

 private:
  static constexpr std::size_t kRecent = 60;
  std::vector<double> recent_;
  std::size_t next_ = 0;
  std::vector<double> all_;
};

struct FrameReadout {
  double frameSeconds = 0;     // time spent making a frame
  double framesPerSecond = 0;  // frames presented per second
  int drawCalls = 0;
  std::size_t triangles = 0;
  std::size_t residentBytes = 0;
  // "9.4 ms  60 fps  42 draws  81.2k tris  143 MB"
  std::string text() const;
};

// The process's resident memory, 0 where it cannot be read.
std::size_t residentMemoryBytes();

}  // namespace sr
