#pragma once
// Texts drawn over each other (engine/text_overlaps.h), measured with the
// window's own font and text layout.

#include <vector>

#include "desktop/font.h"
#include "engine/text_overlaps.h"

namespace desktop {

using TextOverlap = engine::TextOverlap;

// The glyph box of a text laid out with `font`, as the UI renderer draws it.
engine::TextInkMeasure fontTextInk(const Font& font);

inline std::vector<engine::TextOverlap> findTextOverlaps(const engine::Engine& engine,
                                                         const Font& font, int width, int height) {
  return engine::findTextOverlaps(engine, width, height, fontTextInk(font));
}

}  // namespace desktop
