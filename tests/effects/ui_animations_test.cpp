/*
 * Runs the UiAnmations kinds on a small panel in 0.05 s frames and checks where the buttons are
 * and how opaque they are. Setup has a fixed order: build the panel, switch it off, add the
 * animation and fill its fields, then activate it, since enabling is what puts the children at
 * their start and sets them moving. DisableAnim plays the way out, and AnimationManager switches
 * its own object off once that is over. Tests that loop over kinds build a new PanelRig per case,
 * so no pose or index carries over.
 */
#include "effects/ui_animations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/tween.h"
#include "engine/engine.h"

namespace effects {
namespace {

// A panel with three buttons in a row on the bottom bar (home height 0), each
// an image with a text label under it, all transparent to begin with.
struct PanelRig {
  // A third of this is 0.2 s, four frames of run(), the gap between one child's start and the next
  // in the slides.
  static constexpr float kDuration = 0.6f;
  static constexpr float kHomeX[3] = {-300, 0, 300};

  PanelRig() {
    panel.addComponent<engine::RectTransform>();
    panel.addComponent<engine::Image>().color.a = 1;
    for (float x : kHomeX) {
      auto& button = panel.createChild("Button");
      button.addComponent<engine::RectTransform>().anchoredPosition = {x, 0};
      button.addComponent<engine::Image>().color.a = 0;
      auto& label = button.createChild("Label");
      label.addComponent<engine::RectTransform>();
      label.addComponent<engine::Text>().color.a = 0;
      buttons.push_back(&button);
    }
    // Off before the animation is added, so that animate() can set the fields before the first
    // enabling uses them.
    panel.setActive(false);
  }
  UiAnmations& animate(AnimName kind) {
    auto& anim = panel.addComponent<UiAnmations>();
    anim.AnimationName = kind;
    anim.AnimDuration = kDuration;
    panel.setActive(true);
    return anim;
  }
  // Adding 0.5 before the cast rounds to the nearest frame count: 0.15 s gives 3.5, cut to 3
  // frames.
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 20 + 0.5); ++i) engine.tick(0.05);
  }
  // The lower of image and label alpha: 1 means both are opaque, above 0 that both have begun to
  // show. Needs a button with an Image and a first child with a Text.
  float minAlpha(engine::GameObject& button) const {
    float alpha = button.getComponent<engine::Image>()->color.a;
    return std::min(alpha, button.child(0).getComponent<engine::Text>()->color.a);
  }

  engine::Engine engine;
  engine::GameObject& panel = engine.createObject("Panel");
  std::vector<engine::GameObject*> buttons;
};

class UiAnimationsTest : public ::testing::Test, public PanelRig {};

const std::vector<AnimName> kAllKinds = {
    AnimName::FlashAndFadeTopBar,        AnimName::UpSlidAndFadeBottomBar,
    AnimName::DownSlidAndFadeBottomBar,  AnimName::LeftSlidAndFadeBottomBar,
    AnimName::RightSlidAndFadeBottomBar, AnimName::ScrollBarWithFade,
};

TEST(UiAnimationsKindsTest, EveryKindEndsWithTheChildrenHomeAndOpaque) {
  for (AnimName kind : kAllKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    PanelRig f;
    auto& anim = f.animate(kind);
    f.run(0.1);
    bool anyAway = false;
    for (auto* button : f.buttons) anyAway |= f.minAlpha(*button) < 1;
    EXPECT_TRUE(anyAway);  // still on the way
    f.run(2);
    for (int i = 0; i < 3; ++i) {
      const auto at = localPositionOf(*f.buttons[i]);
      EXPECT_EQ(at.x, PanelRig::kHomeX[i]);
      EXPECT_EQ(at.y, 0);
      EXPECT_EQ(f.minAlpha(*f.buttons[i]), 1);
    }
    // This kind also animates the panel itself, which ends at full scale with its own image faded
    // out behind the opaque buttons.
    if (kind == AnimName::FlashAndFadeTopBar) {
      EXPECT_EQ(f.panel.transform().localScale().x, 1);
      EXPECT_EQ(f.panel.getComponent<engine::Image>()->color.a, 0);
    }
    // The start offsets in the slide test fit these sizes: 1920 is one width, 540 is half the
    // hight.
    EXPECT_EQ(anim.width, 1920);
    EXPECT_EQ(anim.hight, 1080);
  }
}

