// The gameplay HUD: what it hands the controller, what shows at the start,
// what its buttons call, and that its layout holds together.

#include "content/gameplay_hud.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/radio.h"
#include "effects/tween.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "gameplay/driving_guide.h"
#include "kits/vehicle/chase_camera.h"
#include "kits/vehicle/key_press_button.h"
#include "kits/vehicle/player_vehicle_controls.h"
#include "kits/vehicle/touch_hold_button.h"
#include "kits/vehicle/vehicle_controller.h"
#include "menus/money_counter_add.h"
#include "state/game_manager.h"
#include "state/save_data.h"

namespace content {
namespace {

using engine::GameObject;
using engine::Rect;
using game::Game_Dialogues;

// Positive-area overlap; rects that only touch do not overlap.
bool overlap(const Rect& a, const Rect& b) {
  // Both comparisons on an axis are strict, so edges that meet count as apart: with x ranges 0 to
  // 10 and 10 to 20 the test asks 10 < 10 and fails. The rects must cross on both axes to count.
  return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

// The bounds are inclusive, so a rect lying exactly along the screen's edge passes, as does one
// that fills the whole reference screen.
bool insideScreen(const Rect& r) {
  return r.min.x >= 0 && r.min.y >= 0 && r.max().x <= engine::kReferenceScreenSize.x &&
         r.max().y <= engine::kReferenceScreenSize.y;
}

// The component is used without a null check, so the object must carry a RectTransform. Callers
// that walk arbitrary children have to filter first, as HudWidgetsDoNotOverlap does.
Rect rectOf(const GameObject& object) {
  return object.getComponent<engine::RectTransform>()->screenRect();
}

// Each test gets a fresh engine with a newly built HUD. The controller is there to be filled with
// references and called by hand; tests that need the game's reaction set its fields or call its
// methods directly.
class GameplayHud : public ::testing::Test {
 protected:
  GameplayHud() {
    // The controller and camera as the gameplay scene has them; never run here.
    GameObject& controllerObject = e.createObject("GameController");
    // Switched off before the component is added, so the controller is never part of an active
    // object, not even for a moment.
    controllerObject.setActive(false);
    controller = &controllerObject.addComponent<game::VKT_GameController>();
    // A static pointer shared by all tests, so each fixture has to point it at its own controller
    // before the HUD is built.
    game::VKT_GameController::instance = controller;
    game::GameManager::Instance().setLevelController(*controller, *controller);
    GameObject& cameraObject = e.createObject("MainCamera");
    cameraObject.setActive(false);
    camera = &cameraObject.addComponent<kits::ChaseCamera>();
    controller->MainCamera = camera;
    buildGameplayHud(e.activeScene(), *controller);
    canvas = e.find("Canvas");
  }

  // Searches hidden objects too, because most panels start switched off. A path that is not found
  // records a failure and yields the canvas instead, so the test goes on without a null reference;
  // failures after that one may just come from looking at the wrong object.
  GameObject& object(const std::string& path) {
    GameObject* found = e.findIncludingInactive(path);
    EXPECT_NE(found, nullptr) << path;
    return found ? *found : *canvas;
  }
  // Null when the object has no Button, so callers assert on the result or compare it before using
  // it.
  engine::Button* button(const std::string& path) {
    return object(path).getComponent<engine::Button>();
  }
  // Rebuilds the scene path from a table row: parent "Buttons" and name "Pause" give
  // "Canvas/Buttons/Pause". A row's button is looked up by this path, and row() matches on it, so
  // it must agree with the names the builder gives.
  static std::string pathOf(const HudButton& row) {
    return std::string("Canvas/") + row.parent + "/" + row.name;
  }
  // Finds the component a row's button should call. The controller is the same for every row, the
  // counter is searched for upwards from the button because it sits on the completion panel, and
  // the radio effect is on the button itself. Null means either an unbound row or a missing
  // component, so callers handle None first.
  engine::Component* targetOf(const HudButton& row) {
    switch (row.target) {
      case HudTarget::Controller:
        return controller;
      case HudTarget::Counter:
        return object(pathOf(row)).getComponentInParent<menus::MoneyCounterAdd>();
      case HudTarget::Radio:
        return object(pathOf(row)).getComponent<effects::LightningEffect>();
      case HudTarget::None:
        return nullptr;
    }
    // Reached only by a value outside the cases above. With no default in the switch, a compiler
    // can warn when an enumerator is added without a case.
    return nullptr;
  }
  // A finger on (or off) the middle of the object at `path`, then the frame
  // that sees it and the one its key takes effect in.
  void touch(const std::string& path, bool down, int finger = 0) {
    // The touch lands on whatever is drawn on top at that point, so the loading screen has to be
    // hidden before this is used. A release must carry the same finger number as its press.
    e.input().queueTouch(finger, rectOf(object(path)).center(),
                         down ? engine::TouchPhase::Began : engine::TouchPhase::Ended);
    e.tick(0.02);
    e.tick(0.02);
  }
  // Returns the first row whose path matches, or null when the table has none; callers assert on
  // that.
  const HudButton* row(const std::string& path) {
    for (const HudButton& candidate : gameplayHudButtons()) {
      if (pathOf(candidate) == path) return &candidate;
    }
    return nullptr;
  }

  // Declared ahead of the pointers below, which own nothing: what they point at was created in
  // this engine and is valid only as long as it lives.
  engine::Engine e;
  game::VKT_GameController* controller = nullptr;
  kits::ChaseCamera* camera = nullptr;
  GameObject* canvas = nullptr;
};

// ---------------------------------------------------------------------------
// References

template <class Member>
struct Expected {
  // A pointer to member, so that a table can name a field of Game_Dialogues and the loop can read
  // it from the actual instance.
  Member member;
  const char* path;
};

// Comparing paths catches swapped references as well as missing ones: if noCashPanel held the
// "NoNetBox" object it would not be null, but its path would differ from "Canvas/NoCash".
TEST_F(GameplayHud, FillsEveryDialogueReferenceWithItsObject) {
  const Expected<engine::Ref<GameObject> Game_Dialogues::*> objects[] = {
      {&Game_Dialogues::hud, "Canvas/HUD"},
      {&Game_Dialogues::TutorialPanel, "Canvas/TutorialPanel"},
      {&Game_Dialogues::LevelComplete, "Canvas/LevelComplete"},
      {&Game_Dialogues::FinalComplete, "Canvas/FinalComplete"},
      {&Game_Dialogues::LevelFailed, "Canvas/LevelFailed"},
      {&Game_Dialogues::GetMoreChance, "Canvas/GetMoreChance"},
      {&Game_Dialogues::Revive, "Canvas/Revive"},
      {&Game_Dialogues::Objective, "Canvas/Objective"},
      {&Game_Dialogues::ObjectFallingWarning, "Canvas/ObjectFallingWarning"},
      {&Game_Dialogues::fuelWarningPanel, "Canvas/FuelWarning"},
      {&Game_Dialogues::fuelRefillPanel, "Canvas/FuelRefill"},
      {&Game_Dialogues::fuelRefillByADPanel, "Canvas/FuelRefillByAd"},
      {&Game_Dialogues::testDriveByADPanel, "Canvas/TestDriveByAd"},
      {&Game_Dialogues::noCashPanel, "Canvas/NoCash"},
      {&Game_Dialogues::RepositionedBox, "Canvas/RepositionedBox"},
      {&Game_Dialogues::UnlimitedTimeBox, "Canvas/UnlimitedTimeBox"},
      {&Game_Dialogues::doubleTimeBox, "Canvas/DoubleTimeBox"},
      {&Game_Dialogues::NoNetBox, "Canvas/NoNetBox"},
      {&Game_Dialogues::PauseMenu, "Canvas/PauseMenu"},
      {&Game_Dialogues::LoadingScreen, "Canvas/LoadingScreen"},
      {&Game_Dialogues::Timer, "Canvas/HUD/Timer"},
      {&Game_Dialogues::unlimitedTimeBtn, "Canvas/HUD/UnlimitedTime"},
      {&Game_Dialogues::doubleTimeBtn, "Canvas/HUD/DoubleTime"},
      {&Game_Dialogues::LevelNo, "Canvas/HUD/LevelNo"},
      {&Game_Dialogues::NosBtn, "Canvas/Buttons/NOS"},
      {&Game_Dialogues::radioBtn, "Canvas/Buttons/Radio"},
      {&Game_Dialogues::pauseBtn, "Canvas/Buttons/Pause"},
      {&Game_Dialogues::restartBtnPausePanel, "Canvas/PauseMenu/Restart"},
      {&Game_Dialogues::GarageButton, "Canvas/Buttons/Garage"},
      {&Game_Dialogues::RepairButton, "Canvas/Buttons/Repair"},
  };
  const Game_Dialogues& dialogs = controller->Game_Elements;
  for (const auto& [member, path] : objects) {
    const GameObject* target = (dialogs.*member).get();
    // Has to stop the test here, since the next line reads through the pointer.
    ASSERT_NE(target, nullptr) << path;
    EXPECT_EQ(target->path(), path);
  }
  // Turns an unset reference into "(none)", so that it fails as a readable mismatch and the
  // remaining references are still checked.
  const auto componentPath = [](const engine::Component* c) {
    return c ? c->gameObject().path() : std::string("(none)");
  };
  EXPECT_EQ(componentPath(dialogs.Timer_txt.get()), "Canvas/HUD/Timer/TimerText");
  EXPECT_EQ(componentPath(dialogs.ReviveCountdown.get()), "Canvas/Revive/ReviveCountdown");
  EXPECT_EQ(componentPath(dialogs.CameraImage.get()), "Canvas/CameraView");
  EXPECT_EQ(componentPath(dialogs.cameraBtnImg.get()), "Canvas/Buttons/Camera");
  EXPECT_EQ(componentPath(dialogs.resetBtnImg.get()), "Canvas/Buttons/Reset");
  EXPECT_EQ(componentPath(dialogs.steeringBtnImg.get()), "Canvas/PauseMenu/ControlsWheel");
  EXPECT_EQ(componentPath(dialogs.leftRighBtnImg.get()), "Canvas/PauseMenu/ControlsArrows");
  for (const std::string* sprite :
       {&dialogs.cameraAd, &dialogs.resetAd, &dialogs.steeringAd, &dialogs.leftRighAd}) {
    // The sprite test further down compares each image with these names; two empty names would be
    // equal there and prove nothing, so emptiness is ruled out here.
    EXPECT_FALSE(sprite->empty());
  }

  // The controller's own references.
  EXPECT_EQ(componentPath(controller->CoinsCollect.get()), "Canvas/HUD/Coins/CoinsText");
  EXPECT_EQ(componentPath(controller->LevelNo.get()), "Canvas/HUD/LevelNo/LevelText");
  EXPECT_EQ(componentPath(controller->LandSlidingImage.get()), "Canvas/LandSlideWarning");
  EXPECT_EQ(componentPath(controller->CountdownText.get()),
            "Canvas/CountdownForRewardedInterAd/CountdownText");
  EXPECT_EQ(componentPath(controller->NosSfx.get()), "Canvas/Buttons/NosSfx");
  // Asserted before the path is read, because these references are dereferenced directly and do
  // not go through componentPath.
  ASSERT_TRUE(controller->CountdownForRewardedInterAd);
  EXPECT_EQ(controller->CountdownForRewardedInterAd->path(), "Canvas/CountdownForRewardedInterAd");
  ASSERT_TRUE(controller->rewardedInterSuccessPopUp);
  EXPECT_EQ(controller->rewardedInterSuccessPopUp->path(), "Canvas/RewardedInterSuccess");
  ASSERT_TRUE(controller->Controlls);
  EXPECT_EQ(controller->Controlls->path(), "Canvas/Controls");
  EXPECT_NE(object("Canvas/Objective/ObjectiveText").getComponent<engine::Text>(), nullptr);
}

TEST_F(GameplayHud, TheControlsCarryTheTouchButtonsTheDrivingControlsRead) {
  GameObject& controls = *controller->Controlls;
  EXPECT_NE(controls.getComponent<kits::PlayerVehicleControls>(), nullptr);
  for (const char* name : {"Gas", "Brake", "SteerLeft", "SteerRight", "Handbrake"}) {
    GameObject* touch = controls.findChild(name);
    ASSERT_NE(touch, nullptr) << name;
    EXPECT_NE(touch->getComponent<engine::Button>(), nullptr) << name;
    // The controls are active even though the loading screen is up at this point: that screen
    // covers them and does not switch them off.
    EXPECT_TRUE(touch->activeInHierarchy()) << name;
  }
}

TEST_F(GameplayHud, TheCompletionPanelsCountWithTheirOwnTexts) {
  // A new save object keeps balances left by other tests out of the sums below.
  game::SaveData::Instance = std::make_shared<game::SaveData>();
  game::SaveData::Instance->Coins = 1000;
  controller->CoinsCount = 47;
  for (const char* panel : {"Canvas/LevelComplete", "Canvas/FinalComplete"}) {
    SCOPED_TRACE(panel);
    // Set again for each panel, so that the second count starts from 1000 whatever the first one
    // did to the balance.
    game::SaveData::Instance->Coins = 1000;
    GameObject& dialog = object(panel);
    auto* counter = dialog.getComponent<menus::MoneyCounterAdd>();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->doublecoinbtn.get(), dialog.findChild("DoubleCoins"));
    GameObject& buttons = *dialog.findChild("AllButton");
    EXPECT_EQ(counter->AllButton.get(), &buttons);
    // Showing the panel is what sets the count going; the ticks after it give it 120 x 0.25 = 30
    // seconds to finish.
    dialog.setActive(true);
    for (int i = 0; i < 120; ++i) e.tick(0.25);
    EXPECT_EQ(dialog.findChild("CoinsValue")->getComponent<engine::Text>()->text, "47");
    EXPECT_EQ(dialog.findChild("RewardValue")->getComponent<engine::Text>()->text, "500");
    // The old balance plus both amounts shown above: 1000 + 47 + 500 = 1547.
    EXPECT_EQ(dialog.findChild("BalanceValue")->getComponent<engine::Text>()->text, "1547");
    EXPECT_TRUE(buttons.activeInHierarchy());
    EXPECT_FALSE(counter->doublecoinbtn->activeSelf()) << "no video here";
    dialog.setActive(false);
  }
}

// ---------------------------------------------------------------------------
// What shows at the start

TEST_F(GameplayHud, OnlyTheDrivingLayersAndTheLoadingScreenStartShown) {
  std::vector<std::string> shown;
  for (int i = 0; i < canvas->childCount(); ++i) {
    // Looks at each layer's own switch and only at the canvas's direct children; what is shown
    // inside a layer is checked by the table further down.
    if (canvas->child(i).activeSelf()) shown.push_back(canvas->child(i).name());
  }
  // Comparing whole vectors checks the order of the layers as well as their names, and an extra
  // visible layer fails too.
  EXPECT_EQ(shown,
            (std::vector<std::string>{"HUD", "Controls", "Buttons", "RateUs", "LoadingScreen"}));

  struct Row {
    const char* path;
    bool shown;
  };
  // Nitrous and the radio come with stunt levels, the garage and repair
  // buttons with the open world, the time offers with their remote flags.
  const Row rows[] = {
      {"Canvas/HUD/Timer", true},
      {"Canvas/HUD/Coins", true},
      {"Canvas/HUD/LevelNo", true},
      {"Canvas/HUD/UnlimitedTime", false},
      {"Canvas/HUD/DoubleTime", false},
      {"Canvas/Buttons/Pause", true},
      {"Canvas/Buttons/Camera", true},
      {"Canvas/Buttons/Reset", true},
      {"Canvas/Buttons/NOS", false},
      {"Canvas/Buttons/Radio", false},
      {"Canvas/Buttons/Garage", false},
      {"Canvas/Buttons/Repair", false},
      {"Canvas/LevelComplete/AllButton", false},
      {"Canvas/FinalComplete/AllButton", false},
      {"Canvas/PauseMenu/Restart", false},
  };
  // activeInHierarchy also needs every ancestor to be on. The pause menu's Restart is therefore
  // false here simply because its menu is hidden, while NOS is false through its own switch, its
  // layer being shown.
  for (const Row& r : rows) EXPECT_EQ(object(r.path).activeInHierarchy(), r.shown) << r.path;
}

TEST_F(GameplayHud, TheLoadingScreenCoversEverythingAndPanelsBlockTheHud) {
  // Both centres are taken once and pressed again in each state below, so a different answer comes
  // from what covers the point and not from a different point.
  const engine::Vec2 pause = rectOf(object("Canvas/Buttons/Pause")).center();
  const engine::Vec2 gas = rectOf(object("Canvas/Controls/Gas")).center();
  EXPECT_EQ(engine::buttonAt(e, pause), nullptr) << "loading: nothing to press";
  ASSERT_FALSE(engine::graphicsInDrawOrder(e).empty());
  // rfind with position 0 can only match at the start, so a result of 0 means "begins with". Any
  // graphic inside the loading screen may be the last one drawn, not just its root.
  EXPECT_EQ(
      engine::graphicsInDrawOrder(e).back()->gameObject().path().rfind("Canvas/LoadingScreen", 0),
      0u)
      << "drawn last";

  object("Canvas/LoadingScreen").setActive(false);
  EXPECT_EQ(engine::buttonAt(e, pause), button("Canvas/Buttons/Pause"));
  EXPECT_EQ(engine::buttonAt(e, gas), button("Canvas/Controls/Gas"));

  object("Canvas/PauseMenu").setActive(true);
  // The expected answer is null, not the pedal below: a panel has to stop the press even where it
  // has no button of its own.
  EXPECT_EQ(engine::buttonAt(e, gas), nullptr) << "the pause menu blocks the pedals";
  const engine::Vec2 resume = rectOf(object("Canvas/PauseMenu/Resume")).center();
  EXPECT_EQ(engine::buttonAt(e, resume), button("Canvas/PauseMenu/Resume"));
  object("Canvas/PauseMenu").setActive(false);

  object("Canvas/Objective").setActive(true);
  // Null here needs two things: the notice itself takes no presses, and nothing that does lies
  // beneath its centre.
  EXPECT_EQ(engine::raycastUi(e, rectOf(object("Canvas/Objective")).center()), nullptr)
      << "a notice lets presses through";
}

// ---------------------------------------------------------------------------
// What the buttons call

TEST_F(GameplayHud, ButtonsCallTheOperationsTheyStandFor) {
  // What each button means to the player, independent of the layout table.
  const std::pair<const char*, const char*> meaning[] = {
      {"Canvas/Buttons/Pause", "PauseGame"},
      {"Canvas/Buttons/Reset", "ResetPosition"},
      {"Canvas/Buttons/Camera", "ChangeCameraByAD"},
      {"Canvas/HUD/UnlimitedTime", "TimerPauseVideo"},
      {"Canvas/PauseMenu/ControlsWheel", "ChangeControlRewardedVideo1"},
      {"Canvas/PauseMenu/ControlsArrows", "ChangeControlRewardedVideo0"},
      {"Canvas/PauseMenu/Resume", "ResumeGame"},
      {"Canvas/PauseMenu/Restart", "RetryLevel"},
      {"Canvas/PauseMenu/MainMenu", "MainMenu"},
      {"Canvas/LevelComplete/AllButton/Next", "NextLevel"},
      {"Canvas/LevelComplete/AllButton/Retry", "RetryLevel"},
      {"Canvas/LevelComplete/AllButton/MainMenu", "MainMenu"},
      {"Canvas/LevelComplete/DoubleCoins", "DoubleReward"},
      {"Canvas/FinalComplete/AllButton/MainMenu", "MainMenu"},
      {"Canvas/FinalComplete/AllButton/Retry", "RetryLevel"},
      {"Canvas/FinalComplete/DoubleCoins", "DoubleReward"},
      {"Canvas/LevelFailed/Retry", "RetryLevel"},
      {"Canvas/LevelFailed/MainMenu", "MainMenu"},
      {"Canvas/TutorialPanel/GotIt", "TutorialComplete"},
      {"Canvas/RewardedInterSuccess/Close", "CloseSuccessPanel"},
      {"Canvas/RewardedInterSuccess/Continue", "ContinueRegular"},
      {"Canvas/Buttons/Garage", "GoToGarage"},
  };
  for (const auto& [path, operation] : meaning) {
    const HudButton* bound = row(path);
    ASSERT_NE(bound, nullptr) << path;
    // Wrapped in std::string so that the characters are compared; two plain C strings would be
    // compared by address.
    EXPECT_EQ(std::string(bound->operation), operation) << path;
  }
}

// Every on-screen action a player may want while driving has its key and
// gamepad button: the binding's action presses the button.
TEST_F(GameplayHud, TheDrivingButtonsAnswerTheirActionKeys) {
  const std::pair<const char*, const char*> keys[] = {
      {"Canvas/Buttons/Reset", "Reset"},   {"Canvas/Buttons/Camera", "Camera"},
      {"Canvas/Buttons/Radio", "Radio"},   {"Canvas/Buttons/Garage", "Garage"},
      {"Canvas/Buttons/Repair", "Repair"},
  };
  for (const auto& [path, key] : keys) {
    SCOPED_TRACE(path);
    // Only the action name on the component is checked; no key is pressed in this test.
    const auto* press = object(path).getComponent<kits::KeyPressButton>();
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->key, key);
  }
  // The pedals and steering are held through their keys; pause is the way back.
  EXPECT_TRUE(button("Canvas/Buttons/Pause")->cancel);
}

TEST_F(GameplayHud, TheHudShowsTheSpeedAndTheWayToTheGoal) {
  const auto* guide = object("Canvas/HUD").getComponent<game::DrivingGuide>();
  ASSERT_NE(guide, nullptr);
  // These compare addresses, so the guide must hold the very component at that path, not another
  // one with the same content.
  EXPECT_EQ(guide->speedText.get(),
            object("Canvas/HUD/Speed/SpeedText").getComponent<engine::Text>());
  EXPECT_EQ(guide->distanceText.get(),
            object("Canvas/HUD/Distance/DistanceText").getComponent<engine::Text>());
  EXPECT_EQ(guide->marker.get(),
            object("Canvas/HUD/Guide/Marker").getComponent<engine::RectTransform>());
  // The marker reaches the strip's ends and no further.
  const Rect strip = rectOf(object("Canvas/HUD/Guide"));
  const Rect marker = rectOf(object("Canvas/HUD/Guide/Marker"));
  // The marker travels stripHalfWidth to either side of the middle and sticks out by half its own
  // width. On a strip 400 wide, a marker 20 wide could travel at most 190, since 10 + 190 = 200.
  EXPECT_LE(marker.size.x / 2 + guide->stripHalfWidth, strip.size.x / 2);
}

// Walks the whole button table, where the test of meanings above covers a chosen list. An
// operation name is text, so a misspelt one compiles and shows up only when the target is asked
// for it.
TEST_F(GameplayHud, EveryBoundButtonNamesAnOperationOfItsTarget) {
  int bound = 0;
  for (const HudButton& r : gameplayHudButtons()) {
    const std::string path = pathOf(r);
    SCOPED_TRACE(path);
    engine::Button* b = button(path);
    ASSERT_NE(b, nullptr);
    if (r.target == HudTarget::None) {
      // A row without a target must leave its button with no listener at all; these rows are not
      // counted as bound.
      EXPECT_EQ(b->onClick.persistentListenerCount(), 0);
      continue;
    }
    engine::Component* target = targetOf(r);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->hasOperation(r.operation)) << r.operation;
    // A listener is refused when its target lacks the operation.
    EXPECT_EQ(b->onClick.persistentListenerCount(), 1);
    ++bound;
  }
  // Keeps the loop from passing emptily if rows vanish from the table or lose their targets.
  EXPECT_GE(bound, 20);
}

