#pragma once
// The open world's rating prompt: a five-star panel offered a while after the
// level starts, until the player answers it. Four or five stars hand over to
// the platform's in-app review flow (services::ReviewManager); fewer stars
// thank the player. Any star press stores "RateUsShown"; "No thanks" does
// not, so a declined prompt comes back on the next open-world visit.
//
// Put the component on an object that stays shown: its real-time waits stop
// with its object. Operations: "OnStarClick1".."OnStarClick5", "NoThanks",
// "ShowLocalRateUsScreen", "DisableSelf". Main thread only.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace menus {

class RateUsManager : public engine::Behaviour<RateUsManager> {
 public:
  static constexpr int kStars = 5;
  static constexpr double kReviewCloseSeconds = 4.0;  // real time, after 4 or 5 stars
  static constexpr double kThanksSeconds = 2.0;       // real time, after 0 to 3 stars

  // --- Settings (scene data) ---
  std::vector<engine::Ref<engine::GameObject>> starsObjects;  // the lit stars, in order
  engine::Ref<engine::GameObject> thankYouScreen;
  engine::Ref<engine::GameObject> localReviewPanel;
  engine::Ref<engine::GameObject> loadingImage;
  bool isOpenWorld = false;  // the prompt runs only when set
  int timeToShow = 60;       // seconds of game time; replaced by OpenWorldRateUsTime
  // The game's store page, opened by the desktop's review flow; empty: the
  // default store address followed by the app's identifier.
  std::string storeAddress;

  // --- Run-time state ---
  bool thank = false;

  RateUsManager();

  void start() override;

  void OnStarClick(int index);
  void NoThanks();
  void ShowLocalRateUsScreen();
  void DisableSelf();

 private:
  engine::Routine CallAfterRealtime(double seconds);
  engine::Routine RequestReviews();
  std::string StoreAddress() const;
  bool PromptAnswered() const;
};

}  // namespace menus
