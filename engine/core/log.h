#pragma once
// One log line per event at one of three levels. The captured text is the
// caller's text alone; sinks may decorate what they print.
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);  // "info", "warning", "error"

struct LogLine {
  LogLevel level;
  std::string text;
};

using LogSink = std::function<void(const LogLine&)>;

// Process-wide log. Thread-safe: backend threads may log too.
class Log {
 public:
  static void info(std::string_view text);
  static void warning(std::string_view text);
  static void error(std::string_view text);
  static void write(LogLevel level, std::string_view text);

  // Sinks are called in order under a lock. Returns an id for removeSink.
  static int addSink(LogSink sink);
  static void removeSink(int id);
  // Prints "[info] TEXT" lines to stdout (the headless runner's format).
  static int addStdoutSink();
  // Keeps the log in `file` for a player to attach to a report: one
  // "YYYY-MM-DD HH:MM:SS [level] TEXT" line per event (local time), written
  // through at once so a crash loses nothing. The previous runs' files move
  // to FILE.1 (the newest) up to FILE.keep; older ones go. `earlier` lines
  // (logged before the file could be chosen) come first. The folder must
  // exist. Returns the sink id, or -1 with *error saying why.
  static int addFileSink(const std::filesystem::path& file, int keep, const std::vector<LogLine>& earlier,
                         std::string* error);
  // The file the last added file sink writes; empty when there is none.
  static std::filesystem::path filePath();
};

// A sink that keeps every line, for tests and scenario `expect log`.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const;
  // Lines with exactly this text (at this level when one is given).
  int count(std::string_view text) const;
  int count(LogLevel level, std::string_view text) const;
  bool contains(std::string_view text) const { return count(text) > 0; }
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  int sinkId_ = -1;
};

}  // namespace sr
