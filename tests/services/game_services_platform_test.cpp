/*
 * Checks the anonymous sign-in and the player identifier it keeps in a file of its own.
 * Initialisation has to finish before signing in, and signIn() does both in that order while
 * ticking the engine. Calling startRun() again stands for restarting the game: the engine and
 * services are new, but the data folder and the stored identifier remain.
 */
#include "services/game_services_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/storage/prefs.h"
#include "services/hub_fixture.h"

namespace services {
namespace {

using engine::LogCapture;
using engine::LogLevel;

class GameServicesPlatformTest : public test::HubTest {
 protected:
  // Initialises and signs in; returns the player identifier.
  std::string signIn() {
    GameServicesPlatform& platform = hub().platform();
    auto initialized = platform.initializeAsync();
    // EXPECT is used throughout because the helper returns a value, which ASSERT does not allow.
    EXPECT_TRUE(tickUntilDone(initialized));
    auto signedIn = platform.signInAnonymouslyAsync();
    EXPECT_TRUE(tickUntilDone(signedIn));
    EXPECT_TRUE(signedIn->result());
    EXPECT_TRUE(platform.isSignedIn());
    return platform.playerId();
  }
  std::filesystem::path playerFile() const { return folder.path() / kPlayerFileName; }
};

TEST_F(GameServicesPlatformTest, SignInIsRefusedBeforeInitialisation) {
  startRun();
  LogCapture capture;
  // The refusal arrives as a finished task with the result false, not as an exception or a task
  // that stays pending.
  auto signedIn = hub().platform().signInAnonymouslyAsync();
  ASSERT_TRUE(tickUntilDone(signedIn));
  EXPECT_FALSE(signedIn->result());
  EXPECT_FALSE(hub().platform().isSignedIn());
  EXPECT_EQ(hub().platform().playerId(), "");
  EXPECT_TRUE(capture.contains("not initialised", LogLevel::Warning));
}

TEST_F(GameServicesPlatformTest, ThePlayerKeepsOneIdentifierAcrossRunsInThePlatformsOwnFile) {
  startRun();
  const std::string first = signIn();
  EXPECT_TRUE(GameServicesPlatform::isValidPlayerId(first)) << first;
  const auto stored = nlohmann::json::parse(test::readText(playerFile()));
  EXPECT_EQ(stored["playerId"], first);
  // The identifier must not turn up in the general preferences as well.
  EXPECT_EQ(engine->prefs().toJsonText().find(first), std::string::npos);

  startRun();
  EXPECT_FALSE(hub().platform().isSignedIn());  // a new run signs in again
  EXPECT_EQ(signIn(), first);
}

TEST_F(GameServicesPlatformTest, IdentifiersDifferBetweenInstallations) {
  startRun();
  const std::string first = signIn();
  // The run ends before the file is removed, so no service is running that could still use it.
  endRun();
  std::filesystem::remove(playerFile());
  startRun();
  EXPECT_NE(signIn(), first);
}

class UnusablePlayerFileTest : public GameServicesPlatformTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(UnusablePlayerFileTest, IsLoggedAndReplacedByANewIdentifier) {
  // Written before the run starts, so the file is there whenever the platform reads it.
  test::writeText(playerFile(), GetParam());
  startRun();
  LogCapture capture;
  const std::string id = signIn();
  EXPECT_TRUE(GameServicesPlatform::isValidPlayerId(id));
  EXPECT_TRUE(capture.contains("cannot be used", LogLevel::Warning));
  EXPECT_EQ(nlohmann::json::parse(test::readText(playerFile()))["playerId"], id);
}

// The rows go from text that is no JSON, through a wrong outer type and a wrong value type, to
// strings that are no valid identifier: a path, and 32 hex digits in upper case.
INSTANTIATE_TEST_SUITE_P(Files, UnusablePlayerFileTest,
                         ::testing::Values("not json", "[]", R"({"playerId": 42})",
                                           R"({"playerId": "../../etc/passwd"})",
                                           R"({"playerId": "0123456789ABCDEF0123456789ABCDEF"})"));

}  // namespace
}  // namespace services
