#pragma once
// Shared by the fuzz targets: a quiet log and a scratch folder for readers
// that take a file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/log.h"

namespace fuzz {

// Log lines are the readers' normal answer to bad input; printing each one
// would slow the fuzzer down to a crawl. Call once, before the first input.
inline void quietLog() {
  engine::setLogSink([](engine::LogLevel, std::string_view) {});
}

// A folder of this process's own, in memory when /dev/shm is there; it goes
// when the process exits. One per process.
inline std::filesystem::path scratchFolder(std::string_view target) {
  struct Scratch {
    std::filesystem::path folder;
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  };
  const std::filesystem::path shm = "/dev/shm";
  std::error_code ec;
  const std::filesystem::path base =
      std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
  static Scratch scratch{
      base / ("offroad-fuzz-" + std::string(target) + "-" + std::to_string(::getpid()))};
  std::filesystem::remove_all(scratch.folder, ec);
  std::filesystem::create_directories(scratch.folder);
  return scratch.folder;
}

// Replaces `file` with the input's bytes (a plain write: the fuzzer needs
// speed, not durability).
inline void writeInput(const std::filesystem::path& file, const std::uint8_t* data,
                       std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A broken promise of the code under test: the fuzzer reports it as a crash.
inline void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
