// The random-vehicle offer on the gameplay controller's small scene with both
// ad networks simulated: when the button shows and goes, that it shows only
// in the open world, and what a watched video (or none) does.

#include <gtest/gtest.h>

#include <limits>

#include "gameplay/gameplay_fixture.h"
#include "openworld/random_car_manager.h"
#include "state/save_data.h"

namespace game::test {
namespace {

// SetUp prepares the scene hook, the services and a remote time of 30 s; each test then calls
// open(), which starts the level and sets the zero point for runUntilSecond. A test that wants
// another remote time or flag sets it before open().
class RandomCarOffer : public GameplayTest {
 protected:
  void SetUp() override {
    withOpenWorldScene = true;
    configure = [](VKT_GameController& c) {
      engine::GameObject& object = c.gameObject().createChild("RandomCarManager");
      auto& offer = object.addComponent<RandomCarManager>();
      offer.RandomCarButton = &object.createChild("RandomCar");
      // The button starts hidden, so a true offered() means that the manager itself showed it.
      offer.RandomCarButton->setActive(false);
    };
    // A fatal failure inside startServices leaves only that function; the wrapper makes SetUp stop
    // as well.
    ASSERT_NO_FATAL_FAILURE(startServices());
    setRandomJeepTime(30);
  }

  // Any earlier entry is removed first, so repeated calls leave a single value in the store and
  // not a list of competing ones.
  void setRandomJeepTime(float seconds) {
    std::erase_if(store().remoteConfigVariables, [](const config::RemoteConfigVariable& entry) {
      return entry.placeholderName == AD_Placeholders::RandomJeepTime;
    });
    config::RemoteConfigVariable time;
    time.placeholderName = AD_Placeholders::RandomJeepTime;
    time.variableType = config::RemoteConfigVariableType::FloatType;
    time.floatValue = seconds;
    store().remoteConfigVariables.push_back(time);
  }

  // Valid only after open(), since the manager is created with the gameplay scene.
  RandomCarManager& offer() { return *RandomCarManager::Instance; }
  bool offered() { return offer().RandomCarButton->activeSelf(); }
  // Runs until `seconds` after the gameplay scene started.
  void runUntilSecond(double seconds) { runFor(seconds - (engine->clock().time() - started)); }
  void open(CurrentMode mode) {
    // The wait for a ready vehicle is skipped, so that the tests' seconds count from the start of
    // the scene.
    ASSERT_NO_FATAL_FAILURE(startLevel(mode, 1, /*vehicle=*/3, /*waitUntilReady=*/false));
    started = engine->clock().time();
  }

