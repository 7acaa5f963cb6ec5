// The race manager's drivers: spawning the opponents, their skill, their
// lanes, pulling out past slower cars and putting a stuck car back; the
// player's car under DrivePlayer is driven the same way.

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "kits/racing/race_manager.h"
#include "kits/vehicle/autopilot.h"
#include "kits/vehicle/vehicle_controller.h"

namespace kits {

using engine::Vec3;

namespace {

// Length of one fixed step in seconds. recover and overtake add or subtract it once per call, so
// their timers hold only if each runs once per fixed step for a racer.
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
// it, no further out than the race's lane room (laneRoom_), and keeps the
// new lane at least kLaneHold seconds.
constexpr float kOvertakeLook = 6, kOvertakeTime = 0.9f, kBlockWidth = 2.6f;
constexpr float kSlowerBy = 1.5f;  // m/s below what the opponent wants to drive
constexpr float kLaneGap = 3.5f;
constexpr double kLaneHold = 2;

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
float lerp(float a, float b, float t) { return a + (b - a) * t; }
engine::GameObject* carOf(const engine::Ref<engine::GameObject>& ref) { return ref.get(); }

// Walks the whole subtree, since children can carry the tag too; objects with a different tag keep
// it.
void retag(engine::GameObject& object, const std::string& from, const std::string& to) {
  if (object.compareTag(from)) object.setTag(to);
  for (int i = 0; i < object.childCount(); ++i) retag(object.child(i), from, to);
}

}  // namespace

// The factory, when set, decides alone and the pool is ignored. Null, from the factory or because
// the pool is empty, makes spawnOpponent give up on this opponent.
engine::GameObject* RaceManager::makeOpponent(int index, int slot,
                                             const std::vector<const engine::GameObject*>& pool) {
  const RaceGridSlot& place = running_.grid[static_cast<std::size_t>(slot)];
  if (opponentFactory) return opponentFactory(index, place);
  if (pool.empty()) return nullptr;
  // Each template once while there are enough, then again from the start.
  std::vector<const engine::GameObject*> unused;
  for (const engine::GameObject* candidate : pool) {
    // Templates are matched by racerName, because spawnOpponent renames the car itself to
    // "RaceOpponent" plus a number.
    const bool taken = std::any_of(racers_.begin(), racers_.end(), [&](const Racer& racer) {
      const RacerProgress* p = racer.progress.get();
      return p && !p->isPlayer && p->racerName == candidate->name();
    });
    if (!taken) unused.push_back(candidate);
  }
  // With three differently named templates and five opponents, the first three cars are all
  // different; the last two are drawn from the full pool and may be alike.
  const std::vector<const engine::GameObject*>& from = unused.empty() ? pool : unused;
  const engine::GameObject& chosen =
      *from[static_cast<std::size_t>(engine().random().range(0, static_cast<int>(from.size())))];
  return &engine().instantiate(chosen, place.position, place.rotation);
}

// Returns false with racers_ and opponents_ untouched when there is no car or it has no
// VehicleController; in the latter case the car is destroyed as well. The callback runs last, when
// the racer has its pilot and route.
bool RaceManager::spawnOpponent(int index, int slot,
                                const std::vector<const engine::GameObject*>& pool) {
  engine::Random& random = engine().random();
  engine::GameObject* made = makeOpponent(index, slot, pool);
  if (!made) return false;
  engine::GameObject& car = *made;
  // Read before the rename below, because the error message and racerName need the template's
  // name.
  const std::string name = car.name();
  car.setName("RaceOpponent" + std::to_string(index + 1));
  // A template may be tagged as the player's car; left so, a lookup by that tag would match
  // opponents too.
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
  vehicle->useFuelConsumption = false;

  Racer racer;
  racer.car = car;
  racer.slot = slot;
  // The lane comes from the grid slot, so the car drives off straight ahead instead of cutting
  // across the others to the centre line.
  racer.lane = running_.laneOf(running_.grid[static_cast<std::size_t>(slot)].position);
  // The absolute value keeps the range's bounds in order for a negative spread. A skill of 0.9
  // with a spread of 0.2 draws from 0.7 to 1.1, and what exceeds 1 becomes 1.
  racer.skill =
      std::clamp(skill + random.range(-std::fabs(skillSpread), std::fabs(skillSpread)), 0.0f, 1.0f);
  // Skill 0.5 gives 0.6 s plus up to 0.3 s, so the car pulls away 0.6 to 0.9 s after the start.
  racer.reactionLeft = lerp(static_cast<float>(kSlowReaction), static_cast<float>(kQuickReaction),
                            racer.skill) +
                       random.range(0.0f, static_cast<float>(kReactionJitter));
  auto* existing = car.getComponent<RacerProgress>();
  auto& progress = existing ? *existing : car.addComponent<RacerProgress>();
  progress.Reset();
  progress.isPlayer = false;
  // Cuts the seven characters of "(Clone)", so that the name equals the template's again and
  // makeOpponent can tell that it is taken.
  progress.racerName = name.ends_with("(Clone)") ? name.substr(0, name.size() - 7) : name;
  racer.progress = progress;
  auto* ownPilot = car.getComponent<Autopilot>();
  auto& pilot = ownPilot ? *ownPilot : car.addComponent<Autopilot>();
  pilot.vehicle = *vehicle;
  applyRaceSkill(pilot, racer.skill, std::min(opponentTopSpeed, vehicle->maxspeed));
  // Has to be set before setRoute, which reads it to choose between turning the route round and
  // cutting it. laneFor tests laps in the same way, and the two must agree.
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

// Works only while the first racer is the player's; otherwise it warns and returns null. A further
// call reuses the pilot and sets skill, speed, lane and route afresh.
Autopilot* RaceManager::DrivePlayer(float playerSkill, float topSpeedKmh) {
  if (racers_.empty() || !racers_.front().progress || !racers_.front().progress->isPlayer) {
    engine::log::warning("race manager '" + gameObject().path() +
                         "': no race under way; nobody to drive the player's car");
    return nullptr;
  }
  Racer& player = racers_.front();
  engine::GameObject* car = carOf(player.car);
  auto* vehicle = car ? car->getComponent<VehicleController>() : nullptr;
  if (!vehicle) {
    engine::log::warning("race manager '" + gameObject().path() +
                         "': the player's car has no vehicle controller; nobody drives it");
    return nullptr;
  }
  if (!player.pilot) {
    auto& pilot = car->addComponent<Autopilot>();
    player.pilot = pilot;
    playerPilot_ = pilot;
  }
  Autopilot& pilot = *player.pilot;
  pilot.vehicle = *vehicle;
  pilot.loop = laps > 1;
  pilot.stopAtEnd = true;
  player.skill = std::clamp(std::isfinite(playerSkill) ? playerSkill : 0.5f, 0.0f, 1.0f);
  // A top speed of zero, below zero or not finite means the vehicle's own maximum.
  applyRaceSkill(pilot, player.skill,
                 topSpeedKmh > 0 && std::isfinite(topSpeedKmh) ? topSpeedKmh : vehicle->maxspeed);
  player.reactionLeft = 0;
  player.lane = running_.laneOf(running_.grid[static_cast<std::size_t>(player.slot)].position);
  setRoute(player, 0);
  // Before the start the pilot stays off and the player counts as not started. During a pause in
  // the race the pilot is off too, but the player does count as started.
  pilot.setEnabled(phase_ == RacePhase::Racing && !paused_);
  player.started = phase_ == RacePhase::Racing;
  return &pilot;
}

// With a top speed of 100 km/h, skill 0.5 cruises at 80 km/h with a corner grip of 0.5. A skill
// that is not finite counts as 0.5, since clamp would let NaN through; the floor of 5 keeps a zero
// or negative top speed from stopping the car.
void applyRaceSkill(Autopilot& pilot, float skill, float topSpeedKmh) {
  skill = std::clamp(std::isfinite(skill) ? skill : 0.5f, 0.0f, 1.0f);
  const float top = std::isfinite(topSpeedKmh) ? topSpeedKmh : 100;
  pilot.cruiseSpeed = std::max(top * lerp(kSlowestShare, 1, skill), 5.0f);
  pilot.cornerGrip = lerp(kCautiousGrip, kBoldGrip, skill);
}

// The lane of the player's grid slot without any stray, so asking for it draws no random numbers.
// It is empty when there is no valid race or the first racer is not the player.
std::vector<Waypoint> RaceManager::playerRoute() const {
  if (racers_.empty() || !running_.valid()) return {};
  const Racer& player = racers_.front();
  if (!player.progress || !player.progress->isPlayer) return {};
  const float lane =
      running_.laneOf(running_.grid[static_cast<std::size_t>(player.slot)].position);
  return toWaypoints(laneFor(lane, 0));
}

// offsetPath is asked once for a shift of 1, and each point's difference from the path is then
// scaled. That lets every waypoint stray by itself: lane 3 with noise 0.5 puts each one at 2.5 to
// 3.5. Points keep the path's order, so an index from waypointAhead fits here too.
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
  // The extra point carries on along the last leg, or along the line from the first grid slot when
  // the path has a single waypoint. If the two points coincide there is no direction to follow,
  // and the length test leaves it out.
  if (!circuit && !points.empty()) {
    const Vec3 last = points.back();
    const Vec3 before = points.size() > 1 ? points[points.size() - 2]
                                          : running_.grid.front().position;
    const Vec3 direction = flat(last - before).normalized();
    if (direction.length() > 0.5f) points.push_back(last + direction * kRunOut);
  }
  return points;
}

// Each call draws new stray, so a racer's line differs after every lane change or recovery. Skill
// 1 follows the lane exactly, skill 0 strays by the full lineNoise.
void RaceManager::setRoute(Racer& racer, int fromWaypoint) {
  Autopilot* pilot = racer.pilot.get();
  engine::GameObject* car = carOf(racer.car);
  if (!pilot || !car) return;
  std::vector<Vec3> points = laneFor(racer.lane, lineNoise * (1 - racer.skill));
  // From `fromWaypoint` on (a circuit goes round to it again).
  const std::size_t start = std::min(static_cast<std::size_t>(std::max(fromWaypoint, 0)),
                                     points.empty() ? 0 : points.size() - 1);
  // For five points and a start of 2, a circuit becomes 2, 3, 4, 0, 1 and keeps its full lap,
  // while an open route becomes 2, 3, 4.
  if (pilot->loop) {
    std::rotate(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(start), points.end());
  } else {
    points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(start));
  }
  pilot->route = toWaypoints(points);
  // The waypoints now count from the new start, so a place in the old list would mean a different
  // point.
  pilot->Restart();
}

