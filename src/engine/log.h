#pragma once
// The game's log: three levels, one line per message, to standard error.
// Tests swap the sink to capture lines (see LogCapture).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view toString(LogLevel level);

namespace log {
void info(std::string_view message);
void warning(std::string_view message);
void error(std::string_view message);
void write(LogLevel level, std::string_view message);
}  // namespace log

using LogSink = std::function<void(LogLevel, std::string_view)>;

// Replaces the sink for all threads; returns the previous one. An empty sink
// restores the default (standard error).
LogSink setLogSink(LogSink sink);

// Collects every line logged while it is alive (from any thread), and restores
// the previous sink when it goes away.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> lines() const;
  // True when some line at `level` contains `fragment`.
  bool contains(std::string_view fragment, LogLevel level) const;
  bool contains(std::string_view fragment) const;
  int count(std::string_view fragment) const;
  void clear();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  LogSink previous_;
};

}  // namespace engine
