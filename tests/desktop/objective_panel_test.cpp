// Every level's objective fits its panel: typed in the game's font into the
// panel's text box, its lines stay inside the panel and clear of the OK
// button under them.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/levels/level_fixture.h"
#include "desktop/font.h"
#include "desktop/text_overlaps.h"

namespace desktop {
namespace {

TEST(ObjectivePanelTest, EveryLevelsObjectiveStaysClearOfTheOkButton) {
  Font font;
  std::string error;
  ASSERT_TRUE(font.load(findFont(content::assetsDir()), &error)) << error;
  const engine::TextInkMeasure ink = fontTextInk(font);

  content::test::LevelRun run;
  ASSERT_TRUE(run.start(game::CurrentMode::CarrerMode, 2));
  engine::GameObject* panel = run.engine().findIncludingInactive("Canvas/Objective");
  engine::GameObject* box = run.engine().findIncludingInactive("Canvas/Objective/ObjectiveText");
  engine::GameObject* ok = run.engine().findIncludingInactive("Canvas/Objective/OK");
  ASSERT_TRUE(panel && box && ok);
  const engine::Rect panelRect = panel->getComponent<engine::RectTransform>()->screenRect();
  const engine::Rect boxRect = box->getComponent<engine::RectTransform>()->screenRect();
  const engine::Rect okRect = ok->getComponent<engine::RectTransform>()->screenRect();
  engine::Text text = *box->getComponent<engine::Text>();

  for (const content::test::LevelCase& c : content::test::designedLevels()) {
    // Parking levels show no objective panel.
    if (c.mode == game::CurrentMode::ParkingMode) continue;
    const content::LevelSpec& level =
        content::GameplayContent::get(content::assetsDir()).levels().entry(c.mode, c.number).spec;
    text.text = level.objective;
    const std::optional<engine::Rect> lines = ink(text, boxRect, 1);
    ASSERT_TRUE(lines.has_value()) << level.name;
    EXPECT_GE(lines->min.y, okRect.max().y) << level.name << ": the text runs into OK";
    EXPECT_LE(lines->max().y, panelRect.max().y) << level.name << ": the text leaves the panel";
    EXPECT_GE(lines->min.x, panelRect.min.x) << level.name;
    EXPECT_LE(lines->max().x, panelRect.max().x) << level.name;
  }
}

}  // namespace
}  // namespace desktop
