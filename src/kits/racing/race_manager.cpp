/*
 * Runs a race as a state machine. StartRace fills the grid and enters Countdown, fixedUpdate
 * carries the race through Racing and Finished to Results, and ResultsContinue moves it to Over.
 * In each racing step the progress of all racers is updated before they are sorted, so places
 * compare positions from the same step. These methods share the racers_ list, while playerHeld_
 * and playerCouldControl_ record whether the player's controls are taken and what to give back.
 * clearRace returns everything to Idle, both for an abort and before a new start.
 */
#include "kits/racing/race_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "kits/vehicle/autopilot.h"
#include "kits/vehicle/vehicle_controller.h"

namespace kits {

using engine::Vec3;

namespace {

constexpr float kDt = static_cast<float>(engine::Clock::kFixedDeltaTime);
// Opponents may pull out this far beyond the widest lane of the grid (metres).
constexpr float kLaneRoom = 2.5f;
// The slowest a finished opponent drives on at (km/h), whatever
// cooldownSpeed says.
constexpr float kSlowestCooldown = 5;

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Tells whether one step took a car through the gate, ignoring height. Ending inside the radius
// counts from any direction; otherwise the step must cross the gate's line from back to front,
// which catches a fast car that jumps over the circle between two steps.
bool passedGate(Vec3 from, Vec3 to, const RaceCheckpoint& gate) {
  const Vec3 centre = flat(gate.position);
  from = flat(from);
  to = flat(to);
  if (Vec3::distance(to, centre) <= gate.radius) return true;
  const Vec3 forward = flat(gate.forward).normalized();
  // A forward that is zero or points straight up has no direction on the ground, so only the
  // radius test applies.
  if (forward.length() < 0.5f) return false;
  const float before = Vec3::dot(from - centre, forward);
  const float after = Vec3::dot(to - centre, forward);
  // Signed distances along the forward: negative is before the line. From -3 to 1 the step
  // crosses, and t is -3 / -4 = 0.75 of the way along it. Past this test `before` is below 0 and
  // `after` is not, so the divisor cannot be 0.
  if (before >= 0 || after < 0) return false;
  // Where the step crossed the line, within the gate's width.
  const float t = before / (before - after);
  const Vec3 crossing = from + (to - from) * t;
  return Vec3::distance(crossing, centre) <= gate.radius;
}

engine::GameObject* carOf(const engine::Ref<engine::GameObject>& ref) { return ref.get(); }

}  // namespace

const char* toString(RacePhase phase) {
  switch (phase) {
    case RacePhase::Idle:
      return "Idle";
    case RacePhase::Countdown:
      return "Countdown";
    case RacePhase::Racing:
      return "Racing";
    case RacePhase::Finished:
      return "Finished";
    case RacePhase::Results:
      return "Results";
    case RacePhase::Over:
      return "Over";
  }
  return "?";
}

RaceManager::RaceManager() {
  registerOperation("StartRace", &RaceManager::startRaceOperation);
  registerOperation("TogglePause", &RaceManager::TogglePause);
  registerOperation("AbortRace", &RaceManager::AbortRace);
  registerOperation("ResultsContinue", &RaceManager::ResultsContinue);
}

void RaceManager::SetRaceContainers(engine::GameObject* path, engine::GameObject* grid,
                                    engine::GameObject* checkpoints) {
  pathContainer = path;
  gridContainer = grid;
  checkpointContainer = checkpoints;
}

void RaceManager::onEnable() {
  // A race in its countdown or under way is left alone rather than restarted.
  if (startOnEnable && !running()) StartRace();
}

void RaceManager::onDisable() { AbortRace(); }

// --- Starting ------------------------------------------------------------------

bool RaceManager::StartRace() {
  const std::string where = "race manager '" + gameObject().path() + "'";
  // Runs before the checks, so a start that fails has still ended the previous race. It also gives
  // the player's controls back first; otherwise the new countdown would record the held state as
  // the one to restore.
  clearRace();
  RaceTrack chosen = track;
  // One container is enough to switch away from `track`; the three are then read together, and
  // those not set are passed as null.
  if (pathContainer || gridContainer || checkpointContainer) {
    chosen = readRaceTrack(pathContainer.get(), gridContainer.get(), checkpointContainer.get(),
                           checkpointRadius, where);
  }
  if (!chosen.valid()) {
    engine::log::error(where + ": the race needs a path and a starting grid (got " +
                       std::to_string(chosen.path.size()) + " waypoints and " +
                       std::to_string(chosen.grid.size()) + " grid slots); no race");
    return false;
  }
  engine::GameObject* player = playerCar.get();
  if (!player) {
    engine::log::error(where + ": no player car; no race");
    return false;
  }
  if (laps < 1) {
    engine::log::warning(where + ": field 'laps' must be 1 or more; using 1");
    laps = 1;
  }
  skill = std::clamp(std::isfinite(skill) ? skill : 0.5f, 0.0f, 1.0f);
  running_ = std::move(chosen);
  checkpoints_ = running_.withDefaultCheckpoints(checkpointRadius);

  const int slots = static_cast<int>(running_.grid.size());
  // The widest grid lane plus kLaneRoom: slots 3 m to either side of the path give 5.5.
  laneRoom_ = 0;
  for (const RaceGridSlot& slot : running_.grid) {
    laneRoom_ = std::max(laneRoom_, std::fabs(running_.laneOf(slot.position)));
  }
  laneRoom_ += kLaneRoom;
  // One slot is kept for the player. With 4 slots and 6 opponents asked for, 3 are used, and a
  // playerGridSlot of -1 puts the player on slot 3, behind slots 0 to 2.
  const int rivals = std::clamp(opponentCount, 0, slots - 1);
  int playerSlot = playerGridSlot < 0 ? rivals : std::min(playerGridSlot, slots - 1);
  if (rivals > 0 && !opponentFactory && opponentTemplates.empty()) {
    engine::log::warning(where + ": no opponent templates; the player races alone");
  }

  // The player's car: on its slot, active, drivable, held by the countdown.
  placeOnGrid(*player, running_.grid[static_cast<std::size_t>(playerSlot)]);
  // The component may remain from an earlier race, so it is reused and reset. It must be enabled,
  // since updateProgress counts no gates for a disabled one.
  auto* progress = player->getComponent<RacerProgress>();
  if (!progress) progress = &player->addComponent<RacerProgress>();
  progress->setEnabled(true);
  progress->Reset();
  progress->isPlayer = true;
  progress->racerName = playerName;
  playerProgress_ = progress;
  Racer playerRacer;
  playerRacer.car = playerCar;
  playerRacer.progress = progress;
  playerRacer.slot = playerSlot;
  // The player goes in first, which decides exact ties in finish time; see order.
  racers_.push_back(playerRacer);

  std::vector<const engine::GameObject*> pool;
  for (const engine::GameObject* candidate : opponentTemplates) {
    if (candidate) pool.push_back(candidate);
  }
  // `i` numbers the opponents and `slot` the grid, and they part at the player's slot. With the
  // player on slot 1 and 3 rivals, opponents 0, 1 and 2 get slots 0, 2 and 3.
  for (int i = 0, slot = 0; i < rivals && (opponentFactory || !pool.empty()); ++i, ++slot) {
    if (slot == playerSlot) ++slot;
    if (slot >= slots) break;
    spawnOpponent(i, slot, pool);
  }

  phase_ = RacePhase::Countdown;
  paused_ = false;
  continued_ = false;
  raceTime_ = 0;
  countdownLeft_ = std::max(std::isfinite(countdownSeconds) ? countdownSeconds : 0.0f, 0.0f);
  results_ = {};
  // Needs the complete racers_ list, so it follows the spawning. The order call after it gives the
  // HUD places to show during the countdown, when fixedUpdate does not sort.
  holdCars(true);
  order();
  placeCheckpointMarker();
  // This step only switches Countdown to Racing and releases the player; raceTime_ is still 0
  // afterwards.
  if (countdownLeft_ <= 0) fixedUpdate();  // no countdown: off at once
  return true;
}

void RaceManager::placeOnGrid(engine::GameObject& car, const RaceGridSlot& slot) {
  // The car is moved while inactive and its velocities are cleared, so it does not carry its
  // earlier motion onto the grid.
  car.setActive(false);
  car.transform().setPosition(slot.position);
  car.transform().setRotation(slot.rotation);
  if (auto* body = car.getComponent<engine::Rigidbody>()) {
    body->setKinematic(false);
    body->setConstraints(engine::RigidbodyConstraints::None);
    body->setVelocity({});
    body->setAngularVelocity({});
  }
  car.setActive(true);
  if (auto* vehicle = car.getComponent<VehicleController>()) vehicle->stopVehicle();
}

void RaceManager::holdCars(bool hold) {
  for (Racer& racer : racers_) {
    engine::GameObject* car = carOf(racer.car);
    auto* vehicle = car ? car->getComponent<VehicleController>() : nullptr;
    if (!vehicle) continue;
    const bool isPlayer = racer.progress && racer.progress->isPlayer;
    if (isPlayer) {
      // The player's own canControl is saved only on the change from free to held. Saving it again
      // during a hold would record false, and the release would then leave the car without
      // controls.
      if (hold && !playerHeld_) {
        playerCouldControl_ = vehicle->canControl;
        vehicle->canControl = false;
        playerHeld_ = true;
      } else if (!hold && playerHeld_) {
        vehicle->canControl = playerCouldControl_;
        playerHeld_ = false;
      }
    } else {
      // Releasing does not free an opponent still in its reaction time, either at "GO!" or when a
      // pause ends; fixedUpdate frees it when that time is up.
      vehicle->canControl = !hold && racer.started;
    }
  }
}

// --- Running -------------------------------------------------------------------

void RaceManager::TogglePause() {
  // Works through two means: fixedUpdate returns early while paused_ is set, which stops the
  // countdown, race, reaction and finished-text clocks, and the cars are held here.
  if (phase_ == RacePhase::Idle || phase_ == RacePhase::Over) return;
  paused_ = !paused_;
  if (phase_ == RacePhase::Countdown) return;  // held anyway
  if (phase_ == RacePhase::Racing) holdCars(paused_);
  for (Racer& racer : racers_) {
    if (Autopilot* pilot = racer.pilot.get(); pilot && racer.started) {
      // The phase test keeps the end of a pause from waking the pilots that finish has switched
      // off.
      pilot->setEnabled(!paused_ && phase_ == RacePhase::Racing);
    }
  }
}

void RaceManager::fixedUpdate() {
  if (paused_) return;
  switch (phase_) {
    case RacePhase::Countdown:
      countdownLeft_ -= kDt;
      // Repeated subtraction leaves rounding error, so a remainder such as 1e-7 counts as zero
      // instead of costing another step.
      if (countdownLeft_ > 1e-6) break;
      countdownLeft_ = 0;
      phase_ = RacePhase::Racing;
      holdCars(false);
      break;
    case RacePhase::Racing: {
      raceTime_ += kDt;
      for (Racer& racer : racers_) {
        // Racers without a pilot, such as a player driving by hand, have no reaction time to wait
        // out.
        if (!racer.pilot || racer.started) continue;
        racer.reactionLeft -= kDt;
        if (racer.reactionLeft > 0) continue;
        racer.started = true;
        const bool isPlayer = racer.progress && racer.progress->isPlayer;
        if (engine::GameObject* car = carOf(racer.car)) {
          auto* vehicle = car->getComponent<VehicleController>();
          // A player's car under a pilot is skipped, because holdCars manages its controls and
          // restores their saved value.
          if (vehicle && !isPlayer) vehicle->canControl = true;
          racer.stillFrom = car->transform().position();
        }
        racer.pilot->setEnabled(true);
      }
      for (Racer& racer : racers_) updateProgress(racer);
      // Comes after the progress update, so the marker moves on in the same step as the player
      // passes a gate.
      placeCheckpointMarker();
      for (Racer& racer : racers_) {
        if (racer.pilot && racer.started && racer.progress && !racer.progress->finished) {
          overtake(racer);
        }
      }
      order();
      const RacerProgress* player = playerProgress_.get();
      const bool playerDone = !player || player->finished;
      // The player is passed over here, and so is a racer whose car no longer exists.
      const bool othersDone =
          std::all_of(racers_.begin(), racers_.end(), [](const Racer& racer) {
            const RacerProgress* p = racer.progress.get();
            return !racer.car || (p && (p->isPlayer || p->finished));
          });
      // With no opponents othersDone is true from the first step, so the size test keeps a solo
      // race from ending at once.
      if (playerDone || (othersDone && opponents_.size() > 0)) finish();
      break;
    }
    case RacePhase::Finished:
      finishedLeft_ -= kDt;
      if (finishedLeft_ <= 1e-6) showResults();
      break;
    default:
      break;
  }
}

void RaceManager::updateProgress(Racer& racer) {
  RacerProgress* progress = racer.progress.get();
  engine::GameObject* car = carOf(racer.car);
  if (!progress || !car || checkpoints_.empty()) return;
  const Vec3 now = car->transform().position();
  // On the first call the step has no length, so no line can be crossed from an outdated position;
  // only standing within the radius can count.
  const Vec3 before = progress->hasLastPosition_ ? progress->lastPosition_ : now;
  progress->lastPosition_ = now;
  progress->hasLastPosition_ = true;
  const int count = static_cast<int>(checkpoints_.size());
  if (!progress->finished && progress->isActiveAndEnabled() &&
      passedGate(before, now, checkpoints_[static_cast<std::size_t>(progress->nextCheckpoint)])) {
    ++progress->checkpointsPassed;
    // The last checkpoint closes the lap. With 4 checkpoints, passing index 3 makes it 4, which
    // wraps to 0 and adds a lap. The wrap also keeps the index valid after the finish. At most one
    // gate is counted per step.
    if (++progress->nextCheckpoint >= count) {
      progress->nextCheckpoint = 0;
      ++progress->lapsCompleted;
      const double lap = raceTime_ - progress->lapStartTime;
      // A best time of 0 means that no lap is recorded yet.
      if (progress->bestLapTime <= 0 || lap < progress->bestLapTime) progress->bestLapTime = lap;
      progress->lapStartTime = raceTime_;
      if (progress->lapsCompleted >= laps) {
        progress->finished = true;
        progress->finishTime = raceTime_;
        if (Autopilot* pilot = racer.pilot.get()) {
          // Only ever lowers the speed: a cruise of 110 drops to 30 with the default
          // cooldownSpeed, while one of 20 stays.
          pilot->cruiseSpeed = std::min(pilot->cruiseSpeed, std::max(cooldownSpeed, kSlowestCooldown));
        }
      }
    }
  }
  // Measured after the index has moved on, so it always refers to the checkpoint the racer needs
  // next.
  progress->distanceToNext = Vec3::distance(
      flat(now), flat(checkpoints_[static_cast<std::size_t>(progress->nextCheckpoint)].position));
  if (racer.pilot && racer.started && !progress->finished) recover(racer);
}

void RaceManager::order() {
  std::vector<Racer*> sorted;
  for (Racer& racer : racers_) {
    if (racer.progress && racer.car) sorted.push_back(&racer);
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const Racer* a, const Racer* b) {
    const RacerProgress& p = *a->progress;
    const RacerProgress& q = *b->progress;
    // Finished racers come before the rest, by time. Of the others, more checkpoints passed wins,
    // then the shorter distance to the next one, then the lower grid slot. So 5 gates with 80 m to
    // go beats 4 gates with 2 m. Equal finish times keep the order of racers_, with the player
    // first.
    if (p.finished != q.finished) return p.finished;
    if (p.finished) return p.finishTime < q.finishTime;
    if (p.checkpointsPassed != q.checkpointsPassed) return p.checkpointsPassed > q.checkpointsPassed;
    if (p.distanceToNext != q.distanceToNext) return p.distanceToNext < q.distanceToNext;
    return a->slot < b->slot;
  });
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    sorted[i]->progress->position = static_cast<int>(i) + 1;
  }
}

