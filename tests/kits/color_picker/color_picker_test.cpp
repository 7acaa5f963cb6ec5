// The colour picker: hue/saturation/value conversions, the picking modes, the
// pointers, presses and drags on its field and bar, and its persistence.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/storage/prefs.h"
#include "engine/ui.h"
#include "kits/color_picker/flexible_color_picker.h"

namespace kits {
namespace {

using engine::Color;
using engine::GameObject;
using engine::TouchPhase;
using engine::Vec2;

// Finer than one 8-bit colour step (1/255 is about 0.0039), so a colour that is off by a single
// step fails, while rounding in hues such as 1/6 passes.
constexpr float kEps = 1e-4f;

// Compares alpha along with the colour channels. A failure is reported at these lines and not at
// the caller, so loops over rows set SCOPED_TRACE to tell which row was being checked.
void expectColor(Color actual, Color expected, float eps = kEps) {
  EXPECT_NEAR(actual.r, expected.r, eps);
  EXPECT_NEAR(actual.g, expected.g, eps);
  EXPECT_NEAR(actual.b, expected.b, eps);
  EXPECT_NEAR(actual.a, expected.a, eps);
}

// The default tolerance is looser than for colours because these fractions are worked out from
// screen rectangles by subtraction and division.
void expectVec(Vec2 actual, Vec2 expected, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
}

// The channel of `hsv` a mode lays along an axis: 0 hue, 1 saturation, 2 value.
float channel(Hsv hsv, int index) { return index == 0 ? hsv.h : index == 1 ? hsv.s : hsv.v; }

// A picker on a canvas, with every callback run once.
struct Rig {
  // The listener goes on before the first tick, so a notification sent during start-up would be
  // counted too; a test that expects one notification after one setColor also checks that starting
  // up sends none. The listener captures this, so a Rig has to stay where it was built.
  Rig() {
    GameObject& canvas = e.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    picker = &buildColorPicker(canvas, "Picker", {0, 0}, {900, 600});
    picker->onColorChange.addListener([this](Color) { ++notified; });
    e.tick(0.02);
  }

  // Where the centre of `pointer` sits on `part`, 0..1 from its bottom-left.
  static Vec2 pointerOn(const engine::RectTransform& pointer, const engine::RectTransform& part) {
    // The result is not clamped: a pointer that strays off its part gives a value below 0 or above
    // 1 and fails the comparison.
    const engine::Rect r = part.screenRect();
    const Vec2 c = pointer.screenRect().center();
    return {(c.x - r.min.x) / r.size.x, (c.y - r.min.y) / r.size.y};
  }
  Vec2 fieldPointer() const { return pointerOn(*picker->fieldPointer, *picker->field); }
  // The bar runs upwards, so only the height counts; the pointer's sideways place is not looked
  // at.
  float barPointer() const { return pointerOn(*picker->barPointer, *picker->bar).y; }
  // A screen point given as a fraction of a part (outside 0..1 is off it).
  static Vec2 pointOn(const engine::RectTransform& part, Vec2 normalized) {
    // The inverse of pointerOn, also without clamping. {1.4, 1.3} lands beyond the top right
    // corner by 0.4 of the width and 0.3 of the height, which is how the drag cases leave the
    // field.
    const engine::Rect r = part.screenRect();
    return {r.min.x + r.size.x * normalized.x, r.min.y + r.size.y * normalized.y};
  }

