// Input, audio, random, date and application services.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/prefs.h"
#include "engine/storage/temp_folder.h"
#include "support/fake_link_opener.h"

namespace engine {
namespace {

// Queued events take effect at beginFrame(), so the test steps the frames by hand. The down edge
// shows in the first frame only, the held state carries into the second with no new event, and the
// queued release shows as an up edge in the third.
TEST(InputTest, KeyEdgesLastOneFrameAndHeldLastsUntilUp) {
  Input input;
  input.queueKey("space", true);
  EXPECT_FALSE(input.getKey("space")) << "events wait for the next frame";
  input.beginFrame();
  EXPECT_TRUE(input.getKeyDown("space"));
  EXPECT_TRUE(input.getKey("space"));
  input.beginFrame();
  EXPECT_FALSE(input.getKeyDown("space"));
  EXPECT_TRUE(input.getKey("space"));
  input.queueKey("space", false);
  input.beginFrame();
  EXPECT_TRUE(input.getKeyUp("space"));
  EXPECT_FALSE(input.getKey("space"));
}

TEST(InputTest, TapWithinOneFrameIsStillSeen) {
  Input input;
  // Press and release fall into the same beginFrame(), so the key ends up not held. Both edges
  // must still be reported, or a tap shorter than a frame would be lost.
  input.queueKey("escape", true);
  input.queueKey("escape", false);
  input.beginFrame();
  EXPECT_TRUE(input.getKeyDown("escape"));
  EXPECT_TRUE(input.getKeyUp("escape"));
  EXPECT_FALSE(input.getKey("escape"));
}

TEST(InputTest, TouchPhasesAndThePrimaryPointer) {
  Input input;
  input.queueTouch(0, {100, 50}, TouchPhase::Began);
  input.beginFrame();
  // ASSERT rather than EXPECT, because the next line reads touch 0 and must not run when there is
  // none.
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(input.pointerDown());
  EXPECT_TRUE(input.pointerHeld());
  // No event was queued for this frame: the finger is still down, so its phase falls from Began to
  // Stationary and the down edge is over.
  input.beginFrame();
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);
  EXPECT_FALSE(input.pointerDown());
  input.queueTouch(0, {120, 60}, TouchPhase::Moved);
  input.beginFrame();
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(input.pointerPosition().x, 120);
  input.queueTouch(0, {120, 60}, TouchPhase::Ended);
  // An ended touch is still listed for one frame, so that readers can see the up edge. The
  // beginFrame() after it drops the touch.
  input.beginFrame();
  EXPECT_TRUE(input.pointerUp());
  EXPECT_FALSE(input.pointerHeld());
  input.beginFrame();
  EXPECT_EQ(input.touchCount(), 0);
  input.queueTouch(3, {1, 1}, TouchPhase::Moved);  // a finger that never touched
  input.beginFrame();
  EXPECT_EQ(input.touchCount(), 0);
}

// A key can report both edges in one frame, but a touch has a single phase. When Began and Ended
// are queued together, the end is therefore held back one frame: Began in the first, Ended in the
// second, gone in the third.
TEST(InputTest, ATouchTapWithinOneFrameBeginsThenEndsInTheNext) {
  Input input;
  input.queueTouch(0, {100, 50}, TouchPhase::Began);
  input.queueTouch(0, {100, 50}, TouchPhase::Ended);
  input.beginFrame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(input.pointerDown());
  EXPECT_FALSE(input.pointerUp());
  input.beginFrame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input.pointerUp());
  EXPECT_FALSE(input.pointerHeld());
  input.beginFrame();
  EXPECT_EQ(input.touchCount(), 0);
}

TEST(InputTest, AxesComeFromKeysUnlessSet) {
  Input input;
  // A held left key gives -1 with no setAxis() call. The explicit 0.25 then takes over at once,
  // without another beginFrame() and although the key is still held.
  input.queueKey("left", true);
  input.beginFrame();
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), -1);
  input.setAxis("Horizontal", 0.25f);
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.25f);
  input.setAxis("Vertical", 7);
  EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 1) << "axes stay in -1..1";
}

TEST(AudioTest, PlaybackAdvancesInRealTimeAndStopsAtTheEnd) {
  Engine engine;
  auto& source = engine.createObject("Horn").addComponent<AudioSource>();
  source.clip = std::make_shared<AudioClip>(AudioClip{"horn", 1.0});
  source.play();
  engine.setTimeScale(0);  // sound does not follow game time
  // 30 ticks of 0.02 s make 0.6 s of sound although the time scale is 0. The 25 ticks further down
  // bring the total to 1.1 s, past the end of the 1.0 s clip, and the source stops by itself
  // because it does not loop.
  for (int i = 0; i < 30; ++i) engine.tick(0.02);
  EXPECT_TRUE(source.isPlaying());
  // The tolerance takes up the rounding that thirty steps of 0.02 add up to.
  EXPECT_NEAR(source.time(), 0.6, 1e-6);
  for (int i = 0; i < 25; ++i) engine.tick(0.02);
  EXPECT_FALSE(source.isPlaying());
}