void RaceManager::recover(Racer& racer) {
  engine::GameObject* car = carOf(racer.car);
  Autopilot* pilot = racer.pilot.get();
  if (!car || !pilot) return;
  const Vec3 now = car->transform().position();
  // Measured from where the count began, not from the previous step, so a car rocking to and fro
  // within 3 m still counts as standing.
  if (Vec3::distance(flat(now), flat(racer.stillFrom)) > kStillMetres) {
    racer.stillFrom = now;
    racer.stillSeconds = 0;
    return;
  }
  racer.stillSeconds += kDt;
  // A pilot that reports itself stuck is put back without waiting out the 8 seconds.
  if (!pilot->stuck() && racer.stillSeconds < kStillSeconds) return;
  // Back on its lane at the checkpoint it passed last, facing the next one.
  const RacerProgress& progress = *racer.progress;
  const int count = static_cast<int>(checkpoints_.size());
  // Adding count first keeps the result from going negative: with 5 checkpoints and next 0, the
  // last one is 4. There must be at least one checkpoint, or this divides by zero.
  const int last = (progress.nextCheckpoint + count - 1) % count;
  const RaceCheckpoint& from = checkpoints_[static_cast<std::size_t>(last)];
  const RaceCheckpoint& to = checkpoints_[static_cast<std::size_t>(progress.nextCheckpoint)];
  Vec3 direction = flat(to.position - from.position).normalized();
  // Two checkpoints at the same place on the ground, or a single one, give no direction, so the
  // car's own heading is used.
  if (direction.length() < 0.5f) direction = flat(car->transform().forward()).normalized();
  const Vec3 right{direction.z, 0, -direction.x};
  const float lane = racer.lane;
  // Before the first checkpoint the car returns to its grid slot, which already lies on its lane,
  // so the lane is added only to a checkpoint's position. The extra metre of height lets the car
  // drop onto the ground.
  const Vec3 spot = (progress.checkpointsPassed > 0 ? from.position
                                                    : running_.grid[static_cast<std::size_t>(
                                                                        racer.slot)].position) +
                    right * (progress.checkpointsPassed > 0 ? lane : 0) + Vec3{0, 1, 0};
  placeOnGrid(*car, {spot, engine::Quat::lookRotation(direction)});
  if (auto* vehicle = car->getComponent<VehicleController>()) vehicle->canControl = true;
  racer.progress->hasLastPosition_ = false;
  setRoute(racer, waypointAhead(spot, direction));
  pilot->setEnabled(true);
  // Starts the count again from the new spot; with the old time left standing, the next step could
  // put the car back once more.
  racer.stillFrom = spot;
  racer.stillSeconds = 0;
}

