#pragma once
// The start-up scene: sets the run-time settings, loads the progress record
// once per process, waits, and opens the first menu.

#include "engine/component.h"
#include "state/current_mode.h"

namespace game {

class VKT_SplashScreen : public engine::Behaviour<VKT_SplashScreen> {
 public:
  // Seconds waited when the mediation network has shown an interstitial before.
  static constexpr float kAppOpenWaitTime = 11;

  Scenes NextScene = Scenes::MainMenu;
  float WaitTime = 3;  // seconds of game time before NextScene opens

  VKT_SplashScreen();

  void start() override;
  void InitializeGame();

 private:
  engine::Routine OpenNextScene();
};

}  // namespace game
