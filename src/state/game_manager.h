#pragma once
// The game state: what menus chose (mode, level, vehicle) and what the
// running level hands over between scenes. Created on first use, kept for the
// whole process, never saved.

#include <optional>
#include <string>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "state/current_mode.h"

namespace game {

// The gameplay scene's controller, told when a level is won (reason 0) or
// lost, as the game state and the menus over a level see it.
class LevelController {
 public:
  virtual void OnLevelCheck(int reasonIndex) = 0;
  // The running level is already won or lost: a later loss is refused.
  virtual bool HasOutcome() const { return false; }
  // The coins picked up in the running level, which its completion panel credits.
  virtual int LevelCoins() const { return 0; }
  // Doubles them, at most once per level: false, and nothing changes, when
  // they were doubled already.
  virtual bool DoubleLevelCoins() { return false; }
  virtual bool LevelCoinsDoubled() const { return false; }

 protected:
  ~LevelController() = default;
};

class GameManager {
 public:
  static constexpr const char* kLoose = "Loose";

  // The game state of the current engine, made on first use; a fresh engine
  // starts from a fresh one (engine/process_state.h).
  static GameManager& Instance();

  CurrentMode currentmode = CurrentMode::CarrerMode;
  bool Initialized = false;  // the progress record has been loaded in this process
  bool isWaterEnter = false;
  bool AutoBack = false;
  bool dragIncrease = false;
  bool LevelPlayedWithRewarded = false;
  int CurrentLevel = 1;  // 1-based
  int currentDrawLineLevel = 1;
  int CurrentPlayer = 1;  // vehicle index to spawn
  // No value while a level runs, "Loose" once lost, "" once the failure screen is up.
  std::optional<std::string> GameStatus;
  int Objectives = 0;
  bool isSaveDataTesting = false;  // keep the record in the save file; nothing sets it
  bool IsBackButton = true;
  bool MainMenuAd = false;
  bool IsGameplayBack = false;
  engine::Vec3 lastJeepPos{};
  engine::Quat lastJeepRot{0, 0, 0, 0};
  bool isReturnedToGarageFromGameplay = false;

  int testVehicleIndex = 0;
  engine::Ref<engine::GameObject> currentTestDriveTrigger;
  bool resetCarFuel = false;
  float carFuelLeft = 0;
  bool isTryJeep = false;

  // An objective is done; every call completes the level (reason 0).
  void TaskComplete();
  // The level is lost for `reasonIndex`; a second call while lost, or a call
  // once the level has its outcome, only logs.
  void GameLoose(int reasonIndex);

  // The gameplay controller registers itself when it is created; it reads as
  // absent once its component is destroyed.
  void setLevelController(engine::Component& owner, LevelController& controller);
  LevelController* levelController() const;

 private:
  engine::Ref<engine::Component> controllerOwner_;
  LevelController* controller_ = nullptr;
};

}  // namespace game
