#pragma once
// Reading back the PNG files the game writes, for the window tests.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace window_test {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // top row first

  std::uint32_t pixel(int x, int y) const;
  // How many distinct colours it holds (a blank picture has one).
  int colourCount() const;
  // The share of pixels that differ between two pictures of the same size.
  double differenceFrom(const Picture& other) const;
};

std::optional<Picture> readPng(const std::filesystem::path& file);

}  // namespace window_test
