/*
 * Backs the game's requests to the platform. A link must pass the scheme and line-break checks; it
 * is then recorded and handed to the installed opener, if there is one. spawnDesktopLinkOpener has
 * the signature such an opener needs and runs a child process for each link. The memory reading is
 * a separate function, and its result reaches AppServices only when a caller sets it there.
 */
#include "engine/app_services.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

#include "engine/log.h"

extern char** environ;

namespace engine {

namespace {
// The address's scheme ("https" in "https://..."), lowercased; empty when it
// has none. A scheme is as in RFC 3986: a letter, then letters, digits, + - .
std::string schemeOf(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  // The cast matters: isalpha is undefined for negative values, which a plain char can hold for
  // non-ASCII bytes.
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    scheme += static_cast<char>(std::tolower(c));
  }
  return scheme;
}
}  // namespace

double AppServices::targetFrameSeconds() const {
  // Replacing 0 and below here also keeps the division from hitting zero; a rate of 50 gives 0.02
  // s.
  int rate = targetFrameRate_ > 0 ? targetFrameRate_ : kDefaultFrameRate;
  return 1.0 / rate;
}

void AppServices::setOnline(bool online) {
  reachability_ = online ? NetworkReachability::ReachableViaLocalAreaNetwork
                         : NetworkReachability::NotReachable;
}

bool AppServices::openUrl(std::string_view url) {
  const std::string scheme = schemeOf(url);
  if (scheme.empty() || url.find_first_of("\r\n") != std::string_view::npos) {
    log::error("open link refused (not an address): '" + std::string(url) + "'");
    return false;
  }
  if (scheme != "http" && scheme != "https") {
    log::error("open link refused (only http and https addresses are opened): '" +
               std::string(url) + "'");
    return false;
  }
  // Recorded before the opener runs, so the list also holds links whose opener then failed.
  openedUrls_.emplace_back(url);
  log::info("open link: " + std::string(url));
  // Without an opener, true means only that the address was accepted.
  if (!opener_) return true;
  return opener_(std::string(url));
}

bool AppServices::showControls() {
  if (!controlsScreen_) {
    log::info("controls: this platform has no screen to change them");
    return false;
  }
  controlsScreen_();
  return true;
}

bool spawnDesktopLinkOpener(const std::string& url) {
  std::string program = "xdg-open";
  std::string argument = url;
  // argv takes writable pointers, hence the local string copies, which must live until the spawn
  // call returns.
  char* argv[] = {program.data(), argument.data(), nullptr};
  // The opener and the browser it starts write to their own output; none of
  // it belongs in the game's.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                     fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int result = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (result != 0) {
    log::error("could not start xdg-open: " + std::string(std::strerror(result)));
    return false;
  }
  // Reap it in the background so it leaves no zombie; xdg-open returns quickly.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

int machineMemoryMb() {
  constexpr long long kMb = 1024 * 1024;
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && pageSize > 0) {
    // Widened before multiplying so that a 32-bit long cannot overflow: 4194304 pages of 4096
    // bytes give 16384 MB.
    return static_cast<int>(std::min<long long>(static_cast<long long>(pages) * pageSize / kMb,
                                                std::numeric_limits<int>::max()));
  }
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long long kilobytes = 0;
  // Each pass reads a label and a number, then drops the rest of the line (the unit). The loop
  // ends at the first line that does not fit this form.
  while (meminfo >> key >> kilobytes) {
    if (key == "MemTotal:" && kilobytes > 0) return static_cast<int>(kilobytes / 1024);
    meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  log::warning("the machine's memory cannot be read; taken as 4096 MB");
  return 4096;
}

}  // namespace engine
