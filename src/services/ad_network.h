#pragma once
// The simulation shared by the two ad SDK stand-ins (mediation_sdk.h and
// direct_ad_sdk.h): settings from assets/ads/ad_networks.json, fills drawn
// from the engine's seeded random source, a queue of timed notifications, the
// full-screen ad shown over the game and the banner panels.
//
// Timing (all in real time, so ads run on while the game is paused):
//   Every notification goes through AdNetwork::post(delay, task). A task is
//   due `delay` real seconds after the call (Clock::unscaledTime) and runs in
//   the first AdNetwork::update() that is both at or after that time and in a
//   later frame than the call. The hub calls update() once a frame, after its
//   inbox. Due tasks run in order of due time, then of posting; tasks posted
//   while update() runs wait for the next frame. So a notification is never
//   seen inside the call that caused it, and a seed and a frame sequence
//   replay the same notifications in the same frames.
//
// Fills: a load is filled when the format's fill rate is 1, never when it is
// 0, and otherwise when Random::value() drawn at the load call is below the
// rate (one draw per load). setFill(format, yes|no) forces a format (no draw).
//
// A full-screen ad (interstitial, rewarded, rewarded interstitial, app open)
// is an object "<network>FullScreenAd" kept through scene loads: a Canvas
// of sorting order kFullScreenSortingOrder, a backdrop, and a "Panel" with a
// "Countdown" Text and a "Close" Button that can be pressed once the ad has
// run `fullScreenSeconds`. Closing it by the button, by closeShownAd(), or by
// destroying or deactivating the object closes the ad. Banners and medium
// rectangles are objects "<network>Banner <ad unit>" with a panel at their
// anchor, active only while shown and filled.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace services {

// Script and data-file names: "interstitial", "rewarded",
// "rewarded_interstitial", "app_open", "banner", "mrec".
enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, AppOpen, Banner, MRec };
inline constexpr int kAdFormatCount = 6;

std::string_view toString(AdFormat format);
std::optional<AdFormat> parseAdFormat(std::string_view name);
bool isFullScreen(AdFormat format);
bool isRewardedFormat(AdFormat format);

// Where a banner or medium rectangle sits on the 1920x1080 reference screen.
enum class AdPosition {
  TopCenter,
  TopLeft,
  TopRight,
  Centered,
  BottomCenter,
  BottomLeft,
  BottomRight
};

std::string_view toString(AdPosition position);
// Panel size of a format on the reference screen (banner 728x90, mrec 300x250).
engine::Vec2 adPanelSize(AdFormat format);
// The panel's centre, measured from the screen centre, y up.
engine::Vec2 adPanelOffset(AdFormat format, AdPosition position);

// What every paid or shown ad reports about itself.
struct AdInfo {
  std::string networkName;
  std::string adUnitId;
  AdFormat format = AdFormat::Interstitial;
  std::string placement;
  double revenue = 0;  // US dollars for this impression
};

// Settings of one network (one entry of ad_networks.json).
struct AdNetworkSettings {
  std::string networkName = "Simulated";
  double initDelaySeconds = 0.5;
  double loadLatencySeconds = 0.5;
  // How long a full-screen ad runs before it can be closed (and pays its reward).
  double fullScreenSeconds = 5;
  bool rewardedPays = true;
  std::array<double, kAdFormatCount> fillRate{1, 1, 1, 1, 1, 1};       // 0..1, by AdFormat
  std::array<double, kAdFormatCount> ecpmUsd{8, 12, 10, 6, 0.5, 1.5};  // per 1000 impressions

  double fill(AdFormat format) const { return fillRate[static_cast<int>(format)]; }
  double ecpm(AdFormat format) const { return ecpmUsd[static_cast<int>(format)]; }
  // Revenue of one impression: eCPM / 1000.
  double revenueUsd(AdFormat format) const { return ecpm(format) / 1000.0; }
};

// The data file's name in the assets folder.
inline constexpr std::string_view kAdNetworksFile = "ads/ad_networks.json";

// Reads the entry `network` ("mediation" or "direct") of the file. A missing
// or unreadable file, a missing entry or a bad field is logged as an error
// naming the file and the field, and that field keeps its default.
AdNetworkSettings loadAdNetworkSettings(const std::filesystem::path& file,
                                        std::string_view network);
// The same from text already read; `fileName` only names it in log lines.
AdNetworkSettings parseAdNetworkSettings(std::string_view text, std::string_view fileName,
                                         std::string_view network);

// A list of handlers for one notification. Handlers added while it runs
// wait for the next one.
template <class... Args>
class AdSignal {
 public:
  using Handler = std::function<void(const Args&...)>;
  void add(Handler handler) {
    if (handler) handlers_.push_back(std::move(handler));
  }
  void clear() { handlers_.clear(); }
  int count() const { return static_cast<int>(handlers_.size()); }
  void operator()(const Args&... args) const {
    const auto snapshot = handlers_;
    for (const auto& handler : snapshot) handler(args...);
  }

 private:
  std::vector<Handler> handlers_;
};