void RaceManager::placeCheckpointMarker() {
  engine::GameObject* marker = nextCheckpointMarker.get();
  if (!marker) return;
  const RaceCheckpoint* next = running() ? playerNextCheckpoint() : nullptr;
  if (next) {
    marker->transform().setPosition(next->position);
    const Vec3 facing = flat(next->forward);
    // A forward without a ground direction leaves the marker's rotation as it was.
    if (facing.length() > 0.5f) marker->transform().setRotation(engine::Quat::lookRotation(facing));
  }
  if (marker->activeSelf() != (next != nullptr)) marker->setActive(next != nullptr);
}

void RaceManager::finish() {
  phase_ = RacePhase::Finished;
  finishedLeft_ = std::max(std::isfinite(finishedTextSeconds) ? finishedTextSeconds : 0.0f, 0.0f);
  order();
  // Takes a copy of names, places and times, so the results stay readable after clearRace has
  // destroyed the opponents.
  results_ = {};
  for (RacerProgress* progress : standings()) {
    results_.order.push_back({progress->racerName, progress->isPlayer, progress->finished,
                              progress->finished ? progress->finishTime : 0, progress->position});
    if (progress->isPlayer) results_.playerPosition = progress->position;
  }
  results_.racerCount = static_cast<int>(results_.order.size());
  // Everyone rolls to a stop.
  for (Racer& racer : racers_) {
    engine::GameObject* car = carOf(racer.car);
    auto* vehicle = car ? car->getComponent<VehicleController>() : nullptr;
    if (!vehicle) continue;
    if (Autopilot* pilot = racer.pilot.get()) pilot->setEnabled(false);
    if (!racer.progress || !racer.progress->isPlayer) {
      vehicle->canControl = false;
    } else if (holdPlayerAtEnd && !playerHeld_) {
      playerCouldControl_ = vehicle->canControl;
      vehicle->canControl = false;
      playerHeld_ = true;
    }
  }
  placeCheckpointMarker();
  if (finishedLeft_ <= 0) showResults();
}

