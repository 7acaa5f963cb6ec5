#pragma once
// The race manager: runs one race at a time between the player's car and
// opponents it spawns from vehicle templates and drives with the autopilot.
//
// How a game uses it:
//   1. Put it on an object of the scene (inactive while no race is on) and
//      fill `opponentTemplates` (vehicle templates to pick opponents from)
//      or `opponentFactory` (the game makes each one), `opponentCount`,
//      `laps` and `skill`.
//   2. SetPlayerCar(the vehicle in play) whenever the player's car changes.
//   3. Give it the track: SetRaceContainers(path, grid, checkpoints), three
//      objects whose children are the waypoints, grid slots and checkpoints
//      (read when the race starts), or fill `track` directly.
//   4. Activate its object (with `startOnEnable`) or call StartRace(): the
//      player's car is put on the grid (behind the opponents unless
//      `playerGridSlot` says where), activated and
//      made drivable, the opponents are spawned on the slots in front (each
//      reported to `onOpponentSpawned`, and listed in opponents()), and the
//      countdown holds every car for `countdownSeconds`.
//   5. On "GO!" the player drives; each opponent pulls away after its
//      reaction time. Laps, checkpoints and places are tracked every physics
//      step (see RacerProgress); playerPosition() and playerLap() are what a
//      HUD shows (RaceHud does).
//   6. The race ends when the player has done `laps` laps, or when every
//      opponent has and the player has not (the player is then last; with
//      no opponents, only the player's finish ends it). The
//      finished text shows for `finishedTextSeconds`, then `onRaceFinished`
//      gets the results and the results panel is up; its button calls
//      ResultsContinue(), which calls `onResultsContinue` once.
//   Deactivating the object (or AbortRace) ends a race at any point: the
//   opponents are destroyed and the player's car is given back its controls.
//
// Opponents are made to stay out of the game's rules: everything on them
// tagged "Player" is tagged `opponentTag`, their controllers neither raise
// the vehicle events nor follow the game state's driving flags nor burn
// fuel, and `onOpponentSpawned` lets the game take off its own parts.
//
// Skill (0..1) sets how an opponent drives (applyRaceSkill): its cruising
// speed (a share of its vehicle's top speed, capped at `opponentTopSpeed`),
// how boldly it takes corners, how late it reacts to "GO!" and how far it
// strays from its lane. An opponent that finds a slower car ahead on its
// line pulls out beside it, and one that is stuck or on its roof is put back
// at the gate it passed last. DrivePlayer hands the player's car to the
// same driving (tests, demos). Each opponent's skill is `skill` give or take `skillSpread`, and every
// choice comes from the engine's seeded random source, so a race replays.
// Times are game time (the race stops with the time scale); distances are
// metres on the ground plane.

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "kits/racing/race_track.h"
#include "kits/racing/racer_progress.h"

namespace kits {

class Autopilot;
class VehicleController;

enum class RacePhase {
  Idle,       // no race (or it was aborted)
  Countdown,  // cars on the grid, held
  Racing,
  Finished,   // the finished text is up; results follow
  Results,    // the results panel waits for its button
  Over,       // the button was pressed
};

const char* toString(RacePhase phase);

struct RaceResult {
  std::string name;
  bool isPlayer = false;
  bool finished = false;
  double time = 0;  // seconds of race time at the finish; 0 when not finished
  int position = 0;
};

struct RaceResults {
  std::vector<RaceResult> order;  // first place first
  int playerPosition = 0;
  int racerCount = 0;
  bool playerWon() const { return playerPosition == 1; }
};

// How an autopilot of this skill (0..1) drives a race: cruising at 60 % of
// `topSpeedKmh` at skill 0 up to all of it at 1, and planning corners with
// 35 % of the tyres' grip at 0 up to 65 % at 1 (bold, still safe). At 0.5 it
// is clearly slower than the autopilot's own default driving, so a fair
// driver wins against it. Opponents are set up with it; a game or a test
// can give the player's autopilot the same.
void applyRaceSkill(Autopilot& pilot, float skill, float topSpeedKmh);

class RaceManager : public engine::Behaviour<RaceManager> {
 public:
  // The texts the race shows.
  static constexpr const char* kGoText = "GO!";
  static constexpr const char* kFinishedText = "FINISHED";

  RaceManager();

  // --- Set by the game ---
  engine::Ref<engine::GameObject> playerCar;
  // Read when the race starts, when any is set; otherwise `track` is used.
  engine::Ref<engine::GameObject> pathContainer, gridContainer, checkpointContainer;
  RaceTrack track;
  // Templates to spawn opponents from (the catalog's vehicles); picked by
  // the seeded random source, each at most once while there are enough.
  std::vector<const engine::GameObject*> opponentTemplates;
  // Makes opponent `index` (0-based) standing on `slot`, when set (then the
  // templates are not used): a car with a VehicleController, or null to
  // leave the slot empty. The race manager owns it from then on.
  std::function<engine::GameObject*(int index, const RaceGridSlot& slot)> opponentFactory;
  int opponentCount = 3;  // fewer when the grid has fewer free slots
  int laps = 1;
  float skill = 0.5f;             // 0..1
  float skillSpread = 0.1f;       // each opponent's skill: skill ± this
  float opponentTopSpeed = 110;   // km/h no opponent cruises above (nor above its maxspeed)
  float lineNoise = 1.5f;         // metres an opponent of skill 0 strays from its lane
  float cooldownSpeed = 30;       // km/h a finished opponent drives on at
  float checkpointRadius = 12;    // metres, for checkpoints read from containers
  float countdownSeconds = 3;
  float finishedTextSeconds = 3;
  // Grid slot of the player's car; -1: right behind the opponents.
  int playerGridSlot = -1;
  std::string playerName = "You";
  std::string opponentTag = "RaceOpponent";
  bool startOnEnable = true;
  // Hold the player's car (its controls let go) once the race has ended.
  bool holdPlayerAtEnd = true;