TEST(UiAnimationsKindsTest, SlidesStartOffScreenAndArriveAThirdOfTheDurationApart) {
  struct Case {
    AnimName kind;
    engine::Vec3 start;  // where the first button waits (y) or begins (x)
    bool alongX;
  };
  const std::vector<Case> cases = {
      {AnimName::UpSlidAndFadeBottomBar, {-300, -540, 0}, false},
      {AnimName::DownSlidAndFadeBottomBar, {-300, 540, 0}, false},
      {AnimName::LeftSlidAndFadeBottomBar, {1920, 0, 0}, true},
      {AnimName::RightSlidAndFadeBottomBar, {-1920, 0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    PanelRig f;
    f.animate(c.kind);
    // Read before any frame runs: activating the panel alone has to move the buttons to their
    // start.
    const auto first = localPositionOf(*f.buttons[0]);
    EXPECT_EQ(first.x, c.start.x);
    EXPECT_EQ(first.y, c.start.y);
    // Just before a third of the duration only the first button has moved.
    f.run(0.15);
    // Three frames, 0.15 s: the second button is due at 0.2 s.
    EXPECT_GT(f.minAlpha(*f.buttons[0]), 0);
    EXPECT_EQ(f.minAlpha(*f.buttons[1]), 0);
    f.run(0.2);
    // Now 0.35 s in, between the second start at 0.2 s and the third at 0.4 s.
    EXPECT_GT(f.minAlpha(*f.buttons[1]), 0);
    EXPECT_EQ(f.minAlpha(*f.buttons[2]), 0);
    f.run(2);
    EXPECT_EQ(f.minAlpha(*f.buttons[2]), 1);
  }
}

// Completion and failure panels open with the game paused: in real time the
// children still arrive one after another; in game time they wait.
TEST(UiAnimationsKindsTest, RealTimeAnimationsRunWhileTheGameIsPaused) {
  for (TweenTime time : {TweenTime::Real, TweenTime::Game}) {
    for (AnimName kind : kAllKinds) {
      SCOPED_TRACE(static_cast<int>(kind) * 10 + static_cast<int>(time));
      PanelRig f;
      f.engine.setTimeScale(0);
      // Set up by hand rather than through animate(), because time too must be set before the
      // panel is enabled.
      auto& anim = f.panel.addComponent<UiAnmations>();
      anim.AnimationName = kind;
      anim.AnimDuration = PanelRig::kDuration;
      anim.time = time;
      f.panel.setActive(true);
      f.run(3);
      for (auto* button : f.buttons) {
        EXPECT_EQ(f.minAlpha(*button), time == TweenTime::Real ? 1 : 0);
      }
    }
  }
}

TEST_F(UiAnimationsTest, KeepsAnimatingTheChildrenCachedAtTheFirstEnabling) {
  auto& anim = animate(AnimName::UpSlidAndFadeBottomBar);
  run(2);
  panel.setActive(false);
  auto& late = panel.createChild("Late");
  late.addComponent<engine::RectTransform>().anchoredPosition = {500, 20};
  // The destroy takes effect at the end of a frame, so the single frame run next removes the
  // button before the panel is enabled again. buttons[2] must not be used after that.
  engine.destroy(*buttons[2]);
  run(0.05);
  panel.setActive(true);
  // The cache keeps an entry for the destroyed button, and the two that are left still have to
  // come home.
  EXPECT_EQ(anim.childs.size(), 3u);
  EXPECT_EQ(localPositionOf(*buttons[0]).y, -540);
  EXPECT_EQ(localPositionOf(*buttons[1]).y, -540);
  EXPECT_EQ(localPositionOf(late).y, 20);  // not one of the panel's cached children
  run(2);
  EXPECT_EQ(localPositionOf(*buttons[1]).y, 0);
  EXPECT_EQ(localPositionOf(late).x, 500);
  EXPECT_EQ(localPositionOf(late).y, 20);
}

TEST(UiAnimationsKindsTest, DisableAnimSendsEveryChildOutTogether) {
  struct Case {
    AnimName kind;
    engine::Vec3 away[3];
  };
  // Vertical exits keep each child's own x, while the horizontal one gathers them all at x =
  // -1920.
  const std::vector<Case> cases = {
      {AnimName::DownSlidAndFadeBottomBar, {{-300, 540, 0}, {0, 540, 0}, {300, 540, 0}}},
      {AnimName::RightSlidAndFadeBottomBar, {{-1920, 0, 0}, {-1920, 0, 0}, {-1920, 0, 0}}},
      {AnimName::ScrollBarWithFade, {{-300, -500, 0}, {0, -500, 0}, {300, -500, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    PanelRig f;
    auto& anim = f.animate(c.kind);
    f.run(2);
    anim.DisableAnim();
    // One duration plus two spare frames has to bring all three children out.
    f.run(PanelRig::kDuration + 0.1);
    for (int i = 0; i < 3; ++i) {
      const auto at = localPositionOf(*f.buttons[i]);
      EXPECT_EQ(at.x, c.away[i].x);
      EXPECT_EQ(at.y, c.away[i].y);
      EXPECT_EQ(f.buttons[i]->getComponent<engine::Image>()->color.a, 0);
    }
    // The vertical slide leaves its index past the last child; the horizontal
    // exit resets it; the scroll never steps it.
    EXPECT_EQ(anim.CurIndNum, c.kind == AnimName::DownSlidAndFadeBottomBar ? 3 : 0);
  }
}

TEST_F(UiAnimationsTest, FlashBarExitScalesThePanelShut) {
  auto& anim = animate(AnimName::FlashAndFadeTopBar);
  run(2);
  anim.DisableAnim();
  run(kDuration + 0.1);
  EXPECT_EQ(panel.transform().localScale().x, 0);
  // On the way in this image ended at 0; the exit brings it back to 1 while the scale closes the
  // panel.
  EXPECT_EQ(panel.getComponent<engine::Image>()->color.a, 1);
  EXPECT_EQ(minAlpha(*buttons[0]), 0);
}

TEST(AnimationManagerTest, HidesItsObjectAfterTheExitAnimation) {
  engine::Engine engine;
  auto& menu = engine.createObject("Menu");
  // Added to an active object before the panel or its animation exists; duration() must still
  // report the animation's 0.5 s later.
  auto& manager = menu.addComponent<AnimationManager>();
  auto& panel = menu.createChild("Panel");
  panel.setActive(false);
  auto& anim = panel.addComponent<UiAnmations>();
  anim.AnimationName = AnimName::DownSlidAndFadeBottomBar;
  anim.AnimDuration = 0.5f;
  auto& button = panel.createChild("Button");
  button.addComponent<engine::Image>().color.a = 0;
  panel.setActive(true);
  EXPECT_EQ(manager.duration(), 0.5f);
  for (int i = 0; i < 40; ++i) engine.tick(0.05);
  EXPECT_EQ(button.getComponent<engine::Image>()->color.a, 1);
  manager.Disable();
  // Nine frames are 0.45 s, just short of the 0.5 s exit; two more make 0.55 s, and the menu must
  // be off.
  for (int i = 0; i < 9; ++i) engine.tick(0.05);
  EXPECT_TRUE(menu.activeSelf());
  EXPECT_LT(button.getComponent<engine::Image>()->color.a, 1);
  for (int i = 0; i < 2; ++i) engine.tick(0.05);
  EXPECT_FALSE(menu.activeSelf());
}

}  // namespace
}  // namespace effects
