/*
 * Assembles the vehicle showroom: a 3D turntable with its vehicles, and the interface for
 * browsing, buying, painting and playing them. One VKT_PlayerSelection sits at the centre: the
 * builders store the objects they make in its fields, and most buttons call its operations by
 * name. The scene builder fixes the order, because later steps read what earlier ones stored: the
 * showroom fills Players and the camera, which the paint pickers and the drag area then use. Two
 * small behaviours, the turning table and the self-hiding burst, run on real time rather than game
 * time.
 */
#include "content/menus/player_selection_scene.h"

#include <cstddef>
#include <string>
#include <utility>

#include "config/update_notification.h"
#include "content/ad_objects.h"
#include "content/menus/showroom_vehicle.h"
#include "content/ui_builder.h"
#include "content/ui_palette.h"
#include "effects/tween.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "kits/color_picker/flexible_color_picker.h"
#include "menus/paint_table.h"
#include "menus/vkt_player_selection.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveShape;
using engine::Vec2;
using engine::Vec3;

// Sets how many entries Players gets and how many pickers are built. Both loops also index
// menus::kPaintTable with it, so raising it needs a paint entry for each added vehicle.
constexpr int kVehicles = 12;
// Over the gameplay scene's interface when the showroom is the garage.
constexpr int kSortingOrder = 200;

// --- Looks ----------------------------------------------------------------------

// The shared looks (content/ui_palette.h), and this screen's own.
using ui::kBar;
using ui::kClear;
using ui::kDanger;
using ui::kDarkText;
using ui::kDim;
using ui::kGold;
using ui::kMuted;
using ui::kOffer;
using ui::kPrimary;
using ui::kSecondary;
using ui::kWindow;
// Partly transparent, so the showroom still shows through the stats card.
constexpr Color kCard{0.05f, 0.07f, 0.10f, 0.78f};
constexpr Color kWell{0.16f, 0.18f, 0.22f, 1};

// The image takes presses unless the caller clears raycastTarget. Decorations laid over a button
// or the drag area clear it, otherwise they would swallow presses meant for what is beneath them.
engine::Image& addImage(GameObject& object, Color color) {
  auto& image = object.addComponent<engine::Image>();
  image.color = color;
  return image;
}

engine::Text& label(GameObject& parent, std::string name, std::string text, Vec2 position,
                    Vec2 size, float fontSize, Color color = Color::white()) {
  engine::Text& t = makeText(parent, std::move(name), std::move(text), position, size, fontSize);
  t.color = color;
  return t;
}

// A button in one of the looks above, with a label that reads on it.
engine::Button& button(GameObject& parent, std::string name, std::string text, Vec2 position,
                       Vec2 size, engine::Component& target, std::string operation, Color color,
                       float fontSize = 44) {
  // The operation is passed as text, so renaming one on the target means changing the string here
  // too; the compiler won't catch a mismatch.
  engine::Button& b = makeButton(parent, std::move(name), std::move(text), position, size, target,
                                 std::move(operation));
  b.gameObject().getComponent<engine::Image>()->color = color;
  // The caption is found by the child name "Label", which makeButton gives it.
  if (auto* text = b.gameObject().findChild("Label")->getComponent<engine::Text>()) {
    // Weighted brightness of the button's colour, ignoring alpha. The arrow buttons' {0.06, 0.08,
    // 0.1} gives 0.018 + 0.047 + 0.011 = 0.076, well under 0.55, so their text is white; a bright
    // button gets dark text instead.
    const float luminance = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    text->color = luminance > 0.55f ? kDarkText : Color::white();
    text->fontSize = fontSize;
  }
  return b;
}

