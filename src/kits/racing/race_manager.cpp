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
// A driver of skill 0 cruises at this share of its top speed.
constexpr float kSlowestShare = 0.6f;
// The autopilot's corner grip, from skill 0 to skill 1.
constexpr float kCautiousGrip = 0.35f, kBoldGrip = 0.65f;
// Seconds after "GO!" an opponent of skill 0 and of skill 1 pulls away,
// plus up to kReactionJitter more.
constexpr double kSlowReaction = 1.0, kQuickReaction = 0.2, kReactionJitter = 0.3;
// A race of one lap drives on this far beyond the last waypoint, so that
// opponents cross the finish at speed rather than braking for it.
constexpr float kRunOut = 40;
// An opponent that moves less than this in kStillSeconds (or lies on its
// roof) is put back on its lane at the checkpoint it passed last.
constexpr float kStillMetres = 3;
constexpr double kStillSeconds = 8;
// Overtaking: an opponent that finds a slower car in its way, within
// kOvertakeLook metres plus kOvertakeTime seconds of its own travel ahead and
// kBlockWidth metres either side of its line, moves kLaneGap metres beside
// it, no further than kLaneRoom beyond the widest grid lane, and keeps the
// new lane at least kLaneHold seconds.
constexpr float kOvertakeLook = 6, kOvertakeTime = 0.9f, kBlockWidth = 2.6f;
constexpr float kSlowerBy = 1.5f;  // m/s below what the opponent wants to drive
constexpr float kLaneGap = 3.5f, kLaneRoom = 2.5f;
constexpr double kLaneHold = 2;

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

bool passedGate(Vec3 from, Vec3 to, const RaceCheckpoint& gate) {
  const Vec3 centre = flat(gate.position);
  from = flat(from);
  to = flat(to);
  if (Vec3::distance(to, centre) <= gate.radius) return true;
  const Vec3 forward = flat(gate.forward).normalized();
  if (forward.length() < 0.5f) return false;
  const float before = Vec3::dot(from - centre, forward);
  const float after = Vec3::dot(to - centre, forward);
  if (before >= 0 || after < 0) return false;
  // Where the step crossed the line, within the gate's width.
  const float t = before / (before - after);
  const Vec3 crossing = from + (to - from) * t;
  return Vec3::distance(crossing, centre) <= gate.radius;
}

engine::GameObject* carOf(const engine::Ref<engine::GameObject>& ref) { return ref.get(); }

void retag(engine::GameObject& object, const std::string& from, const std::string& to) {
  if (object.compareTag(from)) object.setTag(to);
  for (int i = 0; i < object.childCount(); ++i) retag(object.child(i), from, to);
}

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
  if (startOnEnable && !running()) StartRace();
}

void RaceManager::onDisable() { AbortRace(); }

// --- Starting ------------------------------------------------------------------

bool RaceManager::StartRace() {
  const std::string where = "race manager '" + gameObject().path() + "'";
  clearRace();
  RaceTrack chosen = track;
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
  laneRoom_ = 0;
  for (const RaceGridSlot& slot : running_.grid) {
    laneRoom_ = std::max(laneRoom_, std::fabs(running_.laneOf(slot.position)));
  }
  laneRoom_ += kLaneRoom;
  const int rivals = std::clamp(opponentCount, 0, slots - 1);
  int playerSlot = playerGridSlot < 0 ? rivals : std::min(playerGridSlot, slots - 1);
  if (rivals > 0 && !opponentFactory && opponentTemplates.empty()) {
    engine::log::warning(where + ": no opponent templates; the player races alone");
  }

  // The player's car: on its slot, active, drivable, held by the countdown.
  placeOnGrid(*player, running_.grid[static_cast<std::size_t>(playerSlot)]);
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
  racers_.push_back(playerRacer);

  std::vector<const engine::GameObject*> pool;
  for (const engine::GameObject* candidate : opponentTemplates) {
    if (candidate) pool.push_back(candidate);
  }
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
  holdCars(true);
  order();
  if (countdownLeft_ <= 0) fixedUpdate();  // no countdown: off at once
  return true;
}

