/*
 * Passes each log line to the registered sinks in turn, with one mutex held over the list and the
 * calls. File output, stdout output and LogCapture are all sinks added through addSink and removed
 * by id. A second mutex guards the id and path of the latest file sink, which filePath reads.
 * Since the list's mutex is not recursive, a sink must not log, or add or remove sinks, from
 * inside its call.
 */
#include "engine/core/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

#include "engine/core/concat.h"

namespace sr {
namespace {

struct SinkList {
  std::mutex mutex;
  std::vector<std::pair<int, LogSink>> sinks;
  int nextId = 1;
};

// Built on first use, so logging from another file's static initializer finds a constructed list.
SinkList& sinkList() {
  static SinkList list;
  return list;
}

struct FileSinkState {
  std::mutex mutex;
  int id = -1;
  std::filesystem::path path;
};

FileSinkState& fileSink() {
  static FileSinkState state;
  return state;
}

// The stamp is the time of writing, since a LogLine carries none; earlier lines passed to
// addFileSink get the time the file was opened.
void writeStamped(std::FILE* f, const LogLine& line) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::fprintf(f, "%s [%s] %s\n", stamp, logLevelName(line.level), line.text.c_str());
  std::fflush(f);
}

std::filesystem::path numbered(const std::filesystem::path& file, int n) {
  std::filesystem::path p = file;
  p += concat({".", std::to_string(n)});
  return p;
}

}  // namespace

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  // Reached only by a value outside the enum.
  return "info";
}

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
  LogLine line{level, std::string(text)};
  auto& list = sinkList();
  std::lock_guard lock(list.mutex);
  for (auto& [id, sink] : list.sinks) sink(line);
}

int Log::addSink(LogSink sink) {
  auto& list = sinkList();
  std::lock_guard lock(list.mutex);
  int id = list.nextId++;
  list.sinks.emplace_back(id, std::move(sink));
  return id;
}

// Waits for a write in progress, so once this returns the sink is no longer being called. The two
// locks are taken one after the other, never nested.
void Log::removeSink(int id) {
  auto& list = sinkList();
  {
    std::lock_guard lock(list.mutex);
    std::erase_if(list.sinks, [id](const auto& entry) { return entry.first == id; });
  }
  auto& file = fileSink();
  std::lock_guard lock(file.mutex);
  if (file.id == id) {
    file.id = -1;
    file.path.clear();
  }
}

int Log::addFileSink(const std::filesystem::path& file, int keep, const std::vector<LogLine>& earlier,
                     std::string* error) {
  // Oldest first, so each rename lands on a name just freed.
  std::error_code ec;
  // With keep 3, .3 is deleted, .2 becomes .3, .1 becomes .2 and the file becomes .1. With keep 0
  // the old file is simply overwritten. Rename errors land in ec and don't stop the log from
  // opening.
  if (keep > 0) {
    std::filesystem::remove(numbered(file, keep), ec);
    for (int n = keep - 1; n >= 1; --n) {
      if (std::filesystem::exists(numbered(file, n), ec)) std::filesystem::rename(numbered(file, n), numbered(file, n + 1), ec);
    }
    if (std::filesystem::exists(file, ec)) std::filesystem::rename(file, numbered(file, 1), ec);
  }
  std::FILE* raw = std::fopen(file.c_str(), "w");
  if (!raw) {
    if (error) *error = "cannot write the log file " + file.string() + ": " + std::strerror(errno);
    return -1;
  }
  // std::function needs a copyable target, hence shared ownership: the file closes when the last
  // copy of the sink goes, normally in removeSink.
  std::shared_ptr<std::FILE> f(raw, [](std::FILE* p) { std::fclose(p); });
  for (const LogLine& line : earlier) writeStamped(f.get(), line);
  // Called under the sink list's lock, so lines from several threads never interleave.
  int id = addSink([f](const LogLine& line) { writeStamped(f.get(), line); });
  auto& state = fileSink();
  std::lock_guard lock(state.mutex);
  state.id = id;
  state.path = file;
  return id;
}

std::filesystem::path Log::filePath() {
  auto& state = fileSink();
  std::lock_guard lock(state.mutex);
  return state.path;
}

int Log::addStdoutSink() {
  return addSink([](const LogLine& line) {
    std::printf("[%s] %s\n", logLevelName(line.level), line.text.c_str());
    std::fflush(stdout);
  });
}

LogCapture::LogCapture() {
  // The sink captures this, which is why the class can't be copied and the destructor removes the
  // sink before the members go.
  sinkId_ = Log::addSink([this](const LogLine& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  });
}

LogCapture::~LogCapture() { Log::removeSink(sinkId_); }

std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

int LogCapture::count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& line : lines_) n += line.text == text ? 1 : 0;
  return n;
}

int LogCapture::count(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& line : lines_) n += (line.level == level && line.text == text) ? 1 : 0;
  return n;
}

void LogCapture::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace sr
