/*
 * The tests start fades on a UIFader and step the engine to follow the alpha and enabled state of
 * the image on the same object. Fading in takes the image from opaque to clear and then disables
 * it, while fading out takes it from clear to opaque and leaves it enabled. A fade without delay
 * sets its start alpha inside the call, before any tick. The static Instance refers to the fader
 * added last and reads empty once that fader is gone.
 */
#include "effects/ui_fader.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"

namespace effects {
namespace {

using FADE = UIFader::FADE;

// The order of setup matters: the engine makes the object, the object gets its image, and the
// fader is added last, so that it finds the image already there. The odd colour makes a change to
// RGB or to the alpha of 0.5 visible.
class UIFaderTest : public ::testing::Test {
 protected:
  UIFaderTest() {
    image.color = {0.1f, 0.2f, 0.3f, 0.5f};
    fader = &object.addComponent<UIFader>();
  }

  engine::Engine engine;
  engine::GameObject& object = engine.createObject("Fader");
  engine::Image& image = object.addComponent<engine::Image>();
  UIFader* fader = nullptr;
};

TEST_F(UIFaderTest, TakesTheImageOfItsObjectAndBecomesTheInstance) {
  EXPECT_EQ(fader->img.get(), &image);
  EXPECT_EQ(UIFader::Instance.get(), fader);
  auto& second = engine.createObject("Second").addComponent<UIFader>();
  EXPECT_EQ(UIFader::Instance.get(), &second);
}

// A one-second fade ends on the first frame at which the frames after the
// start add up to a second, with the end value exactly, and never touches RGB.
TEST_F(UIFaderTest, ReachesTheEndAlphaOnTheFrameTheTimeAddsUpToTheDuration) {
  struct Case {
    FADE dir;
    double frame;
    int framesToEnd;
    float end;
    bool enabledAtEnd;
  };
  // framesToEnd is the smallest count whose frames add up to at least one second: 1 / 0.3 is 3.33,
  // so four frames.
  const std::vector<Case> cases = {
      {FADE::FadeIn, 0.25, 4, 0, false},  // 1.0 after four frames
      {FADE::FadeOut, 0.25, 4, 1, true},
      {FADE::FadeIn, 0.3, 4, 0, false},  // 0.9 is short, 1.2 is past
      {FADE::FadeOut, 0.125, 8, 1, true},
  };
  // All cases share one fader and image, so each also shows that a fade starts cleanly from the
  // state the last one left. The first ends with the image disabled, and the second has to enable
  // it again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    fader->Fade(c.dir, 1, 0);
    const float start = 1 - c.end;
    EXPECT_EQ(image.color.a, start);
    EXPECT_TRUE(image.enabled());
    for (int i = 1; i < c.framesToEnd; ++i) {
      engine.tick(c.frame);
      EXPECT_NE(image.color.a, c.end) << "frame " << i;
      EXPECT_TRUE(image.enabled());
    }
    engine.tick(c.frame);
    // The comparison is exact on purpose. With frames of 0.3 s the elapsed time reaches 1.2, and a
    // plain linear step would overshoot to -0.2.
    EXPECT_EQ(image.color.a, c.end);
    EXPECT_EQ(image.enabled(), c.enabledAtEnd);
    EXPECT_FALSE(fader->fading());
    EXPECT_EQ(image.color.r, 0.1f);
    EXPECT_EQ(image.color.g, 0.2f);
    EXPECT_EQ(image.color.b, 0.3f);
  }
}

TEST_F(UIFaderTest, AlphaFollowsTheLinearRuleOnTheWay) {
  fader->Fade(FADE::FadeOut, 1, 0);
  engine.tick(0.25);
  EXPECT_FLOAT_EQ(image.color.a, 0.25f);
  engine.tick(0.25);
  engine.tick(0.25);
  EXPECT_FLOAT_EQ(image.color.a, 0.75f);
}

TEST_F(UIFaderTest, FadeInOnATransparentImageStartsFromOpaque) {
  image.color.a = 0;
  image.setEnabled(false);
  fader->Fade(FADE::FadeIn, 1, 0);
  EXPECT_EQ(image.color.a, 1);
  EXPECT_TRUE(image.enabled());
  engine.tick(0.25);
  EXPECT_FLOAT_EQ(image.color.a, 0.75f);
}

TEST_F(UIFaderTest, WaitsTheStartDelayInGameTimeBeforeShowingTheImage) {
  image.setEnabled(false);
  fader->Fade(FADE::FadeOut, 1, 0.5f);
  // Half the delay has passed and nothing has been touched: the image is still disabled and its
  // alpha is still the 0.5 of the fixture. The start value is written only when the delay is over.
  engine.tick(0.25);
  EXPECT_FALSE(image.enabled());
  EXPECT_EQ(image.color.a, 0.5f);
  engine.setTimeScale(0);
  // This frame adds nothing to the delay because the game clock is stopped. The next running frame
  // brings it to 0.5 s.
  engine.tick(0.25);
  EXPECT_FALSE(image.enabled());
  engine.setTimeScale(1);
  engine.tick(0.25);
  EXPECT_TRUE(image.enabled());
  EXPECT_EQ(image.color.a, 0);
}

TEST_F(UIFaderTest, RefusesAnUnknownDirectionAndDoesNothingWithoutAnImage) {
  // A value outside the enum must leave the alpha alone and start no fade. The second half takes
  // the image away and expects the same of a valid direction.
  fader->Fade(static_cast<FADE>(7), 1, 0);
  EXPECT_EQ(image.color.a, 0.5f);
  EXPECT_FALSE(fader->fading());
  fader->img.reset();
  fader->Fade(FADE::FadeOut, 1, 0);
  EXPECT_EQ(image.color.a, 0.5f);
  EXPECT_FALSE(fader->fading());
}

TEST_F(UIFaderTest, ANewFadeTakesOverFromTheRunningOne) {
  fader->Fade(FADE::FadeOut, 1, 0);
  engine.tick(0.25);
  fader->Fade(FADE::FadeIn, 1, 0);
  // The old fade would have reached alpha 1 on the third of these frames. The new one starts again
  // from 1 and needs all four to reach 0, so the end state shows that only the new one ran.
  for (int i = 0; i < 4; ++i) engine.tick(0.25);
  EXPECT_EQ(image.color.a, 0);
  EXPECT_FALSE(image.enabled());
}

TEST_F(UIFaderTest, FadeInOnStartUncoversTheSceneOnItsFirstFrame) {
  auto& object = engine.createObject("SceneFader");
  auto& cover = object.addComponent<engine::Image>();
  cover.color.a = 0;
  auto& onStart = object.addComponent<UIFader>();
  // The fields are set after the component is added, which works because they are read on the
  // first frame and not when the component is made.
  onStart.fadeInOnStart = true;
  onStart.fadeInOnStartDuration = 0.5f;
  engine.tick(0.25);  // start: covered
  EXPECT_EQ(cover.color.a, 1);
  engine.tick(0.25);
  engine.tick(0.25);
  EXPECT_EQ(cover.color.a, 0);
  EXPECT_FALSE(cover.enabled());
}

// A scene without a fader after one with a fader: the call is skipped.
TEST(UIFaderSceneTest, InstanceReadsEmptyOnceTheFaderSceneIsUnloaded) {
  engine::Engine engine;
  engine.addSceneToBuild("WithFader", [](engine::Scene& scene) {
    auto& object = scene.createObject("Fader");
    object.addComponent<engine::Image>();
    object.addComponent<UIFader>();
  });
  engine.addSceneToBuild("WithoutFader", [](engine::Scene& scene) { scene.createObject("Road"); });
  engine.loadScene("WithFader");
  // Loading happens at the end of a frame, so Instance can be tested only after a tick.
  engine.tick(0.02);
  ASSERT_TRUE(UIFader::Instance);
  // This fade is still running when its scene is unloaded, so the ticks that follow also check
  // that nothing goes on fading an image that is gone.
  EXPECT_TRUE(UIFader::FadeIfPresent(FADE::FadeOut, 1));
  engine.loadScene("WithoutFader");
  engine.tick(0.02);
  EXPECT_FALSE(UIFader::Instance);
  EXPECT_FALSE(UIFader::FadeIfPresent(FADE::FadeIn, 1));
  engine.tick(0.02);
}

}  // namespace
}  // namespace effects