// A hidden full-screen window: a dimmer, a centred card with a title and a
// message, and a close button (PanelSwitch). Returns the window's object.
GameObject& window(GameObject& canvas, std::string name, std::string title, std::string message,
                   Vec2 size = {980, 560}) {
  // Callers look up "Window" under this panel and "CloseBtn" under the card to rearrange the
  // buttons, so those two names must stay as they are.
  GameObject& panel = makePanel(canvas, std::move(name), {0, 0}, engine::kReferenceScreenSize);
  addImage(panel, kDim);  // presses on the dimmer stop here
  GameObject& card = makePanel(panel, "Window", {0, 0}, size);
  addImage(card, kWindow);
  // Centred half its own height below the card's top edge. For the default height of 560 that is
  // 280 - 55 = 225, so the strip covers 170 to 280 and ends flush with the card.
  GameObject& header = makePanel(card, "Header", {0, size.y * 0.5f - 55}, {size.x, 110});
  addImage(header, kSecondary).raycastTarget = false;
  label(header, "Title", std::move(title), {0, 0}, {size.x - 40, 100}, 56);
  label(card, "Message", std::move(message), {0, 40}, {size.x - 80, 160}, 38, kMuted);
  // The switch sits on the panel itself, not on the card, because the buy button fetches it from
  // the object this function returns.
  auto& closer = panel.addComponent<menus::PanelSwitch>();
  // At the default height this lands at -280 + 90 = -190, the row that the two-button windows
  // reuse when they move it sideways.
  button(card, "CloseBtn", "CLOSE", {0, -size.y * 0.5f + 90}, {340, 110}, closer, "Close",
         kSecondary)
      .cancel = true;
  panel.setActive(false);
  return panel;
}

// A stat row: a caption, a dark well and the filled bar in it.
engine::Image& statRow(GameObject& stats, std::string name, std::string caption, float y,
                       Color color) {
  GameObject& row = makePanel(stats, std::move(name), {0, y}, {400, 90});
  label(row, "Caption", std::move(caption), {0, 22}, {400, 40}, 30, kMuted);
  GameObject& well = makePanel(row, "Well", {0, -20}, {400, 26});
  addImage(well, kWell).raycastTarget = false;
  // Exactly as large as the well. The Filled type lets the bar be shortened through the image's
  // fill amount, without resizing the object.
  GameObject& bar = makePanel(well, "Fill", {0, 0}, {400, 26});
  engine::Image& fill = addImage(bar, color);
  fill.type = engine::ImageType::Filled;
  fill.raycastTarget = false;
  return fill;
}

// A ring of small pieces round the turntable that bursts outwards.
GameObject& burst(GameObject& parent, std::string name, Color color, int pieces, float radius) {
  // The pieces are children placed round the effect's own origin, so scaling the parent moves them
  // all outwards together. ShowroomBurst relies on this.
  GameObject& effect = parent.createChild(std::move(name));
  for (int i = 0; i < pieces; ++i) {
    // Spreads the pieces evenly over a full turn: 20 pieces stand 18 degrees apart, 14 about 25.7.
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(pieces);
    // Cycles through heights 0.4, 0.9 and 1.4, so neighbouring pieces don't form a flat ring.
    const float lift = 0.4f + 0.5f * static_cast<float>(i % 3);
    makeShape(effect, "Puff", PrimitiveShape::Sphere, {0.7f, 0.5f, 0.7f},
              {radius * std::cos(angle), lift, radius * std::sin(angle)}, color, true);
  }
  // Showing the object is all it takes to play the effect: the component starts on enable and
  // hides the object again at the end.
  effect.addComponent<ShowroomBurst>();
  effect.setActive(false);
  return effect;
}

// --- The 3D showroom ------------------------------------------------------------