TEST_F(GameplayHud, TheCameraAndTheLayoutButtonsShowTheirVideoSprite) {
  const Game_Dialogues& dialogs = controller->Game_Elements;
  EXPECT_EQ(dialogs.cameraBtnImg->sprite, dialogs.cameraAd);
  EXPECT_EQ(dialogs.steeringBtnImg->sprite, dialogs.steeringAd);
  EXPECT_EQ(dialogs.leftRighBtnImg->sprite, dialogs.leftRighAd);
  EXPECT_NE(dialogs.resetBtnImg->sprite, dialogs.resetAd) << "the first resets are free";
}

// ---------------------------------------------------------------------------
// The touch controls act while held

TEST_F(GameplayHud, HoldingADrivingButtonFillsTheVehiclesInputThroughThePlayerControls) {
  // Starts capturing before the first tick, so that what the hold buttons log as they begin to run
  // is seen.
  engine::LogCapture logs;
  auto& car = e.createObject("Car").addComponent<kits::VehicleController>();
  // The player controls write into whichever vehicle is their target, so a bare one is enough to
  // read the input back.
  controller->Controlls->getComponent<kits::PlayerVehicleControls>()->target = &car;
  object("Canvas/LoadingScreen").setActive(false);
  object("Canvas/Buttons/NOS").setActive(true);  // as the levels with nitrous show it
  e.tick(0.02);
  EXPECT_FALSE(logs.contains("touch hold button")) << "every hold button is built whole";

  using Field = float kits::VehicleInput::*;
  struct Row {
    const char* path;
    Field field;
    float direction;  // the sign the field takes while held
  };
  // Left and right share the steer field and differ only in sign; the other rows press towards 1,
  // and their direction is not used in the checks.
  const Row rows[] = {
      {"Canvas/Controls/Gas", &kits::VehicleInput::throttle, 1},
      {"Canvas/Controls/Brake", &kits::VehicleInput::brake, 1},
      {"Canvas/Controls/Handbrake", &kits::VehicleInput::handbrake, 1},
      {"Canvas/Controls/SteerLeft", &kits::VehicleInput::steer, -1},
      {"Canvas/Controls/SteerRight", &kits::VehicleInput::steer, 1},
      {"Canvas/Buttons/NOS", &kits::VehicleInput::boost, 1},
  };
  const Field fields[] = {&kits::VehicleInput::throttle, &kits::VehicleInput::brake,
                          &kits::VehicleInput::steer, &kits::VehicleInput::handbrake,
                          &kits::VehicleInput::boost};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    touch(r.path, true);
    // The dot binds tighter than the member-pointer operator, so this reads the row's field from
    // car.input.
    const float value = car.input.*r.field;
    if (r.field == &kits::VehicleInput::steer) {
      // Multiplying by the direction makes both sides positive: a left turn of -0.1 times -1 gives
      // 0.1. Only the sign is checked, because two frames are not enough to fix a value.
      EXPECT_GT(value * r.direction, 0) << "steering turns that way, gradually";
    } else {
      EXPECT_FLOAT_EQ(value, 1);
    }
    // Catches a button wired to a second field as well, such as a brake that also pulls the
    // handbrake.
    for (Field other : fields) {
      if (other != r.field) {
        EXPECT_FLOAT_EQ(car.input.*other, 0);
      }
    }
    touch(r.path, false);
    // Each row needs all fields back at zero before the next one starts, or the check of the other
    // fields would see what is left of the steering.
    e.runFrames(30);  // steering returns gradually
    for (Field any : fields) EXPECT_FLOAT_EQ(car.input.*any, 0);
  }
}

