#pragma once
// What the game asks of the platform it runs on: frame rate, screen sleep,
// quitting, opening links, its identity, the network and the device.
// Headless runs and tests set the network and memory figures themselves.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class SleepTimeout { SystemSetting, NeverSleep };
enum class NetworkReachability { NotReachable, ReachableViaCarrier, ReachableViaLocalAreaNetwork };

// Opens a link outside the game; returns false when it could not.
using LinkOpener = std::function<bool(const std::string& url)>;

// Starts the desktop's opener (xdg-open, found on PATH) with the address as
// its one argument, never through a shell, its input and output on
// /dev/null, and does not wait for it.
bool spawnDesktopLinkOpener(const std::string& url);

class AppServices {
 public:
  // Frames per second the game asks for; 0 or less means the platform default.
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }
  // Length of a frame at the target rate, seconds of real time (60 Hz by default).
  double targetFrameSeconds() const;
  static constexpr int kDefaultFrameRate = 60;

  SleepTimeout sleepTimeout() const { return sleepTimeout_; }
  void setSleepTimeout(SleepTimeout timeout) { sleepTimeout_ = timeout; }

  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Opens `url` with the link opener (headless: only recorded). Only http and
  // https addresses are opened; any other (file:, javascript:, none) is
  // refused with a log line.
  bool openUrl(std::string_view url);
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  void setLinkOpener(LinkOpener opener) { opener_ = std::move(opener); }

  const std::string& version() const { return version_; }
  void setVersion(std::string version) { version_ = std::move(version); }
  const std::string& packageIdentifier() const { return packageIdentifier_; }
  void setPackageIdentifier(std::string id) { packageIdentifier_ = std::move(id); }

  NetworkReachability internetReachability() const { return reachability_; }
  bool isOnline() const { return reachability_ != NetworkReachability::NotReachable; }
  void setOnline(bool online);
  void setInternetReachability(NetworkReachability reachability) { reachability_ = reachability; }

  // Device memory in megabytes: 4096 until the front end sets it (a window
  // reports the machine's, see machineMemoryMb()).
  int systemMemorySizeMb() const { return systemMemoryMb_; }
  void setSystemMemorySizeMb(int megabytes) { systemMemoryMb_ = megabytes; }

  bool isPaused() const { return paused_; }

  // Opens the platform's screen for changing the keys and gamepad buttons
  // (the desktop's), if it has one; false, with a log line, where there is
  // none (headless runs).
  bool showControls();
  void setControlsScreen(std::function<void()> open) { controlsScreen_ = std::move(open); }
  bool hasControlsScreen() const { return static_cast<bool>(controlsScreen_); }

 private:
  friend class Engine;
  int targetFrameRate_ = -1;
  SleepTimeout sleepTimeout_ = SleepTimeout::SystemSetting;
  bool quitRequested_ = false;
  bool paused_ = false;
  std::vector<std::string> openedUrls_;
  LinkOpener opener_;
  std::function<void()> controlsScreen_;
  std::string version_ = OFFROAD_VERSION;
  std::string packageIdentifier_ = "com.offroad.drive";
  NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
  int systemMemoryMb_ = 4096;
};

// The memory of this machine in megabytes (the system's count of physical
// pages, else MemTotal in /proc/meminfo); 4096, with a log line, when
// neither can be read.
int machineMemoryMb();

}  // namespace engine