GameObject& buildShowroom(engine::Scene& scene, menus::VKT_PlayerSelection& selection,
                          const PlayerSelectionContent& content) {
  engine::RenderSettings sky;
  sky.skyTop = {0.05f, 0.06f, 0.09f, 1};
  sky.skyHorizon = {0.16f, 0.18f, 0.24f, 1};
  sky.ambient = {0.42f, 0.44f, 0.50f, 1};
  sky.fog = true;
  sky.fogColor = {0.10f, 0.11f, 0.15f, 1};
  sky.fogStart = 30;
  sky.fogEnd = 120;
  // Replaces the engine's render settings as a whole, so whatever isn't set above goes back to its
  // default instead of keeping the previous scene's value.
  scene.engine().renderSettings() = sky;

  GameObject& showroom = scene.createObject("Showroom");
  makeShape(showroom, "Floor", PrimitiveShape::Box, {60, 0.2f, 60}, {0, -0.1f, 0},
            {0.14f, 0.15f, 0.18f, 1});
  GameObject& walls = showroom.createChild("BG1");
  makeShape(walls, "BackWall", PrimitiveShape::Box, {40, 12, 0.4f}, {0, 6, 14},
            {0.20f, 0.22f, 0.28f, 1});
  makeShape(walls, "LeftWall", PrimitiveShape::Box, {0.4f, 12, 30}, {-16, 6, 0},
            {0.18f, 0.20f, 0.25f, 1});
  makeShape(walls, "RightWall", PrimitiveShape::Box, {0.4f, 12, 30}, {16, 6, 0},
            {0.18f, 0.20f, 0.25f, 1});
  for (int i = 0; i < 5; ++i) {
    makeShape(walls, "LightStrip", PrimitiveShape::Box, {5, 0.15f, 0.1f},
              {-12.0f + 6.0f * static_cast<float>(i), 7.5f, 13.7f}, {0.95f, 0.75f, 0.3f, 1}, true);
  }
  // The selection holds the walls as one object, so the wall panels and light strips can be shown
  // or hidden together; the floor is outside it.
  selection.BG1 = &walls;

  GameObject& turntable = showroom.createChild("Turntable");
  makeShape(turntable, "Plate", PrimitiveShape::Cylinder, {8, 0.25f, 8}, {0, 0.125f, 0},
            {0.30f, 0.32f, 0.36f, 1});
  makeShape(turntable, "Rim", PrimitiveShape::Cylinder, {8.4f, 0.12f, 8.4f}, {0, 0.06f, 0},
            {0.95f, 0.65f, 0.15f, 1}, true);
  turntable.addComponent<Turntable>();
  // A child of the turntable, so the vehicles turn with it. The 0.25 lift matches the plate's
  // thickness and puts their origin on its top face.
  GameObject& vehicles = turntable.createChild("Vehicles");
  vehicles.transform().setLocalPosition({0, 0.25f, 0});

  for (int i = 0; i < kVehicles; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    // Each list falls back on its own, entry by entry. With 8 loaded definitions, vehicles 0 to 7
    // use them and 8 to 11 are built in; entries past the twelfth are ignored.
    const kits::VehicleDefinition definition =
        at < content.vehicles.size() ? content.vehicles[at] : kits::builtInVehicle(i);
    const ShowroomEntry entry =
        at < content.showroom.size() ? content.showroom[at] : builtInShowroomEntry(i);
    // Every model is built up front and only the first is left active, so changing vehicle is a
    // matter of switching objects on and off.
    GameObject& model = buildShowroomVehicle(vehicles, definition.name, definition, i);
    model.setActive(i == 0);
    menus::PlayerAttributes player;
    player.Name = definition.name;
    player.PlayerObject = &model;
    player.Speed = entry.Speed;
    player.Handling = entry.Handling;
    player.Acceleration = entry.Acceleration;
    player.Locked = entry.Locked;
    player.cashPrice = entry.cashPrice;
    player.LevelRequired = entry.LevelRequired;
    player.Defcolor = definition.bodyColor;
    // The paintable material is one of the model's slots, chosen by the paint table, so a model's
    // slot order has to agree with its table entry. Without a BodyRenderer, bodyMat keeps its
    // default.
    if (auto* renderer = model.getComponent<menus::BodyRenderer>()) {
      player.bodyMat = renderer->slots[static_cast<std::size_t>(menus::kPaintTable[at].bodySlot)];
    }
    // Position in Players is the vehicle's number: the pickers are attached by the same index, so
    // nothing may be skipped or reordered in this loop.
    selection.Players.push_back(std::move(player));
  }

  selection.Selection_UI.CloudParticle =
      &burst(showroom, "CloudParticle", {0.85f, 0.88f, 0.92f, 1}, 14, 4.6f);
  selection.Selection_UI.UnlockParticle = &burst(showroom, "UnlockParticle", kGold, 20, 3.8f);

  GameObject& sun = scene.createObject("DirectionalLight");
  sun.transform().setRotation(engine::Quat::euler(50, -30, 0));
  auto& light = sun.addComponent<engine::Light>();
  light.color = {1, 0.97f, 0.92f, 1};
  light.intensity = 1.15f;

  GameObject& eye = scene.createObject("MainCamera");
  auto& camera = eye.addComponent<engine::Camera>();
  camera.fieldOfView = menus::VKT_PlayerSelection::kIdleFov;
  camera.farClipPlane = 200;
  camera.depth = 10;  // over the gameplay camera when this is the garage
  auto& orbit = eye.addComponent<menus::ShowroomCamera>();
  orbit.pivot = &turntable;
  // The orbit gets the same idle field of view as the camera above, so the two start out in
  // agreement. Pivot and view are both set before snap() is called.
  orbit.TPSMinimumFOV = menus::VKT_PlayerSelection::kIdleFov;
  orbit.snap();
  selection.rccCam = &orbit;
  return turntable;
}