TEST_F(GameplayHud, HidingTheControlsLetsGoOfTheGas) {
  auto& car = e.createObject("Car").addComponent<kits::VehicleController>();
  controller->Controlls->getComponent<kits::PlayerVehicleControls>()->target = &car;
  object("Canvas/LoadingScreen").setActive(false);
  touch("Canvas/Controls/Gas", true);
  ASSERT_FLOAT_EQ(car.input.throttle, 1);
  // No touch end is sent, so the release has to come from the controls being hidden.
  controller->Controlls->setActive(false);  // the level ended, the finger still down
  e.runFrames(2);
  EXPECT_FLOAT_EQ(car.input.throttle, 0);
  EXPECT_FALSE(e.input().getKey("Gas")) << "the key is let go, not only the vehicle";
  // Lifts the finger while the controls are still hidden, so that no touch is down when they come
  // back and any throttle then seen would be a leftover.
  touch("Canvas/Controls/Gas", false);
  controller->Controlls->setActive(true);
  e.runFrames(3);
  EXPECT_FALSE(e.input().getKey("Gas"));
  EXPECT_FLOAT_EQ(car.input.throttle, 0) << "no throttle left held from before";
}

TEST_F(GameplayHud, TheObjectiveNoticeLeavesAfterFiveSecondsEachTimeItShows) {
  GameObject& objective = *controller->Game_Elements.Objective;
  // Shown twice because the wait has to start over with each showing; a timer that ran only once
  // would leave the second notice up.
  for (int shown = 0; shown < 2; ++shown) {
    objective.setActive(true);
    e.runFrames(1);
    for (int i = 0; i < 240; ++i) e.tick(0.02);  // 4.8 s
    EXPECT_TRUE(objective.activeSelf()) << "still up just before 5 s, showing " << shown;
    // 15 x 0.02 adds 0.3 s to the 4.8 s above, which makes 5.1 s and passes the limit.
    for (int i = 0; i < 15; ++i) e.tick(0.02);
    EXPECT_FALSE(objective.activeSelf()) << "gone after 5 s, showing " << shown;
  }
}

