// Keyframed clips on an object's local pose: interpolation, once and loop,
// stopping with the object, and game time.

#include "engine/animation.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {
namespace {

// x goes 0 → 10 over the first second, y goes 0 → 10 over the next; the
// object turns 90° about y and doubles in size over the first second.
std::shared_ptr<const AnimationClip> slide() {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Slide";
  clip->keys = {{0, {0, 0, 0}, Quat::identity(), {1, 1, 1}},
                {1, {10, 0, 0}, Quat::euler(0, 90, 0), {2, 2, 2}},
                {2, {10, 10, 0}, Quat::euler(0, 90, 0), {2, 2, 2}}};
  return clip;
}

// Gives each test an Animation whose fields are set before its object is first enabled, then
// checks the local pose after whole frames.
class AnimationTest : public ::testing::Test {
 protected:
  Animation& animated(Animation::WrapMode wrap = Animation::WrapMode::Once,
                      bool playAutomatically = true) {
    GameObject& object = game.createObject("Boom");
    object.setActive(false);  // fields first, then the first enable
    Animation& animation = object.addComponent<Animation>();
    animation.clip = slide();
    animation.wrap = wrap;
    animation.playAutomatically = playAutomatically;
    object.setActive(true);
    return animation;
  }
  // Frames of 0.1 s of real time.
  void run(double seconds) {
    // Rounded, not cut: 0.3 / 0.1 comes out just below 3 in binary, and a plain cast would run two
    // frames instead of three.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.1)); ++i) game.tick(0.1);
  }
  static Vec3 at(const Animation& animation) { return animation.transform().localPosition(); }