// --- The interface --------------------------------------------------------------

void buildTopBar(GameObject& canvas, menus::VKT_PlayerSelection& selection) {
  GameObject& bar = makePanel(canvas, "TopBar", {0, 490}, {1920, 100});
  addImage(bar, kBar);
  label(bar, "Title", "SELECT VEHICLE", {-560, 0}, {620, 90}, 52);
  GameObject& plate = makePanel(bar, "CoinsPlate", {760, 0}, {300, 72});
  addImage(plate, {0, 0, 0, 0.55f}).raycastTarget = false;
  GameObject& coin = makePanel(plate, "CoinIcon", {-112, 0}, {48, 48});
  addImage(coin, kGold).raycastTarget = false;
  // coins is a list of labels; this scene adds the one in the top bar.
  selection.Selection_UI.coins.emplace_back(
      &label(plate, "Coins", "0", {28, 0}, {220, 72}, 44, kGold));
  // The amount is plain text here and in the two messages in buildPanels. Nothing computes it, so
  // all three must be edited along with the reward.
  engine::Button& video = button(bar, "WatchVideoBtn", "+1000 (video)", {460, 0}, {280, 72},
                                 selection, "ShowRewardedVideo", kOffer, 32);
  selection.WatchVideobtn = &video;
}

// buyPanel must already carry a PanelSwitch, since the buy button is wired to it directly. That is
// why the purchase window is built first.
void buildPlayerUi(GameObject& canvas, menus::VKT_PlayerSelection& selection,
                   GameObject& buyPanel) {
  menus::Selection_Elements& ui = selection.Selection_UI;
  // Covers the whole screen but has no image, so presses between its controls fall through to the
  // drag area and turn the camera.
  GameObject& playerUi = makePanel(canvas, "PlayerUI", {0, 0}, engine::kReferenceScreenSize);
  ui.playerUI = &playerUi;

  button(playerUi, "BackBtn", "<", {-890, 490}, {110, 84}, selection, "BackBtn", kSecondary, 56)
      .cancel = true;
  ui.vehicleName = &label(playerUi, "VehicleName", "", {0, 370}, {900, 100}, 76);

  GameObject& stats = makePanel(playerUi, "Stats", {-700, 40}, {440, 360});
  addImage(stats, kCard).raycastTarget = false;
  label(stats, "Heading", "STATS", {0, 140}, {400, 60}, 38);
  ui.Speed_Bar = &statRow(stats, "Speed", "SPEED", 60, {0.25f, 0.75f, 0.95f, 1});
  ui.Handling_Bar = &statRow(stats, "Handling", "HANDLING", -40, {0.35f, 0.85f, 0.4f, 1});
  ui.Acceleration_Bar =
      &statRow(stats, "Acceleration", "ACCELERATION", -140, {0.98f, 0.6f, 0.15f, 1});

  button(playerUi, "PreviousBtn", "<", {-400, -10}, {120, 170}, selection, "Previous",
         {0.06f, 0.08f, 0.1f, 0.6f}, 80);
  button(playerUi, "NextBtn", ">", {400, -10}, {120, 170}, selection, "Next",
         {0.06f, 0.08f, 0.1f, 0.6f}, 80);

  GameObject& lock = makePanel(playerUi, "LockIcon", {0, 200}, {260, 90});
  addImage(lock, {0.05f, 0.05f, 0.06f, 0.8f}).raycastTarget = false;
  label(lock, "Label", "LOCKED", {0, 0}, {260, 90}, 44, kDanger);
  lock.setActive(false);
  ui.lockedIndicator = &lock;

  // The selection keeps the button's object, not the Button component, so that the whole control
  // can be hidden. The try and play buttons are stored the same way.
  ui.colorBtn = &button(playerUi, "PaintBtn", "PAINT", {-560, -370}, {300, 120}, selection,
                        "ChangeColor", kSecondary)
                     .gameObject();

  engine::Button& buy = button(playerUi, "BuyBtn", "BUY", {0, -370}, {460, 130},
                               *buyPanel.getComponent<menus::PanelSwitch>(), "Open", kOffer);
  GameObject& buyObject = buy.gameObject();
  // Moves the caption left to make room for the price. The plate at 80, 260 wide, covers -50 to
  // 210 inside a button that reaches from -230 to 230.
  buyObject.findChild("Label")->getComponent<engine::RectTransform>()->anchoredPosition = {-130, 0};
  GameObject& price = makePanel(buyObject, "Price", {80, 0}, {260, 96});
  addImage(price, {0, 0, 0, 0.25f}).raycastTarget = false;
  label(price, "Amount", "0", {20, 0}, {200, 96}, 48, kDarkText);
  GameObject& priceCoin = makePanel(price, "CoinIcon", {-100, 0}, {40, 40});
  addImage(priceCoin, kGold).raycastTarget = false;
  buyObject.setActive(false);
  ui.buyBtn = &buyObject;
  ui.buyCoinsBtn = &price;

  // Shares its corner with the play button: this one spans 430 to 850 across, play 510 to 890. It
  // starts hidden, and play, made later, would be drawn over it.
  ui.tryJeepBtn = &button(playerUi, "TryBtn", "TEST DRIVE (video)", {640, -370}, {420, 130},
                          selection, "ShowRewardedVideoToTryJeep", kSecondary, 38)
                       .gameObject();
  ui.tryJeepBtn->setActive(false);
  ui.PlayLevelsBtn = &button(playerUi, "PlayBtn", "PLAY", {700, -370}, {380, 140}, selection,
                             "PlayLevels", kPrimary, 60)
                          .gameObject();
}

