/*
 * Writes analytics records as JSON lines from a thread of its own. append() stamps a record and
 * puts it in a bounded queue; run() swaps the queue out, formats the batch and appends it to the
 * file, rolling the file over by size. The mutex guards the queue, flags and counters, while the
 * descriptor, file size and failure flag are used by the writer thread without it. Lines lost to a
 * full queue or a failed write are counted, and close() joins the thread after a last write.
 */
#include "services/analytics_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/log.h"

namespace services {
namespace {

// The system's reason for the last failed call (thread-safe, unlike strerror).
std::string errnoText() { return std::error_code(errno, std::generic_category()).message(); }

std::string isoTime(engine::DateClock::TimePoint time) {
  using namespace std::chrono;
  const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count();
  // Rounds towards minus infinity, so times before 1970 keep a positive millisecond part: -1 ms
  // gives second -1 and rest 999, where plain division would give 0 and -1.
  const std::time_t seconds =
      static_cast<std::time_t>(millis >= 0 ? millis / 1000 : (millis - 999) / 1000);
  const int rest = static_cast<int>(millis - static_cast<long long>(seconds) * 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, rest);
  return text;
}

}  // namespace

std::string_view toString(RecordKind kind) {
  switch (kind) {
    case RecordKind::Event:
      return "event";
    case RecordKind::UserProperty:
      return "user_property";
    case RecordKind::Progression:
      return "progression";
    case RecordKind::AdRevenue:
      return "ad_revenue";
  }
  return "event";
}

AnalyticsLog::AnalyticsLog(std::filesystem::path file, std::string session,
                           const engine::DateClock& clock)
    : file_(std::move(file)), session_(std::move(session)), clock_(clock) {
  thread_ = std::thread([this] { run(); });
}

AnalyticsLog::~AnalyticsLog() { close(); }

void AnalyticsLog::append(RecordKind kind, std::string name, AnalyticsParameters parameters) {
  const auto now = clock_.now();
  std::lock_guard lock(mutex_);
  if (closed_) return;
  ++appended_;
  // A dropped line also counts as handled, because flush() waits for handled_ to reach the
  // appended_ it saw and would otherwise wait for good.
  if (queue_.size() >= kMaxQueued) {
    ++dropped_;
    ++handled_;
    return;
  }
  queue_.push_back({kind, std::move(name), std::move(parameters), now});
  // The writer wakes on its own interval; a long queue wakes it early.
  if (queue_.size() == kEarlyWriteQueue) wake_.notify_one();
}

void AnalyticsLog::flush() {
  std::unique_lock lock(mutex_);
  if (closed_) return;  // close() wrote everything
  const std::uint64_t target = appended_;
  writeRequested_ = true;
  wake_.notify_one();
  written_.wait(lock, [&] { return handled_ >= target; });
}

void AnalyticsLog::requestWrite() {
  std::lock_guard lock(mutex_);
  writeRequested_ = true;
  wake_.notify_one();
}

void AnalyticsLog::close() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

std::uint64_t AnalyticsLog::droppedLines() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void AnalyticsLog::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, kWriteInterval, [this] {
      return stopping_ || writeRequested_ || queue_.size() >= kEarlyWriteQueue;
    });
    writeRequested_ = false;
    std::vector<Record> batch;
    batch.swap(queue_);
    // Read before the lock is released for the disk work: a close() during the write is seen in
    // the next round, which takes the records queued meanwhile.
    const bool stopping = stopping_;
    lock.unlock();

    const std::size_t lost = writeRecords(batch);

    lock.lock();
    dropped_ += lost;
    handled_ += batch.size();
    written_.notify_all();
    if (stopping && queue_.empty()) break;
  }
  lock.unlock();
  closeFile();
}

std::string AnalyticsLog::format(const Record& record) const {
  nlohmann::ordered_json line;
  line["kind"] = toString(record.kind);
  line["name"] = record.name;
  // ordered_json keeps its members in a vector, so adding "time" may move this one; the reference
  // must not be used after the loop.
  auto& parameters = line["parameters"] = nlohmann::ordered_json::object();
  for (const AnalyticsParameter& parameter : record.parameters) {
    if (const auto* text = std::get_if<std::string>(&parameter.value)) {
      parameters[parameter.name] = *text;
    } else {
      const double number = std::get<double>(parameter.value);
      parameters[parameter.name] = std::isfinite(number) ? nlohmann::ordered_json(number) : nullptr;
    }
  }
  line["time"] = isoTime(record.time);
  line["session"] = session_;
  // dump() escapes line breaks, so a record stays on one line. The replace handler puts U+FFFD for
  // invalid UTF-8, where the default would throw on the writer thread.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

bool AnalyticsLog::openFile() {
  if (fd_ >= 0) return true;
  fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  struct stat info {};
  fileBytes_ = ::fstat(fd_, &info) == 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
  return true;
}

void AnalyticsLog::closeFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::size_t AnalyticsLog::writeRecords(const std::vector<Record>& records) {
  if (records.empty()) return 0;
  if (!openFile()) {
    reportFailure(errnoText());
    return records.size();
  }
  std::string bytes;
  std::size_t pending = 0;  // lines in `bytes`
  std::size_t written = 0;
  for (const Record& record : records) {
    std::string line = format(record);
    // The second test keeps an empty file from being rolled over for one line that is too large by
    // itself. Lines gathered so far go to the old file first.
    if (fileBytes_ + bytes.size() + line.size() > kRotateBytes && fileBytes_ + bytes.size() > 0) {
      if (!writeBytes(bytes)) return records.size() - written;
      written += pending;
      bytes.clear();
      pending = 0;
      rotate();
      if (!openFile()) {
        reportFailure(errnoText());
        return records.size() - written;
      }
    }
    bytes += line;
    ++pending;
  }
  // Lines count as written once their block is in the file: of 10 records, with 4 written before a
  // roll-over and the second block failing, 6 are lost.
  if (!writeBytes(bytes)) return records.size() - written;
  if (failing_) {
    failing_ = false;
    engine::log::info("analytics: writing '" + file_.string() + "' again");
  }
  return 0;
}

void AnalyticsLog::rotate() {
  closeFile();
  std::filesystem::path older = file_;
  older += ".1";
  std::error_code ec;
  // The rename replaces an existing ".1", so one older file is kept. If it fails, writeRecords()
  // opens the same file again and goes on appending.
  std::filesystem::rename(file_, older, ec);
  if (ec) {
    engine::log::warning("analytics: '" + file_.string() + "' not rolled over: " + ec.message());
  }
}

bool AnalyticsLog::writeBytes(const std::string& bytes) {
  // write() may take part of the block, and the loop goes on from there. fileBytes_ grows after
  // the whole block, so until then it is the size that ftruncate() goes back to.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      reportFailure(n < 0 ? errnoText() : "nothing written");
      // No half line stays behind; the file is opened again for the next batch.
      if (done > 0 && ::ftruncate(fd_, static_cast<off_t>(fileBytes_)) != 0) {
        engine::log::warning("analytics: a partly written line stays in '" + file_.string() + "'");
      }
      closeFile();
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  fileBytes_ += bytes.size();
  return true;
}

void AnalyticsLog::reportFailure(const std::string& what) {
  // One error for each outage; a batch written in full clears the flag.
  if (failing_) return;
  failing_ = true;
  engine::log::error("analytics: cannot write '" + file_.string() + "' (" + what +
                     "); analytics lines are dropped until it can be written again");
}

}  // namespace services
