#include "engine/services/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>

namespace sr {
namespace {

// Everything the child needs is prepared before fork: after fork in a
// threaded process only async-signal-safe calls are allowed.
struct Prepared {
  // Left empty by the constructor; the launchers fill it in before they fork.
  std::string path;
  std::vector<std::string> args;
  std::vector<char*> argv;

  // argv points into the strings of args, so args must not change afterwards and a Prepared is
  // handed on by reference.
  explicit Prepared(const std::vector<std::string>& in) : args(in) {
    for (auto& a : args) argv.push_back(a.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
  }
};

[[noreturn]] void execChild(const Prepared& p, int reportFd) {
  int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // If a standard stream was closed, open() may have returned 0, 1 or 2, and that descriptor has
    // to stay open.
    if (null > 2) ::close(null);
  }
  ::execv(p.path.c_str(), p.argv.data());
  if (reportFd >= 0) {
    int err = errno;
    [[maybe_unused]] auto n = ::write(reportFd, &err, sizeof err);
  }
  ::_exit(127);
}

int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runAndWait(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  auto path = findOnPath(argv[0]);
  if (!path) return -1;
  Prepared p(argv);
  p.path = path->string();
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  // No report pipe here, so a failed exec reaches the caller as exit status 127.
  if (pid == 0) execChild(p, -1);
  return waitFor(pid);
}

// Double fork, so the tool is nobody's zombie; a close-on-exec pipe tells
// whether the exec itself worked.
bool spawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  auto path = findOnPath(argv[0]);
  if (!path) return false;
  Prepared p(argv);
  p.path = path->string();
  int fds[2];
  // A successful exec closes the write end and the parent reads 0 bytes; a failed one sends its
  // errno first.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (child == 0) {
    ::close(fds[0]);
    pid_t grandchild = ::fork();
    if (grandchild == 0) execChild(p, fds[1]);
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  ::close(fds[1]);
  // Reaps the middle process, whose status 1 means that the second fork failed.
  bool forked = waitFor(child) == 0;
  int err = 0;
  ssize_t n;
  do {
    // End of file can only arrive because the parent has closed its own write end above.
    n = ::read(fds[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  ::close(fds[0]);
  return forked && n == 0;
}

// The read end of the status pipe, closed with the last copy of the poll.
struct StatusPipe {
  int fd = -1;
  bool answered = false;
  ~StatusPipe() {
    if (fd >= 0) ::close(fd);
  }
};

// Like spawnDetached, with one more process between: the watcher waits for
// the tool and writes its exit status into a pipe we read without blocking.
// The first child exits at once and is reaped here, so neither the watcher
// nor the tool is ever our zombie. If we stop asking and close the pipe, the
// watcher's write fails quietly.
ExitPoll spawnWatched(const std::vector<std::string>& argv) {
  if (argv.empty()) return {};
  auto path = findOnPath(argv[0]);
  if (!path) return {};
  Prepared p(argv);
  p.path = path->string();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return {};
  }
  if (child == 0) {
    ::close(fds[0]);
    pid_t watcher = ::fork();
    if (watcher == 0) {
      // Nothing of ours (a test runner's pipes, the game's log) is held open while the tool runs.
      int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (null > 2) ::close(null);
      }
      pid_t tool = ::fork();
      if (tool == 0) execChild(p, -1);
      // After the fork: an ignored signal would stay ignored in the tool.
      ::signal(SIGPIPE, SIG_IGN);
      int result = -1;
      if (tool > 0) {
        int status = 0;
        pid_t got;
        do {
          got = ::waitpid(tool, &status, 0);
        } while (got < 0 && errno == EINTR);
        if (got == tool && WIFEXITED(status)) result = WEXITSTATUS(status);
      }
      [[maybe_unused]] auto n = ::write(fds[1], &result, sizeof result);
      ::_exit(0);
    }
    ::_exit(watcher < 0 ? 1 : 0);
  }
  ::close(fds[1]);
  if (waitFor(child) != 0) {
    ::close(fds[0]);
    return {};
  }
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  auto pipe = std::make_shared<StatusPipe>();
  pipe->fd = fds[0];
  return [pipe]() -> std::optional<int> {
    if (pipe->answered) return -1;
    int result = -1;
    ssize_t n;
    do {
      n = ::read(pipe->fd, &result, sizeof result);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
    pipe->answered = true;
    // A short read or the end of the pipe without a word: the watcher was killed.
    return n == static_cast<ssize_t>(sizeof result) ? result : -1;
  };
}

}  // namespace

ProcessLauncher ProcessLauncher::system() { return ProcessLauncher{runAndWait, spawnDetached, spawnWatched}; }

std::optional<std::filesystem::path> findOnPath(std::string_view tool) {
  if (tool.empty()) return std::nullopt;
  auto executable = [](const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
  };
  if (tool.find('/') != std::string_view::npos) {
    std::filesystem::path p(tool);
    return executable(p) ? std::optional(p) : std::nullopt;
  }
  const char* env = std::getenv("PATH");
  // The default applies only when PATH is unset; a PATH set to nothing finds no tool.
  std::string_view path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  while (!path.empty()) {
    auto colon = path.find(':');
    auto dir = path.substr(0, colon);
    // Empty entries are skipped: "/a::/b" tries /a and then /b.
    if (!dir.empty()) {
      auto candidate = std::filesystem::path(dir) / tool;
      if (executable(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

}  // namespace sr