void RaceManager::showResults() {
  // The phase is set before the callback, so whatever the callback changes, such as starting a new
  // race, is not overwritten afterwards. It receives a reference to results_, which StartRace
  // empties, so a receiver that needs them longer must copy them.
  phase_ = RacePhase::Results;
  if (onRaceFinished) onRaceFinished(results_);
}

void RaceManager::ResultsContinue() {
  if (phase_ != RacePhase::Results || continued_) return;
  continued_ = true;
  // Set before the callback as well, so onResultsContinue may start the next race.
  phase_ = RacePhase::Over;
  holdCars(false);
  if (onResultsContinue) onResultsContinue();
}

// --- Ending --------------------------------------------------------------------

void RaceManager::AbortRace() {
  if (phase_ == RacePhase::Idle) return;
  clearRace();
}

void RaceManager::clearRace() {
  // Must come before racers_ is cleared, since the player's car is found through that list.
  if (playerHeld_) {
    for (Racer& racer : racers_) {
      if (!racer.progress || !racer.progress->isPlayer) continue;
      engine::GameObject* car = carOf(racer.car);
      if (auto* vehicle = car ? car->getComponent<VehicleController>() : nullptr) {
        vehicle->canControl = playerCouldControl_;
      }
    }
    playerHeld_ = false;
  }
  for (const auto& opponent : opponents_) {
    // Opponents that are already gone or due to be destroyed are skipped.
    if (engine::GameObject* car = opponent.get(); car && !car->destroyRequested()) {
      car->engine()->destroy(*car);
    }
  }
  opponents_.clear();
  if (Autopilot* pilot = playerPilot_.get()) pilot->engine().destroy(*pilot);
  playerPilot_.reset();
  racers_.clear();
  playerProgress_.reset();
  phase_ = RacePhase::Idle;
  paused_ = false;
  raceTime_ = 0;
  countdownLeft_ = 0;
  // Comes after the change to Idle, which makes the marker hide.
  placeCheckpointMarker();
}

