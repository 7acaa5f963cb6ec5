/*
 * Restores a group of props to their recorded places in two timed stages, in the open world only.
 * start fills two lists that run parallel to objectsToHandle, and the routine begun by onEnable
 * reads them by index.
 */
#include "gameplay/reposition_all.h"

#include "engine/physics/rigidbody.h"
#include "gameplay/trolly.h"
#include "state/current_mode.h"
#include "state/game_manager.h"

namespace game {

bool RepositionAll::inOpenWorld() {
  return GameManager::Instance().currentmode == CurrentMode::OpenWorld;
}

void RepositionAll::start() {
  if (!inOpenWorld()) return;
  PropsPos.clear();
  PropsRot.clear();
  for (const auto& prop : objectsToHandle) {
    const engine::GameObject* object = prop.get();
    // An empty reference still gets a default entry, so that index i means the same prop in all
    // three lists.
    PropsPos.push_back(object ? object->transform().localPosition() : engine::Vec3{});
    PropsRot.push_back(object ? object->transform().localRotation() : engine::Quat{});
  }
}

void RepositionAll::onEnable() {
  if (!inOpenWorld()) return;
  for (const auto& prop : objectsToHandle) {
    engine::GameObject* object = prop.get();
    if (!object) continue;
    if (!ignoreKinamatic) {
      if (auto* body = object->getComponent<engine::Rigidbody>()) body->setKinematic(true);
    }
    object->setActive(true);
  }
  startRoutine(ResetLevelProps());
}

engine::Routine RepositionAll::ResetLevelProps() {
  // The recorded places are read after this wait, not at the enable, so lists that start fills in
  // the meantime are used.
  co_await engine::WaitSeconds{kSettleDelay};
  for (std::size_t i = 0; i < objectsToHandle.size(); ++i) {
    engine::GameObject* object = objectsToHandle[i].get();
    if (!object || !object->activeInHierarchy()) continue;
    // The parent comes first, because a local position and rotation are relative to it.
    object->transform().setParent(&transform());
    // Props added after the start have no recorded place and stay where they are.
    if (i < PropsPos.size()) {
      object->transform().setLocalPosition(PropsPos[i]);
      object->transform().setLocalRotation(PropsRot[i]);
    }
  }
  co_await engine::WaitSeconds{kReleaseDelay};
  for (const auto& prop : objectsToHandle) {
    engine::GameObject* object = prop.get();
    // Tested again, since a prop may have been destroyed or hidden during the second wait.
    if (!object || !object->activeInHierarchy()) continue;
    if (auto* body = object->getComponent<engine::Rigidbody>()) {
      body->setUseGravity(true);
      body->setKinematic(setKinematic);
    }
    if (auto* piece = object->getComponent<TrollyProps>()) piece->once = false;
  }
}

}  // namespace game
