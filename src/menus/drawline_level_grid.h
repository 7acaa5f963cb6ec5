#pragma once
// The draw-line mode's own level grid in mode and level selection: the
// "Draw Line" entry opens it; levels up to the saved draw-line progress are
// open (completed ones lose their "NEW" tag), later ones locked. Choosing an
// open level makes it the game state's currentDrawLineLevel and starts the
// draw-line scene through VKT_LevelSelection::Drawline.
//
// Each level button is named by its level number and has, as in the other
// grids, child 1 the not-completed tag and child 2 the lock.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace menus {

class VKT_LevelSelection;

class DrawLineLevelGrid : public engine::Behaviour<DrawLineLevelGrid> {
 public:
  engine::Ref<VKT_LevelSelection> selection;
  std::vector<engine::Ref<engine::Button>> LevelButtons;  // level 1 first

  DrawLineLevelGrid();

  // Bound to the "Draw Line" entry: shows the grid with each level's state.
  void Open();
  // Bound to the grid's close button.
  void Close();
  // Starts draw-line level `level` (1-based) if it is open.
  void PlayDrawLineLevel(int level);
  // Open levels are 1 to this (the saved progress, at least 1).
  int openLevels() const;
};

}  // namespace menus
