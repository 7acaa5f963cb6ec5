#pragma once
// Finds texts that a window would draw over each other: for every text on
// screen (its object and canvas shown, some characters to draw, not hidden
// under a panel drawn after it), the box its glyphs take when the reference
// screen is fitted into a window of the given size (uniformly scaled and
// centred), and every pair of those boxes that intersect. A text counts as
// hidden when a later-drawn image that is not one of its own ancestors
// covers its box with at least half opacity (a dimmer behind a popup, a
// loading screen, an ad).
//
// The glyph box comes from a measure, the window's font and text layout in
// the game (desktop/text_overlaps.h), so this layer needs no font.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace engine {

struct TextOverlap {
  std::string first, second;  // the texts' object paths, in drawing order
  float pixels = 0;           // the intersection's area in window pixels
};

// The box in window pixels that `text`'s glyphs take when its rect covers
// `rect` (window pixels) at `scale` window pixels per reference pixel; none
// when nothing is drawn.
using TextInkMeasure =
    std::function<std::optional<Rect>(const Text& text, const Rect& rect, float scale)>;

std::vector<TextOverlap> findTextOverlaps(const Engine& engine, int width, int height,
                                          const TextInkMeasure& measure);

}  // namespace engine
