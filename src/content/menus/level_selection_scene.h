#pragma once
// The mode-and-level selection scene ("LevelSelection"), laid out on the
// 1920x1080 reference screen:
//
//   Canvas
//     Background
//     TopBar             back button, title, coin balance
//     ModePanel          the five mode cards in a row (ModeSelectionCard)
//       Cards            career, cargo, parking, stunt, open world (CardRowLayout)
//     LevelsPanel        the level grid, "1".."N" for the mode with the most
//                        levels, in rows of ten (active from the start;
//                        LevelGridLayout)
//     DrawLine           the draw-line entry: opens DrawLineLevels
//     DrawLineLevels     the draw-line mode's own grid, Window/Levels/"1".."30" and Window/Close
//     NoNetPanel, ModeUnlockedPopup, LoadingScreen (with FillBar), the
//     no-internet panel and the idle-ad overlay
//
// Both panels are on screen together: the cards above, the grid of the
// chosen mode below, so a mode can be changed without leaving the scene.
// The grid needs its panel active when the scene starts anyway, since the
// controller collects the level buttons once, in its first frame. The grid
// holds as many buttons as the mode with the most levels and shows those of
// the game state's mode; until a mode is chosen they stay as the scene
// builds them: the numbers, locked and without handlers a player can reach.
//
// Career and the open world start open; cargo, parking and stunt start
// locked until their lock key exists (a rewarded video writes it), so a new
// player can drive at once and has something to open.

#include <filesystem>
#include <memory>
#include <string>

#include "content/levels/designed_levels.h"
#include "content/levels/level_file.h"
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "menus/vkt_level_selection.h"

namespace content {

struct LevelSelectionContent {
  // The designed levels of each mode (designed_levels.h), from `assetsDir`.
  static LevelSelectionContent load(const std::filesystem::path& assetsDir);

  // Levels per mode in the grid, by CurrentMode value: the designed levels.
  // The later numbers of the level list are practice tracks, not offered here.
  LevelCounts PlayableLevels{kDesignedLevelsPerMode, kDesignedLevelsPerMode, kDesignedLevelsPerMode,
                             kDesignedLevelsPerMode};
  bool Locked = true;  // levels open by progress
  // The draw-line game's scene, loaded by the draw-line entry.
  std::string DrawlineScene = "DrawLine";
  // Levels in the draw-line grid.
  int drawLineLevels = 30;
  // The level buttons' click; none is silence.
  engine::AudioClipRef buttonClick =
      std::make_shared<const engine::AudioClip>(engine::AudioClip{"ButtonClick", 0.15});
};

void buildLevelSelectionScene(engine::Scene& scene, const LevelSelectionContent& content);

// Places its object's children side by side in sibling order, centred on
// the object: child k at x = (k - (count - 1) / 2) * spacing, y unchanged.
// Runs every frame, so a change of sibling order (the remote card order)
// shows at once.
class CardRowLayout : public engine::Behaviour<CardRowLayout> {
 public:
  float spacing = 360;  // reference pixels between centres

  void lateUpdate() override { arrange(); }
  void arrange();
};

// Shows the level buttons of the current mode (the first
// VKT_LevelSelection::playableLevels of them; all of them while no level
// mode is chosen) and hides the rest, the shown ones in rows of `columns`
// centred on the object, a last row that is not full starting at the left.
// The object's own rect (the grid's plate) takes the height of the rows
// shown, its top edge at `top`. Runs every frame, so a change of mode shows
// at once.
class LevelGridLayout : public engine::Behaviour<LevelGridLayout> {
 public:
  engine::Ref<menus::VKT_LevelSelection> selection;
  int columns = 10;
  engine::Vec2 step{172, 140};  // reference pixels between centres
  float top = 0;                // the plate's top edge, reference pixels over its parent's centre
  float margin = 24;  // reference pixels of plate around the rows, top and bottom together

  void lateUpdate() override { arrange(); }
  void arrange();
};

}  // namespace content
