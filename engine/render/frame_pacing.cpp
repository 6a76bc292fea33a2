#include "engine/render/frame_pacing.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>

#include <unistd.h>

namespace sr {

void FrameLimiter::setMaxFps(int maxFps) {
  maxFps_ = std::max(maxFps, 0);
  period_ = maxFps_ > 0 ? 1.0 / maxFps_ : 0.0;
  deadline_ = -1.0;
}

double FrameLimiter::wait(double now) {
  if (period_ <= 0.0) return 0.0;
  deadline_ = deadline_ < 0.0 ? now + period_ : deadline_ + period_;
  // Already late (a slow frame, a stall): no sleep, and the schedule goes on
  // from now, so late frames are never followed by a rush to catch up.
  if (deadline_ < now) deadline_ = now;
  return deadline_ - now;
}

void VsyncCheck::addInterval(double seconds) {
  if (decided_) return;
  samples_.push_back(seconds);
  if (samples_.size() < kSamples) return;
  // The median, so one slow frame (a first upload, a page fault) cannot decide it.
  std::vector<double> s = samples_;
  std::nth_element(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(s.size() / 2), s.end());
  honoured_ = s[s.size() / 2] >= 0.75 * period_;
  decided_ = true;
}

void FrameTimes::add(double seconds) {
  if (recent_.size() < kRecent) recent_.push_back(seconds);
  else recent_[next_] = seconds;
  next_ = (next_ + 1) % kRecent;
  all_.push_back(seconds);
}

double FrameTimes::recentMean() const {
  if (recent_.empty()) return 0.0;
  return std::accumulate(recent_.begin(), recent_.end(), 0.0) / static_cast<double>(recent_.size());
}

double FrameTimes::median() const {
  if (all_.empty()) return 0.0;
  std::vector<double> s = all_;
  const std::size_t mid = s.size() / 2;
  std::nth_element(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(mid), s.end());
  if (s.size() % 2 == 1) return s[mid];
  const double upper = s[mid];
  const double lower = *std::max_element(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(mid));
  return (lower + upper) / 2.0;
}

std::string FrameReadout::text() const {
  char buf[160];
  const double ms = frameSeconds * 1000.0;
  std::snprintf(buf, sizeof buf, "%.1f ms  %.0f fps  %d draws  %.1fk tris  %zu MB", ms, framesPerSecond, drawCalls,
                static_cast<double>(triangles) / 1000.0, residentBytes >> 20);
  return buf;
}

std::size_t residentMemoryBytes() {
  std::ifstream in("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  if (!(in >> pages >> resident)) return 0;
  const long page = ::sysconf(_SC_PAGESIZE);
  return resident * static_cast<std::size_t>(page > 0 ? page : 4096);
}

}  // namespace sr
