#pragma once
// A stand-in for the desktop's link opener: an `xdg-open` script first on
// PATH (for as long as the object lives) that writes its arguments, one a
// line, to a file, and prints a line to its standard output and error, which
// must not reach the game's.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace test_support {

inline constexpr const char* kOpenerNoise = "noise from the opener";

class FakeLinkOpener {
 public:
  explicit FakeLinkOpener(const std::filesystem::path& folder)
      : bin_(folder / "bin"), record_(folder / "opened.txt") {
    std::filesystem::create_directories(bin_);
    const std::filesystem::path script = bin_ / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "echo '" << kOpenerNoise << "'\n"
                          << "echo '" << kOpenerNoise << "' >&2\n"
                          << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                          << record_.string() << ".part'\n"
                          << "mv '" << record_.string() << ".part' '" << record_.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    if (path) oldPath_ = path;
    ::setenv("PATH", (bin_.string() + ":" + oldPath_.value_or("/usr/bin:/bin")).c_str(), 1);
  }
  ~FakeLinkOpener() {
    if (oldPath_) {
      ::setenv("PATH", oldPath_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }
  FakeLinkOpener(const FakeLinkOpener&) = delete;
  FakeLinkOpener& operator=(const FakeLinkOpener&) = delete;

  // The arguments of the opener's run, one a line; waits up to five seconds
  // for it, and is empty when it never ran.
  std::string arguments() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!std::filesystem::exists(record_) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream in(record_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool ran() const { return std::filesystem::exists(record_); }

 private:
  std::filesystem::path bin_;
  std::filesystem::path record_;
  std::optional<std::string> oldPath_;
};

}  // namespace test_support
