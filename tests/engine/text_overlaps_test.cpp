// Texts drawn over each other, by the estimated boxes of their glyphs.

#include "engine/text_overlaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace engine {
namespace {

// Every character half an em wide, wrapped greedily at spaces to the rect's
// width, the lines 1.2 em apart and centred in the rect.
std::optional<Rect> estimateTextInk(const Text& text, const Rect& rect, float scale) {
  // At font size 20 and scale 1 an em is 20 px and each character, a space included, advances 10
  // px.
  const float em = text.fontSize * scale;
  const float advance = em * 0.5f;
  // Leaving on empty text also ensures that lines gets at least one entry below, which the
  // dereferenced max_element needs.
  if (em <= 0 || text.text.empty()) return std::nullopt;
  // Greedy wrapping at spaces to the rect's width; '\n' breaks a line.
  std::vector<float> lines;
  std::istringstream paragraphs(text.text);
  for (std::string paragraph; std::getline(paragraphs, paragraph);) {
    float line = 0;
    std::istringstream words(paragraph);
    for (std::string word; words >> word;) {
      const float w = static_cast<float>(word.size()) * advance;
      // The space is counted only between two words of a line: "aaaa bbbb" at 10 px a character
      // gives 40 + 10 + 40 = 90.
      const float withSpace = line > 0 ? line + advance + w : w;
      // A word wider than the rect stays whole. The line > 0 test stops it from pushing an empty
      // line first when it opens the line.
      if (line > 0 && withSpace > rect.size.x) {
        lines.push_back(line);
        line = w;
      } else {
        line = withSpace;
      }
    }
    // Stores the last line of the paragraph. A blank paragraph stores a width of 0, so it still
    // adds to the height.
    lines.push_back(line);
  }
  const float widest = *std::max_element(lines.begin(), lines.end());
  // Text made only of spaces or line breaks has lines but no ink.
  if (widest <= 0) return std::nullopt;
  // The last line counts one em and each line before it 1.2: two lines at 20 px give 20 * 2.2 =
  // 44.
  const float height = em * (1.2f * static_cast<float>(lines.size() - 1) + 1);
  const Vec2 centre = rect.center();
  return Rect{{centre.x - widest / 2, centre.y - height / 2}, {widest, height}};
}

GameObject& rectObject(GameObject& parent, const char* name, Vec2 at, Vec2 size) {
  GameObject& object = parent.createChild(name);
  auto& rect = object.addComponent<RectTransform>();
  rect.anchoredPosition = at;
  rect.size = size;
  return object;
}

// The fixed font size of 40 makes each character 20 canvas units wide under the estimate, so "GO"
// is 40 wide and "STOP" 80.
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
  // Passes estimateTextInk as the measure, so the counts follow from the half-em rule and not from
  // a real font.
  std::size_t found(int width = 1280, int height = 720) {
    return findTextOverlaps(e, width, height, estimateTextInk).size();
  }
  Engine e;
  GameObject* canvas = nullptr;
};

TEST_F(TextOverlapsTest, GlyphsThatMeetAreFoundWideRectsAreNot) {
  // The rects are 600 wide with centres 300 apart, so they overlap by 300, but the words reach
  // only 20 and 40 from their centres.
  label(*canvas, "Left", "GO", {-150, 0}, {600, 80});
  label(*canvas, "Right", "STOP", {150, 0}, {600, 80});
  EXPECT_EQ(found(), 0u) << "short words in wide rects";
  // 41 characters of 20 units make 820, which fits in 1400 on one line and crosses both words.
  // Lying 10 off their height, it still meets them, as a line is 40 high.
  label(*canvas, "Long", "A long line of text that runs across both", {0, 10}, {1400, 80});
  // A wide and a 4:3 screen give the same two pairs. The names are object paths, with the text
  // created earlier as first.
  for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 600}}) {
    const auto overlaps = findTextOverlaps(e, width, height, estimateTextInk);
    ASSERT_EQ(overlaps.size(), 2u);
    EXPECT_EQ(overlaps[0].first, "Canvas/Left");
    EXPECT_EQ(overlaps[0].second, "Canvas/Long");
  }
}

TEST_F(TextOverlapsTest, APanelDrawnOverATextHidesItButNotItsOwnTexts) {
  label(*canvas, "Menu", "PLAY", {0, 0}, {400, 100});
  // Created after Menu, so it is drawn over it. Its Message is a child and comes after the dimmer,
  // which therefore does not hide it.
  GameObject& popup = rectObject(*canvas, "Popup", {0, 0}, kReferenceScreenSize);
  auto& dimmer = popup.addComponent<Image>();
  dimmer.color = {0, 0, 0, 0.7f};
  label(popup, "Message", "PAUSED", {0, 0}, {400, 100});
  EXPECT_EQ(found(), 0u) << "the menu lies under the popup's dimmer";
  // With the menu no longer hidden, "PLAY" and "PAUSED" share one centre and count as one pair.
  dimmer.color.a = 0.2f;  // a see-through panel hides nothing
  EXPECT_EQ(found(), 1u);
  popup.setActive(false);
  EXPECT_EQ(found(), 0u);
}

TEST(TextInkEstimate, TheTestsMeasureWrapsAtTheRectAndCentres) {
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
  // 90 no longer fits in 60, so the second word wraps: two lines of 40, and 20 * 1.2 + 20 = 44
  // high.
  const auto twoLines = estimateTextInk(text, Rect{{0, 0}, {60, 100}}, 1);
  ASSERT_TRUE(twoLines);
  EXPECT_FLOAT_EQ(twoLines->size.x, 40);
  EXPECT_FLOAT_EQ(twoLines->size.y, 44);
  text.text = "";
  EXPECT_FALSE(estimateTextInk(text, Rect{{0, 0}, {60, 100}}, 1));
}

}  // namespace
}  // namespace engine
