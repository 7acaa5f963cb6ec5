/*
 * Walks the player through a list of messages, one at a time. start shows the first,
 * ShowInstruction dismisses the current one, and NextInstruction brings up the following one after
 * a delay or reports the task complete after the last. x holds the 1-based number expected next,
 * and nextMsg is true only while a message waits to be dismissed.
 */
#include "gameplay/game_tutorial.h"

#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "state/game_manager.h"

namespace game {

namespace {

void show(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* target = object.get()) target->setActive(active);
}

}  // namespace

GameTutorial::GameTutorial() {
  for (int n = 1; n <= kNamedInstructions; ++n) {
    // Gives each number an operation name of its own, so that a call by name needs no argument.
    addOperation("ShowInstruction" + std::to_string(n), [n](engine::Component& self) {
      static_cast<GameTutorial&>(self).ShowInstruction(n);
    });
  }
}

void GameTutorial::start() {
  if (Instruction.empty()) {
    engine::log::warning("GameTutorial on \"" + gameObject().name() + "\" has no messages");
    return;
  }
  show(MsgPanel, true);
  show(Instruction[0], true);
  nextMsg = true;
  x = 1;
}

void GameTutorial::ShowInstruction(int n) {
  // Repeated, early or out-of-order calls are ignored, so one message cannot start two routines.
  if (!nextMsg || x != n || n < 1 || n > static_cast<int>(Instruction.size())) return;
  x = n + 1;
  engine().setTimeScale(1);
  show(MsgPanel, false);
  show(Instruction[n - 1], false);
  nextMsg = false;
  startRoutine(NextInstruction(n));
}

engine::Routine GameTutorial::NextInstruction(int n) {
  co_await engine::WaitSeconds{kNextMessageDelay};
  if (n == static_cast<int>(Instruction.size())) {
    GameManager::Instance().TaskComplete();
    co_return;
  }
  show(MsgPanel, true);
  // n counts from 1, so as an index it already points at the following message: after message 1,
  // Instruction[1] is the second.
  show(Instruction[n], true);
  nextMsg = true;
}

}  // namespace game