  double started = 0;
};

TEST_F(RandomCarOffer, ShowsAfterTheRemoteTimeStaysAsLongAndComesBackThreeSecondsLater) {
  ASSERT_NO_FATAL_FAILURE(open(CurrentMode::OpenWorld));
  struct Moment {
    double second;
    bool shown;
  };
  // With a time of 30 s the button shows at 30, goes at 60 and returns at 63. Each change is
  // checked half a second before and after, which leaves room for the length of a frame.
  for (const Moment& m : {Moment{29.5, false}, Moment{30.5, true}, Moment{59.5, true},
                          Moment{60.5, false}, Moment{62.5, false}, Moment{63.5, true}}) {
    runUntilSecond(m.second);
    EXPECT_EQ(offered(), m.shown) << "at " << m.second << " s";
    if (m.shown) {
      EXPECT_NE(offer().randomJeep, offer().currentJeepIndex) << "never the one in use";
    }
  }
  EXPECT_EQ(offer().randomJeepTime, 30) << "the remote value replaced the scene's";
}

TEST_F(RandomCarOffer, ARemoteTimeThatIsNoTimeKeepsTheScenesOwn) {
  // NaN is listed apart because every ordered comparison with it is false, so a plain test for
  // "zero or less" would let it through.
  for (float bad : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(bad);
    setRandomJeepTime(bad);
    ASSERT_NO_FATAL_FAILURE(open(CurrentMode::OpenWorld));
    // SetUp gives the component no time of its own, so 60 is the value it comes with.
    EXPECT_EQ(offer().randomJeepTime, 60);
    runUntilSecond(59.5);
    EXPECT_FALSE(offered());
    runUntilSecond(60.5);
    EXPECT_TRUE(offered());
  }
}

TEST_F(RandomCarOffer, IsNeverShownOutsideTheOpenWorld) {
  ASSERT_NO_FATAL_FAILURE(open(CurrentMode::CarrerMode));
  // At 70 s the button would be up in the open world, on its second showing from 63 to 93. A check
  // at 61 would pass in any mode.
  runUntilSecond(70);
  EXPECT_FALSE(offered());
}

TEST_F(RandomCarOffer, AWatchedVideoMakesTheOfferedVehicleTheOneInUseEvenUnowned) {
  ASSERT_NO_FATAL_FAILURE(open(CurrentMode::OpenWorld));
  runUntilSecond(31);
  ASSERT_TRUE(offered());
  ASSERT_TRUE(SaveData::Instance);
  const int offeredIndex = offer().randomJeep;
  // The reference turns false once the object is destroyed, which the wait below relies on. The
  // position is copied now, as it cannot be read from the old vehicle later.
  const engine::Ref<engine::GameObject> old = controller().player;
  const engine::Vec3 oldAt = old->transform().position();

  offer().WatchVideoToGetRandomJeep();
  ASSERT_TRUE(runUntil([this] { return mediationNet().fullScreenShowing(); }, 2));
  // The ad runs its full length before it is closed, so it counts as watched.
  runFor(mediationNet().settings().fullScreenSeconds);
  ASSERT_TRUE(mediation().closeShownAd());
  ASSERT_TRUE(runUntil([&] { return controller().player && !old; }, 2)) << "no swap";
  // Read as soon as the swap is seen, before the extra quarter second in which the vehicle could
  // drop from its 2 m.
  const engine::Vec3 newAt = vehicle().transform().position();
  runFor(0.25);  // the swap's last step

  EXPECT_EQ(vehicle().name(), catalog.vehicleTemplate(offeredIndex).name() + "(Clone)");
  EXPECT_LT((newAt - (oldAt + engine::Vec3{0, 2, 0})).length(), 0.1f) << "2 m above the old one";
  EXPECT_EQ(SaveData::Instance->CurrentPlayer, offeredIndex);
  EXPECT_EQ(GameManager::Instance().testVehicleIndex, offeredIndex);
  EXPECT_EQ(offer().currentJeepIndex, offeredIndex);
  EXPECT_FALSE(offered()) << "the button goes, and comes back with a new draw";
  // Together with the quarter second above this passes the 3 s pause before a new offer.
  runFor(3.5);
  EXPECT_TRUE(offered());
  EXPECT_NE(offer().randomJeep, offeredIndex);
}

TEST_F(RandomCarOffer, WithoutAVideoTheNoVideoBoxShowsForTwoSeconds) {
  setFlag(AD_Placeholders::canShowRewarded, false);
  ASSERT_NO_FATAL_FAILURE(open(CurrentMode::OpenWorld));
  runUntilSecond(31);
  const engine::Ref<engine::GameObject> before = controller().player;
  offer().WatchVideoToGetRandomJeep();
  EXPECT_TRUE(active(hud().NoNetBox));
  runFor(2.25);
  EXPECT_FALSE(active(hud().NoNetBox));
  EXPECT_EQ(controller().player.get(), before.get());
}

TEST_F(RandomCarOffer, ATransportChallengeSuspendsItUntilItIsEnabledAgain) {
  ASSERT_NO_FATAL_FAILURE(open(CurrentMode::OpenWorld));
  runUntilSecond(31);
  offer().DisableRandomJeepsButton();
  EXPECT_FALSE(offered());
  // Without the suspension the button would be up at this moment: it would show from 63 to 93 and
  // again from 96.
  runUntilSecond(100);
  EXPECT_FALSE(offered()) << "no offer while suspended";
  offer().EnableRandomJeepsButton();
  // Enabling starts a full new wait of 30 s, so the offer is still absent after 29.5 s and there
  // after 30.5 s.
  runFor(29.5);
  EXPECT_FALSE(offered());
  runFor(1);
  EXPECT_TRUE(offered());
}

}  // namespace
}  // namespace game::test
