// Texts drawn over each other: found by the boxes their glyphs take, not by
// their rects, and not when a panel drawn later hides one of them.

#include "desktop/text_overlaps.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "desktop/font.h"
#include "desktop/ui_renderer.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace desktop {
namespace {

engine::GameObject& rectObject(engine::GameObject& parent, const char* name, engine::Vec2 at,
                               engine::Vec2 size) {
  engine::GameObject& object = parent.createChild(name);
  auto& rect = object.addComponent<engine::RectTransform>();
  rect.anchoredPosition = at;
  rect.size = size;
  return object;
}

engine::Text& label(engine::GameObject& parent, const char* name, const char* text,
                    engine::Vec2 at, engine::Vec2 size) {
  auto& t = rectObject(parent, name, at, size).addComponent<engine::Text>();
  t.text = text;
  t.fontSize = 40;
  return t;
}

class TextOverlaps : public ::testing::Test {
 protected:
  TextOverlaps() {
    std::string error;
    loaded = font.load(findFont(std::filesystem::path(OFFROAD_SOURCE_DIR) / "assets"), &error);
    canvas = &e.createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    canvas->addComponent<engine::RectTransform>().size = engine::kReferenceScreenSize;
  }
  std::size_t found() { return findTextOverlaps(e, font, 1280, 720).size(); }

  engine::Engine e;
  Font font;
  bool loaded = false;
  engine::GameObject* canvas = nullptr;
};

TEST_F(TextOverlaps, GlyphsThatMeetAreFoundWideRectsAreNot) {
  ASSERT_TRUE(loaded);
  // Two short words in wide rects that intersect: their glyphs stay apart.
  label(*canvas, "Left", "GO", {-150, 0}, {600, 80});
  label(*canvas, "Right", "STOP", {150, 0}, {600, 80});
  EXPECT_EQ(found(), 0u);
  // A long line under them runs into both.
  label(*canvas, "Long", "A long line of text that runs across both", {0, 10}, {1400, 80});
  const auto overlaps = findTextOverlaps(e, font, 800, 600);
  ASSERT_EQ(overlaps.size(), 2u);
  EXPECT_EQ(overlaps[0].first, "Canvas/Left");
  EXPECT_EQ(overlaps[0].second, "Canvas/Long");
  EXPECT_GT(overlaps[0].pixels, 0);
}

TEST_F(TextOverlaps, APanelDrawnOverATextHidesItButNotItsOwnTexts) {
  ASSERT_TRUE(loaded);
  label(*canvas, "Menu", "PLAY", {0, 0}, {400, 100});
  engine::GameObject& popup = rectObject(*canvas, "Popup", {0, 0}, engine::kReferenceScreenSize);
  auto& dimmer = popup.addComponent<engine::Image>();
  dimmer.color = {0, 0, 0, 0.7f};
  label(popup, "Message", "PAUSED", {0, 0}, {400, 100});
  EXPECT_EQ(found(), 0u) << "the menu lies under the popup's dimmer";
  dimmer.color.a = 0.2f;  // a see-through panel hides nothing
  EXPECT_EQ(found(), 1u);
  popup.setActive(false);
  EXPECT_EQ(found(), 0u);
}

}  // namespace
}  // namespace desktop