// The purchase window the buy button opens; its confirm button buys.
GameObject& buildBuyPanel(GameObject& canvas, menus::VKT_PlayerSelection& selection) {
  GameObject& panel =
      window(canvas, "BuyPanel", "UNLOCK VEHICLE", "Buy this vehicle with your coins?");
  GameObject& card = *panel.findChild("Window");
  // Shifts the close button off centre so that two 340-wide buttons fit side by side: confirm
  // covers -370 to -30, close 30 to 370.
  card.findChild("CloseBtn")->getComponent<engine::RectTransform>()->anchoredPosition = {200, -190};
  // Calls the selection, not the panel's switch, so a press here doesn't close the window by
  // itself; the selection is given the panel below.
  button(card, "ConfirmBtn", "BUY", {-200, -190}, {340, 110}, selection,
         "BuyCurrentPlayerWithCashPrice", kOffer);
  selection.Selection_UI.BuyPanel = &panel;
  return panel;
}

// Builds one hidden picker per vehicle and hands it to the matching player. Players must already
// hold all of them, as it is indexed here without a size check.
void buildPickers(GameObject& canvas, menus::VKT_PlayerSelection& selection) {
  GameObject& pickers = makePanel(canvas, "Pickers", {0, 0}, engine::kReferenceScreenSize);
  for (int i = 0; i < kVehicles; ++i) {
    const menus::PaintEntry& entry = menus::kPaintTable[static_cast<std::size_t>(i)];
    kits::FlexibleColorPicker& picker =
        kits::buildColorPicker(pickers, "ColorPicker" + std::to_string(i), {560, 60}, {640, 460});
    GameObject& object = picker.gameObject();
    // Each picker saves under the name in its own paint table entry. Changing that name would
    // detach the picker from colours stored under the old one.
    object.addComponent<kits::FCP_Persistence>().saveName = entry.saveName;
    label(object, "Heading", "PAINT", {0, 280}, {640, 70}, 48);
    button(object, "ConfirmBtn", "APPLY (video)", {-165, -300}, {310, 110}, selection,
           "ConfirmColorBtn", kOffer, 36);
    button(object, "ResetBtn", "RESET", {165, -300}, {310, 110}, selection, "ResetColor",
           kSecondary, 40);
    // Esc (or the pad's Start) closes it as the X does.
    button(object, "CloseBtn", "X", {290, 280}, {70, 70}, selection, "NoVideDisableColorPallete",
           kDanger, 40)
        .cancel = true;
    object.setActive(false);
    selection.Players[static_cast<std::size_t>(i)].fcp = &picker;
  }
}

