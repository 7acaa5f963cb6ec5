#pragma once
// The open world's random-vehicle offer: randomJeepTime seconds into the
// drive a button offers another vehicle, drawn at random, for a rewarded
// video; it stays randomJeepTime seconds, hides for 3 s and comes back with
// a new draw, for as long as the component lives. The video swaps the
// vehicle in place (SwapVehicleInPlace) and the offered vehicle becomes the
// one in use, owned or not. Outside the open world, or switched off by the
// remote value IsRewardedJeepsTopBtn, nothing is offered. All waits are in
// game time.
//
// Buttons and delayed calls use "WatchVideoToGetRandomJeep", "ShowRandomJeep",
// "HideRandomCarBtn", "DisableRandomJeepsButton" and "EnableRandomJeepsButton".

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/process_state.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace game {

class RandomCarManager : public engine::Behaviour<RandomCarManager> {
 public:
  static constexpr float kHiddenSeconds = 3;   // between two offers
  static constexpr float kNoVideoSeconds = 2;  // the no-video box stays

  // The offer of the running gameplay scene; set whenever one is enabled.
  static inline engine::EngineRef<RandomCarManager> Instance;

  // --- Settings (scene data) ---
  engine::Ref<engine::GameObject> RandomCarButton;
  engine::Ref<engine::Image> RandomJeepImage;
  std::vector<std::string> JeepSprites;  // by vehicle index
  // The offered vehicle's name on the button, and the names by vehicle index.
  engine::Ref<engine::Text> RandomJeepName;
  std::vector<std::string> JeepNames;
  float randomJeepTime = 60;       // seconds; the remote RandomJeepTime replaces it
  bool canShowRandomJeeps = true;  // the remote IsRewardedJeepsTopBtn replaces it

  // --- Run-time state ---
  int currentJeepIndex = 0;
  int randomJeep = 0;
  int totalJeeps = 0;
  engine::Ref<engine::GameObject> currentJeepRCC;
  bool isOpenWorld = false;

  RandomCarManager();

  void onEnable() override;
  void start() override;
  void onDestroy() override;

  void ShowRandomJeep();
  void HideRandomCarBtn();
  void WatchVideoToGetRandomJeep();
  void GetRandomJeepWithRewardedVideo();
  void DisableRandomJeepsButton();
  void EnableRandomJeepsButton();
  void HideNoVideoBox();

  engine::Routine HideRandomCarBtnRoutine();

 private:
  // Stops the pending offer calls and the hiding routine.
  void cancelOffers();
  void swapped(engine::GameObject& vehicle);

  engine::RoutineHandle hiding_;
};

}  // namespace game
