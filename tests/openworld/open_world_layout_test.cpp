// The open world's panels as laid out in the reference screen: on each one,
// no two texts or buttons overlap (a button's own label aside), and every one
// lies on the screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui.h"
#include "openworld/open_world_fixture.h"

namespace game {
namespace {

using test::OpenWorldRun;

// Measures the texts and buttons of a running open world and compares them pair by pair. collect
// walks a panel's objects depth first and fills a list of Box entries, whose names serve the
// failure messages. The test checks each entry against the screen's bounds and against the entries
// after it. Panels are switched on one at a time, since collect passes over inactive objects, and
// off again before the next. The HUD's chips are listed by hand at the end and checked only
// against one another.
struct Box {
  std::string name;
  engine::Rect rect;
};

// Strict comparisons let boxes touch: one from x 0 to 10 and one starting at x 10 fail the test 10
// < 10, so they don't overlap.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.min.x < b.min.x + b.size.x && b.min.x < a.min.x + a.size.x &&
         a.min.y < b.min.y + b.size.y && b.min.y < a.min.y + a.size.y;
}

// The texts and buttons shown under `panel`; a button counts once, with its label.
void collect(engine::GameObject& object, std::vector<Box>& boxes, bool inButton = false) {
  // Leaving here skips the children too, so a hidden group adds none of its texts.
  if (!object.activeSelf()) return;
  const bool button = object.getComponent<engine::Button>() != nullptr;
  auto* rect = object.getComponent<engine::RectTransform>();
  if (rect && !inButton && (button || object.getComponent<engine::Text>())) {
    // An object with an empty text is left out; a button without a text of its own still counts.
    if (!object.getComponent<engine::Text>() || !object.getComponent<engine::Text>()->text.empty()) {
      boxes.push_back({object.path(), rect->screenRect()});
    }
  }
  // Once a button is met, inButton stays true for everything below it, however deep its label is
  // nested.
  for (int i = 0; i < object.childCount(); ++i) {
    collect(object.child(i), boxes, inButton || button);
  }
}

TEST(OpenWorldLayoutTest, NoTextsOrButtonsOverlapOnAnyPanel) {
  OpenWorldRun run;
  ASSERT_TRUE(run.start());
  OpenWorld_GameplayManager& m = run.manager();
  const Game_Dialogues& hud = run.controller().Game_Elements;
  // Without some text here, collect could pass over the objective line.
  m.objText->text = m.challangeObjectives[0] + "\n\n" + "A mission's own line of what it asks.";
  const std::vector<engine::GameObject*> panels = {
      m.objectivePanel.get(),     m.missionFailedPanel.get(),  m.missionPausePanel.get(),
      m.racingPausePanel.get(),   m.missionCompletedPanel.get(), hud.fuelRefillPanel.get(),
      hud.fuelRefillByADPanel.get(), hud.testDriveByADPanel.get(), hud.noCashPanel.get()};
  const engine::Rect screen{{0, 0}, engine::kReferenceScreenSize};
  for (engine::GameObject* panel : panels) {
    ASSERT_NE(panel, nullptr);
    panel->setActive(true);
    std::vector<Box> boxes;
    collect(*panel, boxes);
    // With fewer than two boxes the pair loop would have nothing to compare and the panel would
    // pass unseen.
    EXPECT_GE(boxes.size(), 2u) << panel->name();
    for (std::size_t a = 0; a < boxes.size(); ++a) {
      const engine::Rect& r = boxes[a].rect;
      EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.min.x + r.size.x <= screen.size.x &&
                  r.min.y + r.size.y <= screen.size.y)
          << boxes[a].name << " leaves the screen";
      // Starting after a takes each pair once and never sets a box against itself.
      for (std::size_t b = a + 1; b < boxes.size(); ++b) {
        EXPECT_FALSE(overlap(r, boxes[b].rect)) << boxes[a].name << " and " << boxes[b].name;
      }
    }
    panel->setActive(false);
  }
  // The HUD's own chips beside the open world's gauge and the corner map.
  std::vector<Box> hudBoxes = {
      {"FuelGauge", m.parentCanvas->findChild("FuelGauge")
                        ->getComponent<engine::RectTransform>()->screenRect()},
      {"Timer", hud.Timer->getComponent<engine::RectTransform>()->screenRect()},
      {"Garage", hud.GarageButton->getComponent<engine::RectTransform>()->screenRect()},
      {"Coins", run.controller().CoinsCollect->gameObject().parent()
                    ->getComponent<engine::RectTransform>()->screenRect()},
      {"NosReward", m.nosRewardBtn->getComponent<engine::RectTransform>()->screenRect()},
      {"Pause", hud.pauseBtn->getComponent<engine::RectTransform>()->screenRect()}};
  // The map is optional: without a canvas or a "Map" child the other chips are still compared.
  if (m.minimapCanvas) {
    if (engine::GameObject* map = m.minimapCanvas->findChild("Map")) {
      hudBoxes.push_back({"Minimap", map->getComponent<engine::RectTransform>()->screenRect()});
    }
  }
  for (std::size_t a = 0; a < hudBoxes.size(); ++a) {
    for (std::size_t b = a + 1; b < hudBoxes.size(); ++b) {
      EXPECT_FALSE(overlap(hudBoxes[a].rect, hudBoxes[b].rect))
          << hudBoxes[a].name << " and " << hudBoxes[b].name;
    }
  }
}

}  // namespace
}  // namespace game
