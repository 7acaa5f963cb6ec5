#pragma once
// The messages of the tutorial level, one at a time: each waits for the
// player to do what it says (a button or an event of the level calls
// ShowInstruction with the message's number), then the next one follows
// 3 s of game time later. The last one completes the level.
//
// Buttons call it by operation name: "ShowInstruction1" ... "ShowInstruction10".

#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace game {

class GameTutorial : public engine::Behaviour<GameTutorial> {
 public:
  // Operations "ShowInstruction1" up to this number are registered.
  static constexpr int kNamedInstructions = 10;
  // Seconds of game time between an acknowledged message and the next one.
  static constexpr double kNextMessageDelay = 3;

  // --- Settings (scene data) ---
  std::vector<engine::Ref<engine::GameObject>> Instruction;  // the messages, in order
  engine::Ref<engine::GameObject> MsgPanel;                  // the panel behind them

  // --- State ---
  bool nextMsg = false;  // a message is waiting to be acknowledged
  int x = 0;             // number of the awaited message, 1-based

  GameTutorial();

  void start() override;
  // Acknowledges message n (1-based); ignored unless n is the awaited one.
  void ShowInstruction(int n);

 private:
  engine::Routine NextInstruction(int n);
};

}  // namespace game
