#pragma once
// Finds a display for tests and benchmarks that open a window: the one in
// DISPLAY, else a private Xvfb started here (software GL), stopped at exit.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sr::test {

namespace detail {
inline pid_t& xvfbPid() {
  static pid_t pid = 0;
  return pid;
}
inline void stopXvfb() {
  pid_t pid = xvfbPid();
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xvfbPid() = 0;
  }
}
}  // namespace detail

// "" when a display is available, else the reason there is none.
inline std::string ensureDisplay() {
  static std::string result = []() -> std::string {
    const char* d = std::getenv("DISPLAY");
    if (d && *d) return "";
    const char* xvfb = "/usr/bin/Xvfb";
    if (access(xvfb, X_OK) != 0) return "no DISPLAY and no Xvfb to start";
    for (int n = 90 + static_cast<int>(getpid() % 100); n < 400; ++n) {
      std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
      std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      std::error_code ec;
      if (std::filesystem::exists(sock, ec) || std::filesystem::exists(lock, ec)) continue;
      std::string display = ":" + std::to_string(n);
      pid_t pid = fork();
      if (pid < 0) return "cannot fork for Xvfb";
      if (pid == 0) {
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
          dup2(devnull, 1);
          dup2(devnull, 2);
        }
        execl(xvfb, "Xvfb", display.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
      }
      for (int i = 0; i < 100; ++i) {
        if (std::filesystem::exists(sock, ec)) {
          detail::xvfbPid() = pid;
          std::atexit(detail::stopXvfb);
          setenv("DISPLAY", display.c_str(), 1);
          setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
          return "";
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) break;  // it died: try the next number
        usleep(50000);
      }
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    return "Xvfb did not start";
  }();
  return result;
}

}  // namespace sr::test