TEST_F(GameplayHud, TheTimerPulsesOnlyInItsLastSeconds) {
  auto& pulse = *object("Canvas/HUD/Timer/TimerText").getComponent<effects::TextPulse>();
  // The two times bracket the threshold without fixing it: it may lie anywhere from 10 s to just
  // below 40 s. The calm case comes first, as a pulse already running would spoil it.
  for (const auto& [left, pulsing] : {std::pair{40.0f, false}, std::pair{10.0f, true}}) {
    controller->LevelTime = left;
    // Called by hand because the controller's object is switched off and gets no frames of its
    // own.
    controller->GameTimer();
    EXPECT_EQ(pulse.pulsing(), pulsing) << left << " s left";
    e.runFrames(30);
  }
}

TEST_F(GameplayHud, TheRadioButtonPlaysTheNextTrack) {
  object("Canvas/LoadingScreen").setActive(false);
  object("Canvas/Buttons/Radio").setActive(true);
  // Gives the newly shown button one frame before its audio source is used.
  e.runFrames(1);
  auto& radio = *object("Canvas/Buttons/Radio").getComponent<effects::LightningEffect>();
  // The radio keeps its place between clicks, so the same button must give the first track and
  // then the second.
  for (const char* track : {"radio_track_1", "radio_track_2"}) {
    ASSERT_TRUE(button("Canvas/Buttons/Radio")->click());
    ASSERT_TRUE(radio.aud->clip);
    EXPECT_EQ(radio.aud->clip->name, track);
    EXPECT_TRUE(radio.aud->isPlaying());
  }
}