// Index of the nearest path point in the half plane ahead: a point 2 m behind loses to one 9 m in
// front. With nothing ahead it returns 0, the start of the path.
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

// Changes racer.lane and rebuilds the route, and the pilot does the steering. The hold skips the
// whole search, so the car cannot swing back at once; nothing here returns it to its earlier lane.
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
  // The pilot's target is in km/h, while the speeds compared below are in m/s: 72 becomes 20.
  const float wanted = pilot->targetSpeed() / 3.6f;
  // At 20 m/s this looks 24 m ahead; standing or reversing it is 6 m.
  const float reach = kOvertakeLook + std::max(speed, 0.0f) * kOvertakeTime;
  for (const Racer& other : racers_) {
    const engine::GameObject* otherCar = carOf(other.car);
    if (&other == &racer || !otherCar || !otherCar->activeInHierarchy()) continue;
    const Vec3 offset = flat(otherCar->transform().position()) - at;
    const float along = Vec3::dot(offset, forward), side = Vec3::dot(offset, right);
    if (along <= 0 || along > reach || std::fabs(side) > kBlockWidth) continue;
    const auto* body = otherCar->getComponent<engine::Rigidbody>();
    // Only the speed along this car's heading counts, so an oncoming car is negative and a car
    // without a Rigidbody stands still. Wanting 20 m/s, the racer stays behind a car doing 19 and
    // passes one doing 18.
    const float otherSpeed = body ? Vec3::dot(body->velocity(), forward) : 0;
    if (otherSpeed > wanted - kSlowerBy) continue;
    // Beside it, on the side with more room.
    const float otherLane = racer.lane + side;
    const float room = laneRoom_;
    // Clamping to the room shortens the gap on the tighter side: with room 5 and the other car at
    // lane 2, left is -1.5 (gap 3.5) and right is 5 (gap 3), so left wins.
    const float leftLane = std::max(otherLane - kLaneGap, -room);
    const float rightLane = std::min(otherLane + kLaneGap, room);
    const float leftGap = otherLane - leftLane, rightGap = rightLane - otherLane;
    // On equal gaps the racer goes to the side it is already on: a car 1 m to the right is passed
    // on the left, the shorter move.
    racer.lane = leftGap > rightGap || (leftGap == rightGap && side > 0) ? leftLane : rightLane;
    setRoute(racer, waypointAhead(at, forward));
    racer.laneHold = kLaneHold;
    return;
  }
}

}  // namespace kits
