/*
 * Sends each message to one process-wide sink, or to standard error when none is set. A single
 * mutex guards both replacing the sink and calling it, so messages reach it one at a time.
 * LogCapture swaps in a sink that stores lines under a second lock and puts the old one back at
 * the end, so nested captures must end in reverse order.
 */
#include "engine/log.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace engine {
namespace {

std::mutex& sinkMutex() {
  // A function-local static is created on first use, so logging also works during the start-up of
  // other globals.
  static std::mutex m;
  return m;
}

LogSink& currentSink() {
  static LogSink sink;
  return sink;
}

void writeToStderr(LogLevel level, std::string_view message) {
  std::string line;
  // The longest level name has 7 letters; with ": " and the newline that makes 10.
  line.reserve(message.size() + 10);
  line.append(toString(level)).append(": ").append(message).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

std::string_view toString(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

namespace log {
void write(LogLevel level, std::string_view message) {
  // The lock is held while the sink runs and is not recursive, so a sink must not log or call
  // setLogSink() itself.
  std::lock_guard lock(sinkMutex());
  if (currentSink()) {
    currentSink()(level, message);
  } else {
    writeToStderr(level, message);
  }
}
void info(std::string_view message) { write(LogLevel::Info, message); }
void warning(std::string_view message) { write(LogLevel::Warning, message); }
void error(std::string_view message) { write(LogLevel::Error, message); }
}  // namespace log

LogSink setLogSink(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  LogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

struct LogCapture::Shared {
  mutable std::mutex mutex;
  std::vector<Line> lines;
};

LogCapture::LogCapture() : shared_(std::make_shared<Shared>()) {
  // The sink holds its own reference to the shared lines, so they live as long as any copy of it
  // does.
  previous_ = setLogSink([shared = shared_](LogLevel level, std::string_view text) {
    std::lock_guard lock(shared->mutex);
    shared->lines.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

// Returns a copy, so the caller can walk it while other threads go on logging.
std::vector<LogCapture::Line> LogCapture::lines() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->lines;
}

bool LogCapture::contains(std::string_view fragment, LogLevel level) const {
  std::lock_guard lock(shared_->mutex);
  for (const auto& line : shared_->lines) {
    if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

// Takes no lock here because count() takes it.
bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

// Counts matching lines, not occurrences: a line holding the fragment twice adds one.
int LogCapture::count(std::string_view fragment) const {
  std::lock_guard lock(shared_->mutex);
  int n = 0;
  for (const auto& line : shared_->lines) {
    if (line.text.find(fragment) != std::string::npos) ++n;
  }
  return n;
}

void LogCapture::clear() {
  std::lock_guard lock(shared_->mutex);
  shared_->lines.clear();
}

}  // namespace engine