TEST_F(GameplayHud, TheNitrousButtonTellsTheControllerWhileHeld) {
  object("Canvas/LoadingScreen").setActive(false);
  object("Canvas/Buttons/NOS").setActive(true);
  // A precondition: without permission for nitrous, the failed checks below would say nothing
  // about the button.
  ASSERT_TRUE(controller->canNos);
  touch("Canvas/Buttons/NOS", true);
  EXPECT_TRUE(controller->isNos);
  EXPECT_TRUE(controller->NosSfx->isPlaying());
  touch("Canvas/Buttons/NOS", false);
  EXPECT_FALSE(controller->isNos);
  EXPECT_FALSE(controller->NosSfx->isPlaying());

  // Hidden while held (a stunt level's end): the boost stops with it.
  touch("Canvas/Buttons/NOS", true);
  ASSERT_TRUE(controller->isNos);
  object("Canvas/Buttons/NOS").setActive(false);
  // No tick runs between hiding the button and this check, so the boost must end within setActive
  // itself and not at the next frame.
  EXPECT_FALSE(controller->isNos);
}


// ---------------------------------------------------------------------------
// Layout

TEST_F(GameplayHud, EverythingLiesOnTheScreen) {
  // The argument includes inactive objects, so hidden panels and their contents are measured as
  // well.
  for (auto* rect : canvas->getComponentsInChildren<engine::RectTransform>(true)) {
    EXPECT_TRUE(insideScreen(rect->screenRect())) << rect->gameObject().path();
  }
}

