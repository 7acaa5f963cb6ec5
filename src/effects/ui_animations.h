#pragma once
// Panel animations: a panel's children slide, fade or scale in one after
// another when the panel is shown, and all together out when it is hidden.
//
// UiAnmations caches its direct children and their positions the first time
// it is enabled; later changes to the children are not seen (the cached ones
// go on being animated). Positions are UI positions (tween.h). Every tween
// uses the tweening library's default easing (OutQuad) and runs in game time,
// or in real time when `time` says so (panels that open while the game is
// paused, such as a level's completion panel).
//
// AnimationManager sits on a panel's parent object and plays the animations
// of its UiAnmations children around showing and hiding it.

#include <vector>

#include "effects/tween.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace effects {

enum class AnimName {
  FlashAndFadeTopBar = 0,
  UpSlidAndFadeBottomBar = 1,
  DownSlidAndFadeBottomBar = 2,
  LeftSlidAndFadeBottomBar = 3,
  RightSlidAndFadeBottomBar = 4,
  ScrollBarWithFade = 5,
};

class UiAnmations : public engine::Behaviour<UiAnmations> {
 public:
  UiAnmations() {
    registerOperation("IndexFunc", &UiAnmations::IndexFunc);
    registerOperation("IndexFuncLR", &UiAnmations::IndexFuncLR);
    registerOperation("EnableAnim", &UiAnmations::EnableAnim);
    registerOperation("DisableAnim", &UiAnmations::DisableAnim);
  }

  AnimName AnimationName = AnimName::UpSlidAndFadeBottomBar;
  float AnimDuration = 0.5f;  // seconds, in `time`
  TweenTime time = TweenTime::Game;

  // Run-time state.
  std::vector<engine::Ref<engine::GameObject>> childs;
  int CurIndNum = 0;
  float UpDownAnimationScale = 0;     // reference pixels, the slides' vertical start
  float leftRightAnimationScale = 0;  // reference pixels, the slides' horizontal start
  std::vector<engine::Vec3> objectPosition;
  bool isGetPostion = false;
  float width = 0;  // reference screen, pixels
  float hight = 0;

  void onEnable() override;

  // The entry animation: children arrive one after another, a third of
  // AnimDuration apart (FlashAndFadeTopBar and ScrollBarWithFade: all at once).
  void EnableAnim();
  // The exit animation, every child at once.
  void DisableAnim();
  void IndexFunc();
  void IndexFuncLR();

 private:
  bool vertical() const;
  bool horizontal() const;
  void slideChildVertically(int index);
  void slideChildHorizontally(int index);
  // Calls `step` a third of AnimDuration from now, in `time`.
  void scheduleStep(const char* name, void (UiAnmations::*step)());
  void cancelSteps();
  engine::Routine StepAfter(double seconds, void (UiAnmations::*step)());
  TweenOptions options() const;

  engine::OwnRoutine step_;
};

class AnimationManager : public engine::Behaviour<AnimationManager> {
 public:
  AnimationManager() {
    registerOperation("Enable", &AnimationManager::Enable);
    registerOperation("Disable", &AnimationManager::Disable);
    registerOperation("EnableThisObj", &AnimationManager::EnableThisObj);
    registerOperation("DisableThisObj", &AnimationManager::DisableThisObj);
  }

  void onEnable() override { Enable(); }
  void onDisable() override;

  // EnableThisObj after the first child animation's duration.
  void Enable();
  // The children's exit animations now, and DisableThisObj after the duration.
  void Disable();
  // Switches this object on and plays the entry of every active UiAnmations child.
  void EnableThisObj();
  void DisableThisObj();

  // AnimDuration of the first UiAnmations under this object; 0 when none.
  float duration() const;
};

}  // namespace effects
