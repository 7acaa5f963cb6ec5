#include "engine/app_services.h"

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
// scheme ":" with the scheme as in RFC 3986: a letter, then letters, digits, + - .
bool hasScheme(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    char c = url[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return false;
  }
  return true;
}
}  // namespace

double AppServices::targetFrameSeconds() const {
  int rate = targetFrameRate_ > 0 ? targetFrameRate_ : kDefaultFrameRate;
  return 1.0 / rate;
}

void AppServices::setOnline(bool online) {
  reachability_ = online ? NetworkReachability::ReachableViaLocalAreaNetwork
                         : NetworkReachability::NotReachable;
}

bool AppServices::openUrl(std::string_view url) {
  if (!hasScheme(url) || url.find_first_of("\r\n") != std::string_view::npos) {
    log::error("open link refused (not an address): '" + std::string(url) + "'");
    return false;
  }
  openedUrls_.emplace_back(url);
  log::info("open link: " + std::string(url));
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
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  int result = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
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
    return static_cast<int>(std::min<long long>(static_cast<long long>(pages) * pageSize / kMb,
                                                std::numeric_limits<int>::max()));
  }
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long long kilobytes = 0;
  while (meminfo >> key >> kilobytes) {
    if (key == "MemTotal:" && kilobytes > 0) return static_cast<int>(kilobytes / 1024);
    meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  log::warning("the machine's memory cannot be read; taken as 4096 MB");
  return 4096;
}

}  // namespace engine
