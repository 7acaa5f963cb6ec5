#pragma once
// The player's profile window in the main menu: a name and an avatar kept in
// the progress record (playerName, playerAvatarIndex). The window opens by
// itself on the first visit of a record (its scene object starts shown) and
// closes itself at once on later visits (ProfileOneTime).
//
// Helper::ShowMessage shows the window's feedback lines: the text fades in,
// stays, and fades out, in game time. Main thread only.

#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace menus {

namespace Helper {
// Sets `messageUi` to `msg` and shows it in `textClr`, fading its alpha from 0
// to 1 over kMessageFadeSeconds, then after `stayDuration` seconds back to 0
// over the same time, and hides it. A new message replaces a running one.
inline constexpr float kMessageFadeSeconds = 0.3f;
void ShowMessage(engine::Text* messageUi, const std::string& msg, engine::Color textClr,
                 float stayDuration);
}  // namespace Helper

class PlayerProfileWindow : public engine::Behaviour<PlayerProfileWindow> {
 public:
  static constexpr int kMinimumNameLength = 3;  // characters, after trimming
  static constexpr float kMessageSeconds = 1.5f;
  static constexpr double kCloseDelaySeconds = 0.5;  // game time, after a save
  static constexpr const char* kNameTooShort =
      "Please enter atleast 3 characters in the Name Field!";
  static constexpr const char* kNameSaved = "NAME Saved Successfully!";
  static constexpr engine::Color kRefusedColor{1, 0, 0, 1};
  static constexpr engine::Color kSavedColor{1, 0.92156863f, 0.015686275f, 1};

  // --- Settings (scene data) ---
  // Each shows one avatar picture; the index in the list is the avatar index.
  std::vector<engine::Ref<engine::Button>> avatarSelectBtns;
  engine::Ref<engine::Image> previewAvatarFrame;
  engine::Ref<engine::Image> mainmenuPrev;  // on the main menu
  engine::Ref<engine::InputField> playerNameIF;
  engine::Ref<engine::Text> messageText;      // the window's prompt line
  engine::Ref<engine::Text> info;             // feedback
  engine::Ref<engine::Text> mainmenuPreview;  // the name on the main menu

  PlayerProfileWindow();

  void start() override;

  // Confirm button: checks and stores the typed name.
  void Save();
  // Avatar button `index`: previews it, stores it and saves.
  void SelectAvatar(int index);
  // Hides the window (after a save).
  void CloseWindow();

  // `text` without leading and trailing white space.
  static std::string Trim(const std::string& text);

 private:
  // The image of avatar button `index`, or nullptr when there is none.
  const engine::Image* AvatarImage(int index) const;
  // Draws avatar `index` in `target` as its button is drawn: the same
  // picture in the same colour. No such avatar leaves `target` as it is.
  void CopyAvatar(int index, engine::Image* target) const;
  void ShowAvatar(int index);
};

}  // namespace menus