// The full-screen ad's moments, each run from AdNetwork::update().
struct FullScreenCallbacks {
  std::function<void()> opened;    // the frame after the show
  std::function<void()> paid;      // right after opened
  std::function<void()> rewarded;  // at most once, rewarded formats only
  std::function<void()> clicked;
  std::function<void()> closed;  // last
};

class AdNetwork;

// One banner or medium rectangle on screen: its panel is active while the
// view is both shown and filled.
class AdBanner {
 public:
  AdBanner(AdNetwork& network, AdFormat format, std::string adUnitId, AdPosition position,
           bool shown);
  AdFormat format() const { return format_; }
  const std::string& adUnitId() const { return adUnitId_; }
  AdPosition position() const { return position_; }
  bool loaded() const { return loaded_; }
  bool shown() const { return shown_; }
  // On screen: shown, filled and not destroyed.
  bool visible() const;
  engine::GameObject* panel() const { return panel_.get(); }

  // Each returns true when the banner has just come on screen (an impression).
  bool setLoaded(bool loaded);
  bool setShown(bool shown);
  // Removes the panel (at the end of the frame).
  void destroy();
  bool destroyed() const { return destroyed_; }

 private:
  bool apply();

  AdNetwork& network_;
  AdFormat format_;
  std::string adUnitId_;
  AdPosition position_;
  bool shown_;
  bool loaded_ = false;
  bool destroyed_ = false;
  bool onScreen_ = false;
  engine::Ref<engine::GameObject> panel_;
};

// One full-screen ad as it was shown: when it opened and closed, in seconds
// of the engine's real time (closedAt < 0 while it is still on show).
struct FullScreenShow {
  AdFormat format = AdFormat::Interstitial;
  std::string adUnitId;
  double shownAt = 0;
  double closedAt = -1;
};

class AdNetwork {
 public:
  static constexpr int kFullScreenSortingOrder = 32000;
  static constexpr int kBannerSortingOrder = 31000;

  // `label` names the objects ("Mediation", "Direct") and the log lines.
  AdNetwork(engine::Engine& engine, std::string label, AdNetworkSettings settings);
  ~AdNetwork();
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  engine::Engine& engine() { return engine_; }
  const std::string& label() const { return label_; }
  const AdNetworkSettings& settings() const { return settings_; }
  void setSettings(AdNetworkSettings settings) { settings_ = std::move(settings); }

  // --- Timed notifications (see the top of this file) ---
  void post(double delaySeconds, std::function<void()> task);
  // Once a frame, main thread: runs the due tasks and keeps the full-screen
  // object in step (countdown, close button, closed by the object's removal).
  void update();
  int pendingTasks() const { return static_cast<int>(tasks_.size()); }

  // --- Fills ---
  bool drawFill(AdFormat format);
  void setFill(AdFormat format, bool filled);
  void clearFill(AdFormat format);

  // --- Full-screen ad ---
  // False (nothing happens) while another full-screen ad is showing.
  bool presentFullScreen(AdFormat format, const std::string& adUnitId,
                         FullScreenCallbacks callbacks);
  bool fullScreenShowing() const { return session_.has_value(); }
  // The shown ad's object, or nullptr.
  engine::GameObject* fullScreenObject() const { return overlay_.get(); }
  // Closes the shown ad now (its closed notification comes in the next
  // frame). A rewarded ad that has run long enough and pays is rewarded
  // first. False when none is showing.
  bool closeShownAd();
  // Grants the shown rewarded ad's reward whatever the settings say (in the
  // next frame). False when no rewarded ad is showing or it was rewarded.
  bool earnReward();
  // Reports a click on the shown ad (in the next frame).
  bool clickShownAd();
  // True: the player closes every full-screen ad as soon as its close button
  // works (long sessions that cannot know when an ad comes).
  void setAutoClose(bool on) { autoClose_ = on; }
  // Every full-screen ad shown so far, oldest first.
  const std::vector<FullScreenShow>& shows() const { return shows_; }

  // --- Banner panels ---
  // A hidden panel for a banner or medium rectangle; replaces the unit's old one.
  engine::GameObject& createPanel(AdFormat format, const std::string& adUnitId,
                                  AdPosition position);

 private:
  struct Task {
    double due;
    std::uint64_t sequence;
    std::int64_t frame;
    std::function<void()> run;
  };
  struct Session {
    std::uint64_t id;
    AdFormat format;
    double startedAt;
    bool rewardQueued = false;
    FullScreenCallbacks callbacks;
  };
  void buildOverlay(const std::string& adUnitId);
  void queueReward();
  double now() const;

  engine::Engine& engine_;
  std::string label_;
  AdNetworkSettings settings_;
  std::vector<Task> tasks_;
  std::uint64_t nextSequence_ = 0;
  std::array<std::optional<bool>, kAdFormatCount> forcedFill_{};
  std::optional<Session> session_;
  std::vector<FullScreenShow> shows_;
  bool autoClose_ = false;
  std::uint64_t nextSession_ = 1;
  engine::Ref<engine::GameObject> overlay_;
  engine::Ref<engine::Text> countdown_;
  engine::Ref<engine::Button> closeButton_;
  // Cleared when the network goes, so the close button's listener is safe.
  std::shared_ptr<AdNetwork*> self_ = std::make_shared<AdNetwork*>(this);
};

}  // namespace services
