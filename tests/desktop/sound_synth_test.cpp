// The sounds made from clip names: every clip the game plays picks a
// fitting recipe, and every clip comes out the right length, within ±1,
// audible, the same each time, without clicks, and joined when it loops.

#include "desktop/sound_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/log.h"

namespace desktop {
namespace {

// A low rate keeps the sanitizer build quick; the recipes scale with it.
constexpr int kRate = 16000;

struct GameClip {
  const char* name;
  double seconds;
  const char* family;
  bool loops;
};

// The clips the game makes, with their lengths, and the sound each should be.
const std::vector<GameClip> kGameClips = {
    {"EngineSound", 2, "engine", true},       {"BrakeSound", 1, "squeal", false},
    {"CrashSound", 1, "hit", false},          {"HurdleHit", 1.2, "hit", false},
    {"NitrousSound", 1.5, "whoosh", false},   {"nitrous", 1.5, "whoosh", false},
    {"coin_tick", 0.08, "tick", false},       {"CoinsCollect", 0.5, "chime", false},
    {"StuntCoin", 0.6, "chime", false},       {"MagnetCollect", 0.7, "chime", false},
    {"letter_click", 0.05, "click", false},   {"CheckPoint", 0.8, "checkpoint", false},
    {"BarrierOpen", 1.2, "barrier", false},   {"WaterSplash", 1.5, "splash", false},
    {"WaterLoop", 8, "water", true},          {"RainLoop", 6, "rain", true},
    {"Thunder", 3, "rumble", false},          {"LandSliding", 3, "rumble", false},
    {"CameraCapture", 0.6, "shutter", false}, {"CountDownTick", 1, "tick", true},
    {"LevelComplete", 3, "fanfare", false},   {"FinishParticle", 2, "fanfare", false},
    {"StuntFinish", 2.5, "fanfare", false},   {"LevelFailed", 3, "lament", false},
    {"radio_track_1", 5, "tune", true},       {"LevelMusic1", 6, "tune", true},
    {"StuntMusic", 6, "tune", true},          {"ButtonClick", 0.2, "button", false},
};

float peakOf(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

// The largest step from one sample to the next inside the clip.
float largestStep(const std::vector<float>& samples) {
  float step = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    step = std::max(step, std::abs(samples[i] - samples[i - 1]));
  }
  return step;
}

// Sign changes a second: a rough measure of how high a sound is.
double crossingsPerSecond(const std::vector<float>& samples, int rate) {
  int crossings = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    crossings += (samples[i] >= 0) != (samples[i - 1] >= 0);
  }
  return crossings * static_cast<double>(rate) / static_cast<double>(samples.size());
}

TEST(SoundSynthTest, EveryGameClipPicksItsRecipe) {
  for (const GameClip& clip : kGameClips) {
    EXPECT_EQ(soundFamily(clip.name), clip.family) << clip.name;
    EXPECT_EQ(soundLoops(clip.name), clip.loops) << clip.name;
  }
}

TEST(SoundSynthTest, EveryGameClipIsSoundAndClean) {
  for (const GameClip& clip : kGameClips) {
    SCOPED_TRACE(clip.name);
    const std::vector<float> samples = synthesiseClip(clip.name, clip.seconds, kRate);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(std::round(clip.seconds * kRate)));
    EXPECT_EQ(samples, synthesiseClip(clip.name, clip.seconds, kRate)) << "not deterministic";
    EXPECT_LE(peakOf(samples), 1.0f);
    EXPECT_GT(peakOf(samples), 0.2f) << "too quiet to hear";
    EXPECT_TRUE(
        std::all_of(samples.begin(), samples.end(), [](float s) { return std::isfinite(s); }));
    if (clip.loops) {
      // Played round, the end runs into the start no harder than the clip
      // moves from one sample to the next anywhere else.
      EXPECT_LE(std::abs(samples.front() - samples.back()), largestStep(samples) * 1.01f);
    } else {
      // Faded: it starts and ends at rest, so it does not click.
      EXPECT_NEAR(samples.front(), 0, 1e-3);
      EXPECT_NEAR(samples.back(), 0, 1e-3);
    }
  }
}

TEST(SoundSynthTest, FamiliesSoundDifferent) {
  const struct {
    const char* lower;
    const char* higher;
  } pairs[] = {
      {"EngineSound", "CoinsCollect"},  // a low drone under a bright chime
      {"Thunder", "RainLoop"},          // a rumble under a hiss
      {"LevelFailed", "CheckPoint"},
      {"HurdleHit", "BrakeSound"},
  };
  for (const auto& pair : pairs) {
    const double low = crossingsPerSecond(synthesiseClip(pair.lower, 1, kRate), kRate);
    const double high = crossingsPerSecond(synthesiseClip(pair.higher, 1, kRate), kRate);
    EXPECT_LT(low * 1.5, high) << pair.lower << " vs " << pair.higher;
  }
}

TEST(SoundSynthTest, EachNameHasItsOwnTune) {
  const std::vector<float> first = synthesiseClip("radio_track_1", 4, kRate);
  const std::vector<float> second = synthesiseClip("radio_track_2", 4, kRate);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_NE(first, second);
}

TEST(SoundSynthTest, RateSetsTheSampleCount) {
  for (int rate : {8000, 22050, 48000}) {
    EXPECT_EQ(synthesiseClip("CoinsCollect", 0.5, rate).size(),
              static_cast<std::size_t>(std::round(0.5 * rate)));
  }
}

TEST(SoundSynthTest, UnknownNamesBlipAndAreLoggedOnce) {
  engine::LogCapture log;
  const std::string name = "synth-test-unheard-of";
  EXPECT_EQ(soundFamily(name), "blip");
  const std::vector<float> samples = synthesiseClip(name, 0.3, kRate);
  EXPECT_GT(peakOf(samples), 0.05f);
  EXPECT_LE(peakOf(samples), 0.5f) << "a stand-in should be soft";
  synthesiseClip(name, 0.3, kRate);
  EXPECT_EQ(log.count(name), 1);
}

TEST(SoundSynthTest, BadLengthsAndRatesAreRefusedWithALogLine) {
  engine::LogCapture log;
  for (double length : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(synthesiseClip("CoinsCollect", length, kRate).empty()) << length;
  }
  EXPECT_EQ(log.count("has no length"), 3);
  // A rate below what any device uses is raised to the lowest one.
  EXPECT_EQ(synthesiseClip("CoinsCollect", 0.5, 100).size(), 4000u);
  EXPECT_TRUE(log.contains("sample rate 100", engine::LogLevel::Warning));
}

}  // namespace
}  // namespace desktop
