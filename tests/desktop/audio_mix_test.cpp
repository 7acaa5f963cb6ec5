// What the desktop hears: the snapshot of the engine's sources (volumes,
// pause, mute, the voice limit), the audio thread's voices following it, and
// the mix itself (volume, pitch, loops, clipping). No device is opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "desktop/audio_output.h"
#include "engine/engine.h"

namespace desktop {
namespace {

// --- The snapshot of the engine's sources ---

class AudioSnapshotTest : public ::testing::Test {
 protected:
  // The source is already playing when it is returned, and tests then change its fields. That
  // works because the snapshot reads the fields when it is taken, not when play was called.
  engine::AudioSource& playing(const std::string& name, double length = 4) {
    auto& source = engine.createObject(name).addComponent<engine::AudioSource>();
    source.clip = std::make_shared<engine::AudioClip>(engine::AudioClip{name, length});
    source.play();
    return source;
  }
  std::vector<std::string> heard() {
    std::vector<std::string> names;
    for (const VoiceSnapshot& voice : snapshotVoices(engine.audio())) names.push_back(voice.clip);
    return names;
  }

  engine::Engine engine;
};

TEST_F(AudioSnapshotTest, TakesClipVolumePitchLoopAndTheEnginesPosition) {
  auto& music = playing("LevelMusic1", 96);
  music.volume = 0.5f;
  music.pitch = 1.5f;
  music.loop = true;
  music.priority = 7;
  engine.audio().setVolume(0.4f);
  // At pitch 1.5, 0.2 s of engine time moves the clip on by 0.3 s, which is what the last check
  // expects.
  engine.tick(0.2);
  const std::vector<VoiceSnapshot> voices = snapshotVoices(engine.audio());
  ASSERT_EQ(voices.size(), 1u);
  const VoiceSnapshot& voice = voices[0];
  EXPECT_EQ(voice.clip, "LevelMusic1");
  EXPECT_DOUBLE_EQ(voice.length, 96);
  EXPECT_FLOAT_EQ(voice.volume, 0.5f * 0.4f);
  EXPECT_FLOAT_EQ(voice.pitch, 1.5f);
  EXPECT_TRUE(voice.loop);
  EXPECT_FALSE(voice.oneShot);
  EXPECT_EQ(voice.priority, 7);
  EXPECT_NEAR(voice.time, music.time(), 1e-9);
  EXPECT_NEAR(voice.time, 0.2 * 1.5, 1e-6);
}

// All four sources start out playing, so each of the last three is left out for one reason alone.
TEST_F(AudioSnapshotTest, MutedPausedAndStoppedSourcesAreNotHeard) {
  playing("heard");
  playing("muted").mute = true;
  playing("stopped").stop();
  playing("paused").pause();
  EXPECT_EQ(heard(), std::vector<std::string>{"heard"});
}

TEST_F(AudioSnapshotTest, TheListenersPauseSilencesAllButTheInterface) {
  playing("music");
  playing("click").ignoreListenerPause = true;
  engine.audio().setPaused(true);
  EXPECT_EQ(heard(), std::vector<std::string>{"click"});
  // Neither source is played again: lifting the pause is enough to bring the music back, in the
  // order the sources were made.
  engine.audio().setPaused(false);
  EXPECT_EQ(heard(), (std::vector<std::string>{"music", "click"}));
}

TEST_F(AudioSnapshotTest, BeyondTheVoiceLimitTheLowestPriorityNumbersWin) {
  // Priorities in a shuffled order, so neither the first nor the last made win by position.
  constexpr int kSources = kMaxVoices + 8;
  // With 32 voices there are 40 sources. As 17 and 40 share no factor, i * 17 % 40 gives each
  // priority from 0 to 39 once: 0, 17, 34, 11 and so on. A change to the limit must keep that
  // property.
  for (int i = 0; i < kSources; ++i) {
    playing("voice" + std::to_string(i)).priority = (i * 17) % kSources;
  }
  const std::vector<VoiceSnapshot> voices = snapshotVoices(engine.audio());
  ASSERT_EQ(voices.size(), static_cast<std::size_t>(kMaxVoices));
  std::set<int> priorities;
  for (const VoiceSnapshot& voice : voices) priorities.insert(voice.priority);
  // As many different priorities as voices, none negative and the largest one below the limit, can
  // only be the lowest ones without a gap.
  EXPECT_EQ(priorities.size(), static_cast<std::size_t>(kMaxVoices));
  EXPECT_EQ(*priorities.rbegin(), kMaxVoices - 1) << "only 0..31 are heard";
  EXPECT_EQ(snapshotVoices(engine.audio(), 3).size(), 3u);
}

// --- The audio thread's voices and the mix ---

// A clip of `count` samples at `rate`, sample i being `value(i)`.
template <class Value>
ClipSamplesRef clipOf(int count, int rate, Value value) {
  auto clip = std::make_shared<ClipSamples>();
  clip->sampleRate = rate;
  for (int i = 0; i < count; ++i) clip->samples.push_back(value(i));
  return clip;
}

// Sets the engine's time (sound.time) and the audio thread's own place (position) to the same
// value; the sync tests then pull them apart. Voices share source 1 and the clip name "test", so
// they count as the same sound unless a test changes that.
MixVoice voiceOf(ClipSamplesRef clip, double time = 0, float pitch = 1, bool loop = false) {
  MixVoice voice;
  voice.sound.source = 1;
  voice.sound.clip = "test";
  // Has to come before the move at the end, which leaves the clip pointer null.
  voice.sound.length = clip->seconds();
  voice.sound.pitch = pitch;
  voice.sound.loop = loop;
  voice.sound.time = time;
  voice.position = time;
  voice.clip = std::move(clip);
  return voice;
}

// The left channel of `frames` frames mixed at `rate`.
std::vector<float> mixLeft(std::vector<MixVoice>& voices, int frames, int rate) {
  // Two floats for each frame, left then right. Mixing also moves the voices on, so a second call
  // with the same voices carries on where the first stopped.
  std::vector<float> stereo(static_cast<std::size_t>(frames) * 2);
  mixVoices(voices, stereo, rate);
  std::vector<float> left;
  for (int f = 0; f < frames; ++f) {
    EXPECT_EQ(stereo[2 * f], stereo[2 * f + 1]) << "mono sounds are centred";
    left.push_back(stereo[2 * f]);
  }
  return left;
}

// At 1000 samples a second one sample is a millisecond, so 0.4 s is sample 400.
constexpr int kRate = 1000;
// 0 .. 0.5 over one second: loud enough to measure, quiet enough not to be clipped.
const ClipSamplesRef kRamp = clipOf(kRate, kRate, [](int i) { return 0.5f * i / kRate; });

// One voice gives 0.5 * 0.4 = 0.2, and the second adds 0.5 * 0.6 = 0.3, making 0.5, which is low
// enough to pass the soft clip unchanged. The clip is level, so it does not matter that the first
// voice is 10 frames further on in the second mix.
TEST(AudioMixTest, VolumeScalesAndVoicesAdd) {
  const ClipSamplesRef level = clipOf(100, kRate, [](int) { return 0.5f; });
  std::vector<MixVoice> voices{voiceOf(level)};
  voices[0].sound.volume = 0.4f;
  EXPECT_FLOAT_EQ(mixLeft(voices, 10, kRate)[5], 0.2f);
  voices.push_back(voiceOf(level));
  voices[1].sound.volume = 0.6f;
  EXPECT_FLOAT_EQ(mixLeft(voices, 10, kRate)[5], 0.5f);
}

// 200 frames at pitch 2 use up the same 400 samples as 400 frames at pitch 1, so fast frame f
// matches slow frame 2 * f and both voices end at 0.4 s.
TEST(AudioMixTest, PitchTwoPlaysTwiceAsFast) {
  std::vector<MixVoice> normal{voiceOf(kRamp, 0, 1)};
  std::vector<MixVoice> fast{voiceOf(kRamp, 0, 2)};
  const std::vector<float> slow = mixLeft(normal, 400, kRate);
  const std::vector<float> quick = mixLeft(fast, 200, kRate);
  for (int f = 0; f < 200; ++f) EXPECT_NEAR(quick[f], slow[2 * f], 1e-6) << f;
  EXPECT_NEAR(fast[0].position, 0.4, 1e-9);
  EXPECT_NEAR(normal[0].position, 0.4, 1e-9);
}

// At half speed the frames fall on samples 0, 0.5 and 1, whose values are 0, the midpoint of 0 and
// 0.4, and 0.4.
TEST(AudioMixTest, SlowPitchInterpolatesBetweenSamples) {
  const ClipSamplesRef steps = clipOf(10, kRate, [](int i) { return i % 2 ? 0.4f : 0.0f; });
  std::vector<MixVoice> voices{voiceOf(steps, 0, 0.5f)};
  const std::vector<float> out = mixLeft(voices, 4, kRate);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_FLOAT_EQ(out[1], 0.2f);  // half way to the next sample
  EXPECT_FLOAT_EQ(out[2], 0.4f);
}

TEST(AudioMixTest, OneOffVoicesFinishAndLoopsGoRound) {
  std::vector<MixVoice> voices{voiceOf(kRamp, 0.9), voiceOf(kRamp, 0.9, 1, true)};
  voices[1].sound.source = 2;
  std::vector<float> stereo(2 * 200);
  // 200 frames are 0.2 s, so from 0.9 s both voices run past the one-second end. The one-off
  // finishes there, while the loop wraps from 1.1 to 0.1.
  mixVoices(voices, stereo, kRate);
  EXPECT_TRUE(voices[0].finished);
  EXPECT_FALSE(voices[1].finished);
  EXPECT_NEAR(voices[1].position, 0.1, 1e-9);
  // Only the loop sounds now: it has come round to its start.
  std::vector<MixVoice> after = voices;
  // Halfway along the ramp is 0.5 * 500 / 1000 = 0.25. Any sound from the finished voice would be
  // added to that.
  after[1].position = 0.5;
  EXPECT_NEAR(mixLeft(after, 1, kRate)[0], 0.25f, 1e-6);
  // With the flag set on the loop too, the output is exactly zero, so the mix goes by the flag and
  // not by whether samples are left.
  after[1].finished = true;
  EXPECT_EQ(mixLeft(after, 1, kRate)[0], 0.0f);
}

TEST(AudioMixTest, LoudSumsAreSoftClipped) {
  // Exact equality is meant here: up to 0.8 a value comes through untouched, and by 0.9 it is
  // already bent.
  EXPECT_EQ(softClip(0.5f), 0.5f);
  EXPECT_EQ(softClip(-0.8f), -0.8f);
  EXPECT_LT(softClip(0.9f), 0.9f) << "bent above the knee";
  EXPECT_LT(softClip(0.9f), softClip(1.5f)) << "louder stays louder";
  float last = 0;
  for (float x : {0.9f, 1.5f, 4.0f, 100.0f}) {
    const float bent = softClip(x);
    // Equal neighbours are allowed, as very large inputs may round to the same float near 1.
    EXPECT_GE(bent, last) << x;
    EXPECT_LE(bent, 1.0f) << x;
    EXPECT_FLOAT_EQ(softClip(-x), -bent);
    last = bent;
  }
  const ClipSamplesRef loud = clipOf(10, kRate, [](int) { return 1.0f; });
  // Eight full-scale voices add up to 8 before clipping, so this shows that the mix itself applies
  // the curve.
  std::vector<MixVoice> voices(8, voiceOf(loud));
  for (float s : mixLeft(voices, 5, kRate)) EXPECT_LE(s, 1.0f);
}

TEST(AudioMixTest, VoicesFollowTheEngineWithinTheResyncLimit) {
  const struct {
    const char* what;
    double position;  // the audio thread's
    double before;    // the engine's at the last snapshot
    double time;      // the engine's now
    bool loop;
    double expected;
  } cases[] = {
      {"close: keeps its own", 0.60, 0.55, 0.58, false, 0.60},
      {"drifted: takes the engine's", 0.60, 0.40, 0.45, false, 0.45},
      {"started again: takes the engine's", 0.05, 0.04, 0.0, false, 0.0},
      {"close, round the loop's end", 0.99, 0.95, 0.02, true, 0.99},
      {"a loop that drifted", 0.50, 0.30, 0.20, true, 0.20},
  };
  const ClipSamplesRef clip = clipOf(kRate, kRate, [](int) { return 0.1f; });
  for (const auto& row : cases) {
    // The voice is built at the engine's earlier time, and only its position is then moved, so
    // both times a sync compares are in place.
    std::vector<MixVoice> voices{voiceOf(clip, row.before, 1, row.loop)};
    voices[0].position = row.position;
    syncVoices(voices, {voiceOf(clip, row.time, 1, row.loop)});
    ASSERT_EQ(voices.size(), 1u) << row.what;
    EXPECT_NEAR(voices[0].position, row.expected, 1e-9) << row.what;
  }
}

TEST(AudioMixTest, AShortClipStartedAgainIsHeardAgain) {
  // A counter's tick (0.08 s) plays again on the same source: its engine
  // position went back, so the finished voice does not swallow it.
  const ClipSamplesRef tick = clipOf(80, kRate, [](int) { return 0.3f; });
  MixVoice done = voiceOf(tick, 0.07);
  done.position = 0.08;
  done.finished = true;
  std::vector<MixVoice> voices{done};
  // 0.075 is ahead of the last engine time, 0.07, so this is still the same play and the voice
  // stays finished. The next sync, at 0.01, is behind it.
  syncVoices(voices, {voiceOf(tick, 0.075)});
  EXPECT_TRUE(voices[0].finished) << "the engine has not yet seen its end";
  syncVoices(voices, {voiceOf(tick, 0.01)});
  EXPECT_FALSE(voices[0].finished);
  EXPECT_NEAR(voices[0].position, 0.01, 1e-9);
}

TEST(AudioMixTest, OneShotsOfOneClipKeepTheirOwnPlace) {
  const ClipSamplesRef chime = clipOf(500, kRate, [](int) { return 0.1f; });
  MixVoice early = voiceOf(chime, 0.30);
  MixVoice late = voiceOf(chime, 0.05);
  early.sound.oneShot = late.sound.oneShot = true;
  early.position = 0.32;
  late.position = 0.07;
  std::vector<MixVoice> voices{early, late};
  MixVoice earlyNow = early;
  MixVoice lateNow = late;
  earlyNow.sound.time = 0.33;
  lateNow.sound.time = 0.08;
  syncVoices(voices, {lateNow, earlyNow});  // listed the other way round
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_NEAR(voices[0].position, 0.07, 1e-9);
  EXPECT_NEAR(voices[1].position, 0.32, 1e-9);
}

TEST(AudioMixTest, VoicesMissingFromTheSnapshotStop) {
  std::vector<MixVoice> voices{voiceOf(kRamp, 0.2)};
  MixVoice other = voiceOf(kRamp, 0.2);
  other.sound.source = 99;  // another source, same clip
  // The clip and the time agree, so only the source number can make this a different voice. The
  // old one goes and the new one takes its place.
  syncVoices(voices, {other});
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].sound.source, 99u);
  syncVoices(voices, {});
  EXPECT_TRUE(voices.empty());
}

TEST(AudioMixTest, ClipsAreMadeOncePerNameAndLength) {
  ClipCache cache(16000);
  const ClipSamplesRef coins = cache.get("CoinsCollect", 0.5);
  // Compares shared pointers, so equality means the very same clip object and not just equal
  // samples.
  EXPECT_EQ(cache.get("CoinsCollect", 0.5), coins);
  EXPECT_NE(cache.get("CoinsCollect", 0.6), coins);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(coins->sampleRate, 16000);
  EXPECT_EQ(coins->samples.size(), 8000u);
  // Music is made at half the rate; its length is the same.
  const ClipSamplesRef music = cache.get("LevelMusic1", 24);
  EXPECT_EQ(music->sampleRate, 8000);
  EXPECT_NEAR(music->seconds(), 24, 1e-3);
}

}  // namespace
}  // namespace desktop