  engine::Engine e;
  // Points at a component of an object under the canvas in e, so it can be used only while that
  // object lives.
  FlexibleColorPicker* picker = nullptr;
  // Tests that call setColor while setting up put this back to 0 when only later notifications
  // matter.
  int notified = 0;
};

// Each row is checked in both directions and then as a round trip. For the dark pale blue the
// largest channel is 0.5 and the smallest 0.25: value 0.5, saturation 0.25 / 0.5 = 0.5, and hue (4
// + (0.25 - 0.375) / 0.25) / 6 = 3.5 / 6 = 7/12. White, grey and black have no hue of their own
// and must give hue 0 and saturation 0.
TEST(ColorPickerHsv, ConvertsBothWays) {
  struct Row {
    const char* what;
    Color color;
    Hsv hsv;
  };
  const Row rows[] = {
      {"red", {1, 0, 0, 1}, {0, 1, 1}},
      {"yellow", {1, 1, 0, 1}, {1.0f / 6, 1, 1}},
      {"green", {0, 1, 0, 1}, {1.0f / 3, 1, 1}},
      {"cyan", {0, 1, 1, 1}, {0.5f, 1, 1}},
      {"blue", {0, 0, 1, 1}, {2.0f / 3, 1, 1}},
      {"magenta", {1, 0, 1, 1}, {5.0f / 6, 1, 1}},
      {"orange: between red and yellow", {1, 0.5f, 0, 1}, {1.0f / 12, 1, 1}},
      {"dark pale blue", {0.25f, 0.375f, 0.5f, 1}, {7.0f / 12, 0.5f, 0.5f}},
      {"white", {1, 1, 1, 1}, {0, 0, 1}},
      {"mid grey", {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0.5f}},
      {"black", {0, 0, 0, 1}, {0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Hsv hsv = toHsv(row.color);
    EXPECT_NEAR(hsv.h, row.hsv.h, kEps);
    EXPECT_NEAR(hsv.s, row.hsv.s, kEps);
    EXPECT_NEAR(hsv.v, row.hsv.v, kEps);
    expectColor(fromHsv(row.hsv), row.color);
    // Hsv has no alpha, so fromHsv takes it separately and uses 1 when it is left out. 0.3 differs
    // from that default, which shows that the argument is passed through.
    expectColor(fromHsv(toHsv(row.color), 0.3f), {row.color.r, row.color.g, row.color.b, 0.3f});
  }
}

// Hue is a circle and wraps, while saturation and value have ends and clamp. Hue 1.25 becomes
// 0.25, halfway from yellow (1/6) to green (1/3), so red is at 0.5; hue -0.25 becomes 0.75,
// halfway from blue to magenta. A saturation of 2 must become 1, not wrap to 0.
TEST(ColorPickerHsv, HueWrapsRoundAndOutOfRangeIsClamped) {
  struct Row {
    const char* what;
    Hsv hsv;
    Color color;
  };
  const Row rows[] = {
      {"hue 1 is red again", {1, 1, 1}, {1, 0, 0, 1}},
      {"hue 1.25 is hue 0.25", {1.25f, 1, 1}, {0.5f, 1, 0, 1}},
      {"hue -0.25 is hue 0.75", {-0.25f, 1, 1}, {0.5f, 0, 1, 1}},
      {"saturation and value are clamped", {0, 2, 1.5f}, {1, 0, 0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    expectColor(fromHsv(row.hsv), row.color);
  }
  // Clamped first, this is {1, 0, 0}, plain red. Without the clamp the value would come out as 2
  // and the saturation as 3 / 2.
  const Hsv bright = toHsv({2, -1, 0, 1});  // channels beyond 0..1 count as 0..1
  EXPECT_NEAR(bright.h, 0, kEps);
  EXPECT_NEAR(bright.s, 1, kEps);
  EXPECT_NEAR(bright.v, 1, kEps);
}

TEST(ColorPicker, FocusingThePointersChangesNothingElse) {
  Rig rig;
  const Color red{1, 0, 0, 1};
  rig.picker->setColor(red);
  EXPECT_EQ(rig.notified, 1);
  expectVec(rig.fieldPointer(), {0, 1});               // hue across, saturation up
  rig.picker->SetPointerFocusColors({0, 0, 0.5f, 1});  // blue at half value

  // {0, 0, 0.5} has hue 2/3, saturation 1 and value 0.5. In the starting mode the field shows hue
  // and saturation and the bar shows value, so both pointers move although the picker's colour
  // stays red.
  expectVec(rig.fieldPointer(), {2.0f / 3, 1});
  EXPECT_NEAR(rig.barPointer(), 0.5f, 1e-3f);
  EXPECT_EQ(rig.picker->color(), red);
  EXPECT_EQ(rig.picker->swatch->color, red);
  // Still the one notification from setColor; moving the pointers must not look like a colour
  // change to listeners.
  EXPECT_EQ(rig.notified, 1);
  EXPECT_EQ(rig.picker->onColorChange.listenerCount(), 1);
}

// Each mode gets a fresh picker, so no row depends on the mode before it. The colour is set before
// the mode is changed, so the pointers and cells checked here must have been updated by setMode
// itself.
TEST(ColorPicker, EveryModeKeepsTheColourAndMovesPointersAndCells) {
  struct Row {
    MainPickingMode mode;
    int across, up, bar;  // the channel of each axis, as the mode's name says
  };
  // Every row uses 0, 1 and 2 once: the bar takes the channel that the field leaves out.
  const Row rows[] = {
      {MainPickingMode::HS, 0, 1, 2}, {MainPickingMode::HV, 0, 2, 1},
      {MainPickingMode::SH, 1, 0, 2}, {MainPickingMode::SV, 1, 2, 0},
      {MainPickingMode::VH, 2, 0, 1}, {MainPickingMode::VS, 2, 1, 0},
  };
  // The three channels differ, so two swapped axes cannot pass unnoticed, and neither saturation
  // nor value is 0, so the hue can still be recovered from the RGB colour.
  const Hsv hsv{0.2f, 0.6f, 0.9f};
  const Color color = fromHsv(hsv, 0.7f);
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.mode));
    Rig rig;
    rig.picker->setColor(color);
    rig.picker->setMode(row.mode);
    EXPECT_EQ(rig.picker->mode(), row.mode);
    // Compared with == and not within a tolerance: changing the mode should leave the stored
    // colour alone, not recompute it.
    EXPECT_EQ(rig.picker->color(), color);
    expectVec(rig.fieldPointer(), {channel(hsv, row.across), channel(hsv, row.up)});
    EXPECT_NEAR(rig.barPointer(), channel(hsv, row.bar), 1e-3f);

    // Column 3, row 8 of the field and cell 5 of the bar show their place
    // on the gradient, the other channel(s) at the colour's.
    constexpr int n = FlexibleColorPicker::kFieldCells;
    // Cells are stored row by row from the bottom left, hence index 8 * n + 3, and each shows the
    // colour at its centre, hence the added half: column 3 is at 3.5 / n. The axes array lets the
    // row's channel numbers choose which member to overwrite. The cells are expected to be opaque
    // although the colour's alpha is 0.7.
    Hsv fieldCell = hsv;
    float* axes[3] = {&fieldCell.h, &fieldCell.s, &fieldCell.v};
    *axes[row.across] = 3.5f / n;
    *axes[row.up] = 8.5f / n;
    expectColor(rig.picker->fieldCells[8 * n + 3]->color, fromHsv(fieldCell));
    // Starts from the full colour again, so the two channels on the field keep the picked values
    // and only the bar's channel follows the cell.
    Hsv barCell = hsv;
    float* barAxes[3] = {&barCell.h, &barCell.s, &barCell.v};
    *barAxes[row.bar] = 5.5f / FlexibleColorPicker::kBarCells;
    expectColor(rig.picker->barCells[5]->color, fromHsv(barCell));

    // A pick in this mode moves only the axes pressed.
    rig.picker->pickOnBar(0.25f);
    // In mode HS, for example, the bar holds value, so {0.2, 0.6, 0.9} must become {0.2, 0.6,
    // 0.25}, with alpha still 0.7.
    Hsv picked = hsv;
    float* pickedAxes[3] = {&picked.h, &picked.s, &picked.v};
    *pickedAxes[row.bar] = 0.25f;
    expectColor(rig.picker->color(), fromHsv(picked, 0.7f));
  }
}

// Black and grey in RGB carry no hue, and black no saturation either, so the picker has to
// remember its own hue and saturation. If it worked them out again from the colour after each
// pick, dragging the bar to the bottom and back would turn any colour into a grey.
TEST(ColorPicker, GreysKeepTheirHueAndAlphaPassesThrough) {
  Rig rig;
  rig.picker->setColor(fromHsv({0.6f, 0.8f, 0.9f}, 0.25f));
  rig.picker->pickOnBar(0);  // black
  expectColor(rig.picker->color(), {0, 0, 0, 0.25f});
  rig.picker->pickOnBar(1);  // and back: the hue and saturation were kept
  expectColor(rig.picker->color(), fromHsv({0.6f, 0.8f, 1}, 0.25f));

  rig.picker->setColor({0.4f, 0.4f, 0.4f, 1});  // a grey set from outside
  // toHsv gives hue 0 for a grey, which would put the pointer at {0, 0}. The picker must take the
  // new saturation of 0 but keep the hue of 0.6 it had before.
  expectVec(rig.fieldPointer(), {0.6f, 0});
  rig.picker->pickOnField({0.6f, 1});  // saturation back up: the hue is still there
  expectColor(rig.picker->color(), fromHsv({0.6f, 1, 0.4f}));
  expectColor(rig.picker->swatch->color, rig.picker->color());
}

// Picks made by calling the methods directly, without a touch, must raise the same two flags as a
// press does and notify listeners exactly once.
TEST(ColorPicker, PicksByScriptSetTheFlagsAndNotify) {
  for (bool onBar : {false, true}) {
    SCOPED_TRACE(onBar ? "bar" : "field");
    Rig rig;
    EXPECT_FALSE(rig.picker->CanChangeColor);
    EXPECT_FALSE(rig.picker->VidWithoutTapColor);
    if (onBar) {
      rig.picker->pickOnBar(0.5f);
    } else {
      rig.picker->pickOnField({0.5f, 0.5f});
    }
    EXPECT_TRUE(rig.picker->CanChangeColor);
    EXPECT_TRUE(rig.picker->VidWithoutTapColor);
    EXPECT_EQ(rig.notified, 1);
  }
}

// --- Presses and drags ---

enum class On { Field, Bar, Frame, Nowhere };

// Each step is queued as one touch event and followed by a frame of its own.
struct TouchStep {
  TouchPhase phase;
  On on;
  Vec2 at;  // fraction of the field or the bar; Frame and Nowhere ignore it
  int finger = 0;
};

struct DragCase {
  const char* name;
  std::vector<TouchStep> steps;
  bool coverField;            // UI over the field
  std::optional<Hsv> picked;  // empty: the colour is left as it was
};

// Every case starts in the mode with hue across, saturation up and value on the bar, so a press at
// {0.25, 0.75} on the field gives hue 0.25 and saturation 0.75 and leaves the value at 0.5. The
// drag from the bar onto the field expects 0.8 from a height measured on the field, so it relies
// on the field and the bar spanning the same heights.
TEST(ColorPicker, PressesThatBeginOnItPickAndDragsClamp) {
  const Hsv start{0.5f, 0.5f, 0.5f};
  const auto B = TouchPhase::Began, M = TouchPhase::Moved, E = TouchPhase::Ended;
  const DragCase cases[] = {
      {"a press on the field picks there",
       {{B, On::Field, {0.25f, 0.75f}}},
       false,
       Hsv{0.25f, 0.75f, 0.5f}},
      {"a press on the bar picks its axis",
       {{B, On::Bar, {0.5f, 0.3f}}},
       false,
       Hsv{0.5f, 0.5f, 0.3f}},
      {"dragging off the top right clamps",
       {{B, On::Field, {0.5f, 0.5f}}, {M, On::Field, {1.4f, 1.3f}}},
       false,
       Hsv{1, 1, 0.5f}},
      {"dragging off the bottom left clamps",
       {{B, On::Field, {0.5f, 0.5f}}, {M, On::Field, {-0.5f, -2}}},
       false,
       Hsv{0, 0, 0.5f}},
      {"a bar drag ignores sideways moves, even onto the field",
       {{B, On::Bar, {0.5f, 0.5f}}, {M, On::Field, {0.1f, 0.8f}}},
       false,
       Hsv{0.5f, 0.5f, 0.8f}},
      {"a lift ends the drag",
       {{B, On::Field, {0.2f, 0.2f}},
        {E, On::Field, {0.2f, 0.2f}},
        {B, On::Nowhere, {}},
        {M, On::Field, {0.9f, 0.9f}}},
       false,
       Hsv{0.2f, 0.2f, 0.5f}},
      {"a second finger drags the field",
       {{B, On::Field, {0.6f, 0.4f}, 1}},
       false,
       Hsv{0.6f, 0.4f, 0.5f}},
      {"a press elsewhere that slides onto the field does nothing",
       {{B, On::Nowhere, {}}, {M, On::Field, {0.9f, 0.9f}}, {E, On::Field, {0.9f, 0.9f}}},
       false,
       std::nullopt},
      {"a press on the panel's frame does nothing", {{B, On::Frame, {}}}, false, std::nullopt},
      {"UI over the field blocks it", {{B, On::Field, {0.5f, 0.5f}}}, true, std::nullopt},
  };
  const Color tampered{0.123f, 0.456f, 0.789f, 1};
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.picker->setColor(fromHsv(start));
    // The setColor above has notified already; from here on only the touches count.
    rig.notified = 0;
    if (c.coverField) {
      GameObject& popup = rig.e.find("Canvas")->createChild("Popup");  // later: on top
      auto& rect = popup.addComponent<engine::RectTransform>();
      rect.size = {1920, 1080};
      popup.addComponent<engine::Image>();
    }
    // Only a repaint puts the gradient back into this cell.
    rig.picker->fieldCells[0]->color = tampered;

    const engine::RectTransform& field = *rig.picker->field;
    const engine::RectTransform& bar = *rig.picker->bar;
    for (const TouchStep& step : c.steps) {
      Vec2 point{100, 100};  // nothing there
      if (step.on == On::Field) point = Rig::pointOn(field, step.at);
      if (step.on == On::Bar) point = Rig::pointOn(bar, step.at);
      if (step.on == On::Frame) {  // between the field and the bar
        // Midway across the gap between the two parts, on the panel but on neither of them.
        point = {(field.screenRect().max().x + bar.screenRect().min.x) / 2, 540};
      }
      // The tick after each event makes the picker see a press, a move and a lift in separate
      // frames.
      rig.e.input().queueTouch(step.finger, point, step.phase);
      rig.e.tick(0.02);
    }

    // The flags must outlive the drag: the case with a lift ends with both still set.
    // Notifications are only checked for being there, since a drag may send several.
    const bool picked = c.picked.has_value();
    EXPECT_EQ(rig.picker->CanChangeColor, picked);
    EXPECT_EQ(rig.picker->VidWithoutTapColor, picked);
    EXPECT_EQ(rig.notified > 0, picked);
    if (picked) {
      const Hsv hsv = *c.picked;
      expectColor(rig.picker->color(), fromHsv(hsv), 1e-3f);
      expectVec(rig.fieldPointer(), {hsv.h, hsv.s});
      EXPECT_NEAR(rig.barPointer(), hsv.v, 1e-3f);
      // Cell 0 has its centre half a cell in from the bottom left corner, so its hue and
      // saturation are both 0.5 / kFieldCells, and its value is the one on the bar. Finding that
      // colour here means the field was repainted over the tampered one.
      constexpr float corner = 0.5f / FlexibleColorPicker::kFieldCells;
      expectColor(rig.picker->fieldCells[0]->color, fromHsv({corner, corner, hsv.v}), 1e-3f);
    } else {
      expectColor(rig.picker->color(), fromHsv(start));
      // Compared exactly: a press that is not the picker's must not even cause a repaint.
      EXPECT_EQ(rig.picker->fieldCells[0]->color, tampered) << "the picker did work";
    }
  }
}

// Both events are queued before the first tick, so a picker that only looked at fingers still held
// down could miss the press. The second tick leaves room for the lift to be delivered a frame
// later; the pick must be in place either way.
TEST(ColorPicker, AQuickTapWithinOneFramePicks) {
  // A mouse click often begins and ends between two frames.
  for (const bool onBar : {false, true}) {
    SCOPED_TRACE(onBar ? "bar" : "field");
    Rig rig;
    rig.picker->setColor(fromHsv({0.5f, 0.5f, 0.5f}));
    const Vec2 point = onBar ? Rig::pointOn(*rig.picker->bar, {0.5f, 0.2f})
                             : Rig::pointOn(*rig.picker->field, {0.3f, 0.7f});
    rig.e.input().queueTouch(0, point, TouchPhase::Began);
    rig.e.input().queueTouch(0, point, TouchPhase::Ended);
    rig.e.tick(0.02);
    rig.e.tick(0.02);
    EXPECT_TRUE(rig.picker->CanChangeColor);
    const Hsv expected = onBar ? Hsv{0.5f, 0.5f, 0.2f} : Hsv{0.3f, 0.7f, 0.5f};
    expectColor(rig.picker->color(), fromHsv(expected), 1e-3f);
  }
}

// Other code can end a drag by clearing CanChangeColor while the finger is still down. No lift is
// sent here, so the later move belongs to the same touch, and it must neither pick nor set the
// flag again.
TEST(ColorPicker, ClearingTheFlagEndsTheDrag) {
  Rig rig;
  const engine::RectTransform& field = *rig.picker->field;
  rig.e.input().queueTouch(0, Rig::pointOn(field, {0.2f, 0.2f}), TouchPhase::Began);
  rig.e.tick(0.02);
  // Without a first pick the checks below would hold for a picker that ignores touches altogether,
  // so the test stops here.
  ASSERT_TRUE(rig.picker->CanChangeColor);
  const Color picked = rig.picker->color();
  rig.picker->CanChangeColor = false;  // the showroom closes the picker's live preview
  rig.e.input().queueTouch(0, Rig::pointOn(field, {0.8f, 0.8f}), TouchPhase::Moved);
  rig.e.tick(0.02);
  EXPECT_EQ(rig.picker->color(), picked);
  EXPECT_FALSE(rig.picker->CanChangeColor);
}

TEST(ColorPicker, BuilderFillsEveryPart) {
  Rig rig;
  const FlexibleColorPicker& p = *rig.picker;
  GameObject& panel = p.gameObject();
  EXPECT_EQ(panel.name(), "Picker");
  EXPECT_NE(panel.getComponent<engine::Image>(), nullptr);
  for (const char* child : {"Field", "Bar", "FieldPointer", "BarPointer", "Swatch"}) {
    EXPECT_NE(panel.findChild(child), nullptr) << child;
  }
  // An ASSERT, because the lines below dereference these pointers.
  ASSERT_TRUE(p.field && p.bar && p.fieldPointer && p.barPointer && p.swatch);
  for (const auto& cell : p.fieldCells) {
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->gameObject().parent(), &p.field->gameObject());
    // Tests the centre of the cell and not its corners, which lie on the field's edge for the
    // outer cells and could fail through rounding.
    EXPECT_TRUE(p.field->screenRect().contains(cell->rectTransform()->screenRect().center()));
  }
  for (const auto& cell : p.barCells) {
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->gameObject().parent(), &p.bar->gameObject());
  }
  // The field is square and left of the bar, both inside the panel.
  const engine::Rect field = p.field->screenRect(), bar = p.bar->screenRect();
  const engine::Rect whole = panel.getComponent<engine::RectTransform>()->screenRect();
  EXPECT_FLOAT_EQ(field.size.x, field.size.y);
  EXPECT_LE(field.max().x, bar.min.x);
  EXPECT_LT(bar.size.x, field.size.x);
  for (const engine::Rect& r : {field, bar, p.swatch->rectTransform()->screenRect()}) {
    // Steps one pixel in from the far corner, so that the result does not depend on whether
    // contains counts the far edge as inside.
    EXPECT_TRUE(whole.contains(r.min) && whole.contains(r.max() - Vec2{1, 1}));
  }
  // Cells are drawn in order: the bottom-left cell first, the top-right last.
  EXPECT_LT(p.fieldCells[0]->rectTransform()->screenRect().center().y,
            p.fieldCells.back()->rectTransform()->screenRect().center().y);
  EXPECT_LT(p.barCells[0]->rectTransform()->screenRect().center().y,
            p.barCells.back()->rectTransform()->screenRect().center().y);
}

