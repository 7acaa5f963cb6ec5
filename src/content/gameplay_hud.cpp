/*
 * Builds the driving HUD and its panels from constant tables, then binds the result to the game
 * controller. Rows name their parent by path, so panels are made first, then images and texts
 * inside them, then the completion counters, then buttons, some of which look for those counters.
 * Behaviour that needs finished buttons (hold keys, shortcut keys, focus, the back key) is added
 * after that. The last step fills the controller's references by looking the same paths up again,
 * so a name changed in a table has to be changed wherever its path is used. A path that finds
 * nothing trips an assertion while the HUD is built.
 */
#include "content/gameplay_hud.h"

#include <memory>
#include <string>
#include <utility>

#include "content/menus/menu_panels.h"
#include "content/ui_builder.h"
#include "content/ui_palette.h"
#include "effects/radio.h"
#include "effects/tween.h"
#include "effects/ui_animations.h"
#include "engine/assert.h"
#include "engine/audio.h"
#include "engine/color.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "gameplay/driving_guide.h"
#include "kits/vehicle/key_press_button.h"
#include "kits/vehicle/player_vehicle_controls.h"
#include "kits/vehicle/touch_hold_button.h"
#include "menus/money_counter_add.h"

namespace content {

namespace {

using engine::Color;
using engine::Vec2;
using game::Game_Dialogues;

// --- Looks ---------------------------------------------------------------------

constexpr Color kChip{0.04f, 0.05f, 0.07f, 0.55f};
constexpr Color kNotice{0.05f, 0.06f, 0.08f, 0.88f};
// The sign's text colour is worked out from this one by labelColor, so a new shade needs no second
// edit.
constexpr Color kWarning{0.98f, 0.6f, 0.1f, 0.92f};
using ui::kDarkText;
using ui::kDim;
using ui::kFailRed;
using ui::kGoldText;
using ui::kLoading;
using ui::kWhite;
using ui::kWindow;
constexpr Color kCoinGold = ui::kGold;

// There is no default case, so a compiler that warns about unhandled enumerators can point out a
// look added without a colour. Hud and Icon share one dark, translucent plate and differ in label
// size.
constexpr Color buttonColor(ButtonLook look) {
  switch (look) {
    case ButtonLook::Primary:
      return ui::kPrimary;
    case ButtonLook::Secondary:
      return ui::kSecondary;
    case ButtonLook::Danger:
      return ui::kDanger;
    case ButtonLook::Offer:
      return ui::kOffer;
    case ButtonLook::Hud:
    case ButtonLook::Icon:
      return {0.06f, 0.08f, 0.1f, 0.6f};
    case ButtonLook::Nitrous:
      return {0.1f, 0.55f, 0.95f, 0.85f};
    case ButtonLook::Gas:
      return {0.16f, 0.6f, 0.24f, 0.7f};
    case ButtonLook::Brake:
      return {0.78f, 0.2f, 0.16f, 0.7f};
    case ButtonLook::Steer:
      return {0.12f, 0.14f, 0.18f, 0.6f};
  }
  // Reached by a value that is none of the enumerators; without it the function would have a path
  // that returns nothing.
  return kWhite;
}

// Labels take their colour from the plate behind them, so a table row names a look and never a
// text colour.
constexpr Color labelColor(Color background) { return ui::labelOn(background); }

// Sizes follow the length of the words: Icon and Nitrous carry short ones ("II", "NOS") and get
// 48, while Hud has to fit "Camera" in 110 units and gets 26. The panel looks fall through to the
// shared button font.
float labelSize(ButtonLook look) {
  switch (look) {
    case ButtonLook::Hud:
      return 26;
    case ButtonLook::Nitrous:
    case ButtonLook::Icon:
      return 48;
    case ButtonLook::Gas:
    case ButtonLook::Brake:
    case ButtonLook::Steer:
      return 34;
    default:
      return ui::kButtonFont;
  }
}

// --- Tables --------------------------------------------------------------------

enum class PanelKind {
  Group,    // a rect only
  Chip,     // a translucent HUD plate that presses pass through
  Notice,   // a small message over the road; presses pass through
  Warning,  // an amber sign with its title on it; presses pass through
  Picture,  // a RawImage (camera views); presses pass through
  Dialog,   // a full-screen dimmer that blocks the HUD, with a "Window" of the given size
  Screen,   // opaque and full screen
};

// Rows are filled by position, so a new field belongs at the end with a default, or every row has
// to change. The parent must be the canvas or a panel from an earlier row, because buildPanel
// looks it up at once.
struct PanelRow {
  const char* parent;  // path under the canvas; "" is the canvas
  const char* name;
  Vec2 position;  // of the window, for dialogs
  Vec2 size;
  PanelKind kind;
  bool active;
  // Use "" for no text, never null: buildPanel tests the first character of the string.
  const char* title;         // dialogs: at the top of the window; notices, signs: the message
  const char* message = "";  // dialogs: under the title
  Color titleColor = kWhite;
};

using ui::kDialogLarge;
using ui::kDialogSmall;
using ui::kScreen;
// Notices made by notice() share this size and one place, so if two are shown together the one in
// the later row covers the other.
constexpr Vec2 kNoticeSize{720, 120};
constexpr Vec2 kNoticeAt{0, 200};

// The words go in the title field, which buildPanel uses as a notice's message; the message field
// stays empty. Notices start hidden.
constexpr PanelRow notice(const char* name, const char* message, Color color = kWhite) {
  return {"", name, kNoticeAt, kNoticeSize, PanelKind::Notice, false, message, "", color};
}
// Puts the window at the middle of the screen and starts hidden. A dialog somewhere else needs a
// row written out in full.
constexpr PanelRow dialog(const char* name, Vec2 size, const char* title, const char* message,
                          Color titleColor = kWhite) {
  return {"", name, {0, 0}, size, PanelKind::Dialog, false, title, message, titleColor};
}

// In drawing order: later rows are drawn over earlier ones.
const PanelRow kPanels[] = {
    // The level's figures (stunt levels hide them), the touch controls, the buttons.
    {"", "HUD", {0, 0}, kScreen, PanelKind::Group, true, "", ""},
    {"HUD", "Timer", {0, 475}, {320, 90}, PanelKind::Chip, true, "", ""},
    {"HUD", "Coins", {-770, 475}, {320, 90}, PanelKind::Chip, true, "", ""},
    {"HUD", "LevelNo", {-770, 385}, {320, 64}, PanelKind::Chip, true, "", ""},
    // The way to the goal beside the timer, the speed between the steering and the pedals.
    {"HUD", "Guide", {-385, 475}, {420, 70}, PanelKind::Chip, true, "", ""},
    {"HUD", "Distance", {-385, 392}, {160, 56}, PanelKind::Chip, true, "", ""},
    {"HUD", "Speed", {0, -380}, {260, 90}, PanelKind::Chip, true, "", ""},
    {"", "Controls", {0, 0}, kScreen, PanelKind::Group, true, "", ""},
    {"", "Buttons", {0, 0}, kScreen, PanelKind::Group, true, "", ""},
    // Notices over the road.
    {"", "LandSlideWarning", {0, 370}, {560, 90}, PanelKind::Warning, false, "Landslide ahead!"},
    {"", "CameraView", {580, 300}, {384, 216}, PanelKind::Picture, false, "", ""},
    {"", "Objective", {0, 180}, {720, 260}, PanelKind::Notice, false, "", ""},
    notice("NoNetBox", "No video available. Please check your internet connection."),
    notice("RepositionedBox", "Your vehicle is back on the track."),
    notice("ObjectFallingWarning", "Careful! Your cargo is falling off!", kFailRed),
    notice("UnlimitedTimeBox", "Unlimited time unlocked!", kGoldText),
    notice("DoubleTimeBox", "Your time has been doubled!", kGoldText),
    notice("FuelWarning", "Low fuel! Refill soon.", kFailRed),
    // Panels over the HUD.
    dialog("TutorialPanel", {1200, 720}, "HOW TO DRIVE", ""),
    dialog("PauseMenu", {760, 820}, "PAUSED", ""),
    dialog("LevelComplete", kDialogLarge, "LEVEL COMPLETE", "", kGoldText),
    {"LevelComplete", "AllButton", {0, -300}, {1040, 130}, PanelKind::Group, false, "", ""},
    dialog("FinalComplete", kDialogLarge, "MODE COMPLETE",
           "You have finished every level of this mode!", kGoldText),
    {"FinalComplete", "AllButton", {0, -310}, {1040, 130}, PanelKind::Group, false, "", ""},
    dialog("LevelFailed", kDialogSmall, "LEVEL FAILED", "Don't give up. Try again!", kFailRed),
    dialog("GetMoreChance", kDialogSmall, "ONE MORE CHANCE",
           "Watch a short video to keep driving."),
    dialog("Revive", {900, 640}, "REVIVE?", "A short video lets you continue from here."),
    dialog("CountdownForRewardedInterAd", kDialogSmall, "DOUBLE YOUR COINS",
           "A short video starts in", kGoldText),
    dialog("RewardedInterSuccess", kDialogSmall, "REWARD EARNED!",
           "Your coins for this level are doubled.", kGoldText),
    // The open world's panels.
    dialog("FuelRefill", kDialogSmall, "FUEL STATION", "Fill up your tank here for coins."),
    dialog("FuelRefillByAd", kDialogSmall, "OUT OF FUEL",
           "Watch a short video for a full tank, or take a few litres to reach a station."),
    dialog("TestDriveByAd", kDialogSmall, "TEST DRIVE", "Watch a short video to try this vehicle."),
    dialog("NoCash", kDialogSmall, "NOT ENOUGH COINS", "Complete more levels to earn coins."),
    // Over everything while the level loads.
    {"", "LoadingScreen", {0, 0}, kScreen, PanelKind::Screen, true, "", ""},
};

// Texts are made after all panels and images, so the parent may be any of those, in any order. For
// figures that change during play, the text here is what stands until the first update.
struct TextRow {
  const char* parent;
  const char* name;
  const char* text;
  Vec2 position;
  Vec2 size;
  float fontSize;
  Color color = kWhite;
};

// Five lines in a box 300 high leave 60 units a line for a font of 38. A sixth line would leave
// 50, so look at the box in kTexts when adding one.
constexpr const char* kHowToDrive =
    "Hold GAS to speed up, BRAKE to slow down or reverse.\n"
    "Steer with LEFT and RIGHT.\n"
    "Pull the HANDBRAKE for tight turns.\n"
    "Stuck? Press RESET to get back on the track.\n"
    "Reach the finish before the time runs out!";

// Names have to be unique under one parent, not in the whole table: CoinsValue is in both
// completion panels, and addCounter finds the right one by searching from the panel.
const TextRow kTexts[] = {
    {"HUD/Timer", "TimerText", "00:00", {0, 0}, {300, 84}, 64},
    {"HUD/Coins", "CoinsText", "0", {40, 0}, {200, 84}, 56, kGoldText},
    {"HUD/LevelNo", "LevelText", "Level 1", {0, 0}, {300, 60}, 40},
    {"HUD/Distance", "DistanceText", "-- m", {0, 0}, {150, 52}, 34},
    {"HUD/Speed", "SpeedText", "-- km/h", {0, 0}, {240, 84}, 48},
    // Shown with the picture.
    {"CameraView", "Caption", "Speed camera", {0, -85}, {384, 40}, 28},
    {"TutorialPanel", "HowTo", kHowToDrive, {0, 10}, {1080, 300}, 38},
    {"Objective", "Title", "OBJECTIVE", {0, 100}, {680, 50}, 40, kGoldText},
    {"Objective", "ObjectiveText", "", {0, 8}, {680, 110}, 32},
    {"LevelComplete", "CoinsLabel", "Coins collected", {-200, 200}, {560, 80}, 44},
    {"LevelComplete", "CoinsValue", "0", {300, 200}, {320, 80}, 52, kGoldText},
    {"LevelComplete", "RewardLabel", "Level reward", {-200, 100}, {560, 80}, 44},
    {"LevelComplete", "RewardValue", "0", {300, 100}, {320, 80}, 52, kGoldText},
    {"LevelComplete", "BalanceLabel", "Balance", {-200, 0}, {560, 80}, 44},
    {"LevelComplete", "BalanceValue", "0", {300, 0}, {320, 80}, 52, kGoldText},
    {"FinalComplete", "CoinsLabel", "Coins collected", {-200, 120}, {560, 80}, 44},
    {"FinalComplete", "CoinsValue", "0", {300, 120}, {320, 80}, 52, kGoldText},
    {"FinalComplete", "RewardLabel", "Level reward", {-200, 30}, {560, 80}, 44},
    {"FinalComplete", "RewardValue", "0", {300, 30}, {320, 80}, 52, kGoldText},
    {"FinalComplete", "BalanceLabel", "Balance", {-200, -60}, {560, 80}, 44},
    {"FinalComplete", "BalanceValue", "0", {300, -60}, {320, 80}, 52, kGoldText},
    {"PauseMenu", "ControlsLabel", "Controls", {0, -220}, {600, 60}, 32},
    {"LevelFailed", "Reason", "", {0, 10}, {800, 70}, 44, kFailRed},
    {"Revive", "ReviveCountdown", "5", {0, -40}, {240, 160}, 120, kGoldText},
    {"CountdownForRewardedInterAd", "CountdownText", "3", {0, -50}, {240, 160}, 120, kGoldText},
    {"LoadingScreen", "Title", "OFF ROAD", {0, 120}, {1400, 200}, 140, kGoldText},
    {"LoadingScreen", "Loading", "Loading...", {0, -300}, {800, 80}, 44},
    {"LoadingScreen", "Tip", "Tip: pull the handbrake for tight turns.", {0, -400}, {1400, 60}, 32},
};

struct ImageRow {
  const char* parent;
  const char* name;
  Vec2 position;
  Vec2 size;
  Color color;
  bool active;
  // "" for none, not null. The font is 40 % of the image's height.
  const char* label;  // an optional "Label" Text child
};

// The marker's width of 36 is also used, halved, for the guide's travel in buildGameplayHud;
// change both together. The coin spans -142 to -78 in its chip, clear of the text beside it, which
// starts at -60.
const ImageRow kImages[] = {
    {"HUD/Coins", "CoinIcon", {-110, 0}, {64, 64}, kCoinGold, true, ""},
    {"HUD/Guide", "Marker", {0, 0}, {36, 48}, kCoinGold, true, ""},
};

using L = ButtonLook;
using T = HudTarget;

// clang-format off
const HudButton kButtons[] = {
    // The time offers beside the timer (shown by the game).
    {"HUD", "UnlimitedTime", "No Limit", {260, 475}, {160, 90}, L::Offer, T::Controller,
     "TimerPauseVideo", false},
    {"HUD", "DoubleTime", "2x Time", {440, 475}, {160, 90}, L::Offer, T::Controller,
     "DoubleTimeVideo", false},
    // The touch controls: steering bottom left, pedals bottom right, both
    // clear of the banner along the bottom edge.
    {"Controls", "SteerLeft", "Left", {-800, -320}, {220, 220}, L::Steer, T::None, ""},
    {"Controls", "SteerRight", "Right", {-550, -320}, {220, 220}, L::Steer, T::None, ""},
    {"Controls", "Handbrake", "Handbrake", {570, -140}, {200, 110}, L::Brake, T::None, ""},
    {"Controls", "Brake", "Brake", {570, -330}, {200, 230}, L::Brake, T::None, ""},
    {"Controls", "Gas", "Gas", {820, -320}, {200, 260}, L::Gas, T::None, ""},
    // The right side, top to bottom; nitrous and the radio come with the modes that have them.
    {"Buttons", "Pause", "II", {870, 480}, {110, 100}, L::Icon, T::Controller, "PauseGame"},
    {"Buttons", "Reset", "Reset", {870, 340}, {110, 110}, L::Hud, T::Controller, "ResetPosition"},
    {"Buttons", "Camera", "Camera", {870, 210}, {110, 110}, L::Hud, T::Controller,
     "ChangeCameraByAD"},
    {"Buttons", "Radio", "Radio", {870, 80}, {110, 110}, L::Hud, T::Radio, "RadioButton", false},
    {"Buttons", "NOS", "NOS", {830, -65}, {170, 170}, L::Nitrous, T::None, "", false},
    // The open world's buttons on the left (shown by the game).
    {"Buttons", "Garage", "Garage", {-830, 250}, {220, 90}, L::Secondary, T::Controller,
     "GoToGarage", false},
    {"Buttons", "Repair", "Repair", {-830, 140}, {220, 90}, L::Secondary, T::None, "", false},
    // Panels.
    {"TutorialPanel", "GotIt", "Let's Drive!", {0, -250}, {420, 110}, L::Primary, T::Controller,
     "TutorialComplete"},
    {"PauseMenu", "Resume", "Resume", {0, 150}, {480, 110}, L::Primary, T::Controller,
     "ResumeGame"},
    {"PauseMenu", "Restart", "Restart", {0, 20}, {480, 110}, L::Secondary, T::Controller,
     "RetryLevel"},
    {"PauseMenu", "MainMenu", "Main Menu", {0, -110}, {480, 110}, L::Secondary, T::Controller,
     "MainMenu"},
    // The control layouts, each for a rewarded video.
    {"PauseMenu", "ControlsWheel", "Wheel", {-130, -310}, {220, 90}, L::Secondary, T::Controller,
     "ChangeControlRewardedVideo1"},
    {"PauseMenu", "ControlsArrows", "Arrows", {130, -310}, {220, 90}, L::Secondary, T::Controller,
     "ChangeControlRewardedVideo0"},
    {"LevelComplete", "DoubleCoins", "Double Coins (watch video)", {0, -140}, {600, 100},
     L::Offer, T::Counter, "DoubleReward", false},
    {"LevelComplete/AllButton", "MainMenu", "Main Menu", {-340, 0}, {300, 110}, L::Secondary,
     T::Controller, "MainMenu"},
    {"LevelComplete/AllButton", "Retry", "Retry", {0, 0}, {300, 110}, L::Secondary,
     T::Controller, "RetryLevel"},
    {"LevelComplete/AllButton", "Next", "Next", {340, 0}, {300, 110}, L::Primary,
     T::Controller, "NextLevel"},
    {"FinalComplete", "DoubleCoins", "Double Coins (watch video)", {0, -180}, {600, 100},
     L::Offer, T::Counter, "DoubleReward", false},
    {"FinalComplete/AllButton", "MainMenu", "Main Menu", {-180, 0}, {320, 110}, L::Primary,
     T::Controller, "MainMenu"},
    {"FinalComplete/AllButton", "Retry", "Retry", {180, 0}, {320, 110}, L::Secondary,
     T::Controller, "RetryLevel"},
    {"LevelFailed", "Retry", "Retry", {-200, -150}, {340, 110}, L::Primary, T::Controller,
     "RetryLevel"},
    {"LevelFailed", "MainMenu", "Main Menu", {200, -150}, {340, 110}, L::Secondary,
     T::Controller, "MainMenu"},
    {"GetMoreChance", "WatchVideo", "Watch Video", {0, -60}, {460, 110}, L::Offer,
     T::Controller, "OneMoreChance"},
    {"GetMoreChance", "NoThanks", "No Thanks", {0, -190}, {360, 100}, L::Secondary,
     T::Controller, "ReviveSkipReward"},
    {"Revive", "NoThanks", "No Thanks", {0, -200}, {360, 100}, L::Secondary, T::Controller,
     "ReviveSkipReward"},
    {"CountdownForRewardedInterAd", "Skip", "Skip", {0, -190}, {320, 100}, L::Secondary,
     T::Controller, "SkipDoubleReward"},
    {"RewardedInterSuccess", "Continue", "Continue", {0, -120}, {340, 110}, L::Primary,
     T::Controller, "ContinueRegular"},
    {"RewardedInterSuccess", "Close", "X", {395, 245}, {80, 80}, L::Danger, T::Controller,
     "CloseSuccessPanel"},
    // The open world's fuel and test-drive panels.
    {"FuelRefill", "FillUp", "Fill Up", {-200, -150}, {340, 110}, L::Primary, T::Controller,
     "RefillFuelForCash"},
    {"FuelRefill", "NoThanks", "No Thanks", {200, -150}, {340, 110}, L::Secondary,
     T::Controller, "CloseFuelPanels"},
    {"FuelRefillByAd", "WatchVideo", "Full Tank (video)", {0, -60}, {520, 100}, L::Offer,
     T::Controller, "RefillFuelForAD"},
    {"FuelRefillByAd", "FewLitres", "A Few Litres", {-200, -190}, {340, 100}, L::Secondary,
     T::Controller, "GiveFreeFuelWithInter"},
    {"FuelRefillByAd", "BuyFuel", "Buy a Tank", {200, -190}, {340, 100}, L::Secondary,
     T::Controller, "RefillFuelForExtraCash"},
    {"TestDriveByAd", "Try", "Try It (video)", {-200, -150}, {340, 110}, L::Offer, T::Controller,
     "TestDriveADClicked"},
    {"TestDriveByAd", "NoThanks", "No Thanks", {200, -150}, {340, 110}, L::Secondary,
     T::Controller, "CloseTestDriveADPanel"},
};
// clang-format on

// The buttons that act while a finger is on them: each holds the engine key
// the driving controls read, and nitrous also tells the controller. Their
// Buttons have no click listeners, so the click a release may bring does nothing.
struct HoldRow {
  // Has to name a button from kButtons, since the hold behaviour is added to an object that
  // already exists. Rows used here have the target None there, so that one press doesn't also run
  // an operation as a click.
  const char* path;  // under the canvas
  const char* key;
  const char* press = "";    // controller operation on press; "" for none
  const char* release = "";  // controller operation on release
};

// Nitrous has an operation for each end of the press, because the controller has to learn when it
// stops as well as when it starts.
const HoldRow kHoldButtons[] = {
    {"Controls/SteerLeft", "SteerLeft"},
    {"Controls/SteerRight", "SteerRight"},
    {"Controls/Handbrake", "Handbrake"},
    {"Controls/Brake", "Brake"},
    {"Controls/Gas", "Gas"},
    {"Buttons/NOS", "NOS", "NOSDown", "NOSUp"},
};

// The buttons a key also presses (the action the keyboard and gamepad
// bindings hold); pause is the cancel button, the panels' buttons are
// reached with the arrow keys and Enter.
struct KeyRow {
  // The object must be there already: the key behaviour is added to it after the buttons are
  // built.
  const char* path;  // under the canvas
  const char* key;
};

// Radio, Garage and Repair start inactive, so the path lookup has to find hidden objects too.
const KeyRow kKeyButtons[] = {
    {"Buttons/Reset", "Reset"},   {"Buttons/Camera", "Camera"}, {"Buttons/Radio", "Radio"},
    {"Buttons/Garage", "Garage"}, {"Buttons/Repair", "Repair"},
};

// Which HUD object fills which reference, by path under the canvas.
template <class Member>
struct Reference {
  // A pointer to a member of Game_Dialogues: which field to fill is checked by the compiler, while
  // the path beside it is checked when the HUD is built.
  Member member;
  const char* path;
};

// Takes panels and buttons alike, since a plain object reference is all these fields hold. A panel
// that the game is to show or hide needs its row here as well as in kPanels.
const Reference<engine::Ref<engine::GameObject> Game_Dialogues::*> kDialogObjects[] = {
    {&Game_Dialogues::hud, "HUD"},
    {&Game_Dialogues::TutorialPanel, "TutorialPanel"},
    {&Game_Dialogues::LevelComplete, "LevelComplete"},
    {&Game_Dialogues::FinalComplete, "FinalComplete"},
    {&Game_Dialogues::LevelFailed, "LevelFailed"},
    {&Game_Dialogues::GetMoreChance, "GetMoreChance"},
    {&Game_Dialogues::Revive, "Revive"},
    {&Game_Dialogues::Objective, "Objective"},
    {&Game_Dialogues::ObjectFallingWarning, "ObjectFallingWarning"},
    {&Game_Dialogues::fuelWarningPanel, "FuelWarning"},
    {&Game_Dialogues::fuelRefillPanel, "FuelRefill"},
    {&Game_Dialogues::fuelRefillByADPanel, "FuelRefillByAd"},
    {&Game_Dialogues::testDriveByADPanel, "TestDriveByAd"},
    {&Game_Dialogues::noCashPanel, "NoCash"},
    {&Game_Dialogues::RepositionedBox, "RepositionedBox"},
    {&Game_Dialogues::UnlimitedTimeBox, "UnlimitedTimeBox"},
    {&Game_Dialogues::doubleTimeBox, "DoubleTimeBox"},
    {&Game_Dialogues::NoNetBox, "NoNetBox"},
    {&Game_Dialogues::PauseMenu, "PauseMenu"},
    {&Game_Dialogues::LoadingScreen, "LoadingScreen"},
    {&Game_Dialogues::Timer, "HUD/Timer"},
    {&Game_Dialogues::unlimitedTimeBtn, "HUD/UnlimitedTime"},
    {&Game_Dialogues::doubleTimeBtn, "HUD/DoubleTime"},
    {&Game_Dialogues::LevelNo, "HUD/LevelNo"},
    {&Game_Dialogues::NosBtn, "Buttons/NOS"},
    {&Game_Dialogues::radioBtn, "Buttons/Radio"},
    {&Game_Dialogues::pauseBtn, "Buttons/Pause"},
    {&Game_Dialogues::restartBtnPausePanel, "PauseMenu/Restart"},
    {&Game_Dialogues::GarageButton, "Buttons/Garage"},
    {&Game_Dialogues::RepairButton, "Buttons/Repair"},
};
// The path has to lead to the text object itself, not to the plate around it: "HUD/Timer" has no
// Text component and would trip the assertion in componentAt.
const Reference<engine::Ref<engine::Text> Game_Dialogues::*> kDialogTexts[] = {
    {&Game_Dialogues::ReviveCountdown, "Revive/ReviveCountdown"},
    {&Game_Dialogues::Timer_txt, "HUD/Timer/TimerText"},
};
// These are the background images of buttons, added by buildButton. The video sprites are put on
// them at the end of buildGameplayHud.
const Reference<engine::Ref<engine::Image> Game_Dialogues::*> kDialogImages[] = {
    {&Game_Dialogues::cameraBtnImg, "Buttons/Camera"},
    {&Game_Dialogues::resetBtnImg, "Buttons/Reset"},
    {&Game_Dialogues::steeringBtnImg, "PauseMenu/ControlsWheel"},
    {&Game_Dialogues::leftRighBtnImg, "PauseMenu/ControlsArrows"},
};

// Sprites that mark a button as paid by a rewarded video.
constexpr const char* kCameraAdSprite = "ui/camera_video";
// Handed to the controller as a name and not put on the button here; the other three sprites are
// also set on their buttons at once.
constexpr const char* kResetAdSprite = "ui/reset_video";
constexpr const char* kSteeringAdSprite = "ui/steering_video";
constexpr const char* kLeftRightAdSprite = "ui/arrows_video";

// Coins for completing a level, before any doubling.
constexpr int kLevelCompleteReward = 500;
// Seconds of real time between the steps of the completion count-up.
constexpr float kCountRate = 0.05f;

// --- Building --------------------------------------------------------------------

engine::GameObject& at(engine::GameObject& canvas, std::string_view path) {
  // An empty path means the starting object itself, which is how rows with parent "" land on the
  // canvas. The start need not be the canvas: addCounter passes a panel and uses paths relative to
  // it.
  if (path.empty()) return canvas;
  engine::GameObject* object = canvas.findChild(path);
  // A misspelt path is a mistake in the tables, not something to recover from in play, so it stops
  // here and not later at an empty reference.
  OFFROAD_ASSERT(object, "gameplay HUD: no object at the path its tables name");
  return *object;
}

// Looks on the named object alone, not on its children or parents.
template <class T>
T& componentAt(engine::GameObject& canvas, std::string_view path) {
  T* component = at(canvas, path).getComponent<T>();
  OFFROAD_ASSERT(component, "gameplay HUD: an object its tables name lacks the component");
  return *component;
}

// raycastTarget decides whether the image catches presses: true for buttons, dimmers and windows,
// false for plates that must let a press through to the controls below.
engine::Image& addImage(engine::GameObject& object, Color color, bool raycastTarget) {
  auto& image = object.addComponent<engine::Image>();
  image.color = color;
  image.raycastTarget = raycastTarget;
  return image;
}

// Makes the object for one row and then whatever its kind needs on it. Texts and buttons from the
// other tables are added to it later as children.
void buildPanel(engine::GameObject& canvas, const PanelRow& row) {
  engine::GameObject& parent = at(canvas, row.parent);
  // For these kinds the panel itself covers the screen at the centre. A dialog's position and size
  // then apply to its window; a screen's are not used.
  const bool fullScreen = row.kind == PanelKind::Dialog || row.kind == PanelKind::Screen;
  engine::GameObject& panel = makePanel(parent, row.name, fullScreen ? Vec2{0, 0} : row.position,
                                        fullScreen ? kScreen : row.size, row.active);
  switch (row.kind) {
    case PanelKind::Group:
      break;
    case PanelKind::Chip:
      addImage(panel, kChip, false);
      break;
    case PanelKind::Notice:
      addImage(panel, kNotice, false);
      // The Objective notice has no message of its own, because its two texts come from kTexts.
      if (*row.title) {
        // Leaves a margin of 20 at each side and 10 above and below: a 720 by 120 notice has a
        // text box of 680 by 100.
        makeText(panel, "Message", row.title, {0, 0}, {row.size.x - 40, row.size.y - 20}, 40)
            .color = row.titleColor;
      }
      break;
    case PanelKind::Warning:
      addImage(panel, kWarning, false);
      // The font follows the sign's height: 90 * 0.4 = 36 for the landslide sign.
      makeText(panel, "Label", row.title, {0, 0}, row.size, row.size.y * 0.4f).color =
          labelColor(kWarning);
      break;
    case PanelKind::Picture: {
      // White: the camera's picture shows as it was taken.
      auto& picture = panel.addComponent<engine::RawImage>();
      picture.color = Color::white();
      picture.raycastTarget = false;
      break;
    }
    case PanelKind::Dialog: {
      // The dimmer catches presses over the whole screen, which is what keeps the HUD below from
      // being used while a dialog is open.
      addImage(panel, kDim, true);
      // The window is a backing plate and not the parent of the contents. Title, message, table
      // texts and buttons are its siblings, placed from the centre of the screen, so moving a
      // window in its row moves the title and message but not the table texts and buttons.
      engine::GameObject& window = makePanel(panel, "Window", row.position, row.size);
      addImage(window, kWindow, true);
      // Title and message hang from the window's top edge whatever its height. PauseMenu is 820
      // high, so the top is at 410 and the title at 320.
      const float top = row.position.y + row.size.y / 2;
      makeText(panel, "Title", row.title, {row.position.x, top - 90}, {row.size.x - 200, 110},
               ui::kTitleFont)
          .color = row.titleColor;
      // PauseMenu, TutorialPanel and LevelComplete have no message; skipping it avoids an empty
      // text object in them.
      if (*row.message) {
        makeText(panel, "Message", row.message, {row.position.x, top - 200},
                 {row.size.x - 120, 100}, ui::kBodyFont);
      }
      break;
    }
    case PanelKind::Screen:
      // Catches presses as well as covering the view, so nothing below can be used while it is up.
      addImage(panel, kLoading, true);
      break;
  }
}

// Images never catch presses, so one that lies over a button does not get in its way.
void buildImage(engine::GameObject& canvas, const ImageRow& row) {
  engine::GameObject& object =
      makePanel(at(canvas, row.parent), row.name, row.position, row.size, row.active);
  addImage(object, row.color, false);
  if (*row.label) {
    makeText(object, "Label", row.label, {0, 0}, row.size, row.size.y * 0.4f).color =
        labelColor(row.color);
  }
}

// The stunt levels' radio, playing through its own button's audio source.
effects::LightningEffect& addRadio(engine::GameObject& button) {
  // Despite its name, this component is the radio: it holds the songs, and the button calls its
  // RadioButton operation.
  auto& radio = button.addComponent<effects::LightningEffect>();
  radio.aud = &button.addComponent<engine::AudioSource>();
  // Clip names count from 1 and the arrays from 0: songs[0] gets "radio_track_1" with the length
  // kTrackLengths[0]. The two arrays therefore have to be in the same order, with a length for
  // every song.
  for (std::size_t i = 0; i < radio.songs.size(); ++i) {
    radio.songs[i] = std::make_shared<const engine::AudioClip>(engine::AudioClip{
        "radio_track_" + std::to_string(i + 1), effects::LightningEffect::kTrackLengths[i]});
  }
  return radio;
}

// Finds the component whose operation the button calls. The Radio case does more than look: it
// adds the radio to the button, so call this once for each button.
engine::Component* targetOf(const HudButton& row, engine::GameObject& object,
                            game::VKT_GameController& controller) {
  switch (row.target) {
    case HudTarget::Controller:
      return &controller;
    case HudTarget::Counter:
      // Searches upwards from the button. DoubleCoins finds the counter on its LevelComplete or
      // FinalComplete panel, so addCounter has to run before the buttons are built; otherwise this
      // gives null and the button stays unbound.
      return object.getComponentInParent<menus::MoneyCounterAdd>();
    case HudTarget::Radio:
      return &addRadio(object);
    case HudTarget::None:
      return nullptr;
  }
  return nullptr;
}

// Makes the plate, the label and the Button, then binds the click. The plate catches presses and
// the label takes its colour from it.
void buildButton(engine::GameObject& canvas, const HudButton& row,
                 game::VKT_GameController& controller) {
  engine::GameObject& object =
      makePanel(at(canvas, row.parent), row.name, row.position, row.size, row.active);
  addImage(object, buttonColor(row.look), true);
  makeText(object, "Label", row.label, {0, 0}, row.size, labelSize(row.look)).color =
      labelColor(buttonColor(row.look));
  auto& button = object.addComponent<engine::Button>();
  // Such a button is still a full object. The pedals, steering and nitrous get their behaviour
  // from addHoldButton afterwards.
  if (row.target == HudTarget::None) return;
  engine::Component* target = targetOf(row, object, controller);
  // The button stays on screen without an action, and the log gives its path and the operation it
  // was to call.
  if (!target) {
    engine::log::warning("gameplay HUD: " + object.path() + " has nothing to call '" +
                         row.operation + "' on; left unbound");
    return;
  }
  // The operation is kept by name together with its target, so the strings in kButtons have to
  // match names the target knows.
  button.onClick.addPersistentListener(engine::Ref<engine::Component>(target), row.operation);
}

// Adds the hold behaviour to a button that buildButton has already made.
void addHoldButton(engine::GameObject& canvas, const HoldRow& row,
                   game::VKT_GameController& controller) {
  auto& hold = at(canvas, row.path).addComponent<kits::TouchHoldButton>();
  hold.key = row.key;
  const engine::Ref<engine::Component> target(controller);
  // Steering, pedals and handbrake leave both names empty and act through their key alone, so no
  // listener with an empty name is added.
  if (*row.press) hold.onPress.addPersistentListener(target, row.press);
  if (*row.release) hold.onRelease.addPersistentListener(target, row.release);
}

// The completion count-up of a panel with the three figure texts.
void addCounter(engine::GameObject& canvas, const char* panelPath,
                const engine::AudioClipRef& tick) {
  engine::GameObject& panel = at(canvas, panelPath);
  auto& source = panel.addComponent<engine::AudioSource>();
  source.ignoreListenerPause = true;  // the panel counts over a paused game
  auto& counter = panel.addComponent<menus::MoneyCounterAdd>();
  // Real seconds between two steps of the count: 0.05 makes 20 steps a second.
  counter.rate = kCountRate;
  counter.coinsSource = &source;
  counter.coinsCountSound = tick;
  counter.levelCompleteReward = kLevelCompleteReward;
  // The order matters, as the counter gets its texts as a plain list: entry 0 is the coins
  // collected, 1 the level reward, 2 the balance.
  for (const char* figure : {"CoinsValue", "RewardValue", "BalanceValue"}) {
    counter.rewradMoneyText.emplace_back(&componentAt<engine::Text>(panel, figure));
  }
  // The row of buttons starts hidden in kPanels and is handed to the counter here. The
  // double-coins button can't be set yet, because it is built later.
  counter.AllButton = &at(panel, "AllButton");
}

}  // namespace

// A view of the constant table, valid for the whole run. The objective's OK button is made by hand
// in buildGameplayHud and is not in it.
std::span<const HudButton> gameplayHudButtons() { return kButtons; }

// The order of the steps is fixed by who looks up whom: parents before children, counters before
// buttons, and the controller's references after everything they point to.
void buildGameplayHud(engine::Scene& scene, game::VKT_GameController& controller) {
  engine::GameObject& canvas = makeCanvas(scene, "Canvas", kGameplayHudSortingOrder);
  for (const PanelRow& row : kPanels) buildPanel(canvas, row);
  for (const ImageRow& row : kImages) buildImage(canvas, row);
  for (const TextRow& row : kTexts) {
    makeText(at(canvas, row.parent), row.name, row.text, row.position, row.size, row.fontSize)
        .color = row.color;
  }

  // One clip shared by both counters; each plays it through its own audio source.
  const auto tick = std::make_shared<const engine::AudioClip>(engine::AudioClip{"coin_tick", 0.08});
  // Has to come before the loop over kButtons, where DoubleCoins looks for its counter.
  addCounter(canvas, "LevelComplete", tick);
  addCounter(canvas, "FinalComplete", tick);
  // The objective is typed out while the game waits (the gameplay scene adds
  // the typing); OK puts it away, or it leaves by itself.
  engine::GameObject& objective = at(canvas, "Objective");
  auto& timeout = objective.addComponent<NoticeTimeout>();
  // Made apart from kButtons because it calls the timeout, which none of the HudTarget values
  // stands for. It is switched off at once and has to be shown by whoever opens the objective.
  makeButton(objective, "OK", "OK", {0, -85}, {200, 64}, timeout, "Hide")
      .gameObject()
      .setActive(false);
  engine::GameObject& controls = at(canvas, "Controls");
  controls.addComponent<kits::PlayerVehicleControls>();
  // Hold behaviour, shortcut keys, focus and the back key below all work on the buttons made here.
  for (const HudButton& row : kButtons) buildButton(canvas, row, controller);
  for (const HoldRow& row : kHoldButtons) addHoldButton(canvas, row, controller);
  auto& guide = at(canvas, "HUD").addComponent<game::DrivingGuide>();
  guide.speedText = &componentAt<engine::Text>(canvas, "HUD/Speed/SpeedText");
  guide.distanceText = &componentAt<engine::Text>(canvas, "HUD/Distance/DistanceText");
  guide.marker = &componentAt<engine::RectTransform>(canvas, "HUD/Guide/Marker");
  // 420 / 2 - 36 / 2 = 192. With its centre at 192 the marker's edge is at 210, just on the end of
  // the strip. Both widths come from the tables above, so this has to follow when they change.
  guide.stripHalfWidth = 210 - 18;  // the strip's half width less half the marker's
  for (const KeyRow& row : kKeyButtons) {
    at(canvas, row.path).addComponent<kits::KeyPressButton>().key = row.key;
  }
  for (const char* panel : {"LevelComplete", "FinalComplete"}) {
    // Set here and not in addCounter, because the button did not exist when that ran.
    componentAt<menus::MoneyCounterAdd>(canvas, panel).doublecoinbtn =
        &at(canvas, std::string(panel) + "/DoubleCoins");
    // The game is paused under these panels, so their buttons rise in real time.
    auto& rise = at(canvas, std::string(panel) + "/AllButton").addComponent<effects::UiAnmations>();
    rise.AnimationName = effects::AnimName::UpSlidAndFadeBottomBar;
    // Counted in real seconds because of the setting below; in game time the rise would stand
    // still while the game is paused.
    rise.AnimDuration = 0.45f;
    rise.time = effects::TweenTime::Real;
  }

  // The controls held while driving never take the pad's or the arrow keys'
  // focus: those steer then.
  for (const char* root : {"HUD", "Controls", "Buttons"}) {
    // The argument true takes in hidden objects as well. Nitrous, radio, garage, repair and the
    // two time offers start inactive and would otherwise keep the focus when they are shown later.
    for (engine::Button* button : at(canvas, root).getComponentsInChildren<engine::Button>(true)) {
      button->navigable = false;
    }
  }

  // What the back key presses: pause while driving, resume while paused.
  for (const char* path : {"Buttons/Pause", "PauseMenu/Resume", "RewardedInterSuccess/Close"}) {
    componentAt<engine::Button>(canvas, path).cancel = true;
  }

  // The timer pulses through its last seconds.
  at(canvas, "HUD/Timer/TimerText").addComponent<effects::TextPulse>();

  // On an object of its own under Buttons and not on the NOS button, which starts hidden.
  engine::GameObject& nos = at(canvas, "Buttons").createChild("NosSfx");
  auto& nosSound = nos.addComponent<engine::AudioSource>();
  nosSound.clip = std::make_shared<const engine::AudioClip>(engine::AudioClip{"nitrous", 1.5});

  // From here on, references are filled and little is built. Everything the paths name has to
  // exist by now.
  Game_Dialogues& dialogs = controller.Game_Elements;
  // Each pair holds the field to fill and the path of its object. A wrong path trips the assertion
  // in at() and does not leave the field empty unnoticed.
  for (const auto& [member, path] : kDialogObjects) dialogs.*member = &at(canvas, path);
  for (const auto& [member, path] : kDialogTexts) {
    dialogs.*member = &componentAt<engine::Text>(canvas, path);
  }
  // Has to run before the sprites are set below, which go through three of these references.
  for (const auto& [member, path] : kDialogImages) {
    dialogs.*member = &componentAt<engine::Image>(canvas, path);
  }
  // The component, not the object: the camera's picture is put into this RawImage.
  dialogs.CameraImage = &componentAt<engine::RawImage>(canvas, "CameraView");
  // Names only, for the controller to use later; the sprites the buttons start with are set
  // separately below.
  dialogs.cameraAd = kCameraAdSprite;
  dialogs.resetAd = kResetAdSprite;
  dialogs.steeringAd = kSteeringAdSprite;
  dialogs.leftRighAd = kLeftRightAdSprite;
  // The camera and the control layouts always cost a rewarded video.
  dialogs.cameraBtnImg->sprite = kCameraAdSprite;
  dialogs.steeringBtnImg->sprite = kSteeringAdSprite;
  dialogs.leftRighBtnImg->sprite = kLeftRightAdSprite;

  controller.Controlls = &controls;
  controller.CoinsCollect = &componentAt<engine::Text>(canvas, "HUD/Coins/CoinsText");
  controller.LevelNo = &componentAt<engine::Text>(canvas, "HUD/LevelNo/LevelText");
  // The sign's amber plate. Its label is a child object, so it goes along when the object is shown
  // or hidden.
  controller.LandSlidingImage = &componentAt<engine::Image>(canvas, "LandSlideWarning");
  controller.CountdownForRewardedInterAd = &at(canvas, "CountdownForRewardedInterAd");
  controller.CountdownText =
      &componentAt<engine::Text>(canvas, "CountdownForRewardedInterAd/CountdownText");
  controller.rewardedInterSuccessPopUp = &at(canvas, "RewardedInterSuccess");
  controller.NosSfx = &nosSound;
  // Starts empty, so the panel gives a reason only after the controller has written one.
  controller.FailReasonText = &componentAt<engine::Text>(canvas, "LevelFailed/Reason");

  // The rating prompt: it only ever opens in the open world.
  RateUsPanelOptions rate;
  // Read once, while the HUD is built, so the mode has to be set before this scene is built; a
  // later change has no effect on this panel.
  rate.isOpenWorld = game::GameManager::Instance().currentmode == game::CurrentMode::OpenWorld;
  buildRateUsPanel(canvas, rate);
}

}  // namespace content
