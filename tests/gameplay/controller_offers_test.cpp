// The HUD's rewarded videos during a level: unlimited and double time, the
// repair, the camera and control layouts, the open world's test vehicle, and
// the open-world props put back by RepositionAll. (The outcome offers and the
// paid reposition are in controller_outcome_test.cpp and controller_run_test.cpp.)

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/rigidbody.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/reposition_all.h"
#include "gameplay/trolly.h"
#include "kits/vehicle/vehicle_controller.h"

namespace game::test {
namespace {

using ads::test::PrintTo;
using CameraMode = kits::ChaseCamera::CameraMode;
using kits::MobileController;

// Both ways finish with the same closeShownAd call. Only the wait before it differs, and that wait
// decides whether the reward is given.
enum class Watch { ToTheEnd, ClosedEarly };

class ControllerOffers : public GameplayTest {
 protected:
  bool videoShowing() { return mediationNet().fullScreenShowing(); }
  // Runs until the rewarded video is up, then watches it to the end (the
  // reward follows) or closes it at once (no reward), and lets the reward arrive.
  void finishVideo(Watch watch) {
    // The video may come up a little after the button press, so it gets up to 1 s. A failed ASSERT
    // leaves only this helper, which is why callers wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_TRUE(runUntil([this] { return videoShowing(); }, 1)) << "no rewarded video";
    if (watch == Watch::ToTheEnd) runFor(mediationNet().settings().fullScreenSeconds);
    ASSERT_TRUE(mediation().closeShownAd());
    // This half second is part of the callers' timing: a box opened by the reward has already been
    // up for about 0.5 s when finishVideo returns.
    runFor(0.5);
  }
  // The component is looked up on each call and dereferenced without a check, so a vehicle that
  // has one must exist by then. No reference is kept here, which matters to the test that swaps
  // the vehicle.
  kits::VehicleController& vehicleController() {
    return *vehicle().getComponent<kits::VehicleController>();
  }
};

// ---------------------------------------------------------------------------
// Unlimited time

struct UnlimitedCase {
  // Becomes the last part of the test's name, so it has to be unique in its suite and made of
  // letters, digits or underscores.
  const char* name;
  CurrentMode mode;
  float timeLeft;  // LevelTime when the button is pressed
  bool video;      // a rewarded video is available
  // Read only when the video is offered; in the other cases its value has no effect.
  Watch watch;
  bool noVideoBox;
  bool offered;  // the video shows
  bool stopped;  // the level timer stopped for good
};

class ControllerUnlimitedTime : public ControllerOffers,
                                public ::testing::WithParamInterface<UnlimitedCase> {};

// Checks three moments: right after the press, after the video (or half a second without one), and
// 2 s later. With 2 s left in career mode the press gives the no-video box and the timer goes on.
// With 20 s left in cargo mode the watched video stops the timer for good.
TEST_P(ControllerUnlimitedTime, TheVideoNeedsMoreThanTwoSecondsLeftOutsideTheOpenWorld) {
  const UnlimitedCase& c = GetParam();
  withOpenWorldScene = true;
  ASSERT_NO_FATAL_FAILURE(startServices());
  setFlag(AD_Placeholders::canShowRewarded, c.video);
  ASSERT_NO_FATAL_FAILURE(startLevel(c.mode, 1));
  // Written after the level start and with no frame before the press, so the button sees exactly
  // this value.
  controller().LevelTime = c.timeLeft;

  controller().callOperation("TimerPauseVideo");
  // Read before any time passes. Too little time left and no video available both lead to this
  // same box: the first case has a video and still expects it.
  EXPECT_EQ(active(hud().NoNetBox), c.noVideoBox);
  if (c.offered) {
    ASSERT_NO_FATAL_FAILURE(finishVideo(c.watch));
  } else {
    // A video can come up late, so its absence counts only after a wait.
    runFor(0.5);
    EXPECT_FALSE(videoShowing());
  }
  // In the open world the level timer is off with or without the reward, so there it is the box on
  // the next line that shows that the reward arrived.
  EXPECT_EQ(controller().isTimerEnabled, !c.stopped && c.mode != CurrentMode::OpenWorld);
  EXPECT_EQ(active(hud().UnlimitedTimeBox), c.stopped);
  if (c.mode == CurrentMode::OpenWorld) return;  // the open world has no level timer here

  EXPECT_EQ(active(hud().Timer), !c.stopped);
  EXPECT_EQ(active(hud().unlimitedTimeBtn), !c.stopped) << "offered beside the timer until used";
  const float before = controller().LevelTime;
  // With the half second that has already gone by, the box has had about 2.5 s, enough to pass its
  // 2 s.
  runFor(2);
  EXPECT_FALSE(active(hud().UnlimitedTimeBox)) << "shown for 2 s";
  if (c.stopped) {
    // Exact equality is meant: a stopped timer may not change at all. The case that starts with 2
    // s cannot have more than 2 left by now, so neither branch compares its countdown.
    EXPECT_EQ(controller().LevelTime, before);
  } else if (before > 2) {
    EXPECT_LT(controller().LevelTime, before);
  }
}

// The values sit on both sides of the limit: 2 s is refused and 3 s is offered, while the open
// world offers the video even with 0 s left.
INSTANTIATE_TEST_SUITE_P(
    Offers, ControllerUnlimitedTime,
    ::testing::Values(UnlimitedCase{"CareerTwoSecondsLeft", CurrentMode::CarrerMode, 2, true,
                                    Watch::ToTheEnd, true, false, false},
                      UnlimitedCase{"CareerThreeSecondsLeftClosedEarly", CurrentMode::CarrerMode, 3,
                                    true, Watch::ClosedEarly, false, true, false},
                      UnlimitedCase{"CargoWatched", CurrentMode::CargoMode, 20, true,
                                    Watch::ToTheEnd, false, true, true},
                      UnlimitedCase{"CareerWithoutVideo", CurrentMode::CarrerMode, 20, false,
                                    Watch::ToTheEnd, true, false, false},
                      UnlimitedCase{"OpenWorldWithNoTimeLeft", CurrentMode::OpenWorld, 0, true,
                                    Watch::ToTheEnd, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Double time

TEST_F(ControllerOffers, DoubleTimeIsOfferedOnlyInTheOpenWorld) {
  withOpenWorldScene = true;
  ASSERT_NO_FATAL_FAILURE(startServices());
  for (CurrentMode mode : {CurrentMode::CarrerMode, CurrentMode::CargoMode,
                           CurrentMode::ParkingMode, CurrentMode::Stunt}) {
    SCOPED_TRACE(toString(mode));
    // The services are started once, and each mode then starts a level of its own on them.
    ASSERT_NO_FATAL_FAILURE(startLevel(mode, 1));
    controller().callOperation("DoubleTimeVideo");
    runFor(0.5);
    EXPECT_FALSE(videoShowing());
    // The refusal is silent here: unlike the unlimited time button, this one does not open the
    // no-video box either.
    EXPECT_FALSE(active(hud().NoNetBox));
    EXPECT_TRUE(active(hud().doubleTimeBtn));
    EXPECT_FALSE(active(hud().doubleTimeBox));
  }

  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::OpenWorld, 1));
  controller().callOperation("DoubleTimeVideo");
  ASSERT_NO_FATAL_FAILURE(finishVideo(Watch::ToTheEnd));
  EXPECT_FALSE(active(hud().doubleTimeBtn));
  EXPECT_TRUE(active(hud().doubleTimeBox));
  runFor(4);  // 4.5 s since the reward
  EXPECT_TRUE(active(hud().doubleTimeBox));
  // Now about 5.5 s since the reward, so the box has to close somewhere between 4.5 and 5.5 s.
  runFor(1);
  EXPECT_FALSE(active(hud().doubleTimeBox));
}

// ---------------------------------------------------------------------------
// Repair

struct RepairCase {
  const char* name;
  bool video;
  Watch watch;
  bool repaired;
};

class ControllerRepair : public ControllerOffers,
                         public ::testing::WithParamInterface<RepairCase> {};

// Damages the vehicle, waits for the button, then asks for the repair. Only a video watched to the
// end may bring the damage from 60 to 0 and hide the button; otherwise both stay as they were.
TEST_P(ControllerRepair, TheRewardRepairsAndTheRepairHidesTheButton) {
  const RepairCase& c = GetParam();
  withOpenWorldScene = true;
  ASSERT_NO_FATAL_FAILURE(startServices());
  setFlag(AD_Placeholders::IsRepairBtn, true);
  setFlag(AD_Placeholders::canShowRewarded, c.video);
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::OpenWorld, 1));
  vehicleController().damage = 60;
  // The button answers this event, so writing the damage field alone is not enough to bring it up.
  VKT_GameController::OnJeepDamage().raise();
  ASSERT_TRUE(active(hud().RepairButton));

