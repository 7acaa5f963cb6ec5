/*
 * Reads PNG files into RGBA bytes and compares the results through pixel(), which packs a pixel's
 * four bytes into one number so that one comparison covers each channel.
 */
#include "desktop/window/picture.h"

#include <set>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace window_test {

std::uint32_t Picture::pixel(int x, int y) const {
  // Widened before multiplying, so the index is not held to int's range; at width 10, pixel (3, 2)
  // starts at byte 92.
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
  return static_cast<std::uint32_t>(rgba[at]) << 24 |
         static_cast<std::uint32_t>(rgba[at + 1]) << 16 |
         static_cast<std::uint32_t>(rgba[at + 2]) << 8 | rgba[at + 3];
}

int Picture::colourCount() const {
  std::set<std::uint32_t> colours;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) colours.insert(pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

double Picture::differenceFrom(const Picture& other) const {
  // Pictures of unequal or no size count as wholly different, which also keeps a zero area out of
  // the division.
  if (other.width != width || other.height != height || width * height == 0) return 1;
  long differing = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) differing += pixel(x, y) != other.pixel(x, y);
  }
  return static_cast<double>(differing) / (static_cast<double>(width) * height);
}

std::optional<Picture> readPng(const std::filesystem::path& file) {
  int width = 0, height = 0, channels = 0;
  // Asking for 4 channels keeps the size copied below right for files without alpha too.
  unsigned char* data = stbi_load(file.c_str(), &width, &height, &channels, 4);
  if (!data) return std::nullopt;
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgba.assign(data, data + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(data);
  return picture;
}

}  // namespace window_test
