#pragma once
// The vehicle-selection scene ("PlayerSelection"): a showroom with a
// turntable that carries the twelve menu models, a camera the player turns by
// dragging, and the interface of menus::VKT_PlayerSelection, laid out for a
// phone held in landscape (1920x1080 reference screen).
//
//   PlayerSelection            the controller (VKT_PlayerSelection)
//   Showroom/Floor, Showroom/BG1 (back walls), Showroom/Turntable/Vehicles/<name>
//   Showroom/CloudParticle, Showroom/UnlockParticle   burst effects
//   MainCamera                 Camera + ShowroomCamera (rccCam); DirectionalLight
//   Canvas/DragArea            ShowroomDrag (rccuiMobDrag), under every control
//   Canvas/TopBar              title, coin balance, WatchVideoBtn (coins for a video)
//   Canvas/PlayerUI            BackBtn, VehicleName, Stats (three bars), PreviousBtn,
//                              NextBtn, LockIcon, PaintBtn, BuyBtn (Price), TryBtn, PlayBtn
//   Canvas/BGStats             the hint shown while dragging
//   Canvas/Pickers/ColorPicker<i>  each vehicle's picker with ConfirmBtn, ResetBtn, CloseBtn
//   Canvas/BuyPanel, NoEnougPanel, NoNetPanel, CongratulationPanel   windows, hidden
//   Canvas/LoadingScreen       hidden, with its FillBar
// The scene also carries the idle-ad overlay, the no-internet panel and the
// update notice every menu has.

#include <filesystem>
#include <string>
#include <vector>

#include "content/menus/showroom_data.h"
#include "engine/component.h"
#include "engine/scene.h"
#include "kits/vehicle/vehicle_templates.h"

namespace content {

struct PlayerSelectionContent {
  std::vector<kits::VehicleDefinition> vehicles;  // twelve, by vehicle index
  std::vector<ShowroomEntry> showroom;            // twelve, by vehicle index
  std::string storeLinkPrefix;                    // for the update notice

  // Reads assets/vehicles/vehicles.json and assets/menus/showroom.json.
  static PlayerSelectionContent load(const std::filesystem::path& assets,
                                     std::string storeLinkPrefix = {});
};

// A short burst around the turntable: each time its object is shown it grows
// from a small scale to its full one over `seconds` of real time, then hides
// itself. Showing it again restarts it.
class ShowroomBurst : public engine::Behaviour<ShowroomBurst> {
 public:
  float seconds = 0.6f;

  void onEnable() override;
};

// Turns its object slowly round the vertical axis (real time).
class Turntable : public engine::Behaviour<Turntable> {
 public:
  float degreesPerSecond = 6;

  void update() override;
};

// Builds the scene. Vehicles or showroom entries missing from `content` take
// the built-in ones.
void buildPlayerSelectionScene(engine::Scene& scene, const PlayerSelectionContent& content);

}  // namespace content
