/*
 * Builds one game's services around a shared inbox and worker pool, and drives them from a
 * component that survives scene changes. Each frame the host updates the hub, which delivers what
 * the workers posted and then steps the two ad SDKs. Shutdown is one-way: once it has run, further
 * updates return at once.
 */
#include "services/service_hub.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <system_error>
#include <thread>

#include "engine/log.h"
#include "engine/storage/prefs.h"
#include "engine/survivor.h"

namespace services {
namespace {

// Empty text means no address and is silent; text that fails to parse is logged under `what` and
// also yields no value, so a bad address disables fetching without stopping start-up.
std::optional<DocumentAddress> addressOrNone(const std::string& text, std::string_view what) {
  if (text.empty()) return std::nullopt;
  std::string error;
  auto address = parseDocumentAddress(text, &error);
  if (!address) {
    engine::log::error(std::string(what) + " address refused: " + error +
                       "; its fetches will not complete");
  }
  return address;
}

// Two 32-bit draws, each padded to eight hex digits, give 16 characters; the buffer's 17th byte
// holds the terminator.
std::string newSessionId() {
  std::random_device entropy;
  char text[17];
  std::snprintf(text, sizeof text, "%08x%08x", static_cast<unsigned>(entropy()),
                static_cast<unsigned>(entropy()));
  return text;
}

AdNetworkSettings adSettings(const HubOptions& options, std::string_view network) {
  if (options.adNetworksFile.empty()) return {};
  return loadAdNetworkSettings(options.adNetworksFile, network);
}

// The error_code overload keeps a failed creation from throwing out of the constructor's
// initializer list; the path is returned either way.
std::filesystem::path chooseDataFolder(engine::Engine& engine, const HubOptions& options) {
  std::filesystem::path folder =
      options.dataFolder.empty() ? engine.prefs().filePath().parent_path() : options.dataFolder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

}  // namespace

// Members initialise in declaration order, which matters here: the folder comes first because file
// paths derive from it, and inbox_ and jobs_ must exist before context_ binds references to them
// for the services.
ServiceHub::ServiceHub(engine::Engine& engine, HubOptions options)
    : dataFolder_(chooseDataFolder(engine, options)),
      lockstepIo_(options.lockstepIo),
      context_{engine.app(), engine.date(), inbox_, jobs_},
      log_(dataFolder_ / kAnalyticsFileName, newSessionId(), engine.date()),
      platform_(context_, dataFolder_ / kPlayerFileName),
      placement_(context_, platform_,
                 addressOrNone(options.placementAddress, "remote configuration"), options.limits,
                 dataFolder_ / kConfigCopyFileName),
      experiments_(context_, addressOrNone(options.experimentAddress, "experiment configuration"),
                   options.limits),
      analytics_(context_, log_, options.analyticsUnavailable),
      progression_(log_),
      attribution_(log_),
      mediation_(engine, adSettings(options, "mediation")),
      direct_(engine, adSettings(options, "direct")) {}

ServiceHub::~ServiceHub() { shutdown(); }

void ServiceHub::update() {
  if (shutDown_) return;
  if (lockstepIo_) {
    // Jobs post their results before they finish. Their own time limits bound
    // the wait; this cap only guards against a job that never returns.
    const auto giveUp = std::chrono::steady_clock::now() + kLockstepWaitLimit;
    while (jobs_.running() > 0 && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  inbox_.drain();
  mediation_.update();
  direct_.update();
}

// Jobs are stopped before the inbox is discarded because a job posts its result before it
// finishes. The destructor calls this too, so the flag makes a second call harmless.
void ServiceHub::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  jobs_.stopAll();
  inbox_.discard();
  log_.close();
}

void ServicesHost::awake() {
  engine::claimSurvivor(Instance, *this);
}

void ServicesHost::update() {
  if (hub && Instance.get() == this) hub->update();
}

void ServicesHost::onApplicationPause(bool paused) {
  if (paused && hub) hub->analyticsLog().requestWrite();
}

// The hub is held by a shared_ptr and may outlive this component, so it is shut down explicitly
// instead of relying on its destructor.
void ServicesHost::onDestroy() {
  if (hub && Instance.get() == this) hub->shutdown();
}

ServiceHub* ServicesHost::current() {
  ServicesHost* host = Instance.get();
  return host ? host->hub.get() : nullptr;
}

}  // namespace services