void RaceManager::placeOnGrid(engine::GameObject& car, const RaceGridSlot& slot) {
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

engine::GameObject* RaceManager::makeOpponent(int index, int slot,
                                             const std::vector<const engine::GameObject*>& pool) {
  const RaceGridSlot& place = running_.grid[static_cast<std::size_t>(slot)];
  if (opponentFactory) return opponentFactory(index, place);
  if (pool.empty()) return nullptr;
  // Each template once while there are enough, then again from the start.
  std::vector<const engine::GameObject*> unused;
  for (const engine::GameObject* candidate : pool) {
    const bool taken = std::any_of(racers_.begin(), racers_.end(), [&](const Racer& racer) {
      const RacerProgress* p = racer.progress.get();
      return p && !p->isPlayer && p->racerName == candidate->name();
    });
    if (!taken) unused.push_back(candidate);
  }
  const std::vector<const engine::GameObject*>& from = unused.empty() ? pool : unused;
  const engine::GameObject& chosen =
      *from[static_cast<std::size_t>(engine().random().range(0, static_cast<int>(from.size())))];
  return &engine().instantiate(chosen, place.position, place.rotation);
}

bool RaceManager::spawnOpponent(int index, int slot,
                                const std::vector<const engine::GameObject*>& pool) {
  engine::Random& random = engine().random();
  engine::GameObject* made = makeOpponent(index, slot, pool);
  if (!made) return false;
  engine::GameObject& car = *made;
  const std::string name = car.name();
  car.setName("RaceOpponent" + std::to_string(index + 1));
  retag(car, "Player", opponentTag);
  auto* vehicle = car.getComponent<VehicleController>();
  if (!vehicle) {
    engine::log::error("race manager '" + gameObject().path() + "': the opponent '" + name +
                       "' has no vehicle controller; not raced");
    engine().destroy(car);
    return false;
  }
  placeOnGrid(car, running_.grid[static_cast<std::size_t>(slot)]);
  vehicle->raisesJeepEvents = false;
  vehicle->followsGameState = false;
  vehicle->useFuelConsumption = false;

  Racer racer;
  racer.car = car;
  racer.slot = slot;
  racer.lane = running_.laneOf(running_.grid[static_cast<std::size_t>(slot)].position);
  racer.skill =
      std::clamp(skill + random.range(-std::fabs(skillSpread), std::fabs(skillSpread)), 0.0f, 1.0f);
  racer.reactionLeft = lerp(static_cast<float>(kSlowReaction), static_cast<float>(kQuickReaction),
                            racer.skill) +
                       random.range(0.0f, static_cast<float>(kReactionJitter));
  auto* existing = car.getComponent<RacerProgress>();
  auto& progress = existing ? *existing : car.addComponent<RacerProgress>();
  progress.Reset();
  progress.isPlayer = false;
  progress.racerName = name.ends_with("(Clone)") ? name.substr(0, name.size() - 7) : name;
  racer.progress = progress;
  auto* ownPilot = car.getComponent<Autopilot>();
  auto& pilot = ownPilot ? *ownPilot : car.addComponent<Autopilot>();
  pilot.vehicle = *vehicle;
  applyRaceSkill(pilot, racer.skill, std::min(opponentTopSpeed, vehicle->maxspeed));
  pilot.loop = laps > 1;
  pilot.stopAtEnd = true;
  pilot.setEnabled(false);  // until its reaction time after "GO!" is over
  racer.pilot = pilot;
  racers_.push_back(racer);
  setRoute(racers_.back(), 0);
  opponents_.push_back(car);
  if (onOpponentSpawned) onOpponentSpawned(car);
  return true;
}

void applyRaceSkill(Autopilot& pilot, float skill, float topSpeedKmh) {
  skill = std::clamp(std::isfinite(skill) ? skill : 0.5f, 0.0f, 1.0f);
  const float top = std::isfinite(topSpeedKmh) ? topSpeedKmh : 100;
  pilot.cruiseSpeed = std::max(top * lerp(kSlowestShare, 1, skill), 5.0f);
  pilot.cornerGrip = lerp(kCautiousGrip, kBoldGrip, skill);
}

std::vector<Waypoint> RaceManager::playerRoute() const {
  if (racers_.empty() || !running_.valid()) return {};
  const Racer& player = racers_.front();
  if (!player.progress || !player.progress->isPlayer) return {};
  const float lane =
      running_.laneOf(running_.grid[static_cast<std::size_t>(player.slot)].position);
  return toWaypoints(laneFor(lane, 0));
}

std::vector<Vec3> RaceManager::laneFor(float lane, float noise) const {
  const bool circuit = laps > 1;
  const std::vector<Vec3>& path = running_.path;
  const std::vector<Vec3> unit = offsetPath(path, 1, circuit);
  std::vector<Vec3> points;
  points.reserve(path.size() + 1);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const float stray = noise > 0 ? engine().random().range(-noise, noise) : 0.0f;
    points.push_back(path[i] + (unit[i] - path[i]) * (lane + stray));
  }
  if (!circuit && !points.empty()) {
    const Vec3 last = points.back();
    const Vec3 before = points.size() > 1 ? points[points.size() - 2]
                                          : running_.grid.front().position;
    const Vec3 direction = flat(last - before).normalized();
    if (direction.length() > 0.5f) points.push_back(last + direction * kRunOut);
  }
  return points;
}

