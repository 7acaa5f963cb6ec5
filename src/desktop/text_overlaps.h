#pragma once
// Finds texts that a window would draw over each other: for every text on
// screen (its object and canvas shown, some characters to draw, not hidden
// under a panel drawn after it), the box its glyphs take when the reference
// screen is fitted into a window of the given size, and every pair of those
// boxes that intersect. A text counts as hidden when a later-drawn image
// that is not one of its own ancestors covers its box with at least half
// opacity (a dimmer behind a popup, a loading screen, an ad).

#include <string>
#include <vector>

#include "desktop/font.h"
#include "engine/engine.h"

namespace desktop {

struct TextOverlap {
  std::string first, second;  // the texts' object paths, in drawing order
  float pixels = 0;           // the intersection's area in window pixels
};

std::vector<TextOverlap> findTextOverlaps(const engine::Engine& engine, const Font& font, int width,
                                          int height);

}  // namespace desktop
