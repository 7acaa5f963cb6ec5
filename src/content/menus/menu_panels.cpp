/*
 * Builds the daily-rewards, settings, profile and rating windows of the menus, and reads the
 * reward calendar that the first of them shows. The calendar starts as a built-in table, is
 * overlaid with whatever is valid in a JSON file, and then becomes one card per day. Each window
 * builder creates its objects under the given canvas, adds the component that runs the window and
 * stores references to the new objects in that component's fields. Button clicks wired here name
 * their target method as text, so renaming such a method means changing the string here too. The
 * builders return handles to the parts a scene needs for further wiring.
 */
#include "content/menus/menu_panels.h"

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "content/menus/menu_style.h"
#include "content/ui_builder.h"
#include "engine/animation.h"
#include "engine/color.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_file.h"
#include "state/save_data.h"

namespace content {

// --- The calendar --------------------------------------------------------------

DailyRewardCalendar builtInDailyRewardCalendar() {
  // The result doubles as the fallback for the loader, which indexes its days up to kMinimumDays.
  // Taking a day out here without lowering that constant would make the loader read past the end.
  DailyRewardCalendar calendar;
  calendar.useSpriteSwaps = true;
  calendar.claimedBgSprite = "daily_card_claimed";
  calendar.unclaimedAvailableBgSprite = "daily_card_available";
  // One amount for each pass of the loop below, so the array and the loop bound must change
  // together. Pass i = 0 gives "Day1", "coins_pile_1" and 250 coins; i = 5 gives "Day6",
  // "coins_pile_6" and 2000.
  const float coins[] = {250, 500, 750, 1000, 1500, 2000};
  for (int i = 0; i < 6; ++i) {
    menus::VKT_RewardItem day;
    day.day = "Day" + std::to_string(i + 1);
    day.rewardName = "Coins";
    day.rewardImage = "coins_pile_" + std::to_string(i + 1);
    day.rewardType = menus::RewardType::COINS;
    day.rewardAmount = coins[i];
    calendar.days.push_back(day);
  }
  menus::VKT_RewardItem vehicle;
  vehicle.day = "Day7";
  vehicle.rewardName = "Dune Runner";
  vehicle.rewardImage = "vehicle_dune_runner";
  vehicle.rewardType = menus::RewardType::PLAYER;
  // A zero-based vehicle index, the same numbering the loader checks against kVehicleCount. It is
  // unrelated to the day's own place in the list, which is index 6.
  vehicle.playerIndexToUnlock = 5;
  calendar.days.push_back(vehicle);
  return calendar;
}

namespace {

using Json = nlohmann::json;
using engine::Color;
using engine::GameObject;
using engine::Vec2;

// Must not exceed the number of built-in days, because a bad or absent day below this index is
// copied from the built-in calendar.
constexpr int kMinimumDays = 7;
// Entries from index 31 on are not even parsed. The spacing of the cards shrinks with the count,
// so raising this makes the cards narrower still.
constexpr int kMaximumDays = 31;
// The refusal text for rewardAmount spells this number out, so both need changing together.
constexpr double kMaximumAmount = 1000000;

// Reads one day; false (logged, naming the field) when a field is missing or bad.
bool readDay(const Json& item, const std::string& where, int index, menus::VKT_RewardItem& day) {
  // Returns false in every case, so a caller can log and fail in one statement. The ending of the
  // message mirrors what the loader does with a false result: replace the day below index 7, drop
  // it from there on.
  auto refuse = [&](const std::string& field, const std::string& why) {
    engine::log::error(where + "." + field + " " + why +
                       (index < kMinimumDays ? "; using the built-in day" : "; day dropped"));
    return false;
  };
  // Checked before any field is looked up, since the lookups below expect an object.
  if (!item.is_object()) {
    engine::log::error(where + " must be an object" +
                       (index < kMinimumDays ? "; using the built-in day" : "; day dropped"));
    return false;
  }
  // Writes to its output only when the field is a non-empty text; a missing field, another type
  // and "" are refused alike.
  auto text = [&](const char* field, std::string& out) {
    const auto found = item.find(field);
    if (found == item.end() || !found->is_string() || found->get<std::string>().empty()) {
      return refuse(field, "must be a non-empty text");
    }
    out = found->get<std::string>();
    return true;
  };
  // The fields are gathered in a local item and moved to the caller's at the end, so a refused day
  // leaves the caller's item untouched. Reading stops at the first bad field, so a day with
  // several mistakes logs one of them per run.
  menus::VKT_RewardItem read;
  if (!text("day", read.day) || !text("rewardName", read.rewardName) ||
      !text("rewardImage", read.rewardImage)) {
    return false;
  }
  std::string type;
  if (!text("rewardType", type)) return false;
  if (type == "COINS") {
    read.rewardType = menus::RewardType::COINS;
  } else if (type == "PLAYER") {
    read.rewardType = menus::RewardType::PLAYER;
  } else {
    return refuse("rewardType", "must be \"COINS\" or \"PLAYER\"");
  }
  // Required for vehicle days as well as coin days. Both ends of the range are accepted, so 0 and
  // 1000000 pass, and fractions are allowed.
  const auto amount = item.find("rewardAmount");
  if (amount == item.end() || !amount->is_number() || !std::isfinite(amount->get<double>()) ||
      amount->get<double>() < 0 || amount->get<double>() > kMaximumAmount) {
    return refuse("rewardAmount", "must be a number from 0 to 1000000");
  }
  read.rewardAmount = amount->get<float>();
  // Also required on coin days. The value must be written as a whole number: 5 is accepted, 5.0 is
  // not. The range is checked as long long before the narrowing to int, so a huge number cannot
  // wrap round into a valid index.
  const auto vehicle = item.find("playerIndexToUnlock");
  if (vehicle == item.end() || !vehicle->is_number_integer() || vehicle->get<long long>() < 0 ||
      vehicle->get<long long>() >= game::SaveData::kVehicleCount) {
    return refuse("playerIndexToUnlock", "must be a vehicle index from 0 to " +
                                             std::to_string(game::SaveData::kVehicleCount - 1));
  }
  read.playerIndexToUnlock = vehicle->get<int>();
  // A warning rather than a refusal: the day stays in the calendar and keeps its place, so the
  // days after it do not move.
  if (read.rewardType == menus::RewardType::PLAYER &&
      index != menus::VKT_DailyRewards::kVehicleRewardDay) {
    engine::log::warning(where + ".rewardType: a vehicle is granted on day " +
                         std::to_string(menus::VKT_DailyRewards::kVehicleRewardDay + 1) +
                         " only; this day grants nothing");
  }
  day = std::move(read);
  return true;
}

}  // namespace

// Starts from the built-in calendar and overwrites the parts the file gives correctly, so one bad
// field does not cost the rest of the file. Whatever the file holds, the result has 7 to 31 days:
// gaps among the first seven are filled, later bad days are left out and anything past the limit
// is cut.
DailyRewardCalendar loadDailyRewardCalendar(const std::filesystem::path& file) {
  DailyRewardCalendar calendar = builtInDailyRewardCalendar();
  const std::string name = file.string();
  const std::optional<Json> read = engine::readJsonObjectFile(file, "using the built-in calendar");
  if (!read) return calendar;
  const Json& document = *read;
  // On a bad value the built-in setting simply stays. The log text says "using true", so it has to
  // agree with builtInDailyRewardCalendar.
  const auto swaps = document.find("useSpriteSwaps");
  if (swaps == document.end() || !swaps->is_boolean()) {
    engine::log::error(name + ": useSpriteSwaps must be true or false; using true");
  } else {
    calendar.useSpriteSwaps = swaps->get<bool>();
  }
  // The pairs hold pointers into the calendar, so writing through target changes the calendar
  // although the pair itself is a copy. On a bad value *target is still the built-in name, which
  // is what the message prints.
  for (auto [field, target] :
       {std::pair{"claimedBgSprite", &calendar.claimedBgSprite},
        std::pair{"unclaimedAvailableBgSprite", &calendar.unclaimedAvailableBgSprite}}) {
    const auto found = document.find(field);
    if (found == document.end() || !found->is_string() || found->get<std::string>().empty()) {
      engine::log::error(name + ": " + field + " must be a non-empty text; using \"" + *target +
                         "\"");
    } else {
      *target = found->get<std::string>();
    }
  }
  const auto list = document.find("days");
  if (list == document.end() || !list->is_array()) {
    engine::log::error(name + ": days must be a list; using the built-in calendar");
    return calendar;
  }
  // This check just reports the wrong length; the two loops below do the actual cutting and
  // filling.
  const int count = static_cast<int>(list->size());
  if (count < kMinimumDays || count > kMaximumDays) {
    engine::log::error(name + ": days has " + std::to_string(count) + " entries, not " +
                       std::to_string(kMinimumDays) + " to " + std::to_string(kMaximumDays) +
                       (count < kMinimumDays ? "; the missing ones are built in"
                                             : "; the extra ones are ignored"));
  }
  std::vector<menus::VKT_RewardItem> days;
  // A bad day among the first seven is replaced in place, so its neighbours keep their numbers. A
  // later one is skipped and the rest close up: with ten entries and a bad days[8], nine days
  // remain and the file's days[9] ends up at index 8.
  for (int i = 0; i < std::min(count, kMaximumDays); ++i) {
    menus::VKT_RewardItem day;
    if (readDay((*list)[i], name + ": days[" + std::to_string(i) + "]", i, day)) {
      days.push_back(std::move(day));
    } else if (i < kMinimumDays) {
      days.push_back(calendar.days[static_cast<std::size_t>(i)]);
    }
  }
  // Fills a short list from the matching built-in places. A file with four entries has four days
  // at this point, good or replaced, so built-in days 4, 5 and 6 by index are added.
  for (int i = static_cast<int>(days.size()); i < kMinimumDays; ++i) {
    days.push_back(calendar.days[static_cast<std::size_t>(i)]);
  }
  // Must come after both loops, as they still copy fallback days out of calendar.days.
  calendar.days = std::move(days);
  return calendar;
}

// --- InputFieldLabel -------------------------------------------------------------

void InputFieldLabel::lateUpdate() {
  // Copies the field's text to the label on each late update, so the label follows typing without
  // a change event. Either reference may be empty, in which case nothing is touched.
  engine::Text* shown = label.get();
  const engine::InputField* input = field.get();
  if (!shown || !input) return;
  shown->text = input->text.empty() ? hint : input->text;
}

// --- Building ----------------------------------------------------------------------

namespace {

using namespace menu_style;

// A gentle pulse of the claim button while a reward waits.
std::shared_ptr<const engine::AnimationClip> pulseClip() {
  // The first and last keys are equal, so the looped clip has no jump at its seam. It peaks at
  // 1.08 times the normal size after 0.5 and is back at 1.0.
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "ClaimPulse";
  clip->keys = {{0, {}, {}, engine::Vec3::one()},
                {0.5, {}, {}, {1.08f, 1.08f, 1}},
                {1.0, {}, {}, engine::Vec3::one()}};
  return clip;
}

// A card of the calendar; its children, in order: "Text Day", "Image Reward",
// "Text Reward" and, as child 3, the "Claimed" mark.
GameObject& makeCard(GameObject& parent, int index, const menus::VKT_RewardItem& day, Vec2 position,
                     Vec2 size) {
  GameObject& card = makePanel(parent, "Card" + std::to_string(index + 1), position, size);
  const bool vehicle = day.rewardType == menus::RewardType::PLAYER;
  addImage(card, vehicle ? palette::kCardVehicle : palette::kCard, false);
  // The heading is made from the card's position, not from the calendar's own "day" text. The
  // offsets follow the card's size: at a height of 330 the heading sits at y = 165 - 40 = 125.
  text(card, "Text Day", "DAY " + std::to_string(index + 1), {0, size.y * 0.5f - 40},
       {size.x - 20, 60}, 34, palette::kSubtle);
  GameObject& picture = makePanel(card, "Image Reward", {0, 10}, {size.x * 0.6f, size.x * 0.6f});
  addImage(picture, vehicle ? palette::kVehicle : palette::kCoin, false).sprite = day.rewardImage;
  text(card, "Text Reward", "", {0, -size.y * 0.5f + 50}, {size.x - 16, 70}, 30);
  // Has to stay the fourth child made here to be child 3. It is as large as the card, so it covers
  // it when shown, and it starts hidden.
  GameObject& claimed = makePanel(card, "Claimed", {0, 0}, size, false);
  addImage(claimed, {0, 0, 0, 0.45f}, false);
  text(claimed, "Tick", "CLAIMED", {0, 10}, {size.x, 60}, 30, palette::kGold);
  return card;
}

}  // namespace

// The rewards component sits on its own holder object rather than on the window, so hiding the
// window does not deactivate the component. The calendar's days are copied into the component with
// their cards attached; the options are left unchanged.
DailyRewardsPanel buildDailyRewardsPanel(GameObject& canvas,
                                         const DailyRewardsPanelOptions& options) {
  DailyRewardsPanel made;
  GameObject& holder = makePanel(canvas, "DailyRewards", {0, 0}, engine::kReferenceScreenSize);
  auto& rewards = holder.addComponent<menus::VKT_DailyRewards>();
  made.rewards = &rewards;

  const Vec2 windowSize{1560, 860};
  const Window w = makeWindow(canvas, "DailyRewardsPanel", "DAILY REWARDS", windowSize);
  made.panel = w.panel;
  made.switcher = w.switcher;
  engine::Button& close = addCloseCorner(w);
  // The advert call is an extra on top of the corner button's own closing, so the window closes
  // just as well without an ads object.
  if (options.adsCalling) alsoCall(close, *options.adsCalling, "DailyrewardBackAd");
  text(*w.window, "Subtitle", "Come back every day for a bigger reward!", {0, 250}, {1200, 60}, 36,
       palette::kSubtle);
  GameObject& balance = makePanel(*w.window, "Balance", {-600, 310}, {260, 70});
  addImage(balance, {0, 0, 0, 0.35f}, false);
  GameObject& coin = makePanel(balance, "CoinIcon", {-90, 0}, {48, 48});
  addImage(coin, palette::kCoin, false);
  rewards.Coins = &text(balance, "CoinsText", "0", {30, 0}, {170, 64}, 40, palette::kGold);

  const auto& days = options.calendar.days;
  const int count = static_cast<int>(days.size());
  // Cards are 205 apart until the row would outgrow the window, then share its width of 1480.
  // Seven days stay at 205, as 1480 / 7 is about 211; ten days get 148. The max with 1 avoids
  // dividing by zero for an empty calendar.
  const float spacing =
      std::min(205.0f, (windowSize.x - 80) / static_cast<float>(std::max(count, 1)));
  const Vec2 cardSize{spacing - 15, 330};
  GameObject& row = makePanel(*w.window, "Cards", {0, 20}, {windowSize.x - 60, cardSize.y});
  for (int i = 0; i < count; ++i) {
    menus::VKT_RewardItem day = days[static_cast<std::size_t>(i)];
    // Centres the row on its parent: with seven days at 205 apart, the first card is at -3 * 205 =
    // -615, the fourth at 0 and the last at 615.
    const float x = (static_cast<float>(i) - (count - 1) * 0.5f) * spacing;
    // The card is tied to the copied day, and the days are added in calendar order, so index i
    // means the same day in the calendar, the row and the component.
    day.rewardUiObject = &makeCard(row, i, day, {x, 0}, cardSize);
    rewards.rewards.push_back(std::move(day));
  }

  engine::Button& claim = button(*w.window, "ClaimButton", "CLAIM", {0, -300}, {440, 130}, rewards,
                                 "ClaimReward", palette::kGood);
  // Relies on button() giving its object a child called "Label" with a Text on it.
  claim.gameObject().findChild("Label")->getComponent<engine::Text>()->fontSize = 56;
  auto& pulse = claim.gameObject().addComponent<engine::Animation>();
  pulse.clip = pulseClip();
  pulse.wrap = engine::Animation::WrapMode::Loop;
  rewards.claimBtn = &claim;
  made.claimButton = &claim;

  rewards.useSpriteSwaps = options.calendar.useSpriteSwaps;
  rewards.claimedBgSprite = options.calendar.claimedBgSprite;
  rewards.unclaimedAvailableBgSprite = options.calendar.unclaimedAvailableBgSprite;
  rewards.claimedBgColor = palette::kCardClaimed;
  rewards.unclaimedAvailableBgColor = palette::kCardAvailable;
  rewards.dailyRewardsPanel = w.panel;
  // Optional: a scene without a balance display of its own leaves the component's field as it was.
  if (options.mainMenuCoins) rewards.MainMenuCoins = options.mainMenuCoins;

  // The confirmation, over the calendar.
  const Window collect = makeWindow(canvas, "RewardCollectPanel", "REWARD COLLECTED!", {900, 620});
  GameObject& picture = makePanel(*collect.window, "Image Reward", {0, 60}, {220, 220});
  addImage(picture, palette::kCoin, false);
  text(*collect.window, "Text Info", "", {0, -110}, {820, 80}, 44);
  // Uses the confirmation's own switcher, so this press closes the confirmation and leaves the
  // calendar window to its own close button.
  button(*collect.window, "OkButton", "AWESOME!", {0, -220}, {380, 110}, *collect.switcher, "Close",
         palette::kGood);
  rewards.rewardCollectPanel = collect.panel;
  made.collectPanel = collect.panel;

  // Test controls: a day later on the component's own clock.
  GameObject& debug = makePanel(canvas, "DailyRewardsDebug", {-760, -470}, {340, 110}, false);
  addImage(debug, palette::kDebug);
  button(debug, "NextDay", "Next day", {0, 0}, {300, 80}, rewards, "AdvanceOneDay",
         palette::kOption);
  // The panel is built hidden whether or not test controls are wanted; the option reaches the
  // component through isDebug alone.
  rewards.debugPanel = &debug;
  rewards.isDebug = options.debugControls;
  return made;
}

namespace {

// An option button whose first child is its "Selected" mark (a gold frame
// behind the label), hidden until the window marks it.
engine::Button& optionButton(GameObject& parent, std::string name, std::string label, Vec2 position,
                             Vec2 size) {
  // The mark is made before the label for two reasons: it has to be the first child, and the label
  // has to lie over it. The inner plate is 12 smaller each way, which leaves a gold edge of 6 on
  // every side: 208 by 84 inside a 220 by 96 button. No click handler is attached here.
  GameObject& object = makePanel(parent, std::move(name), position, size);
  addImage(object, palette::kOption);
  GameObject& mark = makePanel(object, "Selected", {0, 0}, size, false);
  addImage(mark, palette::kMark, false);
  GameObject& inner = makePanel(mark, "Inner", {0, 0}, {size.x - 12, size.y - 12});
  addImage(inner, {0.30f, 0.24f, 0.10f, 1}, false);
  text(object, "Label", std::move(label), {0, 0}, size, 36);
  return object.addComponent<engine::Button>();
}

}  // namespace

// The settings component sits on the window's panel itself, unlike the daily rewards, and is
// handed the slider and the option buttons it works with. The ads object may be null; closing then
// makes no advert call.
SettingsPanel buildSettingsPanel(GameObject& canvas, ads::AdsCalling* adsCalling) {
  const Window w = makeWindow(canvas, "SettingsPanel", "SETTINGS", {1300, 820});
  auto& settings = w.panel->addComponent<menus::SettingsWindow>();
  engine::Button& close = addCloseCorner(w);
  if (adsCalling) alsoCall(close, *adsCalling, "SettingBackAd");

  const float labelX = -420;
  text(*w.window, "VolumeLabel", "VOLUME", {labelX, 200}, {300, 70}, 40, palette::kSubtle);
  GameObject& sliderObject = makePanel(*w.window, "VolumeSlider", {160, 200}, {700, 44});
  addImage(sliderObject, palette::kField);
  GameObject& fill = makePanel(sliderObject, "Fill", {0, 0}, {700, 44});
  auto& fillImage = addImage(fill, palette::kGood, false);
  fillImage.type = engine::ImageType::Filled;
  auto& slider = sliderObject.addComponent<engine::Slider>();
  slider.value = 1;
  // The listener keeps a reference it can test rather than a plain pointer, so a slider change
  // after the image is gone does nothing.
  engine::Ref<engine::Image> fillRef(fillImage);
  slider.onValueChanged.addListener([fillRef](float value) {
    if (engine::Image* image = fillRef.get()) image->setFillAmount(value);
  });
  settings.volumeSlider = &slider;

  text(*w.window, "QualityLabel", "GRAPHICS", {labelX, 60}, {300, 70}, 40, palette::kSubtle);
  const Vec2 option{220, 96};
  // These three buttons get no call by name here; they are just handed to the component. The two
  // control buttons below get one each as well.
  settings.low = &optionButton(*w.window, "Low", "LOW", {-100, 60}, option);
  settings.medium = &optionButton(*w.window, "Medium", "MEDIUM", {160, 60}, option);
  settings.high = &optionButton(*w.window, "High", "HIGH", {420, 60}, option);

  text(*w.window, "ControlsLabel", "CONTROLS", {labelX, -80}, {300, 70}, 40, palette::kSubtle);
  const Vec2 wide{350, 96};
  engine::Button& leftRight = optionButton(*w.window, "LeftRight", "BUTTONS", {30, -80}, wide);
  engine::Button& steering = optionButton(*w.window, "Steering", "STEERING", {400, -80}, wide);
  // The scheme follows the choice at once: the wheel for "Steering".
  alsoCall(leftRight, settings, "SetPlayerControls0");
  alsoCall(steering, settings, "SetPlayerControls1");
  settings.LeftRight = &leftRight;
  settings.Steering = &steering;

  // Keys and gamepad buttons, where the platform has a screen for them.
  if (canvas.engine() && canvas.engine()->app().hasControlsScreen()) {
    // Left out too when the canvas belongs to no engine, because there is then no app to ask.
    button(*w.window, "KeysButton", "KEYS & GAMEPAD", {0, -185}, {460, 76}, settings,
           "ShowControls", palette::kOption);
  }
  engine::Button& save = button(*w.window, "SaveButton", "SAVE", {0, -290}, {400, 120}, settings,
                                "Save", palette::kGood);
  // Added after the button's own "Save" call, so one press both saves and closes the window.
  alsoCall(save, *w.switcher, "Close");
  return {w.panel, w.switcher, &settings};
}

// Creates three separate parts under the canvas: the badge, the window and the feedback line. The
// profile component on the window's panel holds references into all of them, which is how a change
// made in the window can reach the badge.
ProfilePanel buildProfilePanel(GameObject& canvas, const ProfilePanelOptions& options) {
  ProfilePanel made;
  // The badge on the menu: the avatar and the name; pressing it opens the window.
  GameObject& badge = makePanel(canvas, "ProfileBadge", options.badgePosition, {340, 90});
  addImage(badge, {0.03f, 0.04f, 0.05f, 0.72f});
  GameObject& badgeAvatar = makePanel(badge, "Avatar", {-125, 0}, {74, 74});
  auto& menuAvatar = addImage(badgeAvatar, palette::kVehicle, false);
  engine::Text& menuName = text(badge, "PlayerName", "PLAYER", {40, 0}, {240, 70}, 36);

  const Window w = makeWindow(canvas, "ProfilePanel", "PROFILE", {1200, 800}, /*active=*/true);
  auto& profile = w.panel->addComponent<menus::PlayerProfileWindow>();
  made.panel = w.panel;
  made.switcher = w.switcher;
  made.profile = &profile;
  addCloseCorner(w);

  GameObject& frame = makePanel(*w.window, "AvatarFrame", {-380, 90}, {280, 280});
  addImage(frame, palette::kMark, false);
  GameObject& preview = makePanel(frame, "Preview", {0, 0}, {250, 250});
  profile.previewAvatarFrame = &addImage(preview, palette::kVehicle, false);

  const Color avatarColors[] = {{0.35f, 0.68f, 0.98f, 1}, {0.95f, 0.45f, 0.20f, 1},
                                {0.40f, 0.80f, 0.35f, 1}, {0.85f, 0.30f, 0.60f, 1},
                                {0.95f, 0.80f, 0.20f, 1}, {0.55f, 0.45f, 0.90f, 1}};
  const int perRow = 3;
  for (int i = 0; i < options.avatars; ++i) {
    // Three columns, 170 apart, filled row by row. Avatar i = 4 is in column 1 of row 1, so x = 60
    // + 170 = 230 and y = 170 - 170 = 0.
    const float x = 60 + static_cast<float>(i % perRow) * 170;
    const float y = 170 - static_cast<float>(i / perRow) * 170;
    GameObject& avatar = makePanel(*w.window, "Avatar" + std::to_string(i + 1), {x, y}, {150, 150});
    // The colours repeat after six, so a larger avatar count stays inside the array. Object and
    // sprite names count from 1, while avatarSelectBtns counts from 0: "avatar_5" belongs to
    // button 4.
    auto& image = addImage(avatar, avatarColors[i % 6]);
    image.sprite = "avatar_" + std::to_string(i + 1);
    profile.avatarSelectBtns.emplace_back(&avatar.addComponent<engine::Button>());
  }

  GameObject& field = makePanel(*w.window, "NameField", {-60, -120}, {760, 100});
  addImage(field, palette::kField);
  auto& input = field.addComponent<engine::InputField>();
  input.characterLimit = 16;
  auto& fieldText = text(field, "Text", "", {0, 0}, {720, 90}, 44);
  // The input field holds the typed text and this component puts it on screen, showing the hint
  // while the field is empty.
  auto& mirror = field.addComponent<InputFieldLabel>();
  mirror.field = &input;
  mirror.label = &fieldText;
  mirror.hint = "Type your name";
  profile.playerNameIF = &input;
  profile.messageText = &text(*w.window, "Prompt", "Pick an avatar and type your name", {0, -215},
                              {1000, 60}, 34, palette::kSubtle);
  button(*w.window, "SaveButton", "SAVE", {400, -120}, {260, 100}, profile, "Save", palette::kGood);

  // Feedback outlives the window (it closes half a second after a save); it
  // shows in the middle of the top bar, above every window and clear of the
  // menu's buttons.
  GameObject& infoHolder = makePanel(canvas, "ProfileInfo", {0, 490}, {900, 80});
  engine::Text& info = text(infoHolder, "Info", "", {0, 0}, {900, 80}, 40);
  // Hides the text's own object and leaves its holder active, so switching that one object on is
  // enough to show a message.
  info.gameObject().setActive(false);
  profile.info = &info;
  // These two are the badge's picture and name, not parts of the window.
  profile.mainmenuPrev = &menuAvatar;
  profile.mainmenuPreview = &menuName;

  engine::Button& badgeButton = badge.addComponent<engine::Button>();
  // Wired last because the badge is made before the window, whose switcher is the target of the
  // press.
  badgeButton.onClick.addPersistentListener(engine::Ref<engine::Component>(*w.switcher), "Open");
  made.badge = &badgeButton;
  return made;
}

// Everything is built under one full-screen root that carries the manager, so the prompt, the
// store notice and the thank-you window share one place in the canvas order.
RateUsPanel buildRateUsPanel(GameObject& canvas, const RateUsPanelOptions& options) {
  GameObject& root = makePanel(canvas, "RateUs", {0, 0}, engine::kReferenceScreenSize);
  // Takes over the loading screen's place among the siblings, which moves that screen one place
  // later and keeps it above the rating windows. This needs the loading screen to exist already;
  // without one the root stays where it was added.
  if (GameObject* loading = canvas.findChild("LoadingScreen")) {
    root.setSiblingIndex(loading->siblingIndex());
  }
  auto& manager = root.addComponent<menus::RateUsManager>();
  manager.isOpenWorld = options.isOpenWorld;
  manager.timeToShow = options.timeToShow;
  manager.storeAddress = options.storeAddress;

  const Window prompt = makeWindow(root, "LocalReviewPanel", "ENJOYING THE RIDE?", {1000, 620});
  text(*prompt.window, "Message", "Tap a star to rate the game", {0, 140}, {900, 70}, 40,
       palette::kSubtle);
  for (int i = 0; i < menus::RateUsManager::kStars; ++i) {
    // The 2 is the middle index of a row of five, giving x = -320, -160, 0, 160 and 320. Another
    // star count would need a different middle.
    const float x = (static_cast<float>(i) - 2) * 160;
    // The handler's name is built from the star's number, so the manager must offer an
    // "OnStarClick" method for every number up to kStars.
    engine::Button& star =
        button(*prompt.window, "Star" + std::to_string(i + 1), std::to_string(i + 1), {x, 0},
               {130, 130}, manager, "OnStarClick" + std::to_string(i + 1), palette::kStarOff);
    // The lit plate is as large as the star and covers the button's own label, so it carries the
    // number again in a dark colour. Entry i of starsObjects belongs to star i + 1.
    GameObject& lit = makePanel(star.gameObject(), "Lit", {0, 0}, {130, 130}, false);
    addImage(lit, palette::kCoin, false);
    text(lit, "Label", std::to_string(i + 1), {0, 0}, {130, 130}, 44, {0.08f, 0.07f, 0.05f, 1});
    manager.starsObjects.emplace_back(&lit);
  }
  button(*prompt.window, "NoThanks", "NO THANKS", {0, -200}, {360, 100}, manager, "NoThanks",
         palette::kClose);
  manager.localReviewPanel = prompt.panel;

  GameObject& loading = makePanel(root, "LoadingImage", {0, 0}, {620, 160}, false);
  addImage(loading, palette::kWindow);
  text(loading, "Text", "Opening the store...", {0, 0}, {580, 100}, 44);
  manager.loadingImage = &loading;

  const Window thanks = makeWindow(root, "ThankYouScreen", "THANK YOU!", {900, 520});
  text(*thanks.window, "Message", "Your feedback keeps us on the trails.", {0, 20}, {820, 80}, 40);
  // Closes through the window's own switcher, so the manager is not called by this press.
  button(*thanks.window, "OkButton", "OK", {0, -160}, {300, 100}, *thanks.switcher, "Close",
         palette::kGood);
  manager.thankYouScreen = thanks.panel;
  return {&root, &manager};
}

}  // namespace content
