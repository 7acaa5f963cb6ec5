/*
 * Drives tweens one frame at a time with engine.tick and checks what they leave on transforms,
 * images and text. Without a delay, the first tick after the call begins the tween and reads the
 * start value, and the ticks after that add their time, so a 0.5 s tween needs three ticks of
 * kFrame. The tick counts in these tests rest on that extra frame. Other tests cover which clock a
 * tween follows and what ends it early: a newer tween, a cancel or the loss of its target.
 */
#include "effects/tween.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace effects {
namespace {

constexpr double kFrame = 0.25;  // exact in binary, so times add up exactly

class TweenTest : public ::testing::Test {
 protected:
  engine::Engine engine;
  // Initialised from engine, so it has to stay declared after it.
  engine::GameObject& object = engine.createObject("Panel");
};

TEST(EaseTest, OutQuadStartsFastAndEndsOnTheTarget) {
  EXPECT_FLOAT_EQ(applyEase(Ease::OutQuad, 0), 0);
  // Halfway in, 1 - (1 - 0.5)^2 = 0.75, against 0.5 for the linear curve.
  EXPECT_FLOAT_EQ(applyEase(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(applyEase(Ease::OutQuad, 1), 1);
  EXPECT_FLOAT_EQ(applyEase(Ease::Linear, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(applyEase(Ease::OutQuad, 2), 1);  // clamped
}

TEST(TweenPropertyTest, EachPropertyEndsExactlyOnItsTargetAndCallsBack) {
  engine::Engine engine;
  auto& object = engine.createObject("Thing");
  auto& rect = object.addComponent<engine::RectTransform>();
  auto& image = object.addComponent<engine::Image>();
  image.color = {0.2f, 0.4f, 0.6f, 1};
  image.fillAmount = 0;
  int done = 0;
  // Gives each tween its own options with a callback on one shared counter, so a count of 4 stands
  // for four completions.
  auto count = [&] {
    TweenOptions options;
    options.onComplete = [&done] { ++done; };
    return options;
  };
  // With a RectTransform on the object, x and y end up in anchoredPosition while z goes to the
  // transform's local position.
  moveTo(object, {100, -50, 3}, 1, count());
  scaleTo(object, {2, 2, 2}, 1, count());
  fadeTo(image, 0, 1, count());
  fillTo(image, 1, 1, count());
  // The tweens begin in the first frame and take one second from then.
  for (int i = 0; i < 4; ++i) engine.tick(kFrame);
  // Four ticks are the begin frame plus 0.75 s, so no callback has run yet; the fifth completes
  // the second.
  EXPECT_EQ(done, 0);
  EXPECT_GT(image.color.a, 0);
  engine.tick(kFrame);
  EXPECT_EQ(done, 4);
  EXPECT_EQ(rect.anchoredPosition.x, 100);
  EXPECT_EQ(rect.anchoredPosition.y, -50);
  EXPECT_EQ(object.transform().localPosition().z, 3);
  EXPECT_EQ(object.transform().localScale().x, 2);
  EXPECT_EQ(image.color, (engine::Color{0.2f, 0.4f, 0.6f, 0}));
  EXPECT_EQ(image.fillAmount, 1);
}

TEST_F(TweenTest, MovesLocalPositionWithTheDefaultEasing) {
  moveTo(object, {4, 0, 0}, 1);
  engine.tick(kFrame);  // begins
  engine.tick(kFrame);  // a quarter in: 1 - 0.75^2 = 0.4375
  EXPECT_FLOAT_EQ(object.transform().localPosition().x, 4 * 0.4375f);
}

TEST_F(TweenTest, RealTimeTweensRunWhileTheGameIsPaused) {
  TweenOptions real;
  real.time = TweenTime::Real;
  scaleTo(object, {3, 3, 3}, 0.5f, real);
  auto& other = engine.createObject("Other");
  moveTo(other, {1, 1, 1}, 0.5f);
  engine.setTimeScale(0);
  // Begin frame, 0.25 s, 0.5 s: the real-time tween finishes, while the game-time one gets frames
  // of length zero.
  for (int i = 0; i < 3; ++i) engine.tick(kFrame);
  EXPECT_EQ(object.transform().localScale().x, 3);
  EXPECT_EQ(other.transform().localPosition().x, 0);
}

TEST_F(TweenTest, DelayWaitsBeforeTheStartValueIsRead) {
  TweenOptions delayed;
  delayed.delay = 0.5f;
  moveTo(object, {10, 0, 0}, 0.5f, delayed);
  engine.tick(kFrame);
  object.transform().setLocalPosition({6, 0, 0});  // moved during the delay
  engine.tick(kFrame);                             // the delay ends; the tween begins here
  EXPECT_EQ(object.transform().localPosition().x, 6);
  engine.tick(kFrame);
  // The value now leaves 6, the position read when the tween began, not the 0 it had at the call.
  EXPECT_GT(object.transform().localPosition().x, 6);
  engine.tick(kFrame);
  EXPECT_EQ(object.transform().localPosition().x, 10);
}

TEST_F(TweenTest, ANewTweenOfTheSamePropertyReplacesTheOldOneWithoutItsCallback) {
  bool oldDone = false;
  TweenOptions options;
  options.onComplete = [&] { oldDone = true; };
  moveTo(object, {10, 0, 0}, 0.5f, options);
  auto scale = scaleTo(object, {2, 2, 2}, 0.5f);  // another property: kept
  // Same object and same property as the first move, so that one is dropped and its onComplete
  // does not run.
  moveTo(object, {-10, 0, 0}, 0.5f);
  for (int i = 0; i < 4; ++i) engine.tick(kFrame);
  EXPECT_FALSE(oldDone);
  EXPECT_EQ(object.transform().localPosition().x, -10);
  EXPECT_EQ(object.transform().localScale().x, 2);
  EXPECT_FALSE(scale.active());
}

TEST_F(TweenTest, CancelStopsWhereItIs) {
  bool done = false;
  TweenOptions options;
  options.onComplete = [&] { done = true; };
  auto handle = moveTo(object, {8, 0, 0}, 1, options);
  engine.tick(kFrame);
  engine.tick(kFrame);
  EXPECT_TRUE(handle.active());
  handle.cancel();
  const float at = object.transform().localPosition().x;
  // Six ticks would be enough to finish the 0.75 s that were left, so an unchanged x shows that
  // the tween has really stopped.
  for (int i = 0; i < 6; ++i) engine.tick(kFrame);
  EXPECT_FALSE(handle.active());
  EXPECT_EQ(object.transform().localPosition().x, at);
  EXPECT_FALSE(done);
}

// Tweens end, without their callbacks, with what they animate.
TEST(TweenEndTest, StopWhenTheirObjectOrGraphicGoes) {
  enum class End { DestroyObject, DeactivateObject, DestroyGraphic };
  for (End end : {End::DestroyObject, End::DeactivateObject, End::DestroyGraphic}) {
    SCOPED_TRACE(static_cast<int>(end));
    engine::Engine engine;
    auto& object = engine.createObject("Label");
    auto& text = object.addComponent<engine::Text>();
    text.color.a = 0;
    bool done = false;
    TweenOptions options;
    options.onComplete = [&] { done = true; };
    auto fade = fadeTo(text, 1, 1, options);
    engine.tick(kFrame);
    engine.tick(kFrame);
    const float alpha = text.color.a;
    engine::Ref<engine::GameObject> ref(object);
    if (end == End::DestroyObject) engine.destroy(object);
    if (end == End::DeactivateObject) object.setActive(false);
    if (end == End::DestroyGraphic) engine.destroy(text);
    // Eight ticks are 2 s, well past the 0.75 s the fade still had to go, so a surviving fade
    // would have finished and set done.
    for (int i = 0; i < 8; ++i) engine.tick(kFrame);
    EXPECT_FALSE(fade.active());
    EXPECT_FALSE(done);
    if (end == End::DeactivateObject) {
      object.setActive(true);
      engine.tick(kFrame);
      EXPECT_EQ(text.color.a, alpha);  // not picked up again
    }
    if (end == End::DestroyObject) {
      EXPECT_FALSE(ref);
    }
  }
}

TEST_F(TweenTest, CallbacksMayStartTheNextTweenOfTheSameObject) {
  TweenOptions options;
  options.onComplete = [this] { moveTo(object, {0, 0, 0}, 0.5f); };
  moveTo(object, {5, 0, 0}, 0.5f, options);
  for (int i = 0; i < 3; ++i) engine.tick(kFrame);
  // The callback ran in this same tick, but its new tween begins only in the next one, so x still
  // shows the old target.
  EXPECT_EQ(object.transform().localPosition().x, 5);
  for (int i = 0; i < 3; ++i) engine.tick(kFrame);
  EXPECT_EQ(object.transform().localPosition().x, 0);
}

TEST_F(TweenTest, TextPulseGrowsAndShrinksBackAndRestartsFromRest) {
  object.transform().setLocalScale({2, 2, 2});
  object.addComponent<engine::Text>();
  auto& pulse = object.addComponent<TextPulse>();
  pulse.peakScale = 1.5f;
  pulse.duration = 1;
  pulse.restart();
  for (int i = 0; i < 3; ++i) engine.tick(kFrame);  // begins, then half way up
  EXPECT_EQ(object.transform().localScale().x, 3);  // 2 x 1.5 at the half
  engine.tick(kFrame);                              // the shrink begins at the peak
  EXPECT_EQ(object.transform().localScale().x, 3);
  engine.tick(kFrame);
  const float shrinking = object.transform().localScale().x;
  EXPECT_LT(shrinking, 3);
  EXPECT_GT(shrinking, 2);
  // Restarting in mid-shrink has to put back the stored scale of 2 first; taking the current scale
  // as rest would let the text grow with repeated restarts.
  pulse.restart();
  EXPECT_EQ(object.transform().localScale().x, 2);
  EXPECT_TRUE(pulse.pulsing());
  // Growing and shrinking take three ticks each, which makes six; two are spare.
  for (int i = 0; i < 8; ++i) engine.tick(kFrame);
  EXPECT_FALSE(pulse.pulsing());
  EXPECT_EQ(object.transform().localScale().x, 2);
  EXPECT_EQ(pulse.restingScale().x, 2);
}

}  // namespace
}  // namespace effects