TEST_F(GameplayHud, HudWidgetsDoNotOverlap) {
  // The driving layers' plates and buttons and the signs over the road,
  // hidden ones included: the game may show any of them together.
  std::vector<GameObject*> widgets{&object("Canvas/LandSlideWarning"),
                                   &object("Canvas/CameraView")};
  for (const char* layer : {"Canvas/HUD", "Canvas/Controls", "Canvas/Buttons"}) {
    GameObject& group = object(layer);
    for (int i = 0; i < group.childCount(); ++i) {
      GameObject& child = group.child(i);
      // rectOf needs a RectTransform, so children without one are left out; they take up no place
      // on the screen.
      if (child.getComponent<engine::RectTransform>()) widgets.push_back(&child);
    }
  }
  // Guards against a renamed or emptied layer, which would leave few pairs to compare and let the
  // test pass.
  ASSERT_GE(widgets.size(), 19u);
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    // Starting at i + 1 takes each pair once and never a widget with itself; 19 widgets make 171
    // pairs.
    for (std::size_t j = i + 1; j < widgets.size(); ++j) {
      EXPECT_FALSE(overlap(rectOf(*widgets[i]), rectOf(*widgets[j])))
          << widgets[i]->name() << " and " << widgets[j]->name();
    }
  }
  // The notices share one place, one at a time, clear of all of the above.
  for (const char* notice : {"Objective", "NoNetBox", "RepositionedBox", "ObjectFallingWarning",
                             "UnlimitedTimeBox", "DoubleTimeBox", "FuelWarning"}) {
    const Rect r = rectOf(object(std::string("Canvas/") + notice));
    for (GameObject* widget : widgets) {
      EXPECT_FALSE(overlap(r, rectOf(*widget))) << notice << " and " << widget->name();
    }
  }
  // Steering on the left half, pedals on the right.
  for (const char* steer : {"SteerLeft", "SteerRight"}) {
    // The right edge is compared here and the left edge for the pedals below, so the entire button
    // has to be on its side, not just its centre.
    EXPECT_LT(rectOf(object(std::string("Canvas/Controls/") + steer)).max().x, 960) << steer;
  }
  for (const char* pedal : {"Gas", "Brake", "Handbrake"}) {
    EXPECT_GT(rectOf(object(std::string("Canvas/Controls/") + pedal)).min.x, 960) << pedal;
  }
}

