/*
 * Finds a layer's number by comparing the name, case and all, with a constant table built from the
 * header's layer constants.
 */
#include "drawline/drawline_layers.h"

#include <array>
#include <utility>

namespace drawline {

int NameToLayer(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, int>, 5> kNames{{
      {"Default", kDefaultLayer},
      {"Player", kPlayerLayer},
      {"Line", kLineLayer},
      {"DontDrawLine", kDontDrawLineLayer},
      {"Hazard", kHazardLayer},
  }};
  for (const auto& [known, layer] : kNames) {
    if (known == name) return layer;
  }
  // Check for this before calling maskOf: shifting by -1 is undefined.
  return -1;
}

}  // namespace drawline
