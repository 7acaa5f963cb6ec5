/*
 * Decides at run time whether a vehicle tows its trolley, which load that trolley carries, and
 * what happens to a piece that drops onto the road. Control starts on the vehicle: its start looks
 * up the level and activates or deactivates the trolley object, and that activation in turn makes
 * the trolley's own handler pick and show a load group. The level tables, the current level and
 * the game mode come from the level controller and the game manager. Both components read the same
 * level entry, one for the trolley's visibility and the other for its load. Pieces work alone and
 * report a fall to the level controller.
 */
#include "gameplay/trolly.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/vkt_game_controller.h"
#include "state/game_manager.h"

namespace game {

namespace {

// The constructor registers this name, and the delayed call and its cancelling look it up, so the
// three uses must share one string.
constexpr const char* kDisableLid = "DisableRoofColliderWithDelay";

// The table entry of a 1-based level, or nullptr (logged) when there is none.
const Level_Data* levelEntry(const std::vector<Level_Data>& table, int level, const char* tableName,
                             const engine::GameObject& who) {
  // The lower bound is tested first, so zero or a negative level is refused before the cast could
  // wrap it to a huge index. Level 1 reads index 0, and in a table of 30 level 31 is refused.
  if (level >= 1 && static_cast<std::size_t>(level) <= table.size()) {
    return &table[static_cast<std::size_t>(level - 1)];
  }
  engine::log::warning("trolley of '" + who.path() + "': level " + std::to_string(level) +
                       " is not in the " + tableName + " table (" + std::to_string(table.size()) +
                       " levels)");
  return nullptr;
}

}  // namespace

// --- Trolly -------------------------------------------------------------------------

engine::Rigidbody* Trolly::trolleyBody() const {
  return _Trolly ? _Trolly->getComponent<engine::Rigidbody>() : nullptr;
}

void Trolly::onEnable() {
  auto* own = gameObject().getComponent<engine::Rigidbody>();
  engine::Rigidbody* trolley = trolleyBody();
  // A vehicle enabled with a dynamic body is left alone, and its trolley keeps swinging freely.
  if (!own || !trolley || !own->isKinematic()) return;
  // A vehicle just put down: the trolley waits with it instead of swinging
  // on the hitch while the vehicle is still held.
  trolley->setKinematic(true);
  holding_ = true;
  // Enabling again during a hold restarts the full wait; without the stop, the earlier routine
  // would release the trolley too soon.
  stopRoutine(hold_);
  hold_ = startRoutine(ReleaseTrolly());
}

void Trolly::onDisable() {
  // Deactivating the vehicle ends the hold's routine; never leave the trolley held.
  if (!holding_) return;
  holding_ = false;
  if (engine::Rigidbody* trolley = trolleyBody()) trolley->setKinematic(false);
}

engine::Routine Trolly::ReleaseTrolly() {
  co_await engine::WaitSeconds{kKinematicHold};
  holding_ = false;
  // The body is fetched again after the wait, because the trolley may have gone in the meantime.
  if (engine::Rigidbody* trolley = trolleyBody()) trolley->setKinematic(false);
}

void Trolly::start() {
  if (!_Trolly) {
    engine::log::warning("vehicle '" + gameObject().path() + "' has a Trolly without a trolley");
  }
  const VKT_GameController* controller = VKT_GameController::instance.get();
  const CurrentMode mode = GameManager::Instance().currentmode;
  if (!controller || mode == CurrentMode::OpenWorld) {
    HandleTrollyState(false);
    return;
  }
  const int level = controller->currentLevel;
  if (level == 24 || level == 25) {
    if (engine::Rigidbody* trolley = trolleyBody()) trolley->setMass(kHeavyMass);
  }
  const Level_Data* entry = nullptr;
  if (mode == CurrentMode::CarrerMode) {
    entry = levelEntry(controller->Levels, level, "career", gameObject());
  } else if (mode == CurrentMode::CargoMode) {
    entry = levelEntry(controller->CargoLevels, level, "cargo", gameObject());
  } else {
    return;  // parking and stunt keep the template's trolley
  }
  // A level without a table entry counts as a level without a trolley.
  HandleTrollyState(entry && entry->isTrollyLevel);
}

void Trolly::HandleTrollyState(bool state) {
  if (engine::GameObject* trolley = _Trolly.get()) trolley->setActive(state);
}

// --- TrollyPropsHandler ---------------------------------------------------------------

TrollyPropsHandler::TrollyPropsHandler() {
  registerOperation(kDisableLid, &TrollyPropsHandler::DisableRoofColliderWithDelay);
}

// The final return catches an integer cast to a kind outside the enum, so callers get nullptr
// instead of a stray group.
engine::GameObject* TrollyPropsHandler::group(PropsType kind) const {
  switch (kind) {
    case PropsType::None:
      return nullptr;
    case PropsType::Stone:
      return Stone.get();
    case PropsType::WoodBox:
      return WoodBox.get();
    case PropsType::WoodLogs:
      return WoodLogs.get();
    case PropsType::Barrels:
      return Barrels.get();
    case PropsType::chemicalBarrels:
      return chemicalBarrels.get();
    case PropsType::MixtureBox:
      return MixtureBox.get();
  }
  return nullptr;
}

// The load kind is read here, once per enabling, so a new openWorldPropsType shows its effect at
// the next enabling. Without a controller or a table entry, propstype keeps its former value and
// that load is shown again.
void TrollyPropsHandler::onEnable() {
  if (const VKT_GameController* controller = VKT_GameController::instance.get()) {
    switch (GameManager::Instance().currentmode) {
      case CurrentMode::OpenWorld:
        HandleRoofCollider(kOpenWorldLidSeconds);
        propstype = openWorldPropsType;
        break;
      case CurrentMode::CarrerMode:
        if (const Level_Data* entry =
                levelEntry(controller->Levels, controller->currentLevel, "career", gameObject())) {
          propstype = entry->_TrollyPropsType;
        }
        break;
      case CurrentMode::CargoMode:
        if (const Level_Data* entry = levelEntry(controller->CargoLevels, controller->currentLevel,
                                                 "cargo", gameObject())) {
          propstype = entry->_TrollyPropsType;
        }
        break;
      default:
        break;  // the kind it had
    }
  }
  const int kind = static_cast<int>(propstype);
  if (kind < 0 || kind > static_cast<int>(PropsType::MixtureBox)) {
    engine::log::warning("trolley '" + gameObject().path() + "': load kind " +
                         std::to_string(kind) + " is not one of 0..6; it carries nothing");
  }
  engine::GameObject* shown = group(propstype);
  // Counting starts at 1 because 0 is None. The other groups are hidden before the chosen one is
  // shown, so the pieces of two loads do not occupy the bed together.
  for (int k = 1; k <= static_cast<int>(PropsType::MixtureBox); ++k) {
    engine::GameObject* other = group(static_cast<PropsType>(k));
    if (other && other != shown) other->setActive(false);
  }
  if (shown) shown->setActive(true);
}

void TrollyPropsHandler::onDisable() {
  for (int k = 1; k <= static_cast<int>(PropsType::MixtureBox); ++k) {
    if (engine::GameObject* g = group(static_cast<PropsType>(k))) g->setActive(false);
  }
}

void TrollyPropsHandler::HandleRoofCollider(float wait) {
  engine::GameObject* lid = roofCollider.get();
  if (!lid) return;
  lid->setActive(true);
  // A call still pending from an earlier raise would lower the lid before the new wait is over.
  cancelInvoke(kDisableLid);
  // A negative, infinite or NaN wait becomes 0, so the lid cannot stay up because of a bad number.
  invoke(kDisableLid, std::isfinite(wait) ? std::max(wait, 0.0f) : 0.0);
}

void TrollyPropsHandler::DisableRoofColliderWithDelay() {
  if (engine::GameObject* lid = roofCollider.get()) lid->setActive(false);
}

// --- TrollyProps --------------------------------------------------------------------

void TrollyProps::onCollisionEnter(const engine::Collision& collision) {
  // A piece bouncing on the road touches it many times; the flag lets the first touch report the
  // fall and start one hiding routine.
  if (once || !collision.other || !collision.other->compareTag("Road")) return;
  once = true;
  if (VKT_GameController* controller = VKT_GameController::instance.get()) {
    controller->TrollyObjectFalling();
  }
  const bool openWorld = GameManager::Instance().currentmode == CurrentMode::OpenWorld;
  // Off the trolley for good: it lies where it fell while the trolley drives on.
  if (!openWorld) gameObject().setParent(nullptr, true);
  // The mode is passed along as it was at the fall, so a change during the wait does not alter how
  // the piece is put away.
  startRoutine(HideFallen(openWorld));
}

engine::Routine TrollyProps::HideFallen(bool openWorld) {
  co_await engine::WaitRealtime{kHideAfter};
  if (openWorld) {
    if (auto* body = gameObject().getComponent<engine::Rigidbody>()) {
      body->setVelocity({});
      body->setAngularVelocity({});
      body->setUseGravity(false);
      body->setKinematic(true);
    }
  }
  gameObject().setActive(false);
}

}  // namespace game