void RaceManager::setRoute(Racer& racer, int fromWaypoint) {
  Autopilot* pilot = racer.pilot.get();
  engine::GameObject* car = carOf(racer.car);
  if (!pilot || !car) return;
  std::vector<Vec3> points = laneFor(racer.lane, lineNoise * (1 - racer.skill));
  // From `fromWaypoint` on (a circuit goes round to it again).
  const std::size_t start = std::min(static_cast<std::size_t>(std::max(fromWaypoint, 0)),
                                     points.empty() ? 0 : points.size() - 1);
  if (pilot->loop) {
    std::rotate(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(start), points.end());
  } else {
    points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(start));
  }
  pilot->route = toWaypoints(points);
  pilot->Restart();
}

void RaceManager::holdCars(bool hold) {
  for (Racer& racer : racers_) {
    engine::GameObject* car = carOf(racer.car);
    auto* vehicle = car ? car->getComponent<VehicleController>() : nullptr;
    if (!vehicle) continue;
    const bool isPlayer = racer.progress && racer.progress->isPlayer;
    if (isPlayer) {
      if (hold && !playerHeld_) {
        playerCouldControl_ = vehicle->canControl;
        vehicle->canControl = false;
        playerHeld_ = true;
      } else if (!hold && playerHeld_) {
        vehicle->canControl = playerCouldControl_;
        playerHeld_ = false;
      }
    } else {
      vehicle->canControl = !hold && racer.started;
    }
  }
}

// --- Running -------------------------------------------------------------------

void RaceManager::TogglePause() {
  if (phase_ == RacePhase::Idle || phase_ == RacePhase::Over) return;
  paused_ = !paused_;
  if (phase_ == RacePhase::Countdown) return;  // held anyway
  if (phase_ == RacePhase::Racing) holdCars(paused_);
  for (Racer& racer : racers_) {
    if (Autopilot* pilot = racer.pilot.get(); pilot && racer.started) {
      pilot->setEnabled(!paused_ && phase_ == RacePhase::Racing);
    }
  }
}

