#pragma once
// What differs between the driving modes of the gameplay scene. The level
// controller holds one mode part, made for the current mode, and asks it
// wherever a mode decides something; the controller itself never asks which
// mode is running. Every hook has the behaviour most modes share, so a part
// overrides only what its mode does differently.
//
// Adding a mode: write one file pair beside the others (a class derived from
// ModePart, or from LevelSceneMode for a mode whose levels are scenes of their
// own), and add its row to the table in mode_part.cpp, which makes the part
// for its CurrentMode value. Nothing else in the controller changes.
//
// A part lives inside its controller and is only ever called by it, so it
// keeps a plain reference to it. Its routines are started on the controller
// (`controller.startRoutine(...)`) and stop with it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "gameplay/level_data.h"
#include "state/current_mode.h"

namespace kits {
class ChaseCamera;
class VehicleController;
}  // namespace kits

namespace game {

class VKT_GameController;

// Where the vehicle is spawned, and the point a reposition goes back to.
struct SpawnPlace {
  engine::Vec3 position;
  engine::Quat rotation;
  engine::Ref<engine::GameObject> point;  // may be empty (a return from the garage)
};

class ModePart {
 public:
  explicit ModePart(VKT_GameController& controller) : controller_(controller) {}
  virtual ~ModePart() = default;
  ModePart(const ModePart&) = delete;
  ModePart& operator=(const ModePart&) = delete;

  virtual CurrentMode mode() const = 0;

  // --- The level's start ---

  // The steps of the start routine after the shared set-up (the progress
  // record and the effects source): by default the level's number, the
  // level itself (prepareLevel), the vehicle, the mode's settings, the
  // banner, the rating prompt, the start event and the tutorial check.
  virtual engine::Routine Init();
  // Starts what builds the level: a level scene, a stunt assembly.
  virtual void prepareLevel() {}
  // The table of this mode's levels, or nullptr when it has none.
  virtual const std::vector<Level_Data>* table() const { return nullptr; }
  // How many levels the mode has, for the check of the level number; -1
  // when the number is not bounded by a list.
  virtual int levelCount() const;
  // The list's name in log lines.
  virtual const char* tableName() const { return "Levels"; }
  // Build position of level `level`'s scene, -1 when levels are no scenes.
  virtual int levelSceneBuildIndex(int /*level*/) const { return -1; }
  // The mode's start animation (stuntStartAnim) counts down before driving.
  virtual bool countsDown() const { return false; }
  // The level's scene shows the objective panel when it is ready.
  virtual bool showsObjective() const { return true; }

  // --- The vehicle ---

  // Where this level's vehicle goes; no value (logged) when it has no place.
  virtual std::optional<SpawnPlace> spawnPlace() = 0;
  // The templates by vehicle index, and the list's name in log lines.
  virtual const std::vector<const engine::GameObject*>& vehicles() const = 0;
  virtual const char* vehiclesName() const = 0;
  // Right after the vehicle is placed (the open world holds it kinematic).
  virtual void placed() {}
  // A second later: the mode's tuning of the vehicle and the camera; the
  // default releases the vehicle and shows the chase camera.
  virtual void tuneVehicle(kits::VehicleController* vehicle, kits::ChaseCamera* camera);

  // --- The mode's settings and the timer ---

  // The level timer runs in this mode.
  virtual bool timed() const { return true; }
  // Weather, music, the kit's preset and the HUD of the mode.
  virtual void levelSpecificDecisions() {}
  // The unlimited-time video is still worth offering with `secondsLeft`.
  virtual bool offersUnlimitedTime(float secondsLeft) const { return secondsLeft > 2; }
  // The unlimited time was granted (the open world stops its own timer too).
  virtual void timerStopped() {}
  // The double-time video exists in this mode, and its reward.
  virtual bool offersDoubleTime() const { return false; }
  virtual void doubleTimeRewarded() {}

  // --- The outcome ---

  // Game time between the completion sound and the wait before the offers.
  virtual float completionPause() const { return 0; }
  // What follows a loss, once the loss is certain: by default the failure
  // panel after GameLooseDelay.
  virtual engine::Routine Lost();
  // Enough of the trolley's loads fell off: by default the level is lost.
  virtual void loadsLost();

  // --- The HUD's buttons ---

  // Retry: by default the whole gameplay scene is loaded again.
  virtual void retry();
  // Shows or hides the pause panel.
  virtual void showPausePanel(bool shown);
  // Resets are free in this mode (otherwise only the first two are).
  virtual bool freeResets() const { return false; }
  // After a reset by the reset button.
  virtual void afterReset() {}
  // The point a reposition puts the vehicle at.
  virtual engine::GameObject* repositionPoint();
  // The repair button is offered after damage.
  virtual bool offersRepair() const { return false; }
  // The nitrous button was let go after a boost (the open world's is one-shot).
  virtual void nitrousUsed() {}
  // A boost may start now (the open world's waits to be offered again).
  virtual bool nitrousReady() const { return true; }

 protected:
  VKT_GameController& controller() const { return controller_; }
  // The place of `point`; no value, logged, when there is no point.
  std::optional<SpawnPlace> placeAt(engine::GameObject* point) const;

 private:
  VKT_GameController& controller_;
};

// A controller's part, kept as its field: a copy of the controller (an
// instance of an object template) starts without one and makes its own.
struct ModePartSlot {
  std::unique_ptr<ModePart> part;
  ModePartSlot() = default;
  ModePartSlot(const ModePartSlot&) {}
  ModePartSlot& operator=(const ModePartSlot&) = delete;
};

// The part of `mode`, for `controller`.
std::unique_ptr<ModePart> makeModePart(CurrentMode mode, VKT_GameController& controller);
// Build position of level `level`'s scene in `mode`, -1 for modes whose
// levels are no scenes.
int levelSceneBuildIndex(CurrentMode mode, int level);

}  // namespace game