// --- Persistence ---

constexpr const char* kSaveName = "FCPExamplePrimarya";
// Written out in full and not built from kSaveName, so a change in how key() forms the name fails
// here. Colours already stored under the old name would no longer be found.
constexpr const char* kKey = "FCP_sc_FCPExamplePrimarya";

// Added to an object that is already shown, it is enabled (and reads its
// key) before the save name is set; tests add it to hidden pickers or in a
// scene builder, as the game does.
FCP_Persistence& persist(FlexibleColorPicker& picker) {
  auto& persistence = picker.gameObject().addComponent<FCP_Persistence>();
  persistence.saveName = kSaveName;
  return persistence;
}

// Hiding, destroying and changing scene are three separate ways out, and each must store the
// colour. The text is red, green, blue, alpha in upper-case hex: 0.6 * 255 = 153 gives 99, 0.8 *
// 255 = 204 gives CC and 0.2 * 255 = 51 gives 33.
TEST(ColorPickerPersistence, StoresWhenHiddenDestroyedOrLeft) {
  // 171 = 0xAB, 153 = 0x99, 204 = 0xCC, 51 = 0x33.
  const Color color{171.0f / 255, 0.6f, 0.8f, 0.2f};
  enum class Leave { Hide, Destroy, LoadAnotherScene };
  for (Leave leave : {Leave::Hide, Leave::Destroy, Leave::LoadAnotherScene}) {
    SCOPED_TRACE(static_cast<int>(leave));
    engine::Engine e;
    e.addSceneToBuild("Showroom", [](engine::Scene& scene) {
      GameObject& canvas = scene.createObject("Canvas");
      canvas.addComponent<engine::Canvas>();
      persist(buildColorPicker(canvas, "Picker", {0, 0}, {900, 600}));
    });
    e.addSceneToBuild("Garage", nullptr);
    ASSERT_TRUE(e.loadFirstScene("Showroom"));
    e.tick(0.02);
    auto* picker = e.findObjectOfType<FlexibleColorPicker>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->gameObject().getComponent<FCP_Persistence>()->key(), kKey);
    // Showing the picker must not write the key, so the text found at the end can only come from
    // what happens after this point.
    EXPECT_FALSE(e.prefs().hasKey(kKey));
    picker->setColor(color);
    switch (leave) {
      case Leave::Hide:
        picker->gameObject().setActive(false);
        break;
      case Leave::Destroy:
        e.destroy(picker->gameObject());
        break;
      case Leave::LoadAnotherScene:
        e.loadScene("Garage");
        break;
    }
    // Gives a destroy or scene load that waits for the next frame the chance to finish before the
    // key is read.
    e.tick(0.02);
    EXPECT_EQ(e.prefs().getString(kKey), "#AB99CC33");
  }
}

