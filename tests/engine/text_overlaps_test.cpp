// Texts drawn over each other, by the estimated boxes of their glyphs.

#include "engine/text_overlaps.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/ui.h"

namespace engine {
namespace {

GameObject& rectObject(GameObject& parent, const char* name, Vec2 at, Vec2 size) {
  GameObject& object = parent.createChild(name);
  auto& rect = object.addComponent<RectTransform>();
  rect.anchoredPosition = at;
  rect.size = size;
  return object;
}

Text& label(GameObject& parent, const char* name, const char* text, Vec2 at, Vec2 size) {
  auto& t = rectObject(parent, name, at, size).addComponent<Text>();
  t.text = text;
  t.fontSize = 40;
  return t;
}

class TextOverlapsTest : public ::testing::Test {
 protected:
  TextOverlapsTest() {
    canvas = &e.createObject("Canvas");
    canvas->addComponent<Canvas>();
    canvas->addComponent<RectTransform>().size = kReferenceScreenSize;
  }
  std::size_t found(int width = 1280, int height = 720) {
    return findTextOverlaps(e, width, height).size();
  }
  Engine e;
  GameObject* canvas = nullptr;
};

TEST_F(TextOverlapsTest, GlyphsThatMeetAreFoundWideRectsAreNot) {
  label(*canvas, "Left", "GO", {-150, 0}, {600, 80});
  label(*canvas, "Right", "STOP", {150, 0}, {600, 80});
  EXPECT_EQ(found(), 0u) << "short words in wide rects";
  label(*canvas, "Long", "A long line of text that runs across both", {0, 10}, {1400, 80});
  for (const auto [width, height] : {std::pair{1280, 720}, std::pair{800, 600}}) {
    const auto overlaps = findTextOverlaps(e, width, height);
    ASSERT_EQ(overlaps.size(), 2u);
    EXPECT_EQ(overlaps[0].first, "Canvas/Left");
    EXPECT_EQ(overlaps[0].second, "Canvas/Long");
  }
}

TEST_F(TextOverlapsTest, APanelDrawnOverATextHidesItButNotItsOwnTexts) {
  label(*canvas, "Menu", "PLAY", {0, 0}, {400, 100});
  GameObject& popup = rectObject(*canvas, "Popup", {0, 0}, kReferenceScreenSize);
  auto& dimmer = popup.addComponent<Image>();
  dimmer.color = {0, 0, 0, 0.7f};
  label(popup, "Message", "PAUSED", {0, 0}, {400, 100});
  EXPECT_EQ(found(), 0u) << "the menu lies under the popup's dimmer";
  dimmer.color.a = 0.2f;  // a see-through panel hides nothing
  EXPECT_EQ(found(), 1u);
  popup.setActive(false);
  EXPECT_EQ(found(), 0u);
}

TEST(TextInkEstimate, WrapsAtTheRectAndCentres) {
  Engine e;
  GameObject& object = e.createObject("Label");
  auto& text = object.addComponent<Text>();
  text.fontSize = 20;
  text.text = "aaaa bbbb";  // 9 characters of 10 px at scale 1
  const auto oneLine = estimateTextInk(text, Rect{{0, 0}, {200, 100}}, 1);
  ASSERT_TRUE(oneLine);
  EXPECT_FLOAT_EQ(oneLine->size.x, 90);
  EXPECT_FLOAT_EQ(oneLine->size.y, 20);
  EXPECT_FLOAT_EQ(oneLine->center().x, 100);
  const auto twoLines = estimateTextInk(text, Rect{{0, 0}, {60, 100}}, 1);
  ASSERT_TRUE(twoLines);
  EXPECT_FLOAT_EQ(twoLines->size.x, 40);
  EXPECT_FLOAT_EQ(twoLines->size.y, 44);
  text.text = "";
  EXPECT_FALSE(estimateTextInk(text, Rect{{0, 0}, {60, 100}}, 1));
}

}  // namespace
}  // namespace engine
