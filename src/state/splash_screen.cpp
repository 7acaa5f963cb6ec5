/*
 * Resets engine-wide settings, loads the progress record if this process has not done so yet, and
 * opens the next scene after a delay.
 */
#include "state/splash_screen.h"

#include "engine/engine.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"
#include "state/save_load.h"

namespace game {

VKT_SplashScreen::VKT_SplashScreen() {
  registerOperation("InitializeGame", &VKT_SplashScreen::InitializeGame);
}

void VKT_SplashScreen::start() {
  engine::Engine& e = engine();
  // Must come before the routine is started, because that reads WaitTime for its delay.
  if (prefs::get(e.prefs(), PrefKeys::StartShowAppOpen) == 1) WaitTime = kAppOpenWaitTime;
  e.setTimeScale(1);
  e.audio().setPaused(false);
  e.app().setSleepTimeout(engine::SleepTimeout::NeverSleep);
  e.app().setTargetFrameRate(60);
  if (!GameManager::Instance().Initialized) InitializeGame();
  startRoutine(OpenNextScene());
}

// The game:: qualifier is needed: a plain call would find this method itself and recurse without
// end.
void VKT_SplashScreen::InitializeGame() { game::InitializeGame(); }

engine::Routine VKT_SplashScreen::OpenNextScene() {
  co_await engine::WaitSeconds{WaitTime};
  engine().loadScene(toString(NextScene));
}

}  // namespace game