// --- Reading -------------------------------------------------------------------

std::vector<RacerProgress*> RaceManager::standings() const {
  std::vector<RacerProgress*> list;
  for (const Racer& racer : racers_) {
    if (RacerProgress* p = racer.progress.get(); p && racer.car) list.push_back(p);
  }
  // Sorts by the places the last order call wrote, so it does not itself work out who is ahead.
  std::stable_sort(list.begin(), list.end(),
                   [](const RacerProgress* a, const RacerProgress* b) {
                     return a->position < b->position;
                   });
  return list;
}

int RaceManager::racerCount() const { return static_cast<int>(standings().size()); }

int RaceManager::playerPosition() const {
  const RacerProgress* player = playerProgress_.get();
  return player && phase_ != RacePhase::Idle ? player->position : 0;
}

int RaceManager::playerLap() const {
  const RacerProgress* player = playerProgress_.get();
  if (!player || phase_ == RacePhase::Idle) return 0;
  // Capped because the finish completes the last lap: after 2 of 2 laps the sum is 3 and 2 is
  // returned.
  return std::min(player->lapsCompleted + 1, laps);
}

const RaceCheckpoint* RaceManager::playerNextCheckpoint() const {
  const RacerProgress* player = playerProgress_.get();
  if (!player || player->finished || checkpoints_.empty() || phase_ == RacePhase::Idle) {
    return nullptr;
  }
  // Points into checkpoints_, which StartRace replaces, so the pointer must not be kept from one
  // race to the next.
  return &checkpoints_[static_cast<std::size_t>(player->nextCheckpoint)];
}

}  // namespace kits