  controller().callOperation("RepairJeepWithRewardedVideo");
  EXPECT_EQ(active(hud().NoNetBox), !c.video);
  if (c.video) {
    ASSERT_NO_FATAL_FAILURE(finishVideo(c.watch));
  }
  // The repair takes repairSeconds, so the damage is read half a second after that. Cases without
  // a repair wait just as long, which would reveal one that came by mistake.
  runFor(vehicleController().repairSeconds + 0.5);
  EXPECT_EQ(vehicleController().damage, c.repaired ? 0 : 60);
  EXPECT_EQ(active(hud().RepairButton), !c.repaired);
}

INSTANTIATE_TEST_SUITE_P(Offers, ControllerRepair,
                         ::testing::Values(RepairCase{"Watched", true, Watch::ToTheEnd, true},
                                           RepairCase{"ClosedEarly", true, Watch::ClosedEarly,
                                                      false},
                                           RepairCase{"NoVideo", false, Watch::ToTheEnd, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Camera and control layouts

struct LayoutCase {
  const char* name;
  // Takes the controller as an argument because it is created only when the test runs, long after
  // the cases are built.
  std::function<void(VKT_GameController&)> press;
  Watch watch;
  CameraMode camera;        // after the video
  MobileController layout;  // after the video; it starts at kStartLayout
  // Goes with the reward for the controls, not with the chosen layout: number 2 keeps the layout
  // and still straightens the steering, while the camera reward leaves it alone.
  bool straightened;        // the steering went back to straight
};

// Apart from both layouts the buttons ask for.
constexpr MobileController kStartLayout = MobileController::Gyro;

class ControllerLayouts : public ControllerOffers,
                          public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ControllerLayouts, TheRewardChangesTheCameraOrTheControls) {
  const LayoutCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, 1));
  // The settings are one shared instance, so each case sets its own starting layout instead of
  // relying on what an earlier one left.
  kits::VehicleKitSettings::Instance().SetMobileController(kStartLayout);
  // Without the player's controls the steering stays where the test puts it.
  controller().Controlls->setActive(false);
  frames(1);
  // Any value but 0 would do; it makes a return to straight visible.
  vehicleController().input.steer = 1;

  c.press(controller());
  ASSERT_NO_FATAL_FAILURE(finishVideo(c.watch));
  EXPECT_EQ(controller().MainCamera->cameraMode, c.camera);
  EXPECT_EQ(kits::VehicleKitSettings::Instance().mobileController, c.layout);
  EXPECT_EQ(vehicleController().input.steer, c.straightened ? 0 : 1);
}

// The camera starts at TPS and one reward steps it to FPS. For the controls, 1 picks the steering
// wheel, 0 the touch buttons, and 2 matches no layout.
INSTANTIATE_TEST_SUITE_P(
    Offers, ControllerLayouts,
    ::testing::Values(
        LayoutCase{"CameraSteps", [](auto& c) { c.callOperation("ChangeCameraByAD"); },
                   Watch::ToTheEnd, CameraMode::FPS, kStartLayout, false},
        LayoutCase{"CameraClosedEarly", [](auto& c) { c.callOperation("ChangeCameraByAD"); },
                   Watch::ClosedEarly, CameraMode::TPS, kStartLayout, false},
        LayoutCase{"WheelButton", [](auto& c) { c.callOperation("ChangeControlRewardedVideo1"); },
                   Watch::ToTheEnd, CameraMode::TPS, MobileController::SteeringWheel, true},
        LayoutCase{"TouchButtons", [](auto& c) { c.callOperation("ChangeControlRewardedVideo0"); },
                   Watch::ToTheEnd, CameraMode::TPS, MobileController::TouchScreen, true},
        LayoutCase{"OtherNumberKeepsTheLayout", [](auto& c) { c.ChangeControlRewardedVideo(2); },
                   Watch::ToTheEnd, CameraMode::TPS, kStartLayout, true},
        LayoutCase{"ControlsClosedEarly", [](auto& c) { c.ChangeControlRewardedVideo(1); },
                   Watch::ClosedEarly, CameraMode::TPS, kStartLayout, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The open world's test vehicle

TEST_F(ControllerOffers, TheTestVehicleReplacesTheVehicle) {
  // The swap has two stages: the call itself empties player and moves the old vehicle to
  // lastSpawnPlayer, and the new vehicle is there only later. Code that runs in between must cope
  // with an empty player.
  withOpenWorldScene = true;
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::OpenWorld, 1, /*vehicle=*/1));
  // The Ref turns false once its object is destroyed, so it can still be asked about the old
  // vehicle after the swap.
  const engine::Ref<engine::GameObject> old = controller().player;
  engine::GameObject& trigger = engine->createObject("TestDriveTrigger");
  GameManager::Instance().currentTestDriveTrigger = trigger;
  engine::AudioSource& water = *controller().SFX_Elements.WaterBGMusicLoops;
  water.clip = std::make_shared<engine::AudioClip>(engine::AudioClip{"Water", 5});
  // A looping sound does not run out by itself, so silence after the swap means that the swap
  // stopped it.
  water.loop = true;
  water.play();

  controller().ReSpawnTestVehicle(4);
  EXPECT_FALSE(controller().player);
  EXPECT_EQ(controller().lastSpawnPlayer.get(), old.get());
  runFor(1.5);
  EXPECT_FALSE(old) << "the old vehicle is destroyed";
  ASSERT_TRUE(controller().player);
  EXPECT_EQ(vehicle().name(), catalog.vehicleTemplate(4).name() + "(Clone)");
  EXPECT_TRUE(controller().rb->isKinematic()) << "until the open world takes it over";
  EXPECT_EQ(controller().MainCamera->playerCar.get(), &vehicleController());
  EXPECT_FALSE(water.isPlaying());
  EXPECT_FALSE(GameManager::Instance().currentTestDriveTrigger);

  // A vehicle index outside the list keeps the vehicle.
  const engine::Ref<engine::GameObject> testVehicle = controller().player;
  controller().ReSpawnTestVehicle(kits::VehicleCatalog::kVehicleCount);
  runFor(1.5);
  // Neither destroyed nor replaced: the Ref is still alive and the player is the same object as
  // before the call.
  EXPECT_TRUE(testVehicle);
  EXPECT_EQ(controller().player.get(), testVehicle.get());
}

// ---------------------------------------------------------------------------
// RepositionAll

struct PropsCase {
  const char* name;
  CurrentMode mode;
  bool putBack;
};

class RepositionAllProps : public GameplayTest, public ::testing::WithParamInterface<PropsCase> {};

// Builds a group of two props, scatters them, then switches the component off and on. No level is
// started: the component needs just the services and the current mode.
TEST_P(RepositionAllProps, EnablingPutsThePropsBackOnlyInTheOpenWorld) {
  const PropsCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startServices());
  GameManager::Instance().currentmode = c.mode;
  engine::GameObject& root = engine->createObject("Props");
  // Away from the origin, so that local and world positions differ: the prop at local (1, 0, 0)
  // stands at (11, 5, 0) in the world.
  root.transform().setPosition({10, 5, 0});
  const engine::Vec3 places[] = {{1, 0, 0}, {-1, 0, 2}};
  auto& props = root.addComponent<RepositionAll>();
  props.setKinematic = true;
  std::vector<engine::Rigidbody*> bodies;
  for (engine::Vec3 place : places) {
    engine::GameObject& prop = root.createChild("Prop");
    prop.transform().setLocalPosition(place);
    auto& body = prop.addComponent<engine::Rigidbody>();
    body.setUseGravity(false);
    prop.addComponent<TrollyProps>();
    bodies.push_back(&body);
    // The list is complete before the first frame runs, so the reset of the first enable already
    // handles both props.
    props.objectsToHandle.emplace_back(prop);
  }
  runFor(2.5);  // the reset of the first enable is over

  // The props fall off, away from the group.
  const engine::Vec3 away{50, 0, 50};
  for (engine::Rigidbody* body : bodies) {
    engine::GameObject& prop = body->gameObject();
    // Detached before it is moved, so the prop no longer depends on the root's place.
    prop.transform().setParent(nullptr);
    prop.transform().setPosition(away);
    body->setKinematic(false);
    // Without gravity a prop that is not put back stays exactly at `away` for the whole wait, as
    // the other modes expect. It also makes gravity found on at the end the work of the reset.
    body->setUseGravity(false);
    prop.getComponent<TrollyProps>()->once = true;
  }
  props.setEnabled(false);
  props.setEnabled(true);
  runFor(2.5);

  for (std::size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE("prop " + std::to_string(i));
    engine::GameObject& prop = bodies[i]->gameObject();
    EXPECT_EQ(prop.transform().parent() == &root.transform(), c.putBack);
    // A prop put back has its old local place under the root: the second one returns to (-1, 0, 2)
    // + (10, 5, 0) = (9, 5, 2).
    EXPECT_TRUE(engine::nearlyEqual(prop.transform().position(),
                                    c.putBack ? places[i] + engine::Vec3{10, 5, 0} : away));
    EXPECT_EQ(bodies[i]->isKinematic(), c.putBack);
    EXPECT_EQ(bodies[i]->useGravity(), c.putBack);
    EXPECT_EQ(prop.getComponent<TrollyProps>()->once, !c.putBack);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RepositionAllProps,
                         ::testing::Values(PropsCase{"OpenWorld", CurrentMode::OpenWorld, true},
                                           PropsCase{"Career", CurrentMode::CarrerMode, false},
                                           PropsCase{"Stunt", CurrentMode::Stunt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
