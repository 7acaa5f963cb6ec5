/*
 * Plays a panel's entry and exit by placing its cached children at a start offset and tweening
 * them into place. onEnable() records the children once and calls EnableAnim(); for the four
 * slides that starts child 0 and a chain in which each step schedules the next, while the other
 * two animations start the children together. The slides and the scroll bar leave their offset in
 * a member, which DisableAnim() reads to send the children back out. AnimationManager times the
 * switching of the parent object around these calls with named delayed operations.
 */
#include "effects/ui_animations.h"

#include "effects/tween.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace effects {

namespace {

// The panel's own images (on its object, not its children's).
void fadeOwnImages(engine::GameObject& object, float alpha, float duration,
                   const TweenOptions& options) {
  for (auto* image : object.getComponents<engine::Image>()) {
    fadeTo(*image, alpha, duration, options);
  }
}

}  // namespace

void UiAnmations::onEnable() {
  width = engine::kReferenceScreenSize.x;
  hight = engine::kReferenceScreenSize.y;
  // Recorded on the first enabling alone, before EnableAnim() moves the children; a later reading
  // could find them still at a slide's start offset.
  if (!isGetPostion) {
    childs.clear();
    objectPosition.clear();
    for (int i = 0; i < gameObject().childCount(); ++i) {
      auto& child = gameObject().child(i);
      childs.emplace_back(child);
      objectPosition.push_back(localPositionOf(child));
    }
    isGetPostion = true;
  }
  EnableAnim();
}

bool UiAnmations::vertical() const {
  return AnimationName == AnimName::UpSlidAndFadeBottomBar ||
         AnimationName == AnimName::DownSlidAndFadeBottomBar ||
         AnimationName == AnimName::ScrollBarWithFade;
}

bool UiAnmations::horizontal() const {
  return AnimationName == AnimName::LeftSlidAndFadeBottomBar ||
         AnimationName == AnimName::RightSlidAndFadeBottomBar;
}

void UiAnmations::EnableAnim() {
  CurIndNum = 0;
  // Drops a step left from an earlier entry, which would otherwise advance CurIndNum in the new
  // one.
  cancelSteps();
  switch (AnimationName) {
    case AnimName::FlashAndFadeTopBar: {
      for (auto& child : childs) {
        if (child) setGraphicsAlpha(*child, 0);
      }
      transform().setLocalScale({0, 1, 1});
      fadeOwnImages(gameObject(), 0, AnimDuration, options());
      for (auto& child : childs) {
        if (child) fadeGraphicsTo(*child, 1, AnimDuration, options());
      }
      engine::Vec3 scale = transform().localScale();
      scale.x = 1;
      scaleTo(gameObject(), scale, AnimDuration, options());
      break;
    }
    case AnimName::UpSlidAndFadeBottomBar:
    case AnimName::DownSlidAndFadeBottomBar: {
      // With a hight of 1000 the Up variant starts its children at y = -500 and the Down variant
      // at 500; both end at 0.
      UpDownAnimationScale =
          (AnimationName == AnimName::UpSlidAndFadeBottomBar ? -0.5f : 0.5f) * hight;
      for (auto& child : childs) {
        if (!child) continue;
        setLocalPositionOf(*child, {localPositionOf(*child).x, UpDownAnimationScale, 0});
      }
      slideChildVertically(CurIndNum);
      break;
    }
    case AnimName::LeftSlidAndFadeBottomBar:
    case AnimName::RightSlidAndFadeBottomBar: {
      // The Left variant starts at +width and travels left; the Right one starts at -width.
      leftRightAnimationScale =
          AnimationName == AnimName::LeftSlidAndFadeBottomBar ? width : -width;
      for (auto& child : childs) {
        if (!child) continue;
        engine::Vec3 at = localPositionOf(*child);
        at.x = leftRightAnimationScale;
        setLocalPositionOf(*child, at);
      }
      slideChildHorizontally(CurIndNum);
      break;
    }
    case AnimName::ScrollBarWithFade: {
      UpDownAnimationScale = -500;
      for (auto& child : childs) {
        if (!child) continue;
        engine::Vec3 at = localPositionOf(*child);
        at.y = UpDownAnimationScale;
        setLocalPositionOf(*child, at);
      }
      for (auto& child : childs) {
        if (!child) continue;
        fadeGraphicsTo(*child, 1, AnimDuration, options());
        engine::Vec3 at = localPositionOf(*child);
        at.y = 0;
        moveTo(*child, at, AnimDuration, options());
      }
      break;
    }
  }
}

// Slides the child to y = 0, not to its recorded y. With an AnimDuration of 0.6 the children start
// 0.2 s apart while each takes 0.6 s, so neighbours overlap.
void UiAnmations::slideChildVertically(int index) {
  if (index < 0 || index >= static_cast<int>(childs.size())) return;
  if (auto* child = childs[index].get()) {
    fadeGraphicsTo(*child, 1, AnimDuration, options());
    engine::Vec3 at = localPositionOf(*child);
    at.y = 0;
    moveTo(*child, at, AnimDuration, options());
  }
  // Scheduled even when the child has gone, so that the ones after it still arrive. After the last
  // child, IndexFunc() finds no further index and the chain ends.
  scheduleStep("IndexFunc", &UiAnmations::IndexFunc);
}

