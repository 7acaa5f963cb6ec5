// The UI renderer drawing into an offscreen framebuffer of a hidden window,
// read back pixel by pixel: where rects land, what covers what, how texts are
// laid out and how controls look in their states; plus the font, layout and
// screenshot pieces on their own.

#include "desktop/ui_renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/font.h"
#include "desktop/reference_view.h"
#include "desktop/ui_text.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/temp_folder.h"
#include "engine/ui.h"
#include "engine/ui_lines.h"
#include "desktop/window/gl_context.h"
#include "desktop/window/picture.h"

namespace {

using desktop::PointerLook;
using engine::Button;
using engine::Canvas;
using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::Image;
using engine::InputField;
using engine::LogCapture;
using engine::LogLevel;
using engine::RectTransform;
using engine::Slider;
using engine::Text;
using engine::Toggle;
using engine::Vec2;
using window_test::Frame;
using window_test::Rgba;

// Opaque black, which render() clears to by default. Tests that count isNot(kBackground) therefore
// count every pixel a draw changed, including the faint edge pixels of glyphs.
constexpr Rgba kBackground{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
// The middle of the 1920x1080 reference screen. Pointer positions are in reference units from the
// bottom-left corner, while rect positions are offsets from the parent's centre. A control at {0,
// 0} therefore lies under a pointer at {960, 540}.
constexpr Vec2 kCentre{960, 540};

// Gives whichever font findFont picks for this checkout, so glyph shapes can differ between
// machines. The text tests check ink with margins and relations instead of exact glyph pixels.
std::filesystem::path gameFont() {
  return desktop::findFont(std::filesystem::path(OFFROAD_SOURCE_DIR) / "assets");
}

// --- Building UI ---

GameObject& makeCanvas(Engine& engine, int sortingOrder = 0) {
  // The canvas object gets no RectTransform here, yet its children are still placed around the
  // middle of the screen: a child at {0, 0} with half scale lands around pixel (480, 270).
  GameObject& object = engine.createObject("Canvas");
  object.addComponent<Canvas>().sortingOrder = sortingOrder;
  return object;
}

// Position is the offset of the child's centre from its parent's centre and size is the full width
// and height, both in reference units. At the usual 960x540 frame one pixel is two of these units.
GameObject& makeChild(GameObject& parent, Vec2 position, Vec2 size, std::string name = "Child") {
  GameObject& object = parent.createChild(std::move(name));
  auto& rect = object.addComponent<RectTransform>();
  rect.anchoredPosition = position;
  rect.size = size;
  return object;
}

// Returns the component and not its object, so tests can change the image after building it and
// reach the object through gameObject(). The object name "Image" matters: the warning test looks
// for the path "Canvas/Image" in the log.
Image& addImage(GameObject& parent, Vec2 position, Vec2 size, Color color) {
  Image& image = makeChild(parent, position, size, "Image").addComponent<Image>();
  image.color = color;
  return image;
}

// The label gets an object of its own below the parent, so it is drawn over the parent's image.
// Since the component is returned by reference, a test can change the text and render again with
// the same object.
Text& addText(GameObject& parent, Vec2 position, Vec2 size, std::string text, float fontSize,
              Color color = Color::white()) {
  Text& label = makeChild(parent, position, size, "Text").addComponent<Text>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.color = color;
  label.raycastTarget = false;
  return label;
}

// --- Reading frames ---

// Pixels, right and top edges not included.
struct Box {
  // The initializer order is left, bottom, right, top with y growing upwards. {430, 245, 530, 295}
  // holds columns 430 to 529 and rows 245 to 294, which is 100 x 50 pixels.
  int left = 0, bottom = 0, right = 0, top = 0;
  bool empty() const { return right <= left || top <= bottom; }
  // The empty check comes first because a box inverted on both axes would otherwise give a
  // positive product: {960, 540, 0, 0} would count as 960 * 540 pixels instead of none.
  int area() const { return empty() ? 0 : (right - left) * (top - bottom); }
  // Width and height do not check for inverted boxes and can be negative, so they only make sense
  // once empty() is ruled out or the box came from boundsWhere.
  int width() const { return right - left; }
  int height() const { return top - bottom; }
  friend bool operator==(const Box&, const Box&) = default;
};

// GoogleTest finds this by argument lookup and uses it in failure messages. It prints the column
// range before the row range, which is not the order of the fields in an initializer.
void PrintTo(const Box& box, std::ostream* os) {
  *os << "[" << box.left << ", " << box.right << ") x [" << box.bottom << ", " << box.top << ")";
}

using PixelTest = std::function<bool(Rgba)>;

// Compares all four channels exactly, so a blended or partly covered edge pixel does not count as
// the colour. The colour is captured by value, which lets the returned test outlive the argument.
PixelTest is(Rgba colour) {
  return [colour](Rgba c) { return c == colour; };
}
PixelTest isNot(Rgba colour) {
  return [colour](Rgba c) { return c != colour; };
}

Box whole(const Frame& frame) { return {0, 0, frame.width, frame.height}; }

// The region is clamped to the frame first, so a box reaching past an edge is allowed and only its
// visible pixels count. An empty region gives 0.
int countWhere(const Frame& frame, const PixelTest& test, Box region) {
  int count = 0;
  for (int y = std::max(region.bottom, 0); y < std::min(region.top, frame.height); ++y) {
    for (int x = std::max(region.left, 0); x < std::min(region.right, frame.width); ++x) {
      count += test(frame.at(x, y));
    }
  }
  return count;
}
int countWhere(const Frame& frame, const PixelTest& test) {
  return countWhere(frame, test, whole(frame));
}

// The smallest box holding every pixel of `region` that passes `test`; empty if none does.
Box boundsWhere(const Frame& frame, const PixelTest& test, Box region) {
  // Starts inverted, with the low sides at the far edges and the high sides at 0, so the first
  // matching pixel sets all four. The + 1 keeps the high sides exclusive: a single match at (5, 7)
  // gives {5, 7, 6, 8}.
  Box box{frame.width, frame.height, 0, 0};
  for (int y = std::max(region.bottom, 0); y < std::min(region.top, frame.height); ++y) {
    for (int x = std::max(region.left, 0); x < std::min(region.right, frame.width); ++x) {
      if (!test(frame.at(x, y))) continue;
      box.left = std::min(box.left, x);
      box.bottom = std::min(box.bottom, y);
      box.right = std::max(box.right, x + 1);
      box.top = std::max(box.top, y + 1);
    }
  }
  // With no match the box is still {width, height, 0, 0}. It is turned into the default Box so
  // callers can compare with Box{} instead of only asking empty().
  return box.empty() ? Box{} : box;
}
Box boundsWhere(const Frame& frame, const PixelTest& test) {
  return boundsWhere(frame, test, whole(frame));
}

// The pointer while the player types into `field`.
PointerLook typingInto(const InputField* field, bool caretOn = true) {
  // A null field stands for nobody typing, even with caretOn set. The position and the inside flag
  // keep their defaults, so only the focus and the caret differ from an idle pointer.
  PointerLook pointer;
  pointer.focused = field;
  pointer.caretOn = caretOn;
  return pointer;
}

// The spread between the strongest and the weakest channel: 0 for any grey, 153 for (51, 128,
// 204). The button test uses it to tell a greyed-out look from one that is merely darker.
int chroma(Rgba c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

// --- The fixture ---

class UiRendererTest : public testing::Test {
 protected:
  // The context has to be open before the renderer's init, which refuses to run without a current
  // one. A failed assertion here makes GoogleTest skip the test body, so tests can rely on a
  // renderer that is set up.
  void SetUp() override {
    const std::string problem = gl_.open();
    ASSERT_TRUE(problem.empty()) << problem;
    std::string error;
    ASSERT_TRUE(renderer_.init(gameFont(), &error)) << error;
  }

  // Draws the engine's UI over `background` into a width x height framebuffer.
  Frame render(int width = 960, int height = 540, const PointerLook& pointer = {},
               Rgba background = kBackground) {
    // Each call has a framebuffer of its own, so nothing of an earlier frame shows in the next.
    // Clear, draw and read must stay in this order, and the scene itself stays in engine_ between
    // calls.
    window_test::Framebuffer target(width, height);
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions contain a plain return and do
    // not compile in a function that returns a value.
    EXPECT_TRUE(target.complete());
    target.clear(background);
    renderer_.draw(engine_, desktop::ReferenceView::fit(width, height), pointer);
    return target.read();
  }
  // Most tests use this 960x540 size, where scale is 0.5 and there are no bars, so a reference
  // coordinate is simply halved to get its pixel.
  Frame render(const PointerLook& pointer) { return render(960, 540, pointer); }

  window_test::GlContext gl_;  // first in, last out: the others need its context
  desktop::UiRenderer renderer_;
  Engine engine_;
};

// --- Where rects land ---

struct PlacementCase {
  // Position and size are in reference units, the framebuffer and the expected box in pixels.
  // HalfScaleCentred: the centre (960, 540) halves to (480, 270) and 200x100 to 100x50, giving
  // 430..530 by 245..295. Letterboxed adds its 80-pixel bar to the rows: 270 + 80 = 350, so
  // 325..375.
  const char* name;
  int width, height;  // the framebuffer
  Vec2 position, size;
  // Only what lies inside the frame is expected. CutByTheRightEdge has its centre at pixel 930 and
  // is 200 pixels wide, so it would run from 830 to 1030 and is stated as 830..960.
  Box expected;
};

// Without a PrintTo, GoogleTest would dump a case's raw bytes in its failure messages; the short
// name says which row failed. The other case structs have one for the same reason.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class ImagePlacement : public UiRendererTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(ImagePlacement, ColoursExactlyTheRectsPixels) {
  const PlacementCase& c = GetParam();
  addImage(makeCanvas(engine_), c.position, c.size, {1, 0, 0, 1});
  const Frame frame = render(c.width, c.height);
  // The bounds alone would accept a box with holes, so the next check compares the number of red
  // pixels with its area. The last one demands that everything else is untouched background, which
  // rules out half-blended edge pixels and stray drawing in the bars.
  EXPECT_EQ(boundsWhere(frame, is(kRed)), c.expected);
  EXPECT_EQ(countWhere(frame, is(kRed)), c.expected.area());
  EXPECT_EQ(countWhere(frame, is(kBackground)), frame.width * frame.height - c.expected.area());
}

// Half the reference size is scale 0.5; 960x700 leaves 80-pixel bars above
// and below, 1200x540 120-pixel bars left and right.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImagePlacement,
    testing::Values(
        PlacementCase{"HalfScaleCentred", 960, 540, {0, 0}, {200, 100}, {430, 245, 530, 295}},
        PlacementCase{"HalfScaleOffCentre", 960, 540, {-660, -390}, {400, 200}, {50, 25, 250, 125}},
        PlacementCase{"FullScale", 1920, 1080, {0, 0}, {200, 100}, {860, 490, 1060, 590}},
        PlacementCase{"Letterboxed", 960, 700, {0, 0}, {200, 100}, {430, 325, 530, 375}},
        PlacementCase{"LetterboxedFullScreen", 960, 700, {0, 0}, {1920, 1080}, {0, 80, 960, 620}},
        PlacementCase{"Pillarboxed", 1200, 540, {0, 0}, {200, 100}, {550, 245, 650, 295}},
        PlacementCase{"CutByTheRightEdge", 960, 540, {900, 0}, {400, 100}, {830, 245, 960, 295}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST_F(UiRendererTest, ChildRectsAreMeasuredFromTheirParentsCentre) {
  // The panel has no Image, so it paints nothing and the red pixels come from the child alone.
  // Only the panel's centre matters for the child's place; its 600x400 size does not enter the
  // sum.
  GameObject& panel = makeChild(makeCanvas(engine_), {200, 100}, {600, 400}, "Panel");
  addImage(panel, {-100, -50}, {100, 100}, {1, 0, 0, 1});
  // Centre (960 + 200 - 100, 540 + 100 - 50) = (1060, 590): pixels (505..555, 270..320).
  EXPECT_EQ(boundsWhere(render(), is(kRed)), (Box{505, 270, 555, 320}));
}

// Strokes lie along their lines, from their rect's centre, later ones on
// top; nothing else of their rect is painted.
TEST_F(UiRendererTest, StrokesAreDrawnAlongTheirLinesInOrder) {
  GameObject& lines = makeChild(makeCanvas(engine_), {200, 0}, {400, 400}, "Lines");
  auto& strokes = lines.addComponent<engine::UiLines>();
  // A stroke is its two end points, its width and its colour. Width 20 becomes 10 pixels at half
  // scale, and the ends are cut square at the end points, so the red one is exactly 100 x 10
  // pixels.
  strokes.strokes.push_back({{-100, 0}, {100, 0}, 20, {1, 0, 0, 1}});
  strokes.strokes.push_back({{0, -100}, {0, 100}, 20, {0, 1, 0, 1}});
  // Centre (1160, 540): pixels x 530..630 by y 265..275 across, 575..585 by 220..320 up.
  const Frame frame = render();
  // The green stroke covers only the middle of the red one, so the red bounds still span its whole
  // length although the crossing itself is green.
  EXPECT_EQ(boundsWhere(frame, is(kRed)), (Box{530, 265, 630, 275}));
  EXPECT_EQ(boundsWhere(frame, is(kGreen)), (Box{575, 220, 585, 320}));
  // Each stroke has 1000 pixels and they share a 10 x 10 crossing, where only the later colour
  // remains: 1000 + 1000 - 100 = 1900. A blended crossing would match neither colour and lower the
  // count.
  EXPECT_EQ(countWhere(frame, is(kRed)) + countWhere(frame, is(kGreen)), 100 * 10 + 100 * 10 - 10 * 10);
  // This pixel lies inside the object's rect, which covers 480..680 by 170..370, but on neither
  // stroke. It would show a renderer that fills the rect as it does for an Image.
  EXPECT_EQ(frame.at(540, 300), kBackground);
}

// --- What covers what ---

TEST_F(UiRendererTest, HigherSortingOrdersAndLaterObjectsAreDrawnOnTop) {
  // Left: the higher order wins although its canvas came first.
  addImage(makeCanvas(engine_, 5), {-600, 0}, {200, 200}, {0, 0, 1, 1});
  // Made after the blue one and in the same place, but with the lower order, so creation order
  // alone would leave red on top.
  addImage(makeCanvas(engine_, 0), {-600, 0}, {200, 200}, {1, 0, 0, 1});
  // Middle: equal orders go by hierarchy order, later on top.
  addImage(makeCanvas(engine_, 2), {0, 0}, {200, 200}, {1, 0, 0, 1});
  addImage(makeCanvas(engine_, 2), {0, 0}, {200, 200}, {0, 1, 0, 1});
  // Right: within a canvas a child covers its parent, a later sibling an earlier one.
  GameObject& canvas = makeCanvas(engine_, 0);
  GameObject& parent = makeChild(canvas, {600, 0}, {300, 300}, "Parent");
  parent.addComponent<Image>().color = {1, 0, 0, 1};
  // The child's centre is (960 + 600, 540 + 50), pixel (780, 295), and it covers rows 270..320 of
  // its parent's 195..345. That is why row 230 below still shows the parent.
  addImage(parent, {0, 50}, {100, 100}, {0, 0, 1, 1});
  Image& first = addImage(canvas, {600, -300}, {100, 100}, {1, 0, 0, 1});
  addImage(canvas, {600, -300}, {100, 100}, {0, 1, 0, 1});

  Frame frame = render();
  EXPECT_EQ(frame.at(180, 270), kBlue);
  EXPECT_EQ(frame.at(480, 270), kGreen);
  EXPECT_EQ(frame.at(780, 295), kBlue);   // the child
  EXPECT_EQ(frame.at(780, 230), kRed);    // the parent around it
  EXPECT_EQ(frame.at(780, 120), kGreen);  // the later sibling

  // Moves the first square behind the last child in the list, so it now comes after the green one.
  // The second frame must turn red, which shows that drawing follows the current sibling order and
  // not the order of creation.
  first.gameObject().setSiblingIndex(first.gameObject().parent()->childCount() - 1);
  frame = render();
  EXPECT_EQ(frame.at(780, 120), kRed);
}

TEST_F(UiRendererTest, TextKeepsItsPlaceBetweenRectsInTheDrawingOrder) {
  GameObject& canvas = makeCanvas(engine_);
  addImage(canvas, {0, 0}, {1000, 200}, {1, 0, 0, 1});
  // Eight wide letters at size 120 reach into both halves of the red panel. The blue image then
  // has to hide the left part while the right part stays visible, which fails if texts are all
  // drawn before or after the rects.
  addText(canvas, {0, 0}, {1000, 200}, "MMMMMMMM", 120);
  addImage(canvas, {-250, 0}, {500, 200}, {0, 0, 1, 1});  // covers the left half
  const Frame frame = render();
  const Box left{230, 220, 480, 320}, right{480, 220, 730, 320};
  // A single glyph pixel showing through the blue image would lower this count below the full 250
  // x 100 pixels.
  EXPECT_EQ(countWhere(frame, is(kBlue), left), left.area());
  EXPECT_GT(countWhere(frame, isNot(kRed), right), 500) << "the text is drawn over the red panel";
  EXPECT_EQ(countWhere(frame, is(kBlue), right), 0);
}

TEST_F(UiRendererTest, TranslucentColoursBlendOverWhatIsBelow) {
  GameObject& canvas = makeCanvas(engine_);
  addImage(canvas, {0, 0}, {400, 200}, {1, 1, 1, 1});
  addImage(canvas, {-100, 0}, {200, 200}, {0, 0, 0, 0.5f});
  addImage(canvas, {100, 0}, {200, 200}, {1, 0, 0, 0.25f});
  const Frame frame = render();
  // Two samples, one under each translucent square. Half-transparent black over white gives 255 *
  // 0.5 = 127.5. A quarter of red keeps r at 255 and leaves 255 * 0.75 = 191.25 in the other
  // channels. The margin of 1 allows for rounding.
  const Rgba half = frame.at(430, 270), quarterRed = frame.at(530, 270);
  EXPECT_NEAR(half.r, 128, 1);
  EXPECT_NEAR(half.g, 128, 1);
  EXPECT_NEAR(half.b, 128, 1);
  EXPECT_EQ(quarterRed.r, 255);
  EXPECT_NEAR(quarterRed.g, 191, 1);
  EXPECT_NEAR(quarterRed.b, 191, 1);
  // Alpha needs its own blending: using the colour factors for it too would give 0.5 * 0.5 + 1 *
  // 0.5 = 0.75 here and leave the frame partly transparent.
  EXPECT_EQ(half.a, 255) << "the frame stays opaque";
}

// --- Filled images ---

struct FillCase {
  // The bar is 400 reference units wide, so 200 pixels from column 380. A fill of 0.25 colours 50
  // of them, up to column 430. Amounts past 1 count as full, one that is not a number counts as
  // empty, and a Simple image ignores the amount.
  const char* name;
  engine::ImageType type;
  float fillAmount;
  int redWidth;  // pixels of the 200-pixel-wide rect
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FilledImage : public UiRendererTest, public testing::WithParamInterface<FillCase> {};

TEST_P(FilledImage, ColoursItsFillFromTheLeft) {
  const FillCase& c = GetParam();
  Image& bar = addImage(makeCanvas(engine_), {0, 0}, {400, 100}, {1, 0, 0, 1});
  bar.type = c.type;
  bar.fillAmount = c.fillAmount;
  const Frame frame = render();
  // A fill of nothing has to be the default Box, because that is what boundsWhere returns without
  // a match. {380, 245, 380, 295} is empty as well but would not compare equal.
  const Box expected = c.redWidth ? Box{380, 245, 380 + c.redWidth, 295} : Box{};
  EXPECT_EQ(boundsWhere(frame, is(kRed)), expected);
  EXPECT_EQ(countWhere(frame, is(kRed)), expected.area());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilledImage,
    testing::Values(FillCase{"Quarter", engine::ImageType::Filled, 0.25f, 50},
                    FillCase{"Half", engine::ImageType::Filled, 0.5f, 100},
                    FillCase{"Full", engine::ImageType::Filled, 1, 200},
                    FillCase{"Empty", engine::ImageType::Filled, 0, 0},
                    FillCase{"PastFullIsFull", engine::ImageType::Filled, 3, 200},
                    FillCase{"NotANumberIsEmpty", engine::ImageType::Filled,
                             std::numeric_limits<float>::quiet_NaN(), 0},
                    FillCase{"SimpleIgnoresTheFill", engine::ImageType::Simple, 0.25f, 200}),
    [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

// --- What is not drawn ---

struct VisibilityCase {
  const char* name;
  // Builds the whole scene into the fixture's engine. Each of these builders adds one graphic at
  // most, so the test can expect either its full area or nothing.
  std::function<void(Engine&)> build;
  bool drawn;
};

void PrintTo(const VisibilityCase& c, std::ostream* os) { *os << c.name; }

class Visibility : public UiRendererTest, public testing::WithParamInterface<VisibilityCase> {};

TEST_P(Visibility, OnlyActiveEnabledGraphicsUnderEnabledCanvasesAreDrawn) {
  GetParam().build(engine_);
  // Counts any changed pixel and not just red ones, so a hidden graphic drawn in the wrong colour
  // or place is noticed too. 100 * 50 is kSize at half scale.
  const int drawn = countWhere(render(), isNot(kBackground));
  if (GetParam().drawn) {
    EXPECT_EQ(drawn, 100 * 50);
  } else {
    EXPECT_EQ(drawn, 0);
  }
}

// Shared by the cases below so that each drawn graphic has the same area. The nested ones use it
// for parent and child alike, with {} as the zero offset.
constexpr Vec2 kSize{200, 100};
constexpr Color kOpaque{1, 0, 0, 1};

INSTANTIATE_TEST_SUITE_P(
    Cases, Visibility,
    testing::Values(
        VisibilityCase{"Visible", [](Engine& e) { addImage(makeCanvas(e), {}, kSize, kOpaque); },
                       true},
        VisibilityCase{"ObjectInactive",
                       [](Engine& e) {
                         addImage(makeCanvas(e), {}, kSize, kOpaque).gameObject().setActive(false);
                       },
                       false},
        VisibilityCase{"ParentInactive",
                       [](Engine& e) {
                         GameObject& panel = makeChild(makeCanvas(e), {}, kSize, "Panel");
                         addImage(panel, {}, kSize, kOpaque);
                         // Only the panel is switched off; the image's own object stays active. It
                         // must vanish all the same because an inactive parent hides everything
                         // below it.
                         panel.setActive(false);
                       },
                       false},
        VisibilityCase{
            "ImageDisabled",
            [](Engine& e) { addImage(makeCanvas(e), {}, kSize, kOpaque).setEnabled(false); },
            false},
        VisibilityCase{"CanvasDisabled",
                       [](Engine& e) {
                         GameObject& canvas = makeCanvas(e);
                         addImage(canvas, {}, kSize, kOpaque);
                         canvas.getComponent<Canvas>()->setEnabled(false);
                       },
                       false},
        VisibilityCase{"NestedCanvasUnderADisabledOne",
                       [](Engine& e) {
                         GameObject& outer = makeCanvas(e);
                         GameObject& inner = makeChild(outer, {}, kSize, "Inner");
                         // The inner canvas is enabled and has a higher order of its own, so it
                         // would be drawn if only the nearest canvas were looked at. The disabled
                         // outer one has to switch it off as well.
                         inner.addComponent<Canvas>().sortingOrder = 10;
                         addImage(inner, {}, kSize, kOpaque);
                         outer.getComponent<Canvas>()->setEnabled(false);
                       },
                       false},
        VisibilityCase{"NoCanvasAbove",
                       [](Engine& e) {
                         GameObject& root = e.createObject("Loose");
                         // Has a rect and a colour like the visible case but no Canvas on itself
                         // or above it, so the missing canvas is the only reason left for it not
                         // to show.
                         root.addComponent<RectTransform>().size = kSize;
                         root.addComponent<Image>().color = kOpaque;
                       },
                       false},
        VisibilityCase{"NoRect",
                       [](Engine& e) {
                         // The opposite gap: there is a canvas, but the object has no
                         // RectTransform and therefore neither a place nor a size to draw at.
                         makeCanvas(e).createChild("Bare").addComponent<Image>().color = kOpaque;
                       },
                       false},
        VisibilityCase{"Transparent",
                       [](Engine& e) {
                         addImage(makeCanvas(e), {}, kSize, {1, 0, 0, 0});
                       },
                       false}),
    [](const testing::TestParamInfo<VisibilityCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(UiRendererTest, ARectThatIsNotANumberIsSkippedWithAWarning) {
  GameObject& canvas = makeCanvas(engine_);
  Image& broken = addImage(canvas, {0, 0}, {200, 100}, {0, 0, 1, 1});
  // Just one coordinate is broken. The blue image comes first and shares its place with a good red
  // one, so the test also shows that skipping a rect leaves the ones after it alone.
  broken.gameObject().getComponent<RectTransform>()->anchoredPosition.x =
      std::numeric_limits<float>::quiet_NaN();
  addImage(canvas, {0, 0}, {200, 100}, {1, 0, 0, 1});
  // Captures from here until the end of the scope, so it has to exist before render() because the
  // warning is written while drawing.
  LogCapture log;
  const Frame frame = render();
  EXPECT_EQ(countWhere(frame, is(kRed)), 100 * 50);
  EXPECT_EQ(countWhere(frame, is(kBlue)), 0);
  // The warning has to carry the object's path in the hierarchy, which is how someone can find the
  // broken rect in a scene.
  EXPECT_TRUE(log.contains("Canvas/Image", LogLevel::Warning));
}

// --- Text ---

TEST_F(UiRendererTest, TextIsDrawnCentredInsideItsRectInItsColour) {
  // The rect covers pixels (330..630, 240..300).
  addText(makeCanvas(engine_), {0, 0}, {600, 120}, "Off Road", 60, {1, 0.5f, 0, 1});
  const Frame frame = render();
  const Box ink = boundsWhere(frame, isNot(kBackground));
  ASSERT_FALSE(ink.empty());
  EXPECT_GT(countWhere(frame, isNot(kBackground)), 300);
  EXPECT_GE(ink.left, 330);
  EXPECT_LE(ink.right, 630);
  EXPECT_GE(ink.bottom, 240);
  EXPECT_LE(ink.top, 300);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 480, 3);
  // The vertical margin is wider than the horizontal one because the text is centred by its line
  // and not by its ink. "Off Road" has no letters reaching below the baseline, so its ink sits off
  // the middle of the line.
  EXPECT_NEAR((ink.bottom + ink.top) / 2.0, 270, 6);
  // Orange over black: red at least as strong as green, never blue.
  EXPECT_EQ(countWhere(frame, [](Rgba c) { return c.b != 0 || c.g > c.r; }), 0);
  // 0.5 * 255 is 127.5, so a green of 126 to 129 next to a full red means a pixel wholly inside a
  // glyph. Edge pixels are a darker mix with the black background and do not count.
  EXPECT_GT(countWhere(frame, [](Rgba c) { return c.r == 255 && c.g >= 126 && c.g <= 129; }), 20)
      << "glyph middles are fully covered";
}

TEST_F(UiRendererTest, LongTextWrapsToTheRectWidthAndNewlinesBreak) {
  GameObject& canvas = makeCanvas(engine_);
  // 500 reference pixels wide: pixels 355..605.
  Text& text = addText(canvas, {0, 0}, {500, 600}, "Road", 40);
  // The height of one line's ink, used as the measure for the frames below. It keeps the checks
  // independent of the font that was found.
  const Box single = boundsWhere(render(), isNot(kBackground));
  ASSERT_FALSE(single.empty());

  text.text =
      "Drive through the mud and over the rocks to reach the next checkpoint before the timer "
      "runs out";
  const Box wrapped = boundsWhere(render(), isNot(kBackground));
  EXPECT_GE(wrapped.height(), 3 * single.height()) << "four lines or more";
  EXPECT_GE(wrapped.left, 355);
  EXPECT_LE(wrapped.right, 605);

  text.text = "Road\nRoad";
  const Box twoLines = boundsWhere(render(), isNot(kBackground));
  // Two lines span one line spacing plus one line of ink. The spacing is 1.2 * 40 * 0.5 = 24
  // pixels, more than the ink of "Road" is tall. Both lines are equal and centred alike, so the
  // width does not change.
  EXPECT_GE(twoLines.height(), 2 * single.height());
  EXPECT_EQ(twoLines.width(), single.width());
}

TEST_F(UiRendererTest, TextTallerThanItsRectOverflowsBothWays) {
  addText(makeCanvas(engine_), {0, 0}, {300, 40}, "one\ntwo\nthree\nfour\nfive", 40);
  // Five lines spaced 24 pixels apart put 96 pixels between the first and the last, far more than
  // the rect's 20 rows. The text is neither cut nor moved to start at the top; it sticks out about
  // equally at both ends.
  const Box ink = boundsWhere(render(), isNot(kBackground));
  // The rect covers rows 260..280.
  EXPECT_LT(ink.bottom, 240);
  EXPECT_GT(ink.top, 300);
  EXPECT_NEAR(270 - ink.bottom, ink.top - 270, 8);
}

// Blank for two kinds of reasons. Empty text, spaces and a size of 0 are ordinary and must stay
// silent, while a negative, infinite or not-a-number size is a mistake and must be logged.
struct BlankTextCase {
  const char* name;
  std::string text;
  float fontSize;
  const char* warning;  // what the log says, or nullptr
};

void PrintTo(const BlankTextCase& c, std::ostream* os) { *os << c.name; }

class BlankText : public UiRendererTest, public testing::WithParamInterface<BlankTextCase> {};

TEST_P(BlankText, DrawsNothing) {
  const BlankTextCase& c = GetParam();
  addText(makeCanvas(engine_), {0, 0}, {600, 200}, c.text, c.fontSize);
  LogCapture log;
  EXPECT_EQ(countWhere(render(), isNot(kBackground)), 0);
  if (c.warning) {
    EXPECT_TRUE(log.contains(c.warning, LogLevel::Warning));
  } else {
    // Checks for no log lines at all, not just no warning, since a harmless blank label would
    // otherwise fill the log on every frame.
    EXPECT_TRUE(log.lines().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlankText,
    testing::Values(BlankTextCase{"Empty", "", 36, nullptr},
                    BlankTextCase{"OnlySpaces", "   \t ", 36, nullptr},
                    BlankTextCase{"ZeroSize", "Road", 0, nullptr},
                    BlankTextCase{"NegativeSize", "Road", -10, "font size"},
                    BlankTextCase{"SizeNotANumber", "Road", std::numeric_limits<float>::quiet_NaN(),
                                  "font size"},
                    BlankTextCase{"InfiniteSize", "Road", std::numeric_limits<float>::infinity(),
                                  "font size"}),
    [](const testing::TestParamInfo<BlankTextCase>& info) { return std::string(info.param.name); });

struct StandInCase {
  const char* name;
  std::string text;
  std::string lookalike;  // drawn exactly the same
  bool same;
};

void PrintTo(const StandInCase& c, std::ostream* os) { *os << c.name; }

class StandIn : public UiRendererTest, public testing::WithParamInterface<StandInCase> {};

TEST_P(StandIn, BrokenAndUnknownCharactersAreDrawnAsQuestionMarks) {
  const StandInCase& c = GetParam();
  Text& text = addText(makeCanvas(engine_), {0, 0}, {800, 200}, c.text, 80);
  // The same Text object is drawn twice and only its string changes in between, so two frames that
  // match pixel for pixel mean the same glyphs in the same places.
  const Frame drawn = render();
  text.text = c.lookalike;
  const Frame expected = render();
  // Two blank frames would be equal too, so the comparison only means something once the first
  // frame has ink in it.
  EXPECT_GT(countWhere(drawn, isNot(kBackground)), 50);
  EXPECT_EQ(drawn.pixels == expected.pixels, c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandIn,
    testing::Values(StandInCase{"InvalidByte", "\xff", "?", true},
                    StandInCase{"StrayContinuation", "a\x80z", "a?z", true},
                    StandInCase{"CutOffSequence", "a\xc3", "a?", true},
                    StandInCase{"Surrogate", "\xed\xa0\x80", "???", true},
                    StandInCase{"OutsideTheAtlas", "\xe4\xb8\xad", "?", true},
                    StandInCase{"Emoji", "\xf0\x9f\x9a\x97", "?", true},
                    StandInCase{"Latin1IsItsOwnGlyph", "\xc3\xa9", "?", false},
                    StandInCase{"EuroSignIsItsOwnGlyph", "\xe2\x82\xac", "?", false}),
    [](const testing::TestParamInfo<StandInCase>& info) { return std::string(info.param.name); });

TEST_F(UiRendererTest, HugeTextsAreCutWithAWarning) {
  // At size 10 in a rect that nearly fills the screen, the text is long but otherwise valid, so
  // its length is the only thing that can trigger the warning.
  addText(makeCanvas(engine_), {0, 0}, {1800, 1000}, std::string(100000, 'x'), 10);
  LogCapture log;
  EXPECT_GT(countWhere(render(), isNot(kBackground)), 0);
  EXPECT_TRUE(log.contains("characters", LogLevel::Warning));
  // Fewer quads than characters means the text was really shortened. The check above shows that
  // the part before the cut is still drawn and the text not dropped as a whole.
  EXPECT_LT(renderer_.lastDrawStats().quads, 100000);
}

// --- Controls ---

TEST_F(UiRendererTest, ButtonsLookHoveredPressedAndNotPressable) {
  GameObject& object = makeChild(makeCanvas(engine_), {0, 0}, {400, 200}, "Play");
  object.addComponent<Image>().color = {0.2f, 0.5f, 0.8f, 1};
  Button& button = object.addComponent<Button>();
  // Renders a full frame per call and samples the middle of the button. It works on the live
  // scene, so the change to interactable further down takes effect in the next call without
  // building anything anew.
  auto centre = [&](PointerLook pointer) { return render(pointer).at(480, 270); };

  const Rgba normal = centre({});
  const Rgba hovered = centre({.inside = true, .position = kCentre});
  // A press is told by the address of the Button, not by a flag, so the renderer can tell which
  // control is held. The pointer is also inside and over it, as in the hovered case.
  const Rgba pressed = centre({.inside = true, .position = kCentre, .pressed = &button});
  EXPECT_EQ(centre({.inside = false, .position = kCentre}), normal) << "pointer left the window";
  EXPECT_EQ(centre({.inside = true, .position = {100, 100}}), normal) << "pointer elsewhere";
  button.interactable = false;
  const Rgba notPressable = centre({.inside = true, .position = kCentre});

  // The looks are compared by the sum of their channels with a margin of 20, not by exact colours,
  // so the tints can be tuned as long as hovered stays clearly lighter and pressed clearly darker.
  EXPECT_GT(hovered.sum(), normal.sum() + 20);
  EXPECT_LT(pressed.sum(), normal.sum() - 20);
  EXPECT_LT(notPressable.sum(), normal.sum());
  // The normal colour is (51, 128, 204) with a spread of 153, so the disabled one must stay below
  // 76. Darkening alone, as for a press, would not have to reduce it that much.
  EXPECT_LT(chroma(notPressable), chroma(normal) / 2) << "greyed out";
  EXPECT_NE(notPressable, pressed);
}

TEST_F(UiRendererTest, OnlyTheButtonsOwnImageTakesItsLook) {
  GameObject& object = makeChild(makeCanvas(engine_), {0, 0}, {400, 200}, "Play");
  object.addComponent<Image>().color = {0.2f, 0.5f, 0.8f, 1};
  object.addComponent<Button>();
  // Has the same colour as the button and covers pixels 455..505 in its middle. Column 400
  // therefore samples the button's own image and column 480 the icon, which must look the same
  // with and without the pointer.
  addImage(object, {0, 0}, {100, 100}, {0.2f, 0.5f, 0.8f, 1});  // an icon on it
  const Frame normal = render();
  const Frame hovered = render({.inside = true, .position = kCentre});
  EXPECT_NE(normal.at(400, 270), hovered.at(400, 270));
  EXPECT_EQ(normal.at(480, 270), hovered.at(480, 270));
}

// Values run on a scale from 0 to 10, so 2.5 fills a quarter. 50 is past the maximum and shows as
// full, and a value that is not a number shows like the minimum.
struct SliderCase {
  const char* name;
  float value;
  float filledUpTo;  // share of the track shown filled
};

void PrintTo(const SliderCase& c, std::ostream* os) { *os << c.name; }

class SliderLook : public UiRendererTest, public testing::WithParamInterface<SliderCase> {};

TEST_P(SliderLook, FillsTheTrackUpToItsValue) {
  const SliderCase& c = GetParam();
  // The track covers pixels (280..680, 260..280).
  GameObject& object = makeChild(makeCanvas(engine_), {0, 0}, {800, 40}, "Volume");
  object.addComponent<Image>().color = {0.2f, 0.2f, 0.2f, 1};
  Slider& slider = object.addComponent<Slider>();
  slider.minValue = 0;
  slider.maxValue = 10;
  slider.value = c.value;
  const Frame frame = render();
  const Rgba track{51, 51, 51, 255};
  std::vector<Rgba> filled;
  // Samples the middle row of the track every 10 pixels, leaving out both ends: share 0.5 is pixel
  // 280 + 200 = 480.
  for (int step = 1; step < 40; ++step) {
    const float share = step / 40.0f;
    // Skips 20 pixels to each side of the value, where the handle may cover the track in a colour
    // of its own. The samples on either side of that gap must be clearly filled or clearly bare.
    if (std::abs(share - c.filledUpTo) < 0.05f) continue;  // the handle
    const Rgba pixel = frame.at(280 + static_cast<int>(share * 400), 270);
    if (share > c.filledUpTo) {
      EXPECT_EQ(pixel, track) << "at " << share;
    } else {
      EXPECT_NE(pixel, track) << "at " << share;
      filled.push_back(pixel);
    }
  }
  // The filled part must be one even colour. At the minimum nothing was collected, the loop does
  // not run, and front() is not called on an empty vector.
  for (const Rgba& pixel : filled) EXPECT_EQ(pixel, filled.front());
  // Counts anything drawn in the whole frame: 400 x 20 is exactly the track, so neither the fill
  // nor the handle may stick out, even when the value is at one of the ends.
  EXPECT_EQ(countWhere(frame, isNot(kBackground)), 400 * 20) << "nothing outside the track";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SliderLook,
    testing::Values(SliderCase{"Quarter", 2.5f, 0.25f}, SliderCase{"Half", 5, 0.5f},
                    SliderCase{"AlmostFull", 9, 0.9f}, SliderCase{"AtTheMinimum", 0, 0},
                    SliderCase{"PastTheMaximum", 50, 1},
                    SliderCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 0}),
    [](const testing::TestParamInfo<SliderCase>& info) { return std::string(info.param.name); });

TEST_F(UiRendererTest, TogglesShowACheckWhenOnAndFadeWhenNotUsable) {
  // The box covers pixels (455..505, 245..295).
  GameObject& object = makeChild(makeCanvas(engine_), {0, 0}, {100, 100}, "Sound");
  object.addComponent<Image>().color = {0.2f, 0.2f, 0.2f, 1};
  Toggle& toggle = object.addComponent<Toggle>();
  const Rgba box{51, 51, 51, 255};

  Frame frame = render();
  EXPECT_EQ(frame.at(480, 270), box);
  // Two pixels in from the corner. It keeps the box colour while the check is shown, so the check
  // has to be a mark inside the box and not a new colour for all of it.
  EXPECT_EQ(frame.at(457, 247), box);

  toggle.isOn = true;
  frame = render();
  EXPECT_NE(frame.at(480, 270), box);
  EXPECT_GT(frame.at(480, 270).sum(), box.sum()) << "a light check on a dark box";
  EXPECT_EQ(frame.at(457, 247), box);

  toggle.interactable = false;
  frame = render();
  // Sampled at the corner, where no check is drawn, so the fading must reach the box itself. The
  // middle alone could not tell a faded box from a faded check.
  EXPECT_NE(frame.at(457, 247), box);
}

TEST_F(UiRendererTest, AFieldWithoutATextShowsItsOwnTextAndACaretWhileTyped) {
  // The box covers pixels (330..630, 250..290).
  GameObject& object = makeChild(makeCanvas(engine_), {0, 0}, {600, 80}, "Name");
  object.addComponent<Image>().color = {1, 1, 1, 1};
  InputField& field = object.addComponent<InputField>();
  const Box box{330, 250, 630, 290};

  // The whole box must be pure white, so an empty field that nobody types into shows neither a
  // caret nor any hint text.
  EXPECT_EQ(countWhere(render(), is(kWhite), box), box.area()) << "an empty field";

  field.text = "Driver";
  const Frame typed = render();
  // Searches only inside the box, because the black background around it is not white either and
  // would otherwise count as ink.
  const Box ink = boundsWhere(typed, isNot(kWhite), box);
  EXPECT_GT(countWhere(typed, isNot(kWhite), box), 50) << "dark text on the white box";
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 480, 3);

  const Frame focused = render(typingInto(&field));
  // With the caret in its off phase, or with no field in focus, the frame must match the idle one
  // pixel for pixel. Focus therefore adds the caret and changes nothing else.
  EXPECT_EQ(render(typingInto(&field, false)).pixels, typed.pixels);
  EXPECT_EQ(render(typingInto(nullptr)).pixels, typed.pixels);
  // Finds the caret as the box around all pixels that differ between the two frames, so its colour
  // need not be known. It starts inverted, as in boundsWhere, and stays empty if nothing differs.
  Box caret{typed.width, typed.height, 0, 0};
  for (int y = 0; y < typed.height; ++y) {
    for (int x = 0; x < typed.width; ++x) {
      if (focused.at(x, y) == typed.at(x, y)) continue;
      caret = {std::min(caret.left, x), std::min(caret.bottom, y), std::max(caret.right, x + 1),
               std::max(caret.top, y + 1)};
    }
  }
  ASSERT_FALSE(caret.empty()) << "the caret shows";
  // The caret may share one column with the last letter's soft edge, hence the - 1. The upper
  // limit of 8 pixels keeps it next to the text instead of at the far side of the box.
  EXPECT_GE(caret.left, ink.right - 1) << "after the text";
  EXPECT_LE(caret.right, ink.right + 8);
  EXPECT_LE(caret.width(), 3);
  EXPECT_GE(caret.height(), ink.height() / 2);
}

TEST_F(UiRendererTest, AFieldWithATextGetsItsCaretAfterThatText) {
  GameObject& object = makeChild(makeCanvas(engine_), {0, 0}, {600, 80}, "Name");
  object.addComponent<Image>().color = {0.1f, 0.1f, 0.1f, 1};
  InputField& field = object.addComponent<InputField>();
  // Differs from the child's text on purpose, so the frame tells which of the two is drawn. These
  // 41 characters would be far wider than the 100 pixels allowed below.
  field.text = "not shown: its Text child shows the field";
  addText(object, {0, 0}, {600, 80}, "Driver", 36);

  // The box covers pixels (330..630, 250..290).
  const Frame idle = render();
  // 0.1 * 255 is 25.5, which is stored as 26, so every other colour inside the box is ink from the
  // label.
  const Box ink = boundsWhere(idle, isNot({26, 26, 26, 255}), {330, 250, 630, 290});
  ASSERT_FALSE(ink.empty());
  EXPECT_LT(ink.width(), 100) << "only the Text child's six letters";

  const Frame focused = render(typingInto(&field));
  int changed = 0;
  for (int y = 0; y < idle.height; ++y) {
    for (int x = 0; x < idle.width; ++x) {
      if (focused.at(x, y) == idle.at(x, y)) continue;
      ++changed;
      // Every pixel that changes has to lie at or right of the end of the child's text. A caret
      // placed after the hidden field text, or a second drawing of that text, would change pixels
      // elsewhere.
      EXPECT_GE(x, ink.right - 1);
    }
  }
  // The loop above also passes when the two frames are the same, so this is what proves that a
  // caret was drawn.
  EXPECT_GT(changed, 10);
}

// --- Batching ---

TEST_F(UiRendererTest, AWholeMenuIsOneDrawCall) {
  GameObject& canvas = makeCanvas(engine_);
  addImage(canvas, {0, 0}, {1920, 1080}, {0.1f, 0.1f, 0.1f, 1});
  // Two columns by six rows: i % 2 picks x at -400 or 400 and i / 2 steps y down from 400 by 150,
  // ending at -350. Image and text alternate in drawing order, which would split the batch if they
  // needed different GL state.
  for (int i = 0; i < 12; ++i) {
    GameObject& button =
        makeChild(canvas, {-400.0f + 800 * (i % 2), 400.0f - 150 * (i / 2)}, {600, 120}, "Button");
    button.addComponent<Image>().color = {0.2f, 0.4f, 0.2f, 1};
    button.addComponent<Button>();
    addText(button, {0, 0}, {600, 120}, "Button " + std::to_string(i), 40);
  }
  addImage(makeCanvas(engine_, 3), {0, -500}, {800, 30}, {1, 1, 0, 1}).type =
      engine::ImageType::Filled;
  // Puts the pointer over the first button: (960 - 400, 540 + 400) = (560, 940). A hovered look
  // must not cost a draw call of its own, and neither may the second canvas or the Filled image.
  render({.inside = true, .position = {560, 940}});
  EXPECT_EQ(renderer_.lastDrawStats().drawCalls, 1);
  // 14 rects and at least seven glyphs a label.
  EXPECT_GE(renderer_.lastDrawStats().quads, 14 + 12 * 7);
}

TEST_F(UiRendererTest, NothingToDrawIsNoDrawCall) {
  // Cleared to green instead of the usual black, so an unwanted clear or a black quad over the
  // frame would show as well.
  EXPECT_EQ(countWhere(render(960, 540, {}, kGreen), is(kGreen)), 960 * 540);
  EXPECT_EQ(renderer_.lastDrawStats().drawCalls, 0);
}

// --- Setting up ---

struct BadFontCase {
  const char* name;
  // Makes the file in `folder` and returns it.
  std::function<std::filesystem::path(const std::filesystem::path& folder)> make;
  // A part of the message that tells the causes apart. The test also looks for the file's path in
  // the same message, since a reason without the file would not help much.
  const char* reason;
};

void PrintTo(const BadFontCase& c, std::ostream* os) { *os << c.name; }

class BadFont : public UiRendererTest, public testing::WithParamInterface<BadFontCase> {};

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before anyone reads it.
void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Used to make cut-off copies of a real font. The buffer is shrunk to what was read, so a file
// shorter than count gives all of its bytes and no padding of zeros.
std::string firstBytes(const std::filesystem::path& file, std::size_t count) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

TEST_P(BadFont, IsRefusedNamingTheFileAndNothingIsDrawn) {
  const BadFontCase& c = GetParam();
  engine::test_support::TempFolder folder;
  const std::filesystem::path file = c.make(folder.path());
  // A second renderer, because the fixture's own was already set up with a good font. The fixture
  // is still needed for its GL context; without one init would refuse for that reason instead.
  desktop::UiRenderer renderer;
  std::string error;
  EXPECT_FALSE(renderer.init(file, &error));
  EXPECT_THAT(error, testing::HasSubstr(file.string()));
  EXPECT_THAT(error, testing::HasSubstr(c.reason));

  addImage(makeCanvas(engine_), {0, 0}, {200, 100}, {1, 0, 0, 1});
  window_test::Framebuffer target(960, 540);
  target.clear(kBackground);
  LogCapture log;
  // Draws twice after a failed init. Neither call may paint anything although the scene holds a
  // visible image, and both together may log the complaint only once.
  renderer.draw(engine_, desktop::ReferenceView::fit(960, 540), {});
  renderer.draw(engine_, desktop::ReferenceView::fit(960, 540), {});
  EXPECT_EQ(countWhere(target.read(), isNot(kBackground)), 0);
  EXPECT_EQ(log.count("not set up"), 1) << "said once, not every frame";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFont,
    testing::Values(BadFontCase{"Missing", [](const auto& folder) { return folder / "game.ttf"; },
                                "not found"},
                    BadFontCase{"AFolder", [](const auto& folder) { return folder; }, "not found"},
                    BadFontCase{"Empty",
                                [](const auto& folder) {
                                  writeFile(folder / "game.ttf", "");
                                  return folder / "game.ttf";
                                },
                                "empty"},
                    BadFontCase{"NotAFont",
                                [](const auto& folder) {
                                  writeFile(folder / "game.ttf",
                                            "this is a text file, not a typeface\n");
                                  return folder / "game.ttf";
                                },
                                "not a TrueType font"},
                    BadFontCase{"Truncated",
                                [](const auto& folder) {
                                  // Enough bytes for the file to start like a real font while most
                                  // of its data is missing, so a check of the first bytes alone
                                  // would not be enough to refuse it.
                                  writeFile(folder / "game.ttf", firstBytes(gameFont(), 3000));
                                  return folder / "game.ttf";
                                },
                                "truncated"},
                    BadFontCase{"HeaderOnly",
                                [](const auto& folder) {
                                  // Eight bytes are fewer than the 12 of the header that opens a
                                  // TrueType file, so the refusal has to come before the header's
                                  // fields are read.
                                  writeFile(folder / "game.ttf", firstBytes(gameFont(), 8));
                                  return folder / "game.ttf";
                                },
                                "too short"}),
    [](const testing::TestParamInfo<BadFontCase>& info) { return std::string(info.param.name); });

TEST_F(UiRendererTest, WithoutACurrentContextInitAndScreenshotsRefuse) {
  engine::test_support::TempFolder folder;
  desktop::UiRenderer renderer;
  std::string error;
  // Detaches the context that SetUp made current. The checks up to setCurrent(true) are EXPECTs,
  // so a failure does not leave the test early and the fixture's renderer still has its context
  // when it is destroyed.
  gl_.setCurrent(false);
  EXPECT_FALSE(renderer.init(gameFont(), &error));
  EXPECT_THAT(error, testing::HasSubstr("no current OpenGL context"));
  // Both refusals use the same wording, so the message of the first must go before the second call
  // or it could satisfy the check by itself.
  error.clear();
  EXPECT_FALSE(desktop::writeScreenshot(folder.path() / "shot.png", 64, 64, &error));
  EXPECT_THAT(error, testing::HasSubstr("no current OpenGL context"));
  gl_.setCurrent(true);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "shot.png"));
}

TEST_F(UiRendererTest, InitAgainReplacesTheFirstSetUp) {
  std::string error;
  // SetUp has already called init once on this renderer, so this is the second call. Drawing a
  // text afterwards needs both the glyph atlas and the shaders of the new set-up to work.
  ASSERT_TRUE(renderer_.init(gameFont(), &error)) << error;
  addText(makeCanvas(engine_), {0, 0}, {600, 120}, "Off Road", 60);
  EXPECT_GT(countWhere(render(), isNot(kBackground)), 300);
}

TEST(FindFont, PrefersTheGamesOwnFontThenDejaVuSans) {
  const std::filesystem::path dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  engine::test_support::TempFolder assets;
  // The folder is still empty here, so the system font is the answer, and an empty assets path
  // leads to the same place. Only once fonts/game.ttf exists below the folder does it take over.
  EXPECT_EQ(desktop::findFont(assets.path()), dejaVu);
  EXPECT_EQ(desktop::findFont({}), dejaVu);
  std::filesystem::create_directories(assets.path() / "fonts");
  // Copies at most 1 MiB of the current font; a smaller file is copied whole because firstBytes
  // trims its result.
  writeFile(assets.path() / "fonts" / "game.ttf", firstBytes(gameFont(), 1 << 20));
  EXPECT_EQ(desktop::findFont(assets.path()), assets.path() / "fonts" / "game.ttf");
}

// --- Screenshots ---

TEST_F(UiRendererTest, ScreenshotsAreTheFrameTopRowFirstAndOpaque) {
  engine::test_support::TempFolder folder;
  // Pixels (50..150, 25..75) from the bottom-left.
  addImage(makeCanvas(engine_), {-760, -440}, {200, 100}, {1, 0, 0, 1});
  window_test::Framebuffer target(960, 540);
  // Cleared with an alpha of 0, so the opaque pixels expected below can only come from the
  // screenshot code and not from the frame.
  target.clear({0, 0, 255, 0});
  renderer_.draw(engine_, desktop::ReferenceView::fit(960, 540), {});
  std::string error;
  // The call names no framebuffer, so the target above must still be alive here: the picture is
  // read from what was just drawn.
  ASSERT_TRUE(desktop::writeScreenshot(folder.path() / "shot.png", 960, 540, &error)) << error;

  const auto picture = window_test::readPng(folder.path() / "shot.png");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 960);
  EXPECT_EQ(picture->height, 540);
  // GL counts rows from the bottom and the picture from the top, so frame row 50 is picture row
  // 539 - 50 = 489. Colours are packed as red, green, blue, alpha from the highest byte down.
  EXPECT_EQ(picture->pixel(100, 539 - 50), 0xFF0000FFu) << "the red rect, near the bottom";
  EXPECT_EQ(picture->pixel(100, 50), 0x0000FFFFu) << "the cleared frame, opaque";
  // Exactly the red and the blue: no blended edge around the rect, no row of another colour, and
  // one alpha value for all pixels.
  EXPECT_EQ(picture->colourCount(), 2);
}

struct ScreenshotRefusal {
  const char* name;
  int width, height;
  // A function and not a path, because the temporary folder is only known while the test runs. It
  // can also return the folder itself, to try writing onto a directory.
  std::function<std::filesystem::path(const std::filesystem::path& folder)> file;
  const char* reason;
};

void PrintTo(const ScreenshotRefusal& c, std::ostream* os) { *os << c.name; }

class ScreenshotRefused : public UiRendererTest,
                          public testing::WithParamInterface<ScreenshotRefusal> {};

TEST_P(ScreenshotRefused, WithTheReasonAndNoFile) {
  const ScreenshotRefusal& c = GetParam();
  engine::test_support::TempFolder folder;
  window_test::Framebuffer target(64, 64);
  target.clear(kBackground);
  const std::filesystem::path file = c.file(folder.path());
  std::string error;
  EXPECT_FALSE(desktop::writeScreenshot(file, c.width, c.height, &error));
  EXPECT_THAT(error, testing::HasSubstr(file.string()));
  EXPECT_THAT(error, testing::HasSubstr(c.reason));
  // Asks for a regular file and not just whether the path exists, since in one case the path is
  // the folder itself, which is there before and after.
  EXPECT_FALSE(std::filesystem::is_regular_file(file));
}

// Used by the cases that fail on their size alone; the path itself could be written, so the
// refusal has to come from the width or height.
auto shotIn = [](const std::filesystem::path& folder) { return folder / "shot.png"; };

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenshotRefused,
    testing::Values(ScreenshotRefusal{"ZeroWidth", 0, 64, shotIn, "size 0x64"},
                    ScreenshotRefusal{"NegativeHeight", 64, -1, shotIn, "size 64x-1"},
                    ScreenshotRefusal{"TooWide", 16385, 64, shotIn, "size 16385x64"},
                    ScreenshotRefusal{
                        "MissingFolder", 64, 64,
                        [](const auto& folder) { return folder / "missing" / "shot.png"; },
                        "No such file or directory"},
                    ScreenshotRefusal{"IntoAFolder", 64, 64,
                                      [](const auto& folder) { return folder; }, "cannot write"}),
    [](const testing::TestParamInfo<ScreenshotRefusal>& info) {
      return std::string(info.param.name);
    });

// --- Decoding and layout, without drawing ---

struct DecodeCase {
  const char* name;
  // Some literals are split in two because a hex escape takes every hex digit that follows:
  // "\x80b" would be read as one number. The case with a zero byte passes its length, as the
  // string would otherwise end at the zero.
  std::string utf8;
  std::u32string expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// Needs neither a window nor a font, so it does not use the renderer's fixture and still runs
// where no GL context can be opened.
class Utf8 : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8, DecodesValidSequencesAndMarksEachBadByte) {
  // Each bad byte gives one '?' and decoding goes on with the next byte. In E2 82 41 the lead
  // wants two more bytes but finds one; E2 and 82 become a '?' each and the 'A' survives. Overlong
  // forms, surrogates and values past U+10FFFF are refused the same way.
  EXPECT_EQ(desktop::decodeUtf8(GetParam().utf8), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8,
    testing::Values(DecodeCase{"Ascii", "Go!", U"Go!"},
                    DecodeCase{"TwoBytes", "caf\xc3\xa9", U"caf\u00e9"},
                    DecodeCase{"ThreeBytes",
                               "\xe2\x82\xac"
                               "5",
                               U"\u20ac5"},
                    DecodeCase{"FourBytes", "\xf0\x9f\x9a\x97", U"\U0001F697"},
                    DecodeCase{"LoneLead", "\xc3", U"?"},
                    DecodeCase{"StrayContinuation",
                               "a\x80"
                               "b",
                               U"a?b"},
                    DecodeCase{"CutByANewSequence",
                               "\xe2\x82"
                               "A",
                               U"??A"},
                    DecodeCase{"Overlong", "\xc0\xaf", U"??"},
                    DecodeCase{"Surrogate", "\xed\xa0\x80", U"???"},
                    DecodeCase{"PastTheLastCharacter", "\xf4\x90\x80\x80", U"????"},
                    DecodeCase{"InvalidLead", "\xff\xfe", U"??"},
                    DecodeCase{"EmbeddedZero", std::string("a\0b", 3), std::u32string(U"a\0b", 3)}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

class TextLayoutTest : public testing::Test {
 protected:
  // Loads the font once per suite instead of once per test, and without any GL context. Wrapping
  // inherits this, so it loads a font of its own; the pointer is reset in between by
  // TearDownTestSuite.
  static void SetUpTestSuite() {
    font_ = new desktop::Font;
    std::string error;
    ASSERT_TRUE(font_->load(gameFont(), &error)) << error;
  }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }

  // The font size for all layouts here. Inside this class it hides the Vec2 of the same name used
  // by the visibility cases above.
  static constexpr float kSize = 32;
  static constexpr Vec2 kAt{500, 300};

  // A maxWidth of 0 means no wrapping. The text is laid out around kAt, its centre, so glyph
  // positions below are compared with that point and not with a corner.
  static desktop::TextLayout layout(const std::u32string& text, float maxWidth) {
    desktop::TextLayout out;
    desktop::layoutText(*font_, text, kSize, maxWidth, kAt, out);
    return out;
  }
  // Measured without wrapping. Tests take their widths from this instead of fixed numbers, so they
  // hold for any font that findFont returns.
  static float widthOf(const std::u32string& text) { return layout(text, 0).widestLine; }

  static desktop::Font* font_;
};

desktop::Font* TextLayoutTest::font_ = nullptr;

TEST_F(TextLayoutTest, TheAtlasHoldsLatin1AndStandsInForTheRest) {
  EXPECT_TRUE(font_->has(U'A'));
  EXPECT_TRUE(font_->has(U'\u00e9'));
  EXPECT_TRUE(font_->has(U'\u2019'));
  EXPECT_FALSE(font_->has(U'\u4e2d'));
  // Compares addresses: a character outside the atlas gets the very glyph of '?', not a copy. The
  // next line shows that a known character does not fall back to it too.
  EXPECT_EQ(&font_->glyph(U'\u4e2d'), &font_->glyph(U'?'));
  EXPECT_NE(&font_->glyph(U'A'), &font_->glyph(U'?'));
  // Both values are therefore positive, with the descent measured downwards, and together they
  // make up the full height the glyphs were baked at.
  EXPECT_FLOAT_EQ(font_->ascent() + font_->descent(), desktop::Font::kBakePixels);
  // One value per pixel, holding coverage only. The check for a value above 200 after it shows
  // that the atlas has glyphs drawn in it and is not just of the right size.
  EXPECT_EQ(font_->atlas().size(),
            static_cast<std::size_t>(font_->atlasWidth()) * font_->atlasHeight());
  EXPECT_GT(*std::max_element(font_->atlas().begin(), font_->atlas().end()), 200);
}

struct WrapCase {
  const char* name;
  std::u32string text;
  std::u32string fitting;  // the line the rect is just wide enough for; empty: no wrapping
  // "aa bb cc dd ee" in a width that fits "aa bb" breaks into "aa bb", "cc dd" and "ee", so 3.
  // Blank lines and the one after a final newline count. Only spaces still make one line, while an
  // empty text has none.
  int lines;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class Wrapping : public TextLayoutTest, public testing::WithParamInterface<WrapCase> {};

TEST_P(Wrapping, BreaksGreedilyAtSpacesAndNewlines) {
  const WrapCase& c = GetParam();
  // The half unit of slack keeps rounding from breaking a line that is exactly as wide as the
  // rect.
  const float maxWidth = c.fitting.empty() ? 0 : widthOf(c.fitting) + 0.5f;
  const desktop::TextLayout out = layout(c.text, maxWidth);
  EXPECT_EQ(out.lineCount, c.lines);
  if (maxWidth > 0) {
    EXPECT_LE(out.widestLine, maxWidth);
    for (const desktop::PlacedGlyph& glyph : out.glyphs) {
      // Glyph boxes may stick out a little past the widths the line was measured with, so 2 units
      // are allowed on each side of the rect.
      EXPECT_GE(glyph.left, kAt.x - maxWidth / 2 - 2);
      EXPECT_LE(glyph.right, kAt.x + maxWidth / 2 + 2);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Wrapping,
    testing::Values(WrapCase{"Fits", U"hello world", U"hello world", 1},
                    WrapCase{"BreaksAtTheSpace", U"hello world", U"world", 2},
                    WrapCase{"AsManyWordsAsFit", U"aa bb cc dd ee", U"aa bb", 3},
                    WrapCase{"SpacesAtTheBreakAreDropped", U"aa     aa", U"aa", 2},
                    WrapCase{"NoWidthNoWrap", U"a long line that never wraps at all", U"", 1},
                    WrapCase{"NewlineBreaks", U"a\nb", U"", 2},
                    WrapCase{"BlankLinesCount", U"a\n\nb", U"", 3},
                    WrapCase{"TrailingNewlineStartsALine", U"a\n", U"", 2},
                    WrapCase{"CarriageReturnsTakeNoRoom", U"ab\r\ncd", U"ab", 2},
                    WrapCase{"ALongWordIsSplit", U"abcdefghij", U"abcde", 2},
                    WrapCase{"OnlySpaces", U"   ", U"", 1}, WrapCase{"Empty", U"", U"", 0}),
    [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST_F(TextLayoutTest, ARectNarrowerThanOneCharacterGetsOneALine) {
  // No character fits into a width of 1. Each line still has to take at least one, since a layout
  // that waited for a fitting character would never get to the end of the text.
  const desktop::TextLayout out = layout(U"abc", 1);
  EXPECT_EQ(out.lineCount, 3);
  EXPECT_EQ(out.glyphs.size(), 3u);
}

TEST_F(TextLayoutTest, LinesAreCentredAndSpacedByOnePointTwoSizes) {
  const desktop::TextLayout out = layout(U"I\nI\nI", 0);
  ASSERT_EQ(out.glyphs.size(), 3u);
  const auto& top = out.glyphs[0];
  const auto& middle = out.glyphs[1];
  const auto& bottom = out.glyphs[2];
  // The step is 1.2 * 32 = 38.4. y grows upwards, so the first line has the largest value, and
  // comparing the same letter's bottoms leaves its shape out of it.
  EXPECT_NEAR(top.bottom - middle.bottom, 1.2f * kSize, 1);
  EXPECT_NEAR(middle.bottom - bottom.bottom, 1.2f * kSize, 1);
  // With three lines the middle one sits on the centre point. The letter's ink need not lie
  // exactly in the middle of its line, so 0.15 * 32 = 4.8 units of difference are allowed.
  EXPECT_NEAR((middle.bottom + middle.top) / 2, kAt.y, kSize * 0.15f);
  EXPECT_NEAR((middle.left + middle.right) / 2, kAt.x, 2);
  EXPECT_FLOAT_EQ(top.left, bottom.left);
}

TEST_F(TextLayoutTest, TheCaretFollowsTheLastCharacter) {
  // An empty text has no lines or glyphs but still needs a caret, at the centre and as tall as the
  // font size, so that an empty field can show where typing starts.
  const desktop::TextLayout empty = layout(U"", 0);
  EXPECT_FLOAT_EQ(empty.caret.x, kAt.x);
  EXPECT_FLOAT_EQ(empty.caretHeight, kSize);

  const desktop::TextLayout word = layout(U"ab", 0);
  EXPECT_NEAR(word.caret.x, word.glyphs.back().right, kSize * 0.2f);
  // Spaces at a wrap are dropped and a space has no ink, but at the end of the text it must still
  // count for the caret, or typing one would seem to do nothing.
  const desktop::TextLayout spaced = layout(U"ab ", 0);
  EXPECT_GT(spaced.caret.x, word.caret.x) << "a typed space moves the caret";
  const desktop::TextLayout twoLines = layout(U"ab\ncd", 0);
  EXPECT_LT(twoLines.caret.y, word.caret.y) << "on the last line";
}

}  // namespace
