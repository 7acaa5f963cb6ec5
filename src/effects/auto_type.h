#pragma once
// The level's instruction, typed letter by letter while the game stands still.
//
// One second of real time after the scene starts, the time scale goes to 0,
// the text is cleared and the message is typed one character (UTF-8 code
// point) at a time, letterPause seconds of real time apart, each with a click
// of letterSound. The OK button then shows; ok() (bound to it) gives the time
// scale back. The message: in the career mode Instruction[CurrentLevel - 1],
// in the cargo mode CargoInstruction[CurrentLevel - 1], nothing at all in the
// parking mode, and m_messgaToBeTyped (from the scene) in the others.

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace effects {

class AutoType : public engine::Behaviour<AutoType> {
 public:
  AutoType() { registerOperation("ok", &AutoType::ok); }

  float letterPause = 1;  // seconds of real time between letters
  engine::AudioClipRef letterSound;
  engine::Ref<engine::AudioSource> sound;
  std::vector<std::string> Instruction;       // career mode, one per level
  std::vector<std::string> CargoInstruction;  // cargo mode, one per level
  std::string m_messgaToBeTyped;
  engine::Ref<engine::Text> insTructionText;
  engine::Ref<engine::GameObject> okBtn;

  void start() override;
  void ok();
  bool typing() const { return typing_; }

 private:
  engine::Routine TypeText();
  bool typing_ = false;
};

}  // namespace effects
