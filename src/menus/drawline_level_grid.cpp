/*
 * Shows which draw-line levels can be played and starts the chosen one. Open sets each button's
 * state and click handler from the save; a click reaches PlayDrawLineLevel, which checks the level
 * again, records it and hands over to the selection menu. Both take their limit from openLevels.
 */
#include "menus/drawline_level_grid.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/log.h"
#include "menus/vkt_level_selection.h"
#include "state/game_manager.h"
#include "state/save_data.h"

namespace menus {

namespace {
constexpr int kNotCompletedTag = 1;
constexpr int kLock = 2;

void showPart(engine::Button& button, int child, bool on) {
  engine::GameObject& object = button.gameObject();
  // A button with too few children is left as it is.
  if (child < object.childCount()) object.child(child).setActive(on);
}
}  // namespace

DrawLineLevelGrid::DrawLineLevelGrid() {
  registerOperation("Open", &DrawLineLevelGrid::Open);
  registerOperation("Close", &DrawLineLevelGrid::Close);
}

int DrawLineLevelGrid::openLevels() const {
  const game::SaveData* save = game::SaveData::Instance.get();
  // Level 1 stays open without a save or with a saved 0.
  return std::max(1, save ? save->LevelDrawLine : 1);
}

void DrawLineLevelGrid::Open() {
  gameObject().setActive(true);
  const game::SaveData* save = game::SaveData::Instance.get();
  const int open = openLevels();
  for (std::size_t i = 0; i < LevelButtons.size(); ++i) {
    engine::Button* button = LevelButtons[i].get();
    if (!button) continue;
    const int level = static_cast<int>(i) + 1;
    // The completed list may be shorter than the grid; levels past its end count as not completed.
    const bool done = save && i < save->LevelDrawLineCompleted.size() &&
                      save->LevelDrawLineCompleted[i];
    button->interactable = level <= open;
    showPart(*button, kLock, level > open);
    showPart(*button, kNotCompletedTag, level <= open && !done);
    // Open can run repeatedly; without this, listeners would pile up and one click would run them
    // all.
    button->onClick.removeAllListeners();
    button->onClick.addListener([self = engine::Ref<DrawLineLevelGrid>(*this), level] {
      if (DrawLineLevelGrid* grid = self.get()) grid->PlayDrawLineLevel(level);
    });
  }
}

void DrawLineLevelGrid::Close() { gameObject().setActive(false); }

void DrawLineLevelGrid::PlayDrawLineLevel(int level) {
  if (level < 1 || level > openLevels()) {
    engine::log::warning("draw-line level " + std::to_string(level) + " is not open yet");
    return;
  }
  game::GameManager::Instance().currentDrawLineLevel = level;
  Close();
  if (VKT_LevelSelection* menu = selection.get()) menu->Drawline();
}

}  // namespace menus
