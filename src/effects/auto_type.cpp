/*
 * Picks a message by game mode in start() and hands it to a coroutine that freezes game time and
 * types it out. The waits run on real time, since the routine itself sets the time scale to 0,
 * which ok() undoes.
 */
#include "effects/auto_type.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "state/game_manager.h"

namespace effects {

namespace {

// The level's entry of `table`, or an empty message (logged) when it has none.
std::string messageFor(const std::vector<std::string>& table, const char* field, int level) {
  // Levels count from 1: level 3 reads table[2], and 0 is rejected.
  if (level >= 1 && level <= static_cast<int>(table.size())) return table[level - 1];
  engine::log::error(std::string("AutoType: ") + field + " has no text for level " +
                     std::to_string(level) + " (" + std::to_string(table.size()) +
                     " entries); typing nothing");
  return {};
}

// Bytes of the UTF-8 character that starts with `lead`.
std::size_t characterLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

void AutoType::start() {
  const auto& game = game::GameManager::Instance();
  switch (game.currentmode) {
    case game::CurrentMode::CarrerMode:
      m_messgaToBeTyped = messageFor(Instruction, "Instruction", game.CurrentLevel);
      break;
    case game::CurrentMode::CargoMode:
      m_messgaToBeTyped = messageFor(CargoInstruction, "CargoInstruction", game.CurrentLevel);
      break;
    case game::CurrentMode::ParkingMode:
      // Leaves before the routine starts, so time is not stopped in this mode.
      return;
    default:
      break;
  }
  startRoutine(TypeText());
}

void AutoType::ok() { engine().setTimeScale(1); }

engine::Routine AutoType::TypeText() {
  typing_ = true;
  co_await engine::WaitRealtime{1.0};
  engine().setTimeScale(0);
  if (insTructionText) insTructionText->text.clear();
  // A copy, so a change to the member during the waits doesn't disturb the typing.
  const std::string message = m_messgaToBeTyped;
  // The length is clamped so that a character cut off at the end doesn't step past the message.
  for (std::size_t at = 0; at < message.size();) {
    const std::size_t length =
        std::min(characterLength(static_cast<unsigned char>(message[at])), message.size() - at);
    if (sound && letterSound) sound->playOneShot(letterSound);
    if (insTructionText) insTructionText->text += message.substr(at, length);
    at += length;
    // Follows the last letter too, so the button shows one letterPause after it.
    co_await engine::WaitRealtime{letterPause};
  }
  typing_ = false;
  if (okBtn) okBtn->setActive(true);
}

}  // namespace effects
