/*
 * Hands each log line to a process-wide list of sinks guarded by one mutex. The level helpers go
 * through write(), which builds the line once and calls the sinks in the order they were added.
 * LogCapture registers itself as such a sink and keeps copies under its own mutex, so they can be
 * read while other threads log.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <utility>

namespace sr {
namespace {

struct SinkList {
  std::mutex mutex;
  std::vector<std::pair<int, LogSink>> sinks;
  int nextId = 1;
};

// Built on first use, so logging from another file's static initialiser works whatever the
// initialisation order.
SinkList& sinkList() {
  static SinkList list;
  return list;
}

}  // namespace

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
  LogLine line{level, std::string(text)};
  auto& list = sinkList();
  // Held while the sinks run, so a sink must not log or add or remove sinks: the same thread can't
  // lock a std::mutex again.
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

void Log::removeSink(int id) {
  auto& list = sinkList();
  std::lock_guard lock(list.mutex);
  std::erase_if(list.sinks, [id](const auto& entry) { return entry.first == id; });
}

int Log::addStdoutSink() {
  return addSink([](const LogLine& line) {
    std::printf("[%s] %s\n", logLevelName(line.level), line.text.c_str());
    std::fflush(stdout);
  });
}

LogCapture::LogCapture() {
  sinkId_ = Log::addSink([this](const LogLine& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  });
}

// Removal takes the log's lock, so it waits for a running sink call; afterwards the log no longer
// reaches this object and its members can go.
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
