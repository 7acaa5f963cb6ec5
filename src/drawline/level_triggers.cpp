/*
 * Turns a car's entry into a trigger zone into one delayed call on the level controller: Finish
 * leads to its Finish(), DrawLineFailed to its OnFailed(). Each constructor registers its
 * operation under the name that invoke passes later, so the two strings must stay equal. With no
 * controller the delayed call does nothing.
 */
#include "drawline/level_triggers.h"

#include "drawline/drawline_gameplay.h"
#include "engine/game_object.h"
#include "engine/physics2d/physics2d.h"

namespace drawline {

namespace {
void show(const engine::Ref<engine::GameObject>& object, bool on) {
  if (engine::GameObject* target = object.get()) target->setActive(on);
}
}  // namespace

bool isPlayerCollider(const engine::Collider2D& collider) {
  // The tag is read from the body's object, so a collider on a child needs no tag; one without a
  // body never counts.
  const engine::Rigidbody2D* body = collider.attachedRigidbody();
  return body && body->gameObject().compareTag("Player");
}

Finish::Finish() { registerOperation("LevelComplete", &Finish::LevelComplete); }

void Finish::start() {
  show(particles, false);
  show(finishFlag, false);
  show(mileStoneFlag, true);
}

void Finish::onTriggerEnter2D(engine::Collider2D& other) {
  if (flag || !isPlayerCollider(other)) return;
  // Latched first, so a car's further colliders cannot schedule LevelComplete again.
  flag = true;
  show(particles, true);
  show(finishFlag, true);
  show(mileStoneFlag, false);
  if (Drawline_GamePlay* level = Drawline_GamePlay::instance.get()) {
    level->PlaySound(level->Sfx.confeti);
  }
  invoke("LevelComplete", kCompleteDelay);
}

void Finish::LevelComplete() {
  if (Drawline_GamePlay* level = Drawline_GamePlay::instance.get()) level->Finish();
}

DrawLineFailed::DrawLineFailed() { registerOperation("Levelfailed", &DrawLineFailed::Levelfailed); }

void DrawLineFailed::onTriggerEnter2D(engine::Collider2D& other) {
  if (failed || !isPlayerCollider(other)) return;
  failed = true;
  invoke("Levelfailed", kFailDelay);
}

void DrawLineFailed::Levelfailed() {
  if (Drawline_GamePlay* level = Drawline_GamePlay::instance.get()) level->OnFailed();
}

}  // namespace drawline
