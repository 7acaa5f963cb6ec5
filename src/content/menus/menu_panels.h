#pragma once
// The menus' small windows, built onto a scene's canvas: the daily-reward
// calendar, settings, the player profile and the rating prompt. Each builder
// makes its panel (hidden at start, except the profile window, which opens by
// itself on a record's first visit), every object its component names, wires
// the buttons, and returns what the scene needs to open it.
//
// Layout: the 1920x1080 reference screen, centre offsets, a full-screen
// dimmer behind a centred window, as the other menu panels.
//
// The calendar is data: assets/menus/daily_rewards.json.

#include <filesystem>
#include <string>
#include <vector>

#include "ads/ad_screens.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "menus/panel_switch.h"
#include "menus/player_profile_window.h"
#include "menus/rate_us_manager.h"
#include "menus/settings_window.h"
#include "menus/vkt_daily_rewards.h"

namespace content {

using menus::PanelSwitch;

inline constexpr const char* kDailyRewardsFile = "menus/daily_rewards.json";

// The calendar's days and pictures (the cards are made by the builder).
struct DailyRewardCalendar {
  bool useSpriteSwaps = true;
  std::string claimedBgSprite;
  std::string unclaimedAvailableBgSprite;
  std::vector<menus::VKT_RewardItem> days;
};

// Seven days: coins rising from 250 on days 1 to 6, a vehicle on day 7.
DailyRewardCalendar builtInDailyRewardCalendar();

// Reads {"useSpriteSwaps": bool, "claimedBgSprite": text,
// "unclaimedAvailableBgSprite": text, "days": [{"day": text, "rewardName":
// text, "rewardImage": text, "rewardType": "COINS"|"PLAYER", "rewardAmount":
// number 0..1000000, "playerIndexToUnlock": 0..11}, ...]} with 7 to 31 days.
// A missing or unreadable file gives the built-in calendar; a bad field is
// logged with the file and the field ("days[2].rewardAmount") and its day is
// the built-in one (days past the seventh are dropped); a bad top-level field
// keeps its built-in value.
DailyRewardCalendar loadDailyRewardCalendar(const std::filesystem::path& file);

// --- Daily rewards ---

struct DailyRewardsPanelOptions {
  DailyRewardCalendar calendar = builtInDailyRewardCalendar();
  engine::Text* mainMenuCoins = nullptr;  // the menu's balance, refreshed on claims
  ads::AdsCalling* adsCalling = nullptr;  // when set, closing asks for "DailyrewardBackAd"
  bool debugControls = false;             // the component's isDebug and its "next day" panel
};

struct DailyRewardsPanel {
  engine::GameObject* panel = nullptr;         // "DailyRewardsPanel", hidden
  PanelSwitch* switcher = nullptr;             // closes it
  menus::VKT_DailyRewards* rewards = nullptr;  // on "DailyRewards", always shown
  engine::GameObject* collectPanel = nullptr;  // "RewardCollectPanel", hidden
  engine::Button* claimButton = nullptr;
};

// Open the panel with the rewards' "ShowDailyRewardsPanel1".
DailyRewardsPanel buildDailyRewardsPanel(engine::GameObject& canvas,
                                         const DailyRewardsPanelOptions& options = {});

// --- Settings ---

struct SettingsPanel {
  engine::GameObject* panel = nullptr;  // "SettingsPanel", hidden; carries the SettingsWindow
  PanelSwitch* switcher = nullptr;
  menus::SettingsWindow* settings = nullptr;
};

// `adsCalling`, when set: the close button also asks for "SettingBackAd".
SettingsPanel buildSettingsPanel(engine::GameObject& canvas, ads::AdsCalling* adsCalling = nullptr);

// --- Profile ---

struct ProfilePanelOptions {
  int avatars = 6;
  // Where the menu's profile badge (avatar and name; opens the window) goes.
  engine::Vec2 badgePosition{-770, 490};
};

struct ProfilePanel {
  engine::GameObject* panel =
      nullptr;  // "ProfilePanel", shown: it closes itself after a first visit
  PanelSwitch* switcher = nullptr;
  menus::PlayerProfileWindow* profile = nullptr;
  engine::Button* badge = nullptr;  // "ProfileBadge": opens the panel
};

ProfilePanel buildProfilePanel(engine::GameObject& canvas, const ProfilePanelOptions& options = {});

// --- Rating prompt ---

struct RateUsPanelOptions {
  bool isOpenWorld = false;  // the prompt runs only in the open world
  int timeToShow = 60;       // seconds of game time when no remote value is read
  std::string storeAddress;  // empty: the default store page of the app
};

struct RateUsPanel {
  engine::GameObject* root = nullptr;  // "RateUs", always shown; the prompt's panels under it
  menus::RateUsManager* manager = nullptr;
};

// Built onto the gameplay HUD's canvas it sits under "LoadingScreen", so the
// loading screen stays on top.
RateUsPanel buildRateUsPanel(engine::GameObject& canvas, const RateUsPanelOptions& options = {});

// Shows an input field's text (and a hint while it is empty) in a Text on
// the same object or under it, each frame.
class InputFieldLabel : public engine::Behaviour<InputFieldLabel> {
 public:
  engine::Ref<engine::InputField> field;
  engine::Ref<engine::Text> label;
  std::string hint;
  void lateUpdate() override;
};

}  // namespace content
