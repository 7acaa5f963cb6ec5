/*
 * Fills the profile window and the main menu's name and avatar from the progress record, and
 * writes the player's changes back. start() connects the avatar buttons and draws the stored
 * values, even when it hides the window at once. SelectAvatar() saves immediately but redraws only
 * the window's own frame; the main menu's picture follows in Save(). Save() checks the name,
 * stores it, reports through Helper::ShowMessage() and schedules CloseWindow(). Without a progress
 * record nothing is stored.
 */
#include "menus/player_profile_window.h"

#include <algorithm>
#include <cctype>

#include "effects/tween.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "state/save_data.h"
#include "state/save_load.h"

namespace menus {

namespace Helper {
void ShowMessage(engine::Text* messageUi, const std::string& msg, engine::Color textClr,
                 float stayDuration) {
  if (!messageUi) return;
  messageUi->text = msg;
  messageUi->gameObject().setActive(true);
  // The caller's alpha is ignored: the text starts transparent and the first fade ends at 1. With
  // a stay of 1.5 seconds the whole message takes 0.3 + 1.5 + 0.3 = 2.1 seconds.
  textClr.a = 0;
  messageUi->color = textClr;
  // The text may be destroyed between the fades, so both callbacks look it up again and end the
  // chain if it is gone.
  engine::Ref<engine::Text> label(*messageUi);
  effects::fadeTo(*messageUi, 1, kMessageFadeSeconds, {.onComplete = [label, stayDuration] {
    engine::Text* shown = label.get();
    if (!shown) return;
    effects::fadeTo(*shown, 0, kMessageFadeSeconds, {.delay = stayDuration, .onComplete = [label] {
                                                       if (engine::Text* faded = label.get()) {
                                                         faded->gameObject().setActive(false);
                                                       }
                                                     }});
  }});
}
}  // namespace Helper

namespace {

std::string upperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Characters, not bytes, of UTF-8 text.
int characterCount(const std::string& text) {
  return static_cast<int>(
      std::count_if(text.begin(), text.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

void setActive(const engine::Ref<engine::Text>& text, bool active) {
  if (engine::Text* target = text.get()) target->gameObject().setActive(active);
}

}  // namespace

PlayerProfileWindow::PlayerProfileWindow() {
  registerOperation("Save", &PlayerProfileWindow::Save);
  // Save() schedules the closing by this name, so the two strings must match.
  registerOperation("CloseWindow", &PlayerProfileWindow::CloseWindow);
}

std::string PlayerProfileWindow::Trim(const std::string& text) {
  const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
  auto begin = std::find_if_not(text.begin(), text.end(), isSpace);
  auto end =
      std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), isSpace).base();
  return std::string(begin, end);
}

void PlayerProfileWindow::start() {
  for (std::size_t i = 0; i < avatarSelectBtns.size(); ++i) {
    engine::Button* button = avatarSelectBtns[i].get();
    // An empty entry is skipped without shifting the others, so each button keeps its list
    // position as its avatar index.
    if (!button) continue;
    engine::Ref<PlayerProfileWindow> self(*this);
    const int index = static_cast<int>(i);
    button->onClick.addListener([self, index] {
      if (PlayerProfileWindow* window = self.get()) window->SelectAvatar(index);
    });
  }

  game::SaveData* record = game::SaveData::Instance.get();
  if (!record) {
    engine::log::warning("profile window: no progress record; nothing shown");
    return;
  }
  if (record->ProfileOneTime) {
    setActive(messageText, true);
    // No return here: the lines below still have to fill the main menu's avatar and name on later
    // visits.
    gameObject().setActive(false);
  }
  record->ProfileOneTime = true;  // stored with the next save

  ShowAvatar(record->playerAvatarIndex);
  const std::string name = upperCase(Trim(record->playerName));
  // Set without notifying, so that filling the field does not pass for typing by the player.
  if (engine::InputField* field = playerNameIF.get()) field->setTextWithoutNotify(name);
  if (engine::Text* preview = mainmenuPreview.get()) preview->text = name;
}

const engine::Image* PlayerProfileWindow::AvatarImage(int index) const {
  // The index can come from the saved record, so it may lie outside the current button list;
  // CopyAvatar() then leaves the target as it is.
  if (index < 0 || index >= static_cast<int>(avatarSelectBtns.size())) return nullptr;
  engine::Button* button = avatarSelectBtns[static_cast<std::size_t>(index)].get();
  return button ? button->gameObject().getComponent<engine::Image>() : nullptr;
}

void PlayerProfileWindow::CopyAvatar(int index, engine::Image* target) const {
  const engine::Image* avatar = AvatarImage(index);
  if (!avatar || !target) return;
  target->sprite = avatar->sprite;
  target->color = avatar->color;
}

void PlayerProfileWindow::ShowAvatar(int index) {
  CopyAvatar(index, previewAvatarFrame.get());
  CopyAvatar(index, mainmenuPrev.get());
}

void PlayerProfileWindow::SelectAvatar(int index) {
  CopyAvatar(index, previewAvatarFrame.get());
  game::SaveData* record = game::SaveData::Instance.get();
  if (!record) return;
  record->playerAvatarIndex = index;
  game::VKT_SaveLoad::SaveProgress();
}

void PlayerProfileWindow::Save() {
  engine::InputField* field = playerNameIF.get();
  const std::string typed = field ? field->text : std::string();
  // Trimming serves the length check: " ab " counts as 2 and is refused. What gets stored is the
  // text as typed, and start() trims and upper-cases it for display.
  if (characterCount(Trim(typed)) < kMinimumNameLength) {
    setActive(messageText, false);
    Helper::ShowMessage(info.get(), kNameTooShort, kRefusedColor, kMessageSeconds);
    return;
  }
  game::SaveData* record = game::SaveData::Instance.get();
  if (!record) {
    engine::log::warning("profile window: no progress record; the name is not stored");
    return;
  }
  record->playerName = typed;
  game::VKT_SaveLoad::SaveProgress();
  if (engine::Text* preview = mainmenuPreview.get()) preview->text = typed;
  // Brings the main menu's picture up to date with the avatar that SelectAvatar() stored earlier.
  CopyAvatar(record->playerAvatarIndex, mainmenuPrev.get());
  Helper::ShowMessage(info.get(), kNameSaved, kSavedColor, kMessageSeconds);
  setActive(messageText, false);
  invoke("CloseWindow", kCloseDelaySeconds);
}

void PlayerProfileWindow::CloseWindow() { gameObject().setActive(false); }

}  // namespace menus
