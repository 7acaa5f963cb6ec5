#pragma once
// The mode-and-level selection scene ("LevelSelection"), laid out on the
// 1920x1080 reference screen:
//
//   Canvas
//     Background
//     TopBar             back button, title, coin balance
//     ModePanel          the five mode cards in a row (ModeSelectionCard)
//       Cards            career, cargo, parking, stunt, open world (CardRowLayout)
//     LevelsPanel        the level grid, "1".."N" (active from the start)
//     DrawLine           the draw-line entry: opens DrawLineLevels
//     DrawLineLevels     the draw-line mode's own grid, Window/Levels/"1".."30" and Window/Close
//     NoNetPanel, ModeUnlockedPopup, LoadingScreen (with FillBar), the
//     no-internet panel and the idle-ad overlay
//
// Both panels are on screen together: the cards above, the grid of the
// chosen mode below, so a mode can be changed without leaving the scene.
// The grid needs its panel active when the scene starts anyway, since the
// controller collects the level buttons once, in its first frame. Until a
// mode is chosen the grid shows the buttons as the scene builds them: the
// numbers, locked and without handlers a player can reach.
//
// Career and the open world start open; cargo, parking and stunt start
// locked until their lock key exists (a rewarded video writes it), so a new
// player can drive at once and has something to open.

#include <memory>
#include <string>

#include "content/levels/level_file.h"
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/scene.h"

namespace content {

struct LevelSelectionContent {
  // Levels per mode in the grid: the designed levels. The later numbers of
  // the level list are practice tracks that are not offered here.
  int PlayableLevels = kDesignedLevelsPerMode;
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

}  // namespace content