  Engine game;
};

TEST_F(AnimationTest, PosesBetweenKeysAreInterpolated) {
  Animation& animation = animated();
  EXPECT_TRUE(animation.isPlaying()) << "playAutomatically starts it when enabled";
  // No frame has run yet, so starting the clip has to apply the first key itself.
  EXPECT_TRUE(nearlyEqual(at(animation), {0, 0, 0}));

  // Halfway through the first segment each part of the pose is halfway too: x at 5, scale at 1.5,
  // 45° of the 90° turn.
  run(0.5);
  EXPECT_TRUE(nearlyEqual(at(animation), {5, 0, 0}, 1e-3f));
  EXPECT_TRUE(nearlyEqual(animation.transform().localScale(), {1.5f, 1.5f, 1.5f}, 1e-3f));
  EXPECT_NEAR(animation.transform().localEulerAngles().y, 45, 0.05f) << "halfway round the arc";

  run(1.0);  // t = 1.5: in the second segment
  // Between the second and third key x holds at 10 while y is halfway up.
  EXPECT_TRUE(nearlyEqual(at(animation), {10, 5, 0}, 1e-3f));
  EXPECT_NEAR(animation.transform().localEulerAngles().y, 90, 0.05f);
}

TEST_F(AnimationTest, OnceEndsOnTheLastKeyAndLoopStartsOver) {
  // The clip lasts 2 s. At 2.5 s Once has stopped and holds the last key, while Loop has wrapped
  // round to 0.5 s, where x is 5.
  const struct {
    Animation::WrapMode wrap;
    bool playingAfter;
    Vec3 poseAt2_5;  // 2.5 s after the start
  } cases[] = {
      {Animation::WrapMode::Once, false, {10, 10, 0}},
      {Animation::WrapMode::Loop, true, {5, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wrap == Animation::WrapMode::Once ? "once" : "loop");
    Animation& animation = animated(c.wrap);
    run(2.5);
    EXPECT_EQ(animation.isPlaying(), c.playingAfter);
    EXPECT_TRUE(nearlyEqual(at(animation), c.poseAt2_5, 1e-3f));
    // The destroy waits for the end of a frame, so the tick after it clears this object away
    // before the next case makes its own.
    game.destroy(animation.gameObject());
    game.tick(0.1);
  }
}

TEST_F(AnimationTest, StopsWithItsObjectAndKeepsThePose) {
  Animation& animation = animated(Animation::WrapMode::Once, /*playAutomatically=*/false);
  EXPECT_FALSE(animation.isPlaying());
  animation.play();
  run(0.3);
  const Vec3 stoppedAt = at(animation);
  EXPECT_TRUE(nearlyEqual(stoppedAt, {3, 0, 0}, 1e-3f));

  animation.gameObject().setActive(false);
  EXPECT_FALSE(animation.isPlaying());
  animation.gameObject().setActive(true);
  // Five frames of a clip that was still running would carry x from 3 to 8.
  run(0.5);
  EXPECT_FALSE(animation.isPlaying()) << "enabling plays only with playAutomatically";
  EXPECT_TRUE(nearlyEqual(at(animation), stoppedAt));

  // The pose is checked with no frame in between: play goes back to the first key at once, not on
  // from the 0.3 s where it was stopped.
  animation.stop();
  animation.play();
  EXPECT_TRUE(nearlyEqual(at(animation), {0, 0, 0})) << "play starts from the first key";

  // Has its effect at the next enabling; here the clip is already running through play().
  animation.playAutomatically = true;
  run(0.4);
  animation.gameObject().setActive(false);
  animation.gameObject().setActive(true);
  EXPECT_TRUE(animation.isPlaying());
  EXPECT_DOUBLE_EQ(animation.time(), 0) << "re-enabled with playAutomatically: from the start";
}

TEST_F(AnimationTest, RunsOnGameTime) {
  Animation& animation = animated();
  game.setTimeScale(0.5);
  run(1.0);  // half a second of game time
  EXPECT_TRUE(nearlyEqual(at(animation), {5, 0, 0}, 1e-3f));
  game.setTimeScale(0);
  run(1.0);
  EXPECT_TRUE(nearlyEqual(at(animation), {5, 0, 0}, 1e-3f)) << "frozen while time stands still";
  EXPECT_TRUE(animation.isPlaying());
}

TEST_F(AnimationTest, BrokenClipsAndInactiveObjectsAreRefused) {
  const struct {
    const char* name;
    std::vector<Keyframe> keys;
    const char* logged;
  } cases[] = {
      {"no keys", {}, "no keys"},
      {"out of order", {{1, {}, {}, {1, 1, 1}}, {0.5, {}, {}, {1, 1, 1}}}, "before"},
      {"negative time", {{-1, {}, {}, {1, 1, 1}}}, "bad time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture per case, so a warning from an earlier clip cannot satisfy the check.
    LogCapture log;
    Animation& animation = animated(Animation::WrapMode::Once, false);
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Broken";
    clip->keys = c.keys;
    // The good clip is replaced before play, which is where the keys are checked; the refusal logs
    // a warning that names the clip.
    animation.clip = clip;
    animation.play();
    EXPECT_FALSE(animation.isPlaying());
    EXPECT_TRUE(log.contains(c.logged, LogLevel::Warning));
    EXPECT_TRUE(log.contains("Broken"));
  }

  LogCapture log;
  // This one still has the valid slide clip, so the refusal comes from the inactive object alone.
  Animation& sleeping = animated(Animation::WrapMode::Once, false);
  sleeping.gameObject().setActive(false);
  sleeping.play();
  EXPECT_FALSE(sleeping.isPlaying());
  EXPECT_TRUE(log.contains("inactive", LogLevel::Warning));
}

TEST_F(AnimationTest, ACopyTakesTheClipNotThePlayback) {
  // With playAutomatically off, a copy that plays could only have taken over the original's
  // running state.
  Animation& original = animated(Animation::WrapMode::Once, false);
  original.play();
  run(0.5);
  GameObject& copy = game.instantiate(original.gameObject());
  Animation& copied = *copy.getComponent<Animation>();
  // Compares the shared pointers: both components use one clip object rather than two equal ones.
  EXPECT_EQ(copied.clip, original.clip);
  EXPECT_FALSE(copied.isPlaying());
  EXPECT_TRUE(original.isPlaying());
}

}  // namespace
}  // namespace engine