  // Kept at the player's next checkpoint, facing the way through it, and
  // shown only while the race is on and the player has one to pass (a gate
  // from buildCheckpointGate, an arrow, a beacon); optional.
  engine::Ref<engine::GameObject> nextCheckpointMarker;

  std::function<void(engine::GameObject& opponent)> onOpponentSpawned;
  std::function<void(const RaceResults& results)> onRaceFinished;
  std::function<void()> onResultsContinue;

  // --- Operations (also callable by name) ---
  void SetPlayerCar(engine::GameObject& car) { playerCar = car; }
  void SetRaceContainers(engine::GameObject* path, engine::GameObject* grid,
                         engine::GameObject* checkpoints);
  // False (with a log line) when the track or the player's car is missing or
  // unusable; nothing is spawned then.
  bool StartRace();
  // Pauses or resumes the race: the clock stops and every car is held.
  void TogglePause();
  void SetPaused(bool pause) {
    if (pause != paused_) TogglePause();
  }
  // Ends the race at once: opponents destroyed, the player's car released.
  void AbortRace();
  // Hands the player's car to an autopilot of this skill (applyRaceSkill,
  // with the car's own top speed when `topSpeedKmh` is 0) for the race under
  // way: it keeps the player's line, pulls out past slower cars and is put
  // back when stuck, like an opponent, and goes when the race ends. For
  // tests, demos and the game's own proofs; null (with a log line) without a
  // race or a vehicle controller.
  Autopilot* DrivePlayer(float playerSkill, float topSpeedKmh = 0);
  // The results panel's button: calls onResultsContinue, once per race.
  void ResultsContinue();

  // --- State ---
  RacePhase phase() const { return phase_; }
  bool paused() const { return paused_; }
  bool running() const { return phase_ == RacePhase::Countdown || phase_ == RacePhase::Racing; }
  double raceTime() const { return raceTime_; }  // seconds since "GO!"
  double countdownRemaining() const { return countdownLeft_; }
  // The opponents spawned for this race (entries read empty once destroyed).
  const std::vector<engine::Ref<engine::GameObject>>& opponents() const { return opponents_; }
  // Every racer's standing, first place first (the player's car included).
  std::vector<RacerProgress*> standings() const;
  RacerProgress* playerProgress() const { return playerProgress_.get(); }
  int racerCount() const;
  int playerPosition() const;  // 1-based; 0 without a race
  int playerLap() const;       // the lap the player is on, 1..laps
  // The checkpoint the player drives for next (none once finished).
  const RaceCheckpoint* playerNextCheckpoint() const;
  const std::vector<RaceCheckpoint>& checkpoints() const { return checkpoints_; }
  // The line of the player's grid slot along the path (looping for a race of
  // several laps), for an autopilot that drives the player's car.
  std::vector<Waypoint> playerRoute() const;
  const RaceResults& results() const { return results_; }

  void onEnable() override;
  void onDisable() override;
  void fixedUpdate() override;

 private:
  struct Racer {
    engine::Ref<engine::GameObject> car;
    engine::Ref<RacerProgress> progress;
    engine::Ref<Autopilot> pilot;  // opponents, and the player's car under DrivePlayer
    int slot = 0;
    float lane = 0;          // metres right of the path it keeps to
    double laneHold = 0;     // seconds before it may change lanes again
    float skill = 1;
    double reactionLeft = 0;  // seconds after "GO!" before an opponent pulls away
    bool started = false;
    double stillSeconds = 0;  // an opponent making no progress
    engine::Vec3 stillFrom;
  };

  void startRaceOperation() { StartRace(); }
  void clearRace();
  bool spawnOpponent(int index, int slot, const std::vector<const engine::GameObject*>& pool);
  engine::GameObject* makeOpponent(int index, int slot,
                                   const std::vector<const engine::GameObject*>& pool);
  std::vector<engine::Vec3> laneFor(float lane, float noise) const;
  void setRoute(Racer& racer, int fromWaypoint);
  void holdCars(bool hold);
  void placeOnGrid(engine::GameObject& car, const RaceGridSlot& slot);
  void updateProgress(Racer& racer);
  void recover(Racer& racer);
  void overtake(Racer& racer);
  int waypointAhead(engine::Vec3 from, engine::Vec3 direction) const;
  void order();
  void placeCheckpointMarker();
  void finish();
  void showResults();

  RacePhase phase_ = RacePhase::Idle;
  bool paused_ = false;
  double raceTime_ = 0;
  double countdownLeft_ = 0;
  double finishedLeft_ = 0;
  bool continued_ = false;
  bool playerHeld_ = false;
  bool playerCouldControl_ = true;
  RaceTrack running_;  // the track of the race under way
  float laneRoom_ = 0;  // metres either side of the path opponents may drive
  std::vector<RaceCheckpoint> checkpoints_;
  std::vector<Racer> racers_;  // the player first, when there is one
  std::vector<engine::Ref<engine::GameObject>> opponents_;
  engine::Ref<RacerProgress> playerProgress_;
  engine::Ref<Autopilot> playerPilot_;  // added by DrivePlayer
  RaceResults results_;
};

}  // namespace kits