void RaceManager::fixedUpdate() {
  if (paused_) return;
  switch (phase_) {
    case RacePhase::Countdown:
      countdownLeft_ -= kDt;
      if (countdownLeft_ > 1e-6) break;
      countdownLeft_ = 0;
      phase_ = RacePhase::Racing;
      holdCars(false);
      break;
    case RacePhase::Racing: {
      raceTime_ += kDt;
      for (Racer& racer : racers_) {
        if (!racer.pilot || racer.started) continue;
        racer.reactionLeft -= kDt;
        if (racer.reactionLeft > 0) continue;
        racer.started = true;
        if (engine::GameObject* car = carOf(racer.car)) {
          if (auto* vehicle = car->getComponent<VehicleController>()) vehicle->canControl = true;
          racer.stillFrom = car->transform().position();
        }
        racer.pilot->setEnabled(true);
      }
      for (Racer& racer : racers_) updateProgress(racer);
      for (Racer& racer : racers_) {
        if (racer.pilot && racer.started && racer.progress && !racer.progress->finished) {
          overtake(racer);
        }
      }
      order();
      const RacerProgress* player = playerProgress_.get();
      const bool playerDone = !player || player->finished;
      const bool othersDone =
          std::all_of(racers_.begin(), racers_.end(), [](const Racer& racer) {
            const RacerProgress* p = racer.progress.get();
            return !racer.pilot || !racer.car || (p && p->finished);
          });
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
  const Vec3 before = progress->hasLastPosition_ ? progress->lastPosition_ : now;
  progress->lastPosition_ = now;
  progress->hasLastPosition_ = true;
  const int count = static_cast<int>(checkpoints_.size());
  if (!progress->finished && progress->isActiveAndEnabled() &&
      passedGate(before, now, checkpoints_[static_cast<std::size_t>(progress->nextCheckpoint)])) {
    ++progress->checkpointsPassed;
    if (++progress->nextCheckpoint >= count) {
      progress->nextCheckpoint = 0;
      ++progress->lapsCompleted;
      const double lap = raceTime_ - progress->lapStartTime;
      if (progress->bestLapTime <= 0 || lap < progress->bestLapTime) progress->bestLapTime = lap;
      progress->lapStartTime = raceTime_;
      if (progress->lapsCompleted >= laps) {
        progress->finished = true;
        progress->finishTime = raceTime_;
        if (Autopilot* pilot = racer.pilot.get()) {
          pilot->cruiseSpeed = std::min(pilot->cruiseSpeed, std::max(cooldownSpeed, 5.0f));
        }
      }
    }
  }
  progress->distanceToNext = Vec3::distance(
      flat(now), flat(checkpoints_[static_cast<std::size_t>(progress->nextCheckpoint)].position));
  if (racer.pilot && racer.started && !progress->finished) recover(racer);
}

void RaceManager::recover(Racer& racer) {
  engine::GameObject* car = carOf(racer.car);
  Autopilot* pilot = racer.pilot.get();
  if (!car || !pilot) return;
  const Vec3 now = car->transform().position();
  if (Vec3::distance(flat(now), flat(racer.stillFrom)) > kStillMetres) {
    racer.stillFrom = now;
    racer.stillSeconds = 0;
    return;
  }
  racer.stillSeconds += kDt;
  if (!pilot->stuck() && racer.stillSeconds < kStillSeconds) return;
  // Back on its lane at the checkpoint it passed last, facing the next one.
  const RacerProgress& progress = *racer.progress;
  const int count = static_cast<int>(checkpoints_.size());
  const int last = (progress.nextCheckpoint + count - 1) % count;
  const RaceCheckpoint& from = checkpoints_[static_cast<std::size_t>(last)];
  const RaceCheckpoint& to = checkpoints_[static_cast<std::size_t>(progress.nextCheckpoint)];
  Vec3 direction = flat(to.position - from.position).normalized();
  if (direction.length() < 0.5f) direction = flat(car->transform().forward()).normalized();
  const Vec3 right{direction.z, 0, -direction.x};
  const float lane = racer.lane;
  const Vec3 spot = (progress.checkpointsPassed > 0 ? from.position
                                                    : running_.grid[static_cast<std::size_t>(
                                                                        racer.slot)].position) +
                    right * (progress.checkpointsPassed > 0 ? lane : 0) + Vec3{0, 1, 0};
  placeOnGrid(*car, {spot, engine::Quat::lookRotation(direction)});
  if (auto* vehicle = car->getComponent<VehicleController>()) vehicle->canControl = true;
  racer.progress->hasLastPosition_ = false;
  setRoute(racer, waypointAhead(spot, direction));
  pilot->setEnabled(true);
  racer.stillFrom = spot;
  racer.stillSeconds = 0;
}

int RaceManager::waypointAhead(Vec3 from, Vec3 direction) const {
  int nearest = 0;
  float best = 1e30f;
  for (std::size_t i = 0; i < running_.path.size(); ++i) {
    const Vec3 offset = flat(running_.path[i] - from);
    const float d = offset.length();
    if (Vec3::dot(offset, direction) > 0 && d < best) {
      best = d;
      nearest = static_cast<int>(i);
    }
  }
  return nearest;
}

void RaceManager::overtake(Racer& racer) {
  if (racer.laneHold > 0) {
    racer.laneHold -= kDt;
    return;
  }
  engine::GameObject* car = carOf(racer.car);
  Autopilot* pilot = racer.pilot.get();
  auto* vehicle = car ? car->getComponent<VehicleController>() : nullptr;
  if (!vehicle || !pilot || pilot->recovering()) return;
  const Vec3 at = flat(car->transform().position());
  const Vec3 forward = flat(car->transform().forward()).normalized();
  if (forward.length() < 0.5f) return;
  const Vec3 right{forward.z, 0, -forward.x};
  const float speed = vehicle->forwardSpeed();
  const float wanted = pilot->targetSpeed() / 3.6f;
  const float reach = kOvertakeLook + std::max(speed, 0.0f) * kOvertakeTime;
  for (const Racer& other : racers_) {
    const engine::GameObject* otherCar = carOf(other.car);
    if (&other == &racer || !otherCar || !otherCar->activeInHierarchy()) continue;
    const Vec3 offset = flat(otherCar->transform().position()) - at;
    const float along = Vec3::dot(offset, forward), side = Vec3::dot(offset, right);
    if (along <= 0 || along > reach || std::fabs(side) > kBlockWidth) continue;
    const auto* body = otherCar->getComponent<engine::Rigidbody>();
    const float otherSpeed = body ? Vec3::dot(body->velocity(), forward) : 0;
    if (otherSpeed > wanted - kSlowerBy) continue;
    // Beside it, on the side with more room.
    const float otherLane = racer.lane + side;
    const float room = laneRoom_;
    const float leftLane = std::max(otherLane - kLaneGap, -room);
    const float rightLane = std::min(otherLane + kLaneGap, room);
    const float leftGap = otherLane - leftLane, rightGap = rightLane - otherLane;
    racer.lane = leftGap > rightGap || (leftGap == rightGap && side > 0) ? leftLane : rightLane;
    setRoute(racer, waypointAhead(at, forward));
    racer.laneHold = kLaneHold;
    return;
  }
}

void RaceManager::order() {
  std::vector<Racer*> sorted;
  for (Racer& racer : racers_) {
    if (racer.progress && racer.car) sorted.push_back(&racer);
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const Racer* a, const Racer* b) {
    const RacerProgress& p = *a->progress;
    const RacerProgress& q = *b->progress;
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

void RaceManager::finish() {
  phase_ = RacePhase::Finished;
  finishedLeft_ = std::max(std::isfinite(finishedTextSeconds) ? finishedTextSeconds : 0.0f, 0.0f);
  order();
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
    if (Autopilot* pilot = racer.pilot.get()) {
      pilot->setEnabled(false);
      vehicle->canControl = false;
    } else if (holdPlayerAtEnd && !playerHeld_) {
      playerCouldControl_ = vehicle->canControl;
      vehicle->canControl = false;
      playerHeld_ = true;
    }
  }
  if (finishedLeft_ <= 0) showResults();
}

void RaceManager::showResults() {
  phase_ = RacePhase::Results;
  if (onRaceFinished) onRaceFinished(results_);
}

void RaceManager::ResultsContinue() {
  if (phase_ != RacePhase::Results || continued_) return;
  continued_ = true;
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
    if (engine::GameObject* car = opponent.get(); car && !car->destroyRequested()) {
      car->engine()->destroy(*car);
    }
  }
  opponents_.clear();
  racers_.clear();
  playerProgress_.reset();
  phase_ = RacePhase::Idle;
  paused_ = false;
  raceTime_ = 0;
  countdownLeft_ = 0;
}

// --- Reading -------------------------------------------------------------------

std::vector<RacerProgress*> RaceManager::standings() const {
  std::vector<RacerProgress*> list;
  for (const Racer& racer : racers_) {
    if (RacerProgress* p = racer.progress.get(); p && racer.car) list.push_back(p);
  }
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
  return std::min(player->lapsCompleted + 1, laps);
}

const RaceCheckpoint* RaceManager::playerNextCheckpoint() const {
  const RacerProgress* player = playerProgress_.get();
  if (!player || player->finished || checkpoints_.empty() || phase_ == RacePhase::Idle) {
    return nullptr;
  }
  return &checkpoints_[static_cast<std::size_t>(player->nextCheckpoint)];
}

}  // namespace kits
