/*
 * Builds the main menu: a 3D showroom with the vehicles, the menu buttons and the panels that open
 * over them, plus the achievement rows with their file loader. buildMainMenuScene creates the menu
 * and ad components first, because the later builders connect buttons to them and fill their
 * lists. Many buttons are wired in two steps: an ad or menu operation when the button is made,
 * then the panel's opening call once that panel exists. Lists for vehicles and achievements run in
 * parallel, so one index must mean the same item in each. Achievement data falls back to built-in
 * rows one by one, so a bad file never leaves a row empty.
 */
#include "content/menus/main_menu_scene.h"

#include <nlohmann/json.hpp>

#include "ads/ad_screens.h"
#include "content/ad_objects.h"
#include "content/menus/menu_panels.h"
#include "content/menus/menu_style.h"
#include "content/menus/showroom_vehicle.h"
#include "content/ui_builder.h"
#include "engine/audio_listener.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_file.h"
#include "menus/coins_counter.h"
#include "menus/vkt_main_menu.h"
#include "state/current_mode.h"

namespace content {

// --- The achievement table ---

std::vector<AchievementRow> builtInAchievementRows() {
  // Each row is description, target, coins. Loading replaces rows by position and the panel falls
  // back to them by index, so this table must hold at least menus::Achievements::kRows rows in
  // display order.
  return {
      {"Finish your first off-road run", 1, 500},
      {"Conquer 3 levels in any mode", 3, 1000},
      {"Unlock the Trailblazer", 1, 1500},
      {"Conquer 6 levels in any mode", 6, 2000},
      {"Unlock the Mudhawk", 1, 2500},
      {"Conquer 12 levels in any mode", 12, 3000},
      {"Master all 24 levels", 24, 5000},
  };
}

namespace {

using Json = nlohmann::json;

// Reads one row; false (logged, naming the field) when a field is missing or bad.
bool readRow(const Json& item, const std::string& where, AchievementRow& row) {
  // Always returns false, so a check can log its reason and leave readRow in a single return
  // statement.
  auto refuse = [&](const std::string& field, const std::string& why) {
    engine::log::error(where + "." + field + " " + why + "; using the built-in row");
    return false;
  };
  // Handled apart from refuse because there is no field to name yet.
  if (!item.is_object()) {
    engine::log::error(where + " must be an object; using the built-in row");
    return false;
  }
  const auto description = item.find("description");
  // The type is tested before get, since asking the JSON library for a string from another type
  // throws. The order of these conditions therefore matters.
  if (description == item.end() || !description->is_string() ||
      description->get<std::string>().empty()) {
    return refuse("description", "must be a non-empty text");
  }
  const auto target = item.find("target");
  // The range is tested as long long, before narrowing to int, so 5000000000 is refused instead of
  // wrapping into a valid-looking number. A value written as 3.0 is refused too, since it is not
  // stored as an integer.
  if (target == item.end() || !target->is_number_integer() || target->get<long long>() < 1 ||
      target->get<long long>() > 1000) {
    return refuse("target", "must be a whole number from 1 to 1000");
  }
  const auto coins = item.find("coins");
  // Zero is allowed here, unlike for the target: a row may pay nothing, but it must ask for at
  // least one step.
  if (coins == item.end() || !coins->is_number_integer() || coins->get<long long>() < 0 ||
      coins->get<long long>() > 1000000) {
    return refuse("coins", "must be a whole number from 0 to 1000000");
  }
  // Written only after all three fields have passed, so a refused row leaves the caller's object
  // untouched. Both numbers fit an int because of the limits above.
  row = {description->get<std::string>(), target->get<int>(), coins->get<int>()};
  return true;
}

}  // namespace

std::vector<AchievementRow> loadAchievementRows(const std::filesystem::path& file) {
  // Starts from the full built-in table and overwrites what the file supplies, so every early
  // return below still gives a complete list.
  std::vector<AchievementRow> rows = builtInAchievementRows();
  const std::string name = file.string();
  const std::optional<Json> read =
      engine::readJsonObjectFile(file, "using the built-in achievements");
  if (!read) return rows;
  const Json& document = *read;
  const auto list = document.find("achievements");
  if (list == document.end() || !list->is_array()) {
    engine::log::error(name +
                       ": member 'achievements' must be a list of rows; using the built-in "
                       "achievements");
    return rows;
  }
  const std::size_t count = list->size();
  // A wrong count is reported but does not reject the file; the rows that match a position are
  // still used.
  if (count != rows.size()) {
    engine::log::error(
        name + ": 'achievements' has " + std::to_string(count) + " rows, not " +
        std::to_string(rows.size()) +
        (count < rows.size() ? "; the missing ones are built in" : "; the extra ones are ignored"));
  }
  // Stops at the shorter list. With 7 built-in rows, a file of 5 replaces indexes 0 to 4 and keeps
  // the last two, while a file of 9 has its last two entries ignored.
  for (std::size_t i = 0; i < rows.size() && i < count; ++i) {
    AchievementRow row;
    // On failure nothing is assigned, so one bad row costs only itself and its neighbours still
    // come from the file.
    if (readRow((*list)[i], name + ": achievements[" + std::to_string(i) + "]", row)) {
      rows[i] = std::move(row);
    }
  }
  return rows;
}

// --- PanelSwitch ---

// --- The scene ---

namespace {

using engine::Color;
using engine::GameObject;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

using namespace menu_style;

// A "Close" button at the bottom of `w`'s window that shuts the panel and,
// when `adCall` is given, asks for that placement's interstitial.
engine::Button& addClose(const Window& w, ads::AdsCalling& adsCalling, const char* adCall,
                         std::string label = "Close") {
  // Offsets are measured from the window's centre, so the lower edge is minus half the height. A
  // window 960 high has it at -480 and its button at -400.
  const float bottom = -w.window->getComponent<engine::RectTransform>()->size.y * 0.5f;
  engine::Button& close = button(*w.window, "Close", std::move(label), {0, bottom + 80}, {320, 100},
                                 *w.switcher, "Close", palette::kClose);
  close.cancel = true;
  // Added as a second listener, after the switch's "Close". With a null adCall the button only
  // closes the panel.
  if (adCall) alsoCall(close, adsCalling, adCall);
  return close;
}

void buildShowroom(engine::Scene& scene, const MainMenuContent& content,
                   menus::VKT_MainMenu& menu) {
  // Begins with default settings and replaces the engine's whole set below, so a field not named
  // here takes its default and not the value another scene left.
  engine::RenderSettings sky;
  sky.skyTop = {0.16f, 0.30f, 0.52f, 1};
  sky.skyHorizon = {0.86f, 0.66f, 0.44f, 1};
  sky.ambient = {0.42f, 0.40f, 0.40f, 1};
  // The fog takes the horizon's colour so that the far ground fades into the sky. It is complete
  // at 160, well before the camera's far plane at 300, which hides the cut.
  sky.fogColor = sky.skyHorizon;
  sky.fogStart = 30;
  sky.fogEnd = 160;
  scene.engine().renderSettings() = sky;

  GameObject& camera = scene.createObject("MainCamera");
  camera.transform().setPosition({0, 2.6f, -8.5f});
  camera.transform().setRotation(Quat::euler(10, 0, 0));
  auto& lens = camera.addComponent<engine::Camera>();
  lens.fieldOfView = 50;
  lens.farClipPlane = 300;
  camera.addComponent<engine::AudioListener>();

  GameObject& sun = scene.createObject("DirectionalLight");
  sun.transform().setRotation(Quat::euler(45, -35, 0));
  auto& light = sun.addComponent<engine::Light>();
  light.color = {1, 0.95f, 0.86f, 1};
  light.intensity = 1.1f;

  GameObject& stage = scene.createObject("Showroom");
  auto& ground = stage.createChild("Ground").addComponent<engine::MeshRenderer>();
  ground.shape = engine::PrimitiveShape::Plane;
  ground.size = {120, 0, 120};
  ground.material = {"Ground", {0.42f, 0.33f, 0.24f, 1}};
  // The turntable's top is where the menu model stands.
  auto& turntable = stage.createChild("Turntable").addComponent<engine::MeshRenderer>();
  turntable.shape = engine::PrimitiveShape::Cylinder;
  turntable.size = {7, menus::VKT_MainMenu::kMenuModelHeight, 7};
  // A cylinder is placed by its centre, so raising it by half its height rests the base on the
  // ground and brings the top to kMenuModelHeight. Change size and centre together.
  turntable.center = {0, menus::VKT_MainMenu::kMenuModelHeight * 0.5f, 0};
  turntable.material = {"Turntable", {0.20f, 0.21f, 0.24f, 1}};

  GameObject& cars = scene.createObject("CarsParent");
  menu.CarsParent = &cars;
  // Runs over the fixed number of paintable vehicles, not over the content's list: missing
  // definitions are built in and surplus ones are not shown.
  for (int i = 0; i < menus::kPaintedVehicles; ++i) {
    const kits::VehicleDefinition definition = i < static_cast<int>(content.vehicles.size())
                                                   ? content.vehicles[static_cast<std::size_t>(i)]
                                                   : kits::builtInVehicle(i);
    GameObject& model = buildShowroomVehicle(cars, definition.name, definition, i);
    // On the turntable (where the menu puts the model it shows), in a
    // three-quarter view with the front towards the camera.
    model.transform().setLocalPosition({0, menus::VKT_MainMenu::kMenuModelHeight, 0});
    model.transform().setLocalRotation(Quat::euler(0, 215, 0));
    // Every model starts hidden, otherwise they would all stand in the same spot on the turntable.
    model.setActive(false);
    // players, jeepColors.mesh and jeepColors.Defcolor all use this vehicle's index. Skipping a
    // vehicle in one of them would pair a body with another one's colour.
    menu.players.emplace_back(&model);
    menu.jeepColors.mesh[static_cast<std::size_t>(i)] = model.getComponent<menus::BodyRenderer>();
    menu.jeepColors.Defcolor[static_cast<std::size_t>(i)] = definition.bodyColor;
  }
}

void buildAchievementPanel(GameObject& canvas, const MainMenuContent& content,
                           menus::VKT_MainMenu& menu, ads::AdsCalling& adsCalling) {
  const Window w = makeWindow(canvas, "AchievementPanel", "ACHIEVEMENTS", {1500, 960});
  menus::Achievements& a = menu.achievements;
  a.achievementPanel = w.panel;
  // One less than the number of rows, so it is the index of the last row and not a count: seven
  // rows give 6.
  a.totalAchievements = menus::Achievements::kRows - 1;
  // Adds a second balance label to the menu's list, next to the top bar's, which is already in it.
  menu.coins.emplace_back(&makeText(*w.window, "Coins", "0", {600, 410}, {220, 70}, 44));
  for (int i = 0; i < menus::Achievements::kRows; ++i) {
    // Falls back for each index, so a content list that is short or empty still fills the panel.
    const AchievementRow row = i < static_cast<int>(content.achievements.size())
                                   ? content.achievements[static_cast<std::size_t>(i)]
                                   : builtInAchievementRows()[static_cast<std::size_t>(i)];
    // Each pass appends exactly one entry to every list of the component, hidden parts included,
    // which keeps row i at index i in all of them.
    a.achievementDescriptions.push_back(row.description);
    a.AchievementCoins.push_back(row.coins);
    a.AchievementProgressTotal.push_back(row.target);

    GameObject& line =
        makePanel(*w.window, "Row" + std::to_string(i + 1), {0, 300.0f - i * 100.0f}, {1400, 90});
    addImage(line, palette::kRow);
    a.achievementNumText.emplace_back(&makeText(line, "Number", "", {-640, 0}, {100, 80}, 40));
    a.achievementDescriptionTexts.emplace_back(
        &makeText(line, "Description", "", {-330, 0}, {500, 80}, 32));
    GameObject& coin = makePanel(line, "CoinIcon", {-70, 0}, {36, 36});
    addImage(coin, palette::kCoin).raycastTarget = false;
    a.achievementCoinsText.emplace_back(&makeText(line, "Reward", "", {30, 0}, {140, 80}, 36));

    GameObject& progress = makePanel(line, "Progress", {250, 0}, {220, 28});
    addImage(progress, palette::kBarBack).raycastTarget = false;
    auto& slider = progress.addComponent<engine::Slider>();
    slider.interactable = false;
    // Progress is counted in whole steps towards the row's target, so the slider has no fractions.
    slider.wholeNumbers = true;
    a.progressSliders.emplace_back(&slider);
    a.progressTexts.emplace_back(&makeText(line, "ProgressText", "", {450, 0}, {140, 70}, 32));

    // Operation names count from 1 and the lists from 0: the row at index 0 calls "ClaimButton1".
    engine::Button& claim = button(line, "Claim", "Claim", {610, 0}, {150, 70}, menu,
                                   "ClaimButton" + std::to_string(i + 1), palette::kGood);
    claim.gameObject().setActive(false);
    a.claimButtons.emplace_back(&claim.gameObject());
    // The overlay dims the claimed row; the mark stays bright on top of it.
    GameObject& dim = makePanel(line, "BlackLayer", {0, 0}, {1400, 90}, false);
    addImage(dim, {0, 0, 0, 0.55f}).raycastTarget = false;
    a.Blacklayer.emplace_back(&dim);
    // Same place and size as the Claim button, so the mark stands exactly where the button was.
    GameObject& mark = makePanel(line, "Claimed", {610, 0}, {150, 70}, false);
    addImage(mark, palette::kBarBack).raycastTarget = false;
    makeText(mark, "Label", "Claimed", {0, 0}, {150, 70}, 32);
    a.selectedImages.emplace_back(&mark);
  }
  addClose(w, adsCalling, "AchievementCloseAd");
}

// A small window over everything that says coins were granted.
GameObject& buildCongratulation(GameObject& canvas, std::string name, int coins,
                                ads::AdsCalling& adsCalling) {
  const Window w = makeWindow(canvas, std::move(name), "CONGRATULATIONS!", {900, 520});
  makeText(*w.window, "Message", "You got " + std::to_string(coins) + " coins!", {0, 40},
           {800, 100}, 52);
  // No ad call is passed, so dismissing the message asks for no interstitial.
  addClose(w, adsCalling, nullptr, "Great!");
  return *w.panel;
}

Window buildStorePanel(GameObject& canvas, ads::AdsCalling& adsCalling, engine::Text& topBarCoins) {
  const Window w = makeWindow(canvas, "StorePanel", "STORE", {1100, 760});
  // The component sits on the panel, while topBarCoins belongs to the menu behind it. Holding both
  // labels lets the store keep the two balances equal.
  auto& store = w.panel->addComponent<menus::Store>();
  makeText(*w.window, "BalanceLabel", "Your coins", {0, 200}, {600, 60}, 36);
  store.availableCoinsText = &makeText(*w.window, "AvailableCoins", "0", {0, 130}, {600, 90}, 72);
  store.TextMainMenu = &topBarCoins;
  // The amount comes from the same constant as the congratulation message below, so the offer and
  // the message cannot disagree.
  button(*w.window, "CoinsOffer",
         "Watch a video: +" + std::to_string(menus::Store::kCoinsByVideo) + " coins", {0, -40},
         {720, 140}, store, "ShowRewardedVideo", palette::kVideo);
  addClose(w, adsCalling, "StoreBackAd");

  // A child of the store panel, not of the canvas, so it appears over the store and is hidden
  // along with it.
  const Window noVideo = makeWindow(*w.panel, "NoVideoPanel", "NO VIDEO", {800, 460});
  makeText(*noVideo.window, "Message", "No video is ready right now. Try again soon!", {0, 20},
           {720, 120}, 36);
  addClose(noVideo, adsCalling, nullptr, "OK");
  store.NoNetPanel = noVideo.panel;
  // Placed on the canvas instead, so this message does not depend on the store panel being open.
  store.CongratulationPanel = &buildCongratulation(canvas, "StoreCongratulationPanel",
                                                   menus::Store::kCoinsByVideo, adsCalling);
  return w;
}

}  // namespace

void buildMainMenuScene(engine::Scene& scene, const MainMenuContent& content) {
  GameObject& canvas = makeCanvas(scene, "Canvas");
  // Holds the menu's own widgets. The panels are later children of the canvas, not of this object,
  // so they draw above all of it.
  GameObject& root = makePanel(canvas, "Menu", {0, 0}, engine::kReferenceScreenSize);
  auto& menu = root.addComponent<menus::VKT_MainMenu>();
  menu.NextScene = game::Scenes::PlayerSelection;
  menu.appStorePrefix = content.storeLinkPrefix;
  menu.makerPageAddress = content.makerPageAddress;
  menu.privacyPolicyAddress = content.privacyPolicyAddress;
  // One instance serves the whole scene: the panels receive it by reference and their buttons call
  // it.
  auto& adsCalling = root.addComponent<ads::AdsCalling>();
  // The store's count-up runs here, where it is alive from the first frame.
  root.addComponent<menus::CoinsCounter>().coinsSource = &root.addComponent<engine::AudioSource>();

  buildShowroom(scene, content, menu);

  // Top bar: the balance and the way to the store.
  GameObject& bar = makePanel(root, "TopBar", {0, 490}, {1920, 100});
  addImage(bar, palette::kBar);
  GameObject& coin = makePanel(bar, "CoinIcon", {610, 0}, {56, 56});
  addImage(coin, palette::kCoin).raycastTarget = false;
  engine::Text& coinsText = makeText(bar, "CoinsText", "0", {740, 0}, {200, 80}, 48);
  // This label is shared: the menu, the daily rewards panel and the store each get a pointer to
  // it, so it has to exist before those panels are built.
  menu.coins.emplace_back(&coinsText);
  engine::Button& addCoins = button(bar, "AddCoinsButton", "+", {885, 0}, {80, 80}, menu,
                                    "StoreButtonInterstitial", palette::kGood);
  makeText(root, "Title", "OFF ROAD", {0, 350}, {1100, 160}, 128);

  engine::Button& play =
      button(root, "PlayButton", "PLAY", {0, -340}, {560, 160}, menu, "PlayBtn", palette::kPlay);
  // The larger letters are optional, so a button without a "Label" child simply keeps its default
  // text size.
  if (auto* label = play.gameObject().findChild("Label")) {
    label->getComponent<engine::Text>()->fontSize = 72;
  }

  const Vec2 side{300, 110};
  // Only the ad request is attached here. The call that opens the panel follows further down, once
  // the panel exists, so the ad request stays first in the listener list.
  engine::Button& settings = button(root, "SettingsButton", "Settings", {-780, 280}, side, menu,
                                    "SettingsButtonInterstitial", palette::kSide);
  engine::Button& achievementsButton =
      button(root, "AchievementsButton", "Achievements", {-780, 140}, side, menu,
             "AchievementButtonInterstitial", palette::kSide);
  engine::Button& daily = button(root, "DailyRewardsButton", "Daily Rewards", {-780, 0}, side, menu,
                                 "DailyRewardButtonInterstitial", palette::kSide);
  engine::Button& storeButton = button(root, "StoreButton", "Store", {-780, -140}, side, menu,
                                       "StoreButtonInterstitial", palette::kSide);
  button(root, "RateUsButton", "Rate Us", {780, 280}, side, menu, "ShowRateUs", palette::kSide);
  button(root, "MoreGamesButton", "More Games", {780, 140}, side, menu, "MoreFunBtn",
         palette::kSide);
  button(root, "PrivacyButton", "Privacy", {780, 0}, side, menu, "Privacy", palette::kSide);
  // Goes to the ad component, not to the menu: pressing it does not quit, it leads to the question
  // built below, whose Yes button calls the menu's "Exit".
  engine::Button& exit = button(root, "ExitButton", "Exit", {780, -140}, side, adsCalling,
                                "ExitOpenAd", palette::kClose);
  exit.cancel = true;  // back from the main menu asks to quit
  engine::Button& video = button(root, "WatchVideoBtn", "Free coins", {780, -300}, side, menu,
                                 "ShowRewardedVideo", palette::kVideo);
  menu.WatchVideoBtn = &video;

  // The panels, over the menu in this order.
  const SettingsPanel settingsPanel = buildSettingsPanel(canvas, &adsCalling);
  alsoCall(settings, *settingsPanel.switcher, "Open");

  DailyRewardsPanelOptions dailyOptions;
  dailyOptions.calendar = content.dailyRewards;
  dailyOptions.mainMenuCoins = &coinsText;
  dailyOptions.adsCalling = &adsCalling;
  const DailyRewardsPanel dailyPanel = buildDailyRewardsPanel(canvas, dailyOptions);
  // Opens through the rewards component's own operation, unlike the other panels, which use their
  // switch's "Open".
  alsoCall(daily, *dailyPanel.rewards, "ShowDailyRewardsPanel1");

  buildAchievementPanel(canvas, content, menu, adsCalling);
  // buildAchievementPanel returns nothing, so the switch is fetched from the panel it stored in
  // the menu. It must therefore run before this line.
  alsoCall(achievementsButton, *menu.achievements.achievementPanel->getComponent<PanelSwitch>(),
           "Open");

  // The returned Window is a temporary, but the switch it points to belongs to the panel in the
  // scene, so the reference stays valid after this statement.
  PanelSwitch& storeSwitch = *buildStorePanel(canvas, adsCalling, coinsText).switcher;
  alsoCall(storeButton, storeSwitch, "Open");
  // The plus button in the top bar and the Store button share one switch, and so open the same
  // panel.
  alsoCall(addCoins, storeSwitch, "Open");

  const Window exitPanel = makeWindow(canvas, "ExitDialogue", "QUIT?", {900, 520});
  makeText(*exitPanel.window, "Message", "Leaving the trails already?", {0, 40}, {800, 100}, 44);
  button(*exitPanel.window, "Yes", "Yes", {-200, -150}, {300, 100}, menu, "Exit", palette::kClose);
  engine::Button& no = button(*exitPanel.window, "No", "No", {200, -150}, {300, 100},
                              *exitPanel.switcher, "Close", palette::kGood);
  alsoCall(no, adsCalling, "ExitCloseAd");
  // Backing out of the question means staying in the game, so the cancel action belongs to No and
  // not to Yes.
  no.cancel = true;
  alsoCall(exit, *exitPanel.switcher, "Open");
  menu.ExitDialogue = exitPanel.panel;

  // Separate from the store's message because the menu's own video offer has its own coin amount.
  menu.CongratulationPanel = &buildCongratulation(canvas, "CongratulationPanel",
                                                  menus::VKT_MainMenu::kCoinsByVideo, adsCalling);
  buildProfilePanel(canvas);

  buildInteractiveAdOverlay(canvas);
  buildNoInternetPanel(canvas);

  GameObject& update = makePanel(canvas, "UpdatePanel", {0, 0}, {1000, 560}, false);
  addImage(update, palette::kWindow);
  makeText(update, "Message", "A new version of the game is available.", {0, 120}, {900, 120}, 44);
  // Attached to the canvas rather than to the panel, which starts inactive: the component has to
  // be alive to show it.
  auto& notice = canvas.addComponent<config::UpdateNotification>();
  notice.updatePanel = &update;
  notice.storeLinkPrefix = content.storeLinkPrefix;
  button(update, "UpdateNow", "Update", {-220, -160}, {360, 110}, notice, "UpdateNow",
         palette::kGood);
  // Declining also answers the cancel action, so backing out never starts the update.
  button(update, "Later", "Later", {220, -160}, {360, 110}, notice, "Close", palette::kClose)
      .cancel = true;

  makeScreenFader(scene);
}

}  // namespace content
