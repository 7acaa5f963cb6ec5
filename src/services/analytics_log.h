#pragma once
// The analytics sinks' one file: every analytics event, user property,
// progression event and ad-revenue record becomes one JSON line appended to
// `analytics.jsonl` in the data folder:
//
//   {"kind":"event","name":"playbutton_","parameters":{"playbutton_":"clicked"},
//    "time":"2024-05-01T10:00:00.250Z","session":"3f9c0a7d51e2b846"}
//
// kind is "event", "user_property", "progression" or "ad_revenue"; time is the
// game's wall-clock date (UTC, milliseconds); session is the same for every
// line of one run. Text that is not UTF-8 is written with U+FFFD in its place.
//
// append() runs on the main thread and only moves the record into a queue
// under a short lock; a writer thread formats and writes the lines at least
// every kWriteInterval of wall-clock time, at flush(), and at the end. A
// write that fails (full disk, unwritable folder) is logged once, the lines
// are dropped, and the next batch tries again; nothing is fatal. Past
// kRotateBytes the file is renamed to `analytics.jsonl.1` (replacing an older
// one) and a new file is started.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "engine/date_clock.h"

namespace services {

inline constexpr const char* kAnalyticsFileName = "analytics.jsonl";

using ParameterValue = std::variant<std::string, double>;

struct AnalyticsParameter {
  std::string name;
  ParameterValue value;
};

using AnalyticsParameters = std::vector<AnalyticsParameter>;

enum class RecordKind { Event, UserProperty, Progression, AdRevenue };

std::string_view toString(RecordKind kind);

class AnalyticsLog {
 public:
  static constexpr std::chrono::milliseconds kWriteInterval{250};
  // Records waiting beyond this are dropped (and counted) rather than queued.
  static constexpr std::size_t kMaxQueued = 65536;
  // A queue this long wakes the writer before its interval is up.
  static constexpr std::size_t kEarlyWriteQueue = 4096;
  static constexpr std::uintmax_t kRotateBytes = std::uintmax_t{16} << 20;

  AnalyticsLog(std::filesystem::path file, std::string session, const engine::DateClock& clock);
  // Writes what is queued, then stops the writer.
  ~AnalyticsLog();
  AnalyticsLog(const AnalyticsLog&) = delete;
  AnalyticsLog& operator=(const AnalyticsLog&) = delete;

  // Main thread. Takes the time from the game's date clock.
  void append(RecordKind kind, std::string name, AnalyticsParameters parameters);

  // Blocks until everything appended so far is written (or dropped). For
  // quitting and tests; never in a frame.
  void flush();
  // Asks the writer to write now, without waiting (the app goes to the background).
  void requestWrite();
  // Writes what is left and stops the writer; later appends are ignored.
  void close();

  const std::filesystem::path& file() const { return file_; }
  const std::string& session() const { return session_; }
  // Lines lost to failed writes or a full queue.
  std::uint64_t droppedLines() const;

 private:
  struct Record {
    RecordKind kind;
    std::string name;
    AnalyticsParameters parameters;
    engine::DateClock::TimePoint time;
  };

  void run();
  std::string format(const Record& record) const;
  // Returns how many of `records` were lost.
  std::size_t writeRecords(const std::vector<Record>& records);
  bool writeBytes(const std::string& bytes);
  void rotate();
  bool openFile();
  void closeFile();
  void reportFailure(const std::string& what);

  std::filesystem::path file_;
  std::string session_;
  const engine::DateClock& clock_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::vector<Record> queue_;
  std::uint64_t appended_ = 0;  // records handed over so far
  std::uint64_t handled_ = 0;   // records written or dropped so far
  std::uint64_t dropped_ = 0;
  bool writeRequested_ = false;
  bool stopping_ = false;
  bool closed_ = false;

  // Writer thread only.
  int fd_ = -1;
  std::uintmax_t fileBytes_ = 0;
  bool failing_ = false;  // the last write failed; the failure was logged

  std::thread thread_;
};

}  // namespace services