TEST(AudioTest, GlobalPauseHoldsAllButInterfaceSoundsAndLoopsWrap) {
  Engine engine;
  auto clip = std::make_shared<AudioClip>(AudioClip{"engine", 0.5});
  auto& music = engine.createObject("Music").addComponent<AudioSource>();
  music.clip = clip;
  music.loop = true;
  auto& click = engine.createObject("Click").addComponent<AudioSource>();
  click.clip = clip;
  click.ignoreListenerPause = true;
  music.play();
  click.play();
  engine.audio().setPaused(true);
  // Ten ticks of 0.02 s under the pause: the click ignores it and reaches 0.2 s, while the music
  // stays at 0 but is not stopped.
  for (int i = 0; i < 10; ++i) engine.tick(0.02);
  EXPECT_DOUBLE_EQ(music.time(), 0);
  EXPECT_NEAR(click.time(), 0.2, 1e-6);
  engine.audio().setPaused(false);
  // Another 0.6 s for both. The music starts from 0 and wraps once at the clip's 0.5 s, which
  // leaves 0.1. The click was at 0.2, would reach 0.8 and has no loop, so it has ended.
  for (int i = 0; i < 30; ++i) engine.tick(0.02);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_NEAR(music.time(), 0.1, 1e-6);
  EXPECT_FALSE(click.isPlaying());
}

TEST(AudioTest, DeactivatingTheObjectStopsItsSoundAndPlayIsRefusedWhileInactive) {
  Engine engine;
  auto& object = engine.createObject("Radio");
  auto& source = object.addComponent<AudioSource>();
  source.clip = std::make_shared<AudioClip>(AudioClip{"song", 10});
  source.play();
  // The sound stops within setActive() itself; no tick lies between this call and the check.
  object.setActive(false);
  EXPECT_FALSE(source.isPlaying());
  // The capture starts after the first play(), so the warning found in it belongs to the refused
  // second one.
  LogCapture capture;
  source.play();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(capture.contains("inactive", LogLevel::Warning));
  // A refused play() must not leave the source on the mixer's list, nor may the stopped first one
  // stay there.
  EXPECT_TRUE(engine.audio().sources().empty());
}

TEST(AudioTest, VolumeIsClamped) {
  // The mixer works without an Engine. 3 is brought down to 1 and -1 up to 0.
  AudioMixer mixer;
  mixer.setVolume(3);
  EXPECT_FLOAT_EQ(mixer.volume(), 1);
  mixer.setVolume(-1);
  EXPECT_FLOAT_EQ(mixer.volume(), 0);
}

TEST(RandomTest, SameSeedSameChoicesAndRangesHold) {
  // a and b share a seed and make the same calls in the same order, so each result must match. c
  // has another seed and serves as the counter-check that the seed matters at all.
  Random a(42), b(42), c(43);
  std::vector<int> fromA, fromB, fromC;
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) {
    fromA.push_back(a.range(0, 12));
    fromB.push_back(b.range(0, 12));
    fromC.push_back(c.range(0, 12));
    seen.insert(fromA.back());
    // b draws a float for each one a draws. Without that the two generators would be at different
    // points of their sequences in the next round. The comparison is exact, since the same seed
    // must give the same value.
    float f = a.range(2.0f, 3.0f);
    ASSERT_EQ(f, b.range(2.0f, 3.0f));
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 3.0f);
  }
  EXPECT_EQ(fromA, fromB);
  EXPECT_NE(fromA, fromC);
  // The upper bound of an int range is exclusive: range(0, 12) gives 0 to 11, which makes 12
  // distinct values. With 1000 draws a gap is next to impossible, and the fixed seed makes the
  // outcome repeat from run to run.
  EXPECT_EQ(seen.size(), 12u) << "every value of the range comes up";
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 11);
  // An empty range (5, 5) and a reversed one (5, 2) both give the first argument back.
  EXPECT_EQ(a.range(5, 5), 5);
  EXPECT_EQ(a.range(5, 2), 5);
}

TEST(DateClockTest, SetAndAdvanceStandStillOtherwise) {
  DateClock date;
  auto when = std::chrono::sys_days{std::chrono::year{2026} / 12 / 23};
  date.set(when);
  // A set clock does not run on, so equality holds without a tolerance however long the test
  // takes.
  EXPECT_EQ(date.now(), when);
  date.advance(std::chrono::hours{24});
  EXPECT_EQ(date.now(), when + std::chrono::hours{24});
  // The real time cannot be predicted, so only the switch away from the fixed date is checked.
  date.followSystemClock();
  EXPECT_FALSE(date.isFixed());
}

struct UrlCase {
  const char* url;
  // Decides three expectations at once: the return value of openUrl(), whether the opener is
  // called, and whether an error must be logged.
  bool accepted;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.url; }

class OpenUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(OpenUrlTest, OnlyAddressesWithASchemeReachTheOpener) {
  AppServices app;
  std::vector<std::string> opened;
  // This opener reports success each time, so a false from openUrl() means the address was turned
  // down before it got here.
  app.setLinkOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  LogCapture capture;
  EXPECT_EQ(app.openUrl(GetParam().url), GetParam().accepted);
  EXPECT_EQ(opened.size(), GetParam().accepted ? 1u : 0u);
  if (!GetParam().accepted) {
    EXPECT_TRUE(capture.contains("refused", LogLevel::Error));
  }
}

// Accepted are http and https, in capitals too, since the case of a scheme does not matter.
// Refused are other schemes, text without a scheme, a leading dash that a command would read as an
// option, an empty address, and an https address with a line break in it.
INSTANTIATE_TEST_SUITE_P(App, OpenUrlTest,
                         ::testing::Values(UrlCase{"https://example.com/privacy", true},
                                           UrlCase{"http://example.com/", true},
                                           UrlCase{"HTTPS://EXAMPLE.COM/", true},
                                           UrlCase{"file:///etc/passwd", false},
                                           UrlCase{"javascript:alert(1)", false},
                                           UrlCase{"market://details?id=com.offroad.drive", false},
                                           UrlCase{"mailto:support@example.com", false},
                                           UrlCase{"--help", false}, UrlCase{"", false},
                                           UrlCase{"example.com", false},
                                           UrlCase{"https://a\nb", false}));

// The real opener, started from the game's process: the address reaches it
// as one argument, unchanged by any shell, and its output stays out of ours.
TEST(DesktopLinkOpenerTest, GetsTheAddressAsItsOneArgumentAndKeepsItsOutputToItself) {
  test_support::TempFolder folder;
  ::test_support::FakeLinkOpener opener(folder.path());
  // A shell would split this at the space, run $(id) and `id`, end the command at the semicolon,
  // strip the quotes and expand the star. It arrives unchanged only if no shell takes part.
  const std::string url = "https://example.com/a b?x=$(id)&y=`id`;z='q' *";

  // Our own output goes to a file while the opener runs.
  const std::filesystem::path ours = folder.path() / "ours.txt";
  // Text still waiting in the stdio buffers would otherwise be written after the switch and end up
  // in ours.txt.
  std::fflush(stdout);
  std::fflush(stderr);
  // Copies of the real stdout and stderr. The dup2 calls below replace both descriptors, and these
  // copies are the way back.
  const int savedOut = ::dup(STDOUT_FILENO);
  const int savedErr = ::dup(STDERR_FILENO);
  // Opened once and duplicated onto both descriptors, so stdout and stderr share one file position
  // and do not overwrite each other's text.
  const int file = ::open(ours.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(file, STDOUT_FILENO);
  ::dup2(file, STDERR_FILENO);
  // The results are only stored here and checked after the descriptors are back. A failure message
  // printed in between would go to ours.txt instead of the test's output.
  const bool started = spawnDesktopLinkOpener(url);
  const std::string arguments = opener.arguments();
  ::dup2(savedOut, STDOUT_FILENO);
  ::dup2(savedErr, STDERR_FILENO);
  ::close(savedOut);
  ::close(savedErr);
  ::close(file);

  EXPECT_TRUE(started);
  EXPECT_EQ(arguments, url + "\n");
  std::ifstream in(ours);
  const std::string written((std::istreambuf_iterator<char>(in)), {});
  // The file need not be empty; it must only be free of the text the opener prints.
  EXPECT_EQ(written.find(::test_support::kOpenerNoise), std::string::npos) << written;
}

TEST(AppServicesTest, FrameLengthFollowsTheTargetRate) {
  AppServices app;
  // Before a rate is set the frame length is that of 60 frames a second.
  EXPECT_DOUBLE_EQ(app.targetFrameSeconds(), 1.0 / 60);
  app.setTargetFrameRate(30);
  EXPECT_DOUBLE_EQ(app.targetFrameSeconds(), 1.0 / 30);
  app.setOnline(false);
  EXPECT_EQ(app.internetReachability(), NetworkReachability::NotReachable);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(EnginePrefsTest, WithoutADataFolderPreferencesStayOutOfTheWorkingDirectory) {
  // Declared outside the block because the path is needed once more after the engine, and its
  // preferences with it, are gone.
  std::filesystem::path scratch;
  {
    Engine engine;
    engine.prefs().setInt("Coins", 3);
    // flush() starts the save and waitIdle() waits for it to finish; without the wait the file
    // might not exist yet when it is looked for.
    engine.prefs().flush();
    engine.prefs().waitIdle();
    scratch = engine.prefs().filePath().parent_path();
    EXPECT_TRUE(std::filesystem::exists(engine.prefs().filePath()));
    EXPECT_NE(std::filesystem::absolute(scratch), std::filesystem::current_path());
  }
  EXPECT_FALSE(std::filesystem::exists(scratch)) << "the scratch folder goes with the engine";
}

}  // namespace
}  // namespace engine
