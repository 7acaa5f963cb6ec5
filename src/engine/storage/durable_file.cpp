#include "engine/storage/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace engine {
namespace {

// Records "<what> '<file>' failed: <reason>" from the current errno.
bool fail(std::string* error, std::string_view what, const std::filesystem::path& file) {
  // Saved first, because building the strings below may change errno.
  const int code = errno;
  if (error) {
    *error = std::string(what) + " '" + file.string() +
             "' failed: " + std::generic_category().message(code);
  }
  return false;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // no progress: give up rather than spin
      return false;
    }
    // A write may take fewer bytes than asked: with 10 bytes left and n = 4, the loop goes on with
    // the last 6.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Makes a finished rename inside `folder` survive a power cut.
bool syncFolder(const std::filesystem::path& folder, std::string* error) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(error, "opening folder", folder);
  if (::fsync(fd) != 0) {
    fail(error, "fsync of folder", folder);
    ::close(fd);
    return false;
  }
  ::close(fd);
  return true;
}

}  // namespace

std::filesystem::path durableTempPath(const std::filesystem::path& path) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  return temp;
}

bool writeFileDurably(const std::filesystem::path& path, std::string_view bytes,
                      std::string* error) {
  const std::filesystem::path temp = durableTempPath(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(error, "creating", temp);

  bool ok = true;
  if (!writeAll(fd, bytes)) {
    ok = fail(error, "writing", temp);
  } else if (::fsync(fd) != 0) {
    ok = fail(error, "fsync of", temp);
  }
  // close() may report a deferred write error (network file systems).
  if (::close(fd) != 0 && ok) ok = fail(error, "closing", temp);
  // Must follow the fsync: renamed earlier, the real name could point to incomplete data after a
  // power cut.
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = fail(error, "renaming onto", path);
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // A bare name such as "prefs.json" has no parent path, so the current folder is synced instead.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  return syncFolder(folder, error);
}

ReadStatus readFileBytes(const std::filesystem::path& path, std::string& bytes, std::string* error,
                         std::size_t maxBytes) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer. It changes nothing
  // for the regular files that are read below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return ReadStatus::Missing;
    fail(error, "opening", path);
    return ReadStatus::Failed;
  }
  auto refuse = [&](std::string why) {
    if (error) *error = "reading '" + path.string() + "' refused: " + why;
    ::close(fd);
    return ReadStatus::Failed;
  };
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    fail(error, "reading", path);
    ::close(fd);
    return ReadStatus::Failed;
  }
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    fail(error, "reading", path);
    ::close(fd);
    return ReadStatus::Failed;
  }
  // A pipe or a device (a link to /dev/zero) could block or never end.
  if (!S_ISREG(info.st_mode)) return refuse("not a regular file");
  const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return refuse(tooLarge);

  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(error, "reading", path);
      ::close(fd);
      return ReadStatus::Failed;
    }
    // The file may grow while it is read.
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) return refuse(tooLarge);
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadStatus::Ok;
}

}  // namespace engine