// In "#10203040" the pairs are 16, 32, 48 and 64 out of 255, the last being alpha; with six digits
// alpha is 1. Lower-case digits are accepted although the picker stores upper-case ones.
TEST(ColorPickerPersistence, RestoresWhenShownAndRefusesWhatIsNoColour) {
  struct Row {
    const char* what;
    std::optional<std::string> stored;  // empty: no key
    std::optional<Color> restored;      // empty: the colour stays
  };
  const Row rows[] = {
      {"eight digits", "#10203040", Color{16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 64 / 255.0f}},
      {"six digits are opaque", "#ff8000", Color{1, 128 / 255.0f, 0, 1}},
      {"no key", std::nullopt, std::nullopt},
      {"a colour name", "red", std::nullopt},
      {"too few digits", "#12345", std::nullopt},
      {"empty", "", std::nullopt},
  };
  const Color before{0, 0, 1, 1};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Rig rig;
    GameObject& object = rig.picker->gameObject();
    // Hidden before the component is added, so that the save name is set by the time
    // setActive(true) makes it read the key.
    object.setActive(false);
    persist(*rig.picker);
    rig.picker->setColor(before);
    if (row.stored) {
      rig.e.prefs().setString(kKey, *row.stored);
    } else {
      rig.e.prefs().deleteKey(kKey);
    }
    rig.notified = 0;
    // Created just before the picker is shown, so it holds only what restoring logs.
    engine::LogCapture logs;
    object.setActive(true);

    expectColor(rig.picker->color(), row.restored.value_or(before));
    // A restored colour reaches listeners like any other change, once; a missing or refused one
    // must not notify at all.
    EXPECT_EQ(rig.notified, row.restored ? 1 : 0);
    // A missing key is the normal first run and stays silent. Only a stored text that cannot be
    // read earns a warning, which must name the key.
    const bool refused = row.stored && !row.restored;
    EXPECT_EQ(logs.contains(kKey, engine::LogLevel::Warning), refused);
    if (refused) {
      EXPECT_EQ(rig.e.prefs().getString(kKey), *row.stored) << "left as it was";
    }
  }
}

// The key exists but holds a number, so it must be refused with a warning as unreadable text is.
// No colour is set in this test, so white is simply what a new picker starts with.
TEST(ColorPickerPersistence, AnIntegerUnderTheKeyIsNoColourEither) {
  Rig rig;
  rig.e.prefs().setInt(kKey, 7);
  GameObject& object = rig.picker->gameObject();
  object.setActive(false);
  persist(*rig.picker);
  engine::LogCapture logs;
  object.setActive(true);
  EXPECT_TRUE(logs.contains(kKey, engine::LogLevel::Warning));
  EXPECT_EQ(rig.picker->color(), Color::white());
}

}  // namespace
}  // namespace kits