void buildPanels(GameObject& canvas, menus::VKT_PlayerSelection& selection) {
  menus::Selection_Elements& ui = selection.Selection_UI;
  GameObject& poor =
      window(canvas, "NoEnougPanel", "NOT ENOUGH COINS", "Watch a video to earn 1000 coins.");
  GameObject& poorCard = *poor.findChild("Window");
  poorCard.findChild("CloseBtn")->getComponent<engine::RectTransform>()->anchoredPosition = {200,
                                                                                             -190};
  button(poorCard, "WatchVideoBtn", "WATCH VIDEO", {-200, -190}, {340, 110}, selection,
         "ShowRewardedVideo", kOffer, 38);
  ui.NoEnougPanel = &poor;
  ui.NoNetPanel = &window(canvas, "NoNetPanel", "NO VIDEO AVAILABLE",
                          "Please check your connection and try again.");
  ui.CongratulationPanel =
      &window(canvas, "CongratulationPanel", "CONGRATULATIONS!", "You got 1000 coins.");

  // Its image is opaque and keeps taking presses, so nothing below can be used while it shows. It
  // is made after the other windows here so that it covers them.
  GameObject& loading = makePanel(canvas, "LoadingScreen", {0, 0}, engine::kReferenceScreenSize);
  addImage(loading, {0.03f, 0.04f, 0.05f, 1});
  label(loading, "Title", "LOADING...", {0, 0}, {900, 140}, 72);
  GameObject& well = makePanel(loading, "Bar", {0, -380}, {1200, 36});
  addImage(well, kWell).raycastTarget = false;
  GameObject& fillObject = makePanel(well, "FillBar", {0, 0}, {1200, 36});
  engine::Image& fill = addImage(fillObject, kGold);
  fill.type = engine::ImageType::Filled;
  // Starts empty; a Filled image shows only this fraction of its width, and the selection gets the
  // image as FillBar to move it.
  fill.fillAmount = 0;
  fill.raycastTarget = false;
  loading.setActive(false);
  ui.LoadingScreen = &loading;
  ui.FillBar = &fill;
}

void buildUpdateNotice(GameObject& canvas, const std::string& storeLinkPrefix) {
  GameObject& update = makePanel(canvas, "UpdatePanel", {0, 0}, {1000, 560}, false);
  addImage(update, kWindow);
  label(update, "Message", "A new version of the game is available.", {0, 120}, {900, 120}, 44);
  // Placed on the canvas rather than on the panel it controls, so hiding the panel doesn't disable
  // the component.
  auto& notice = canvas.addComponent<config::UpdateNotification>();
  notice.updatePanel = &update;
  notice.storeLinkPrefix = storeLinkPrefix;
  button(update, "UpdateNow", "Update", {-220, -160}, {360, 110}, notice, "UpdateNow", kPrimary);
  button(update, "Later", "Later", {220, -160}, {360, 110}, notice, "Close", kSecondary).cancel =
      true;
}

}  // namespace

