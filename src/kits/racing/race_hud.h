#pragma once
// The race's HUD: the player's place ("2/4"), lap ("LAP 1/2") and race time
// (the player's finishing time once it is in) while a race is on, the countdown ("3", "2", "1", "GO!"), the finished text, and
// the results panel with the order and times and a button that calls the
// race manager's ResultsContinue (which calls the game's onResultsContinue).
// It reads its RaceManager every frame and shows only what the race's phase
// asks for; with no race everything is hidden.
//
// buildRaceHud makes the whole thing under a canvas object of the game's
// HUD (positions are the reference screen's, 1920 × 1080, centre offsets):
//   RaceHud                  the component; full-screen rect
//     Position  (-390, 475)  chip with "POS" and the place, e.g. "2/4"
//     Lap       (-390, 385)  chip with "LAP 1/2"
//     Time      (-390, 310)  chip with the race time, "0:42.17"
//     Countdown (0, 150)     "3" .. "GO!"
//     Finished  (0, 250)     RaceManager::kFinishedText
//     Results   (0, 0)       a window: title, one line per racer, "CONTINUE"

#include <string>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace kits {

class RaceManager;

class RaceHud : public engine::Behaviour<RaceHud> {
 public:
  static constexpr const char* kResultsTitle = "RACE RESULTS";
  static constexpr const char* kContinueLabel = "CONTINUE";

  RaceHud();

  engine::Ref<RaceManager> race;
  engine::Ref<engine::GameObject> positionPanel, lapPanel, resultsPanel, timePanel;
  engine::Ref<engine::Text> positionText, lapText, timeText, countdownText, finishedText, resultsText,
      resultsTitle;
  engine::Ref<engine::Button> continueButton;
  float goSeconds = 1;  // how long "GO!" stays after the start

  // The results panel's button.
  void ContinueButton();

  void update() override;

 private:
  std::string lastResults_;
};

// "2/4" from a place and a number of racers; "-" without a race.
std::string formatPosition(int position, int racers);
// "m:ss.cc" for a race time in seconds.
std::string formatRaceTime(double seconds);

// Builds the HUD under `canvas` (an object under a Canvas) for `race`.
RaceHud& buildRaceHud(engine::GameObject& canvas, RaceManager& race);

}  // namespace kits
