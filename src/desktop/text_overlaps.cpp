/*
 * Boxes a text's ink by laying it out at the UI renderer's kind of scale and joining its glyph
 * quads, with no result when there are no glyphs or the box has no area.
 */
#include "desktop/text_overlaps.h"

#include <algorithm>
#include <limits>

#include "desktop/ui_text.h"

namespace desktop {

// The returned measure keeps a reference to `font`, so the font must outlive it.
engine::TextInkMeasure fontTextInk(const Font& font) {
  return [&font](const engine::Text& text, const engine::Rect& rect,
                 float scale) -> std::optional<engine::Rect> {
    TextLayout layout;
    layoutText(font, decodeUtf8(text.text), text.fontSize * scale, rect.size.x, rect.center(),
               layout);
    if (layout.glyphs.empty()) return std::nullopt;
    engine::Vec2 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    engine::Vec2 max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (const PlacedGlyph& g : layout.glyphs) {
      min = {std::min(min.x, g.left), std::min(min.y, g.bottom)};
      max = {std::max(max.x, g.right), std::max(max.y, g.top)};
    }
    if (max.x <= min.x || max.y <= min.y) return std::nullopt;
    return engine::Rect{min, max - min};
  };
}

}  // namespace desktop
