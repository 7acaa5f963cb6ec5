#pragma once
// Helpers for tests that run the services with an engine: frames until a
// worker's result has reached the main thread, and the analytics file's lines.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"

namespace services::test {

// Runs frames (1/60 s each) until `done` holds; gives up after `wallLimit` of
// real time, so that a broken test fails instead of hanging. Returns done().
inline bool tickUntil(engine::Engine& engine, const std::function<bool()>& done,
                      std::chrono::milliseconds wallLimit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + wallLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    engine.tick(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Waits (without frames) until `done` holds or `wallLimit` passes.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds wallLimit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + wallLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Every line of a JSON-lines file, parsed; a line that is not JSON becomes a
// string holding the raw line, so that a check on its fields fails.
inline std::vector<nlohmann::json> readJsonLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    auto json = nlohmann::json::parse(line, nullptr, false);
    lines.push_back(json.is_discarded() ? nlohmann::json(line) : std::move(json));
  }
  return lines;
}

inline std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace services::test
