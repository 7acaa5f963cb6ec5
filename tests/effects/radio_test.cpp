/*
 * The tests press the radio's button or start its stunt intro, then step game time and check which
 * clip the audio source holds. Each track has a play time of its own in the radio, after which the
 * next one starts, and a press moves on at once and restarts that timing. The checks fall one
 * frame before and exactly on each change.
 */
#include "effects/radio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.h"

namespace effects {
namespace {

class RadioTest : public ::testing::Test {
 protected:
  RadioTest() {
    auto& object = engine.createObject("Radio");
    source = &object.addComponent<engine::AudioSource>();
    radio = &object.addComponent<LightningEffect>();
    radio->aud = engine::Ref<engine::AudioSource>(source);
    // The clips are 120 s long, longer than any play time tested, so a change of track comes from
    // the radio's own timing and not from a clip running out.
    for (int i = 0; i < 4; ++i) {
      radio->songs[i] =
          std::make_shared<engine::AudioClip>(engine::AudioClip{"Track" + std::to_string(i), 120});
    }
  }

  // Runs `seconds` of game time in exact quarter-second frames.
  void run(double seconds) {
    // A quarter of a second is exact in binary, so the frames add up without rounding error and a
    // change falls on a known frame. The cast drops fractions, so `seconds` should be a multiple
    // of 0.25: 36.75 gives 147 frames.
    for (int i = 0; i < static_cast<int>(seconds * 4); ++i) engine.tick(0.25);
  }
  std::string playing() const { return source->clip ? source->clip->name : ""; }

  engine::Engine engine;
  engine::AudioSource* source = nullptr;
  LightningEffect* radio = nullptr;
};

TEST_F(RadioTest, LoopsTheFourTracksEachForItsLength) {
  EXPECT_EQ(LightningEffect::instance.get(), radio);
  radio->RadioButton();
  const double lengths[] = {37, 31, 25, 29};
  // The second round, after 37 + 31 + 25 + 29 = 122 s, shows that the fourth track leads back to
  // the first with the same timings.
  for (int loop = 0; loop < 2; ++loop) {
    for (int track = 0; track < 4; ++track) {
      SCOPED_TRACE(track);
      EXPECT_EQ(playing(), "Track" + std::to_string(track));
      EXPECT_TRUE(source->isPlaying());
      EXPECT_EQ(source->volume, 1);
      run(lengths[track] - 0.25);
      EXPECT_EQ(playing(), "Track" + std::to_string(track));  // a frame short
      run(0.25);
    }
  }
  EXPECT_EQ(playing(), "Track0");
}

TEST_F(RadioTest, APressSkipsAtOnceAndDropsTheOldEnd) {
  radio->RadioButton();
  run(10);
  radio->RadioButton();
  EXPECT_EQ(playing(), "Track1");
  run(30);  // 40 s in: the first track's end (37 s) no longer fires
  EXPECT_EQ(playing(), "Track1");
  run(1);  // 31 s after the press
  EXPECT_EQ(playing(), "Track2");
}

TEST_F(RadioTest, StuntIntroHandsOverAfterTwentyNineSeconds) {
  radio->EnableBGMStunt();
  run(28.75);
  // The source has no clip during the 29 s of the intro. After that Track0 gets its full 37 s, as
  // it does after a press.
  EXPECT_EQ(playing(), "");
  run(0.25);
  EXPECT_EQ(playing(), "Track0");
  run(37);
  EXPECT_EQ(playing(), "Track1");
}

}  // namespace
}  // namespace effects