TEST_F(GameplayHud, PanelContentsStayInTheirWindowApart) {
  int windows = 0;
  for (int i = 0; i < canvas->childCount(); ++i) {
    GameObject& panel = canvas->child(i);
    GameObject* window = panel.findChild("Window");
    // Layers and notices without a child named "Window" have no frame to measure against and are
    // skipped.
    if (!window) continue;
    ++windows;
    SCOPED_TRACE(panel.name());
    const Rect frame = rectOf(*window);
    std::vector<GameObject*> contents;
    for (int k = 0; k < panel.childCount(); ++k) {
      GameObject& child = panel.child(k);
      if (&child == window) continue;
      contents.push_back(&child);
      if (child.name() == "AllButton") {
        // The group's buttons join the list beside the group itself, so each is held to the window
        // and compared with the panel's other contents. Nothing deeper than this is looked at.
        for (int b = 0; b < child.childCount(); ++b) contents.push_back(&child.child(b));
      }
    }
    for (std::size_t a = 0; a < contents.size(); ++a) {
      const Rect r = rectOf(*contents[a]);
      // The far corner is compared with <=, so contents flush with the window's far edges still
      // pass.
      EXPECT_TRUE(frame.contains(r.min) && r.max().x <= frame.max().x && r.max().y <= frame.max().y)
          << contents[a]->name() << " leaves the window";
      for (std::size_t b = a + 1; b < contents.size(); ++b) {
        // A button group holds its buttons.
        if (contents[b]->parent() == contents[a] || contents[a]->parent() == contents[b]) continue;
        EXPECT_FALSE(overlap(r, rectOf(*contents[b])))
            << contents[a]->name() << " and " << contents[b]->name();
      }
    }
  }
  // Without this count, a renamed "Window" child would make every panel be skipped and the test
  // pass with nothing checked.
  EXPECT_GE(windows, 12);
}

}  // namespace
}  // namespace content
