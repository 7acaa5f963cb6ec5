// The single-purpose level props: the coin magnet, hurdles and the speed
// camera's snapshot.

#include "engine/log.h"
#include "gameplay/hurdle.h"
#include "gameplay/trigger_fixture.h"

namespace game {

// Cases on a mode print the mode's name.
inline void PrintTo(CurrentMode mode, std::ostream* os) { *os << toString(mode); }

namespace {

using engine::Vec3;
using trigger_test::TriggerTest;

// Coins are placed relative to kAway, and the magnet test first checks that a default bareVehicle
// is that many metres from them. distanceToCar reads level->player, so a test has to set it before
// measuring.
class TriggerPropsTest : public TriggerTest {
 protected:
  // A coin `metres` ahead of the vehicle along x.
  CheckMagnet& coinAt(float metres) {
    engine::GameObject& coin = engine.createObject("Coin");
    coin.transform().setPosition(kAway + Vec3{metres, 0, 0});
    return coin.addComponent<CheckMagnet>();
  }
  float distanceToCar(const CheckMagnet& coin) const {
    return Vec3::distance(coin.transform().position(), level->player->transform().position());
  }
};

TEST_F(TriggerPropsTest, TheMagnetPullsCoinsWithinTwentyMetresOnceReady) {
  // 19 m and 21 m lie on either side of the 20 m range. The third row is in range without a
  // magnet, so distance alone must not pull the coin.
  const struct {
    float metres;
    bool magnetOn;
    bool pulled;
  } cases[] = {
      {19, true, true},
      {21, true, false},
      {19, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.metres) + (c.magnetOn ? " m, magnet on" : " m, magnet off"));
    engine::GameObject& car = bareVehicle();
    level->player = &car;
    auto& holder = car.addComponent<PlayerMagnetInstance>();
    if (c.magnetOn) holder.Gotmagnet();
    CheckMagnet& coin = coinAt(c.metres);

    // 2.9 s stops just short of the 3 s wait, and the 0.3 s below carries on to 3.2 s, leaving
    // about 0.2 s of pulling to measure.
    run(2.9);
    EXPECT_FALSE(coin.isReady);
    EXPECT_NEAR(distanceToCar(coin), c.metres, 1e-4f) << "nothing moves for the first 3 s";

    run(0.3);
    ASSERT_TRUE(coin.isReady);
    EXPECT_EQ(coin.Player.get(), &car);
    if (c.pulled) {
      // One step leaves 0.6 of the distance, 11.4 m of 19 m. The strict comparison therefore needs
      // a second step as well.
      EXPECT_LT(distanceToCar(coin), c.metres * 0.6f) << "a step takes 0.4 of the distance";
    } else {
      EXPECT_NEAR(distanceToCar(coin), c.metres, 1e-4f);
    }
    // Car and coin both go before the next row, which builds its own pair at the same place.
    engine.destroy(car);
    engine.destroy(coin.gameObject());
    run(0.02);
  }
}

TEST_F(TriggerPropsTest, AMagnetisedCoinIsPulledIntoTheVehicleAndCounted) {
  engine::GameObject& car = bareVehicle();
  level->player = &car;
  car.addComponent<PlayerMagnetInstance>().Gotmagnet();
  // The box is 1 m wide and 15 m off, and the car is not driven, so the two can meet only through
  // the pull.
  TriggerWork& coin = trigger(TriggerType::Coins, kAway + Vec3{15, 0, 0}, {1, 1, 1});
  coin.gameObject().addComponent<CheckMagnet>();

  run(2.9);
  EXPECT_EQ(level->CoinsCount, 0);
  run(0.5);
  // The exact total also fails if the coin is counted a second time on its way through the car.
  EXPECT_EQ(level->CoinsCount, 100);
}

// No open-world mission can run yet, so a hurdle loses in every mode.
class HurdleTest : public TriggerPropsTest, public ::testing::WithParamInterface<CurrentMode> {};

TEST_P(HurdleTest, AHitLosesTheLevelAndWobblesForFourRealSeconds) {
  GameManager::Instance().currentmode = GetParam();
  level->SFX_Elements.HurdleHitSound->setActive(false);
  engine.setTimeScale(0.5);  // the wobble's 4 s are real time

  engine::GameObject& hurdle = engine.createObject("Hurdle");
  hurdle.setActive(false);  // wired first, as a level builder does
  hurdle.transform().setPosition({0, 1, 0});
  hurdle.addComponent<engine::BoxCollider>().setSize({4, 2, 1});
  auto& wobble = hurdle.addComponent<engine::Animation>();
  // Starts disabled, so an enabled animation after the crash shows that the hit switched it on.
  wobble.setEnabled(false);
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "Wobble";
  clip->keys = {{0, {}, {}, {1, 1, 1}}, {0.5, {0, 0.2f, 0}, {}, {1, 1, 1}}};
  wobble.clip = clip;
  // Looping keeps the half-second clip going for the whole wobble; when isPlaying turns false, the
  // hurdle has stopped it, not the end of the clip.
  wobble.wrap = engine::Animation::WrapMode::Loop;
  hurdle.addComponent<Hurdle>();
  hurdle.setActive(true);
  engine::GameObject& car = bareVehicle("Player", {0, 1, -4});
  run(0.2);
  EXPECT_FALSE(GameManager::Instance().GameStatus.has_value());

  car.getComponent<engine::Rigidbody>()->setVelocity({0, 0, 10});
  // Half a second here is 0.25 s of game time, so the car covers at most 2.5 m at 10 m/s, enough
  // to reach the hurdle's face at z = -0.5.
  run(0.5);
  EXPECT_EQ(GameManager::Instance().GameStatus, GameManager::kLoose);
  EXPECT_FALSE(outcomes->reasons.empty());
  EXPECT_FALSE(controls->activeSelf());
  EXPECT_TRUE(level->SFX_Elements.HurdleHitSound->activeSelf());
  EXPECT_TRUE(wobble.enabled());
  EXPECT_TRUE(wobble.isPlaying());

  run(3.2);  // about 3.4 s of real time since the hit
  EXPECT_TRUE(wobble.enabled());
  // About 4.4 s of real time since the hit but only 2.2 s of game time, so a wobble timed in game
  // time would still be running here.
  run(1.0);
  EXPECT_FALSE(wobble.enabled());
  EXPECT_FALSE(wobble.isPlaying());
}

// GoogleTest needs unique suffixes of letters, digits and underscores, so toString has to return
// such names for the modes listed.
INSTANTIATE_TEST_SUITE_P(Modes, HurdleTest,
                         ::testing::Values(CurrentMode::CarrerMode, CurrentMode::OpenWorld),
                         [](const auto& info) { return std::string(toString(info.param)); });

TEST_F(TriggerPropsTest, ASnapshotRendersOnceIntoATwelveHundredBySixHundredTarget) {
  engine::GameObject& lens = engine.createObject("Lens");
  auto& camera = lens.addComponent<engine::Camera>();
  auto& snapshot = lens.addComponent<SnapshotCamera>();
  snapshot.snapCam = &camera;

  snapshot.TakeSnapshot();
  const auto picture = snapshot.activeTarget();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 1200);
  EXPECT_EQ(picture->height, 600);
  EXPECT_EQ(picture->renderCount, 1);
  EXPECT_EQ(camera.targetTexture, picture);

  camera.setEnabled(false);
  snapshot.TakeSnapshot();
  EXPECT_EQ(snapshot.activeTarget(), picture) << "a disabled camera takes no picture";
  EXPECT_EQ(picture->renderCount, 1);

  engine::LogCapture log;
  // With the reference cleared, the call has to warn and name the field instead of using a camera.
  snapshot.snapCam.reset();
  snapshot.TakeSnapshot();
  EXPECT_TRUE(log.contains("snapCam", engine::LogLevel::Warning));
}

}  // namespace
}  // namespace game
