/*
 * Reduces each visible text to one box in window pixels, then compares the boxes pairwise. The
 * reference screen is first fitted into the window, and that view converts the rects of texts and
 * images alike, so they can be compared with measured ink. Walking the graphics in drawing order
 * lets a text be tested against later images only, and leaves the surviving boxes in that order
 * for the result.
 */
#include "engine/text_overlaps.h"

#include <algorithm>

#include "engine/game_object.h"

namespace engine {

namespace {

bool covers(const Rect& outer, const Rect& inner) {
  return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y &&
         outer.max().x >= inner.max().x && outer.max().y >= inner.max().y;
}

std::optional<Rect> intersect(const Rect& a, const Rect& b) {
  const Vec2 min{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)};
  const Vec2 max{std::min(a.max().x, b.max().x), std::min(a.max().y, b.max().y)};
  // Boxes that merely touch do not overlap: one ending at x = 100 and one starting there give
  // none.
  if (max.x <= min.x || max.y <= min.y) return std::nullopt;
  return Rect{min, max - min};
}

// An object counts as its own ancestor, so an Image on the text's own object never hides it.
bool isAncestor(const GameObject& maybe, const GameObject& of) {
  for (const GameObject* at = &of; at; at = at->parent()) {
    if (at == &maybe) return true;
  }
  return false;
}

struct View {
  float scale, offsetX, offsetY;
  Rect toPixels(const Rect& r) const {
    return {{offsetX + r.min.x * scale, offsetY + r.min.y * scale}, r.size * scale};
  }
};

// A 1280x1024 window gives scale min(0.667, 0.948) = 0.667, so the picture is 720 high and offsetY
// is (1024 - 720) / 2 = 152. Sizes below 1 count as 1, which keeps the scale positive.
View fit(int width, int height) {
  const float w = static_cast<float>(std::max(width, 1));
  const float h = static_cast<float>(std::max(height, 1));
  const float scale = std::min(w / kReferenceScreenSize.x, h / kReferenceScreenSize.y);
  return {scale, (w - kReferenceScreenSize.x * scale) / 2,
          (h - kReferenceScreenSize.y * scale) / 2};
}

}  // namespace

std::vector<TextOverlap> findTextOverlaps(const Engine& engine, int width, int height,
                                          const TextInkMeasure& measure) {
  const View view = fit(width, height);
  const std::vector<Graphic*> order = graphicsInDrawOrder(engine);
  struct Placed {
    const Text* text;
    Rect ink;
  };
  std::vector<Placed> placed;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto* text = dynamic_cast<const Text*>(order[i]);
    if (!text || text->text.empty() || text->color.a <= 0.05f) continue;
    const auto* rect = text->gameObject().getComponent<RectTransform>();
    if (!rect) continue;
    const std::optional<Rect> ink = measure(*text, view.toPixels(rect->screenRect()), view.scale);
    if (!ink) continue;
    bool hidden = false;
    // One image must cover the whole ink box; two that each cover half leave the text visible.
    for (std::size_t j = i + 1; j < order.size() && !hidden; ++j) {
      const auto* image = dynamic_cast<const Image*>(order[j]);
      if (!image || image->color.a < 0.5f) continue;
      if (isAncestor(image->gameObject(), text->gameObject())) continue;
      const auto* cover = image->gameObject().getComponent<RectTransform>();
      hidden = cover && covers(view.toPixels(cover->screenRect()), *ink);
    }
    if (!hidden) placed.push_back({text, *ink});
  }
  std::vector<TextOverlap> overlaps;
  for (std::size_t a = 0; a < placed.size(); ++a) {
    // Starting after a reports each pair once, with the text drawn earlier first.
    for (std::size_t b = a + 1; b < placed.size(); ++b) {
      const std::optional<Rect> both = intersect(placed[a].ink, placed[b].ink);
      if (!both) continue;
      overlaps.push_back({placed[a].text->gameObject().path(), placed[b].text->gameObject().path(),
                          both->size.x * both->size.y});
    }
  }
  return overlaps;
}

}  // namespace engine
