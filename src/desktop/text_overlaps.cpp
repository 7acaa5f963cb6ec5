#include "desktop/text_overlaps.h"

#include <algorithm>
#include <limits>

#include "desktop/reference_view.h"
#include "desktop/ui_text.h"
#include "engine/game_object.h"
#include "engine/ui.h"

namespace desktop {

namespace {

struct Box {
  float left, bottom, right, top;
  bool empty() const { return right <= left || top <= bottom; }
};

Box intersect(const Box& a, const Box& b) {
  return {std::max(a.left, b.left), std::max(a.bottom, b.bottom), std::min(a.right, b.right),
          std::min(a.top, b.top)};
}

bool covers(const Box& outer, const Box& inner) {
  return outer.left <= inner.left && outer.bottom <= inner.bottom && outer.right >= inner.right &&
         outer.top >= inner.top;
}

Box pixelBox(const engine::Rect& rect, const ReferenceView& view) {
  const engine::Vec2 min = view.toPixels(rect.min);
  const engine::Vec2 max = view.toPixels(rect.max());
  return {min.x, min.y, max.x, max.y};
}

bool isAncestor(const engine::GameObject& maybe, const engine::GameObject& of) {
  for (const engine::GameObject* at = &of; at; at = at->parent()) {
    if (at == &maybe) return true;
  }
  return false;
}

struct Placed {
  const engine::Text* text;
  Box ink;
};

}  // namespace

std::vector<TextOverlap> findTextOverlaps(const engine::Engine& engine, const Font& font, int width,
                                          int height) {
  const ReferenceView view = ReferenceView::fit(width, height);
  const std::vector<engine::Graphic*> order = engine::graphicsInDrawOrder(engine);
  std::vector<Placed> placed;
  TextLayout layout;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto* text = dynamic_cast<const engine::Text*>(order[i]);
    if (!text || text->text.empty() || text->color.a <= 0.05f) continue;
    const auto* rect = text->gameObject().getComponent<engine::RectTransform>();
    if (!rect) continue;
    const Box box = pixelBox(rect->screenRect(), view);
    layoutText(font, decodeUtf8(text->text), text->fontSize * view.scale, box.right - box.left,
               {(box.left + box.right) / 2, (box.bottom + box.top) / 2}, layout);
    Box ink{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
            std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (const PlacedGlyph& g : layout.glyphs) {
      ink = {std::min(ink.left, g.left), std::min(ink.bottom, g.bottom),
             std::max(ink.right, g.right), std::max(ink.top, g.top)};
    }
    if (layout.glyphs.empty() || ink.empty()) continue;
    bool hidden = false;
    for (std::size_t j = i + 1; j < order.size() && !hidden; ++j) {
      const auto* image = dynamic_cast<const engine::Image*>(order[j]);
      if (!image || image->color.a < 0.5f) continue;
      if (isAncestor(image->gameObject(), text->gameObject())) continue;
      const auto* cover = image->gameObject().getComponent<engine::RectTransform>();
      hidden = cover && covers(pixelBox(cover->screenRect(), view), ink);
    }
    if (!hidden) placed.push_back({text, ink});
  }
  std::vector<TextOverlap> overlaps;
  for (std::size_t a = 0; a < placed.size(); ++a) {
    for (std::size_t b = a + 1; b < placed.size(); ++b) {
      const Box both = intersect(placed[a].ink, placed[b].ink);
      if (both.empty()) continue;
      overlaps.push_back({placed[a].text->gameObject().path(), placed[b].text->gameObject().path(),
                          (both.right - both.left) * (both.top - both.bottom)});
    }
  }
  return overlaps;
}

}  // namespace desktop