void UiAnmations::slideChildHorizontally(int index) {
  if (index < 0 || index >= static_cast<int>(childs.size())) return;
  if (auto* child = childs[index].get()) {
    fadeGraphicsTo(*child, 1, AnimDuration, options());
    engine::Vec3 at = localPositionOf(*child);
    at.x = objectPosition[index].x;
    moveTo(*child, at, AnimDuration, options());
  }
  scheduleStep("IndexFuncLR", &UiAnmations::IndexFuncLR);
}

TweenOptions UiAnmations::options() const {
  TweenOptions chosen;
  chosen.time = time;
  return chosen;
}

// Game time goes through the operation registered under name, real time through a routine that
// calls step, so both arguments must refer to the same method.
void UiAnmations::scheduleStep(const char* name, void (UiAnmations::*step)()) {
  if (time == TweenTime::Game) {
    invoke(name, AnimDuration / 3);
    return;
  }
  stopRoutine(step_.handle);
  step_.handle = startRoutine(StepAfter(AnimDuration / 3.0, step));
}

// Clears the handle before calling step, because scheduleStep() stops the routine the handle
// names, which would be this one while it is still running.
engine::Routine UiAnmations::StepAfter(double seconds, void (UiAnmations::*step)()) {
  co_await engine::WaitRealtime{seconds};
  step_.handle = {};  // done: the step may schedule the next one
  (this->*step)();
}

// Cancels both names and the routine whichever is in use, as time and AnimationName are public and
// may have changed since the step was scheduled.
void UiAnmations::cancelSteps() {
  cancelInvoke("IndexFunc");
  cancelInvoke("IndexFuncLR");
  stopRoutine(step_.handle);
}

void UiAnmations::IndexFunc() {
  ++CurIndNum;
  if (CurIndNum < static_cast<int>(childs.size())) slideChildVertically(CurIndNum);
}

void UiAnmations::IndexFuncLR() {
  ++CurIndNum;
  if (CurIndNum < static_cast<int>(childs.size())) slideChildHorizontally(CurIndNum);
}

void UiAnmations::DisableAnim() {
  // Otherwise a pending step would slide a child back in during the exit.
  cancelSteps();
  if (AnimationName == AnimName::FlashAndFadeTopBar) {
    fadeOwnImages(gameObject(), 1, AnimDuration, options());
    for (auto& child : childs) {
      if (child) fadeGraphicsTo(*child, 0, AnimDuration, options());
    }
    engine::Vec3 scale = transform().localScale();
    scale.x = 0;
    scaleTo(gameObject(), scale, AnimDuration, options());
    return;
  }
  for (auto& child : childs) {
    if (!child) continue;
    fadeGraphicsTo(*child, 0, AnimDuration, options());
    engine::Vec3 at = localPositionOf(*child);
    if (vertical()) at.y = UpDownAnimationScale;
    if (horizontal()) at.x = leftRightAnimationScale;
    moveTo(*child, at, AnimDuration, options());
  }
  if (horizontal()) CurIndNum = 0;
}

// Looks below each direct child, inactive ones included, whereas Disable() and EnableThisObj()
// play animations on direct children alone.
float AnimationManager::duration() const {
  for (int i = 0; i < gameObject().childCount(); ++i) {
    if (auto* anim = gameObject().child(i).getComponentInChildren<UiAnmations>(true)) {
      return anim->AnimDuration;
    }
  }
  return 0;
}

void AnimationManager::Enable() {
  // A hide still pending would switch the object off after it was shown again.
  cancelInvoke("DisableThisObj");
  invoke("EnableThisObj", duration());
}

void AnimationManager::onDisable() {
  if (gameObject().activeInHierarchy()) Disable();
}

void AnimationManager::Disable() {
  cancelInvoke("EnableThisObj");
  for (int i = 0; i < gameObject().childCount(); ++i) {
    auto& child = gameObject().child(i);
    auto* anim = child.getComponent<UiAnmations>();
    if (anim && child.activeInHierarchy()) anim->DisableAnim();
  }
  invoke("DisableThisObj", duration());
}

void AnimationManager::EnableThisObj() {
  // Comes first: while this object is inactive, its children are not active in the hierarchy and
  // the check below would skip them.
  gameObject().setActive(true);
  for (int i = 0; i < gameObject().childCount(); ++i) {
    auto& child = gameObject().child(i);
    auto* anim = child.getComponent<UiAnmations>();
    if (anim && child.activeInHierarchy()) anim->EnableAnim();
  }
}

void AnimationManager::DisableThisObj() { gameObject().setActive(false); }

}  // namespace effects
