#pragma once
// The main-menu scene ("MainMenu"): the showroom with the player's vehicle,
// the top bar with the balance, the play button, the side buttons and the
// panels they open (exit, achievements, store, settings, daily rewards), the
// coins-by-video offers, the idle-ad countdown, the no-internet panel and the
// update notice.
//
// The twelve menu models stand under "CarsParent" (one per vehicle index,
// all hidden at first); they are the menu's `players` too, so the vehicle the
// player drives is the one that ends up on the stage.

#include <filesystem>
#include <string>
#include <vector>

#include "config/update_notification.h"
#include "content/menus/menu_panels.h"
#include "engine/component.h"
#include "engine/scene.h"
#include "kits/vehicle/vehicle_templates.h"
#include "menus/panel_switch.h"

namespace content {

using menus::PanelSwitch;

inline constexpr const char* kAchievementsFile = "menus/achievements.json";

// One achievement: what to do, how many first level completions it takes
// (the two vehicle rows count the unlock instead and use 1), and the coins
// it pays.
struct AchievementRow {
  std::string description;
  int target = 1;
  int coins = 0;
  friend bool operator==(const AchievementRow&, const AchievementRow&) = default;
};

// The seven rows the game ships with.
std::vector<AchievementRow> builtInAchievementRows();

// Reads the achievement table: {"achievements": [{"description": text,
// "target": whole number >= 1, "coins": whole number >= 0}, ... seven rows]}.
// A missing or unreadable file gives the built-in rows; a bad row or field is
// logged with the file and the field ("achievements[3].coins") and that row
// is the built-in one. Rows beyond seven are logged and ignored.
std::vector<AchievementRow> loadAchievementRows(const std::filesystem::path& file);

struct MainMenuContent {
  // By vehicle index; missing ones are the kit's built-in vehicles.
  std::vector<kits::VehicleDefinition> vehicles;
  std::vector<AchievementRow> achievements = builtInAchievementRows();
  // The store's app-details address: the rate button and the update notice
  // follow it with the app's identifier.
  std::string storeLinkPrefix = config::kDefaultStoreLinkPrefix;
  std::string makerPageAddress = "https://play.google.com/store/apps/developer?id=Offroad+Games";
  std::string privacyPolicyAddress = "https://offroad.example/privacy";
  DailyRewardCalendar dailyRewards = builtInDailyRewardCalendar();
};

void buildMainMenuScene(engine::Scene& scene, const MainMenuContent& content);

}  // namespace content
