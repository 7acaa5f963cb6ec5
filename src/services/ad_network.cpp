/*
 * Simulates an ad network inside the game, with settings read from JSON and ads built from engine
 * UI objects. Callers' callbacks do not run inside the call that causes them: post queues them and
 * update runs them on a later frame, so update must be called regularly. One full-screen ad can be
 * open at a time; presentFullScreen starts its session_, and closeShownAd ends it for the close
 * button, the timer and a lost overlay alike. AdBanner combines its loaded and shown flags to
 * switch a panel on or off.
 */
#include "services/ad_network.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_text.h"

namespace services {
namespace {

// How the simulated ads look: a light card with dark writing.
constexpr engine::Color kAdCardColor{0.97f, 0.95f, 0.90f, 1};
constexpr engine::Color kAdTextColor{0.16f, 0.17f, 0.19f, 1};

// "rewarded_interstitial" as a player reads it: "Rewarded interstitial".
std::string formatTitle(AdFormat format) {
  std::string title(toString(format));
  for (char& c : title) {
    if (c == '_') c = ' ';
  }
  // Relies on the names in kFormatNames starting with a lower-case ASCII letter: 'r' - 'a' + 'A'
  // is 'R'.
  if (!title.empty()) title[0] = static_cast<char>(title[0] - 'a' + 'A');
  return title;
}

void addLabel(engine::GameObject& parent, std::string name, std::string text, engine::Vec2 position,
              engine::Vec2 size, float fontSize) {
  engine::GameObject& object = parent.createChild(std::move(name));
  auto& rect = object.addComponent<engine::RectTransform>();
  rect.anchoredPosition = position;
  rect.size = size;
  auto& label = object.addComponent<engine::Text>();
  label.text = std::move(text);
  label.color = kAdTextColor;
  label.fontSize = fontSize;
  // The writing takes no presses, so they reach whatever lies behind it.
  label.raycastTarget = false;
}

// Indexed by the numeric value of AdFormat, so the order here must follow the enum. The same names
// are the keys in the settings file.
constexpr std::array<std::string_view, kAdFormatCount> kFormatNames{
    "interstitial", "rewarded", "rewarded_interstitial", "app_open", "banner", "mrec"};

// Upper limits for values in the settings file. A larger value is refused and the default stays;
// it is not cut down to the limit.
constexpr double kLongestSeconds = 3600;
constexpr double kHighestEcpm = 10000;

// Stream output keeps log lines short: 0.5 prints as "0.5", where std::to_string would give
// "0.500000".
std::string formatNumber(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// Reads fields one by one into variables that already hold their defaults. A bad field is logged
// and its variable left alone, so one mistake does not cost the other settings.
class SettingsReader {
 public:
  SettingsReader(std::string_view fileName, std::string_view network)
      : fileName_(fileName), network_(network) {}

  void refuse(const std::string& field, const std::string& problem, const std::string& kept) {
    engine::log::error(fileName_ + ": " + network_ + "." + field + " " + problem + "; using " +
                       kept);
  }

  // `key` is the name looked up in `entry`, `field` the path shown in the log, such as
  // "interstitial" against "fill_rate.interstitial". Both limits are allowed values.
  void number(const nlohmann::json& entry, const std::string& key, const std::string& field,
              double low, double high, double& value) {
    // The const operator[] of the JSON library requires the key to exist, so contains is asked
    // first.
    if (!entry.contains(key)) {
      refuse(field, "is missing", formatNumber(value));
      return;
    }
    const auto& item = entry[key];
    // The type test has to come first, since get<double> throws on a text. A fill rate of 1.2
    // fails the range test, and the default is kept.
    if (!item.is_number() || !std::isfinite(item.get<double>()) || item.get<double>() < low ||
        item.get<double>() > high) {
      refuse(field, "must be a number from " + formatNumber(low) + " to " + formatNumber(high),
             formatNumber(value));
      return;
    }
    value = item.get<double>();
  }

  void flag(const nlohmann::json& entry, const std::string& key, bool& value) {
    if (!entry.contains(key)) {
      refuse(key, "is missing", value ? "true" : "false");
    } else if (!entry[key].is_boolean()) {
      refuse(key, "must be true or false", value ? "true" : "false");
    } else {
      value = entry[key].get<bool>();
    }
  }

  void text(const nlohmann::json& entry, const std::string& key, std::string& value) {
    if (!entry.contains(key)) {
      refuse(key, "is missing", "\"" + value + "\"");
    } else if (!entry[key].is_string() || entry[key].get<std::string>().empty()) {
      refuse(key, "must be a text that is not empty", "\"" + value + "\"");
    } else {
      value = entry[key].get<std::string>();
    }
  }

  void perFormat(const nlohmann::json& entry, const std::string& key, double low, double high,
                 std::array<double, kAdFormatCount>& values) {
    if (!entry.contains(key) || !entry[key].is_object()) {
      refuse(key, entry.contains(key) ? "must be an object of formats" : "is missing",
             "the defaults");
      return;
    }
    const auto& table = entry[key];
    // Goes by the known formats, not by the file's keys, so a format left out is reported and
    // keeps its own default.
    for (int i = 0; i < kAdFormatCount; ++i) {
      const std::string name(kFormatNames[i]);
      number(table, name, key + "." + name, low, high, values[i]);
    }
    // A second pass over the file's keys catches misspelt format names, which the loop above would
    // not notice.
    for (const auto& [name, ignored] : table.items()) {
      if (!parseAdFormat(name)) {
        engine::log::warning(fileName_ + ": " + network_ + "." + key + "." + name +
                             " is not an ad format; ignored");
      }
    }
  }

 private:
  std::string fileName_;
  std::string network_;
};

}  // namespace

std::string_view toString(AdFormat format) { return kFormatNames[static_cast<int>(format)]; }

// The match is exact, including case; an unknown name gives an empty optional.
std::optional<AdFormat> parseAdFormat(std::string_view name) {
  for (int i = 0; i < kAdFormatCount; ++i) {
    if (kFormatNames[i] == name) return static_cast<AdFormat>(i);
  }
  return std::nullopt;
}

bool isFullScreen(AdFormat format) {
  return format != AdFormat::Banner && format != AdFormat::MRec;
}

bool isRewardedFormat(AdFormat format) {
  return format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial;
}

std::string_view toString(AdPosition position) {
  switch (position) {
    case AdPosition::TopCenter:
      return "top_center";
    case AdPosition::TopLeft:
      return "top_left";
    case AdPosition::TopRight:
      return "top_right";
    case AdPosition::Centered:
      return "centered";
    case AdPosition::BottomCenter:
      return "bottom_center";
    case AdPosition::BottomLeft:
      return "bottom_left";
    case AdPosition::BottomRight:
      return "bottom_right";
  }
  // Reached only by a value outside the enumerators; adPanelOffset falls back to the centre in the
  // same way.
  return "centered";
}

engine::Vec2 adPanelSize(AdFormat format) {
  return format == AdFormat::MRec ? engine::Vec2{300, 250} : engine::Vec2{728, 90};
}

// Gives the offset of the panel's centre from the screen's centre, y pointing up. Half of the
// space left over on each axis puts the panel flush with the edge: on a 1920 by 1080 reference, a
// 728 by 90 banner would get right = 596 and top = 495.
engine::Vec2 adPanelOffset(AdFormat format, AdPosition position) {
  const engine::Vec2 size = adPanelSize(format);
  const float right = (engine::kReferenceScreenSize.x - size.x) / 2;
  const float top = (engine::kReferenceScreenSize.y - size.y) / 2;
  switch (position) {
    case AdPosition::TopCenter:
      return {0, top};
    case AdPosition::TopLeft:
      return {-right, top};
    case AdPosition::TopRight:
      return {right, top};
    case AdPosition::Centered:
      return {0, 0};
    case AdPosition::BottomCenter:
      return {0, -top};
    case AdPosition::BottomLeft:
      return {-right, -top};
    case AdPosition::BottomRight:
      return {right, -top};
  }
  return {0, 0};
}

// Damage is contained by level: an unreadable text or a missing network entry gives all the
// defaults, while a bad field inside the entry costs only that field.
AdNetworkSettings parseAdNetworkSettings(std::string_view text, std::string_view fileName,
                                         std::string_view network) {
  AdNetworkSettings settings;
  nlohmann::json root;
  if (!engine::parseJsonText(text, root) || !root.is_object()) {
    engine::log::error(std::string(fileName) + ": not a JSON object; using the default " +
                       std::string(network) + " ad network settings");
    return settings;
  }
  if (!root.contains(network) || !root[std::string(network)].is_object()) {
    engine::log::error(std::string(fileName) + ": " + std::string(network) +
                       " is missing or not an object; using the default ad network settings");
    return settings;
  }
  const auto& entry = root[std::string(network)];
  SettingsReader read(fileName, network);
  read.text(entry, "network_name", settings.networkName);
  read.number(entry, "init_delay_seconds", "init_delay_seconds", 0, kLongestSeconds,
              settings.initDelaySeconds);
  read.number(entry, "load_latency_seconds", "load_latency_seconds", 0, kLongestSeconds,
              settings.loadLatencySeconds);
  read.number(entry, "full_screen_seconds", "full_screen_seconds", 0, kLongestSeconds,
              settings.fullScreenSeconds);
  read.flag(entry, "rewarded_pays", settings.rewardedPays);
  read.perFormat(entry, "fill_rate", 0, 1, settings.fillRate);
  read.perFormat(entry, "ecpm_usd", 0, kHighestEcpm, settings.ecpmUsd);
  return settings;
}

AdNetworkSettings loadAdNetworkSettings(const std::filesystem::path& file,
                                        std::string_view network) {
  std::string text, error;
  if (engine::readFileBytes(file, text, &error) != engine::ReadStatus::Ok) {
    // An empty error text after a failed read is reported as a missing file.
    engine::log::error(file.string() + ": cannot be read (" + (error.empty() ? "missing" : error) +
                       "); using the default " + std::string(network) + " ad network settings");
    return {};
  }
  return parseAdNetworkSettings(text, file.string(), network);
}

// --- AdNetwork ---

AdNetwork::AdNetwork(engine::Engine& engine, std::string label, AdNetworkSettings settings)
    : engine_(engine), label_(std::move(label)), settings_(std::move(settings)) {}

// Blanks the pointer that the close button's listener watches, so a listener that outlives the
// network finds nothing to call.
AdNetwork::~AdNetwork() { *self_ = nullptr; }

// Unscaled time lets delays and countdowns go on while the game's time scale is zero.
double AdNetwork::now() const { return engine_.clock().unscaledTime(); }

void AdNetwork::post(double delaySeconds, std::function<void()> task) {
  // A NaN due time would compare false with every clock value and the task would never run; such
  // delays, infinite ones and negative ones become zero.
  if (!std::isfinite(delaySeconds) || delaySeconds < 0) delaySeconds = 0;
  tasks_.push_back(
      Task{now() + delaySeconds, nextSequence_++, engine_.clock().frameCount(), std::move(task)});
}

// Runs the due tasks first and then looks after the open ad, since a task may itself have closed
// or opened one.
void AdNetwork::update() {
  const double time = now();
  const std::int64_t frame = engine_.clock().frameCount();
  // The queue is split before any task runs. Tasks posted meanwhile go into tasks_, not into the
  // list being walked, and their frame number holds them back until a later frame, even with no
  // delay.
  std::vector<Task> due;
  std::vector<Task> later;
  for (auto& task : tasks_) {
    (task.due <= time && task.frame < frame ? due : later).push_back(std::move(task));
  }
  tasks_ = std::move(later);
  // Earlier due times go first and equal ones in posting order. closeShownAd depends on this to
  // deliver the reward before the closing notice.
  std::stable_sort(due.begin(), due.end(), [](const Task& a, const Task& b) {
    return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
  });
  for (auto& task : due) task.run();

  if (!session_) return;
  engine::GameObject* overlay = overlay_.get();
  // The overlay can be destroyed or switched off from outside. Closing the ad properly still
  // delivers `closed` and frees session_ for the next ad.
  if (!overlay || !overlay->activeSelf()) {
    engine::log::info(label_ + " full-screen ad object went away; the ad closes");
    closeShownAd();
    return;
  }
  // Rounded up for display: 1.2 s into a 5 s ad, 3.8 s are left and the text reads "4". It goes
  // blank when the close button becomes usable.
  const double left = std::max(0.0, session_->startedAt + settings_.fullScreenSeconds - time);
  if (engine::Text* text = countdown_.get()) {
    text->text = left > 0 ? std::to_string(static_cast<int>(std::ceil(left))) : "";
  }
  if (engine::Button* button = closeButton_.get()) button->interactable = left <= 0;
  if (autoClose_ && left <= 0) closeShownAd();
}

// A result set by setFill wins over the configured rate. Rates of 0 and 1 are settled without a
// draw; a rate of 0.3 fills when the random value is below 0.3.
bool AdNetwork::drawFill(AdFormat format) {
  if (const auto forced = forcedFill_[static_cast<int>(format)]) return *forced;
  const double rate = settings_.fill(format);
  if (rate >= 1) return true;
  if (rate <= 0) return false;
  return engine_.random().value() < rate;
}

void AdNetwork::setFill(AdFormat format, bool filled) {
  forcedFill_[static_cast<int>(format)] = filled;
}

void AdNetwork::clearFill(AdFormat format) { forcedFill_[static_cast<int>(format)].reset(); }

bool AdNetwork::presentFullScreen(AdFormat format, const std::string& adUnitId,
                                  FullScreenCallbacks callbacks) {
  // A refused ad gets no callbacks; the return value is the only notice.
  if (session_) {
    engine::log::warning(label_ + " full-screen ad " + adUnitId +
                         " refused: another ad is showing");
    return false;
  }
  const std::uint64_t id = nextSession_++;
  // Must be set before buildOverlay, which reads the session's format.
  session_ = Session{id, format, now(), false, std::move(callbacks)};
  shows_.push_back({format, adUnitId, now(), -1});
  buildOverlay(adUnitId);
  // Copied out of the session because the ad may be closed before the task runs, and session_ is
  // then empty. One task makes both calls, so `opened` comes before `paid`.
  auto opened = session_->callbacks.opened;
  auto paid = session_->callbacks.paid;
  post(0, [opened, paid] {
    if (opened) opened();
    if (paid) paid();
  });
  if (isRewardedFormat(format) && settings_.rewardedPays) {
    post(settings_.fullScreenSeconds, [this, id] {
      // By the time this runs the ad may have closed and another opened. If ad 7 closed early and
      // ad 8 is showing, the ids differ and nothing is paid. rewardQueued is shared with
      // queueReward, so whichever comes first bars the other.
      if (session_ && session_->id == id && !session_->rewardQueued) {
        session_->rewardQueued = true;
        if (session_->callbacks.rewarded) session_->callbacks.rewarded();
      }
    });
  }
  return true;
}

// Needs an open session, which both callers check. The callback is copied into the task because
// closeShownAd clears the session right afterwards.
void AdNetwork::queueReward() {
  session_->rewardQueued = true;
  post(0, [rewarded = session_->callbacks.rewarded] {
    if (rewarded) rewarded();
  });
}

bool AdNetwork::closeShownAd() {
  if (!session_) return false;
  // Covers a close that happens when the time is up but the timed reward task has not run yet.
  // With a start at 10 s and a length of 5 s, closing at 15 s still pays, closing at 14.9 s does
  // not.
  const bool ranLongEnough = now() >= session_->startedAt + settings_.fullScreenSeconds;
  if (isRewardedFormat(session_->format) && settings_.rewardedPays && ranLongEnough &&
      !session_->rewardQueued) {
    queueReward();
  }
  // Posted after the reward with the same due time, so the caller learns of the reward first.
  post(0, [closed = session_->callbacks.closed] {
    if (closed) closed();
  });
  if (!shows_.empty()) shows_.back().closedAt = now();
  // Also disarms a timed reward still in the queue, which finds no session with its id.
  session_.reset();
  if (engine::GameObject* overlay = overlay_.get()) engine_.destroy(*overlay);
  overlay_.reset();
  return true;
}

// Pays regardless of the time shown and of rewardedPays, but once per ad at most. False means no
// ad is open, its format gives no reward, or the reward is already under way.
bool AdNetwork::earnReward() {
  if (!session_ || !isRewardedFormat(session_->format) || session_->rewardQueued) return false;
  queueReward();
  return true;
}

// Reports a click without closing the ad or changing its countdown.
bool AdNetwork::clickShownAd() {
  if (!session_) return false;
  post(0, [clicked = session_->callbacks.clicked] {
    if (clicked) clicked();
  });
  return true;
}

void AdNetwork::buildOverlay(const std::string& adUnitId) {
  engine::GameObject& root = engine_.createObject(label_ + "FullScreenAd");
  // The overlay has to survive a scene load; if it were destroyed, update would take the ad as
  // closed.
  engine_.dontDestroyOnLoad(root);
  root.addComponent<engine::Canvas>().sortingOrder = kFullScreenSortingOrder;
  root.addComponent<engine::RectTransform>().size = engine::kReferenceScreenSize;
  root.addComponent<engine::Image>().color = {0, 0, 0, 0.85f};  // blocks presses to the game

  engine::GameObject& panel = root.createChild("Panel");
  panel.addComponent<engine::RectTransform>().size = {1200, 800};
  auto& card = panel.addComponent<engine::Image>();
  card.sprite = "ad:" + adUnitId;
  card.color = kAdCardColor;
  addLabel(panel, "Title", "Advertisement", {0, 120}, {1100, 120}, 84);
  addLabel(panel, "Source", formatTitle(session_->format) + " from " + settings_.networkName,
           {0, -20}, {1100, 80}, 40);

  // Seconds left, beside the close button, until it can be pressed.
  engine::GameObject& countdown = panel.createChild("Countdown");
  auto& countdownRect = countdown.addComponent<engine::RectTransform>();
  countdownRect.anchoredPosition = {420, 340};
  countdownRect.size = {120, 100};
  auto& text = countdown.addComponent<engine::Text>();
  text.color = kAdTextColor;
  text.fontSize = 48;
  text.raycastTarget = false;
  countdown_ = &text;

  engine::GameObject& close = panel.createChild("Close");
  auto& closeRect = close.addComponent<engine::RectTransform>();
  closeRect.anchoredPosition = {540, 340};
  closeRect.size = {100, 100};
  close.addComponent<engine::Image>().color = kAdTextColor;
  engine::GameObject& label = close.createChild("Label");
  label.addComponent<engine::RectTransform>().size = {100, 100};
  auto& labelText = label.addComponent<engine::Text>();
  labelText.text = "X";
  labelText.color = kAdCardColor;
  labelText.raycastTarget = false;
  auto& button = close.addComponent<engine::Button>();
  // An ad of zero length can be closed at once; otherwise update enables the button when the time
  // is up.
  button.interactable = settings_.fullScreenSeconds <= 0;
  // The button lives in the engine and may outlast the network. The weak pointer and the pointer
  // it leads to are both tested before the call.
  button.onClick.addListener([self = std::weak_ptr<AdNetwork*>(self_)] {
    if (auto alive = self.lock(); alive && *alive) (*alive)->closeShownAd();
  });
  // update uses these references for the countdown and the button, and to notice when the overlay
  // is gone.
  closeButton_ = &button;
  overlay_ = &root;
}

engine::GameObject& AdNetwork::createPanel(AdFormat format, const std::string& adUnitId,
                                           AdPosition position) {
  engine::GameObject& root = engine_.createObject(label_ + "Banner " + adUnitId);
  engine_.dontDestroyOnLoad(root);
  root.addComponent<engine::Canvas>().sortingOrder = kBannerSortingOrder;
  auto& rect = root.addComponent<engine::RectTransform>();
  rect.anchoredPosition = adPanelOffset(format, position);
  rect.size = adPanelSize(format);
  auto& card = root.addComponent<engine::Image>();
  card.sprite = "ad:" + adUnitId;
  card.color = kAdCardColor;
  const engine::Vec2 size = adPanelSize(format);
  // The writing takes 40% of the panel's height, at most 40: a height of 90 gives 36, while a
  // height of 250 would give 100 and is held at 40.
  addLabel(root, "Label", "Ad \u00b7 " + settings_.networkName, {0, 0}, size,
           std::min(40.0f, size.y * 0.4f));
  // Panels start switched off; AdBanner::apply turns them on once the ad is both loaded and shown.
  root.setActive(false);
  return root;
}

// --- AdBanner ---

AdBanner::AdBanner(AdNetwork& network, AdFormat format, std::string adUnitId, AdPosition position,
                   bool shown)
    : network_(network),
      format_(format),
      adUnitId_(std::move(adUnitId)),
      position_(position),
      shown_(shown),
      panel_(&network.createPanel(format, adUnitId_, position)) {}

bool AdBanner::visible() const { return shown_ && loaded_ && !destroyed_; }

bool AdBanner::setLoaded(bool loaded) {
  loaded_ = loaded;
  return apply();
}

bool AdBanner::setShown(bool shown) {
  shown_ = shown;
  return apply();
}

// Final: visible stays false afterwards, so later setLoaded and setShown calls bring nothing back.
// A second call does nothing.
void AdBanner::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  onScreen_ = false;
  if (engine::GameObject* object = panel_.get()) network_.engine().destroy(*object);
  panel_.reset();
}

// True only on the change from hidden to visible. For a shown banner, the first setLoaded(true)
// returns true and a repeat returns false; after being hidden it can return true again.
bool AdBanner::apply() {
  const bool now = visible();
  const bool appeared = now && !onScreen_;
  onScreen_ = now;
  if (engine::GameObject* object = panel_.get()) object->setActive(now);
  return appeared;
}

}  // namespace services