// Either list may come back shorter than the number of vehicles; buildShowroom fills the gaps with
// built-in entries.
PlayerSelectionContent PlayerSelectionContent::load(const std::filesystem::path& assets,
                                                    std::string storeLinkPrefix) {
  PlayerSelectionContent content;
  content.vehicles = kits::loadVehicleDefinitions(assets / "vehicles" / "vehicles.json");
  content.showroom = loadShowroomData(assets / kShowroomFile);
  content.storeLinkPrefix = std::move(storeLinkPrefix);
  return content;
}

// Restarts from the small size on every activation, then grows to 1.3. A piece 4.6 from the centre
// travels from 1.84 out to 5.98.
void ShowroomBurst::onEnable() {
  GameObject& object = gameObject();
  object.transform().setLocalScale(Vec3::one() * 0.4f);
  effects::TweenOptions options;
  // Real time lets the burst finish, and hide itself, even while game time is stopped.
  options.time = effects::TweenTime::Real;
  // Holds a Ref instead of a raw pointer because the object may be destroyed before the tween
  // ends; get() then gives null and nothing is done. Deactivating it is what allows the next
  // activation to replay the effect.
  options.onComplete = [self = engine::Ref<GameObject>(&object)] {
    if (GameObject* target = self.get()) target->setActive(false);
  };
  effects::scaleTo(object, Vec3::one() * 1.3f, seconds, std::move(options));
}

void Turntable::update() {
  // Scaled by the frame's length, so the speed doesn't depend on the frame rate: 20 degrees a
  // second over a 0.05 second frame is a 1 degree step. Unscaled time keeps the table turning
  // while the game is paused.
  const float step = degreesPerSecond * static_cast<float>(engine().clock().unscaledDeltaTime());
  transform().rotate({0, step, 0});
}

// Creation order on the canvas is also drawing order, later children on top, so moving a call here
// can change what covers what as well as break a dependency.
void buildPlayerSelectionScene(engine::Scene& scene, const PlayerSelectionContent& content) {
  GameObject& controllerObject = scene.createObject("PlayerSelection");
  auto& selection = controllerObject.addComponent<menus::VKT_PlayerSelection>();
  selection.PreviousScene = game::Scenes::MainMenu;
  selection.NextScene = game::Scenes::LevelSelection;
  selection.LoadingSequence = false;

  buildShowroom(scene, selection, content);

  GameObject& canvas = makeCanvas(scene, "Canvas", kSortingOrder);
  // Made first so that it lies beneath every other control and receives only the presses they
  // leave.
  GameObject& dragArea = makePanel(canvas, "DragArea", {0, 0}, engine::kReferenceScreenSize);
  addImage(dragArea, kClear);  // invisible, but it takes the presses nothing else takes
  auto& drag = dragArea.addComponent<menus::ShowroomDrag>();
  // rccCam is set by buildShowroom, which therefore has to run before this.
  drag.orbit = selection.rccCam;
  selection.rccuiMobDrag = &drag;

  buildTopBar(canvas, selection);
  // Needed by buildPlayerUi, so it is created early and would be covered by the controls; its
  // sibling index is corrected once the pickers exist.
  GameObject& buyPanel = buildBuyPanel(canvas, selection);
  buildPlayerUi(canvas, selection, buyPanel);
  GameObject& hint = makePanel(canvas, "BGStats", {0, -370}, {640, 80}, false);
  addImage(hint, kBar).raycastTarget = false;
  label(hint, "Label", "Drag to look around", {0, 0}, {620, 80}, 38, kMuted);
  selection.BGStats = &hint;
  buildPickers(canvas, selection);
  // The purchase window goes over the showroom controls (drawn after them).
  buyPanel.setSiblingIndex(canvas.findChild("Pickers")->siblingIndex());
  buildPanels(canvas, selection);
  buildInteractiveAdOverlay(canvas);
  buildNoInternetPanel(canvas);
  buildUpdateNotice(canvas, content.storeLinkPrefix);
}

}  // namespace content
