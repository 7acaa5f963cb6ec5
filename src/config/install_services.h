#pragma once
// Starts the game's remote configuration and analytics: the service
// stand-ins and the three objects that survive scene loads
//   "Services"             services::ServicesHost (the services and their threads)
//   "RemoteConfigManager"  RemoteConfigManager, entries from remote_config_defaults.json
//   "FirebaseAnalytics"    FirebaseAnalytics and FireBaseRemoteConfig
// Call it once, as the app starts, before or after the first scene is loaded.
//
// Where the placement configuration comes from, first match wins:
//   1. ServiceOptions::remoteConfigAddress (the --remote-config option)
//   2. "RemoteConfigAddress" in assets/config/services.json
//   3. the bundled document assets/config/placement_config.json
// The experiment document: ServiceOptions::experimentConfigAddress, else
// "ExperimentConfigAddress" in services.json, else "experiments.json" beside
// an address of 1 or 2, else the bundled assets/config/experiments.json.

#include <filesystem>
#include <string>

#include "config/firebase_analytics.h"
#include "config/firebase_remote_config.h"
#include "config/remote_config_manager.h"
#include "config/update_notification.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/storage/json_record.h"
#include "services/document_fetcher.h"
#include "services/service_hub.h"

namespace config {

inline constexpr const char* kServiceSettingsFile = "services.json";
inline constexpr const char* kBundledPlacementConfig = "placement_config.json";
inline constexpr const char* kBundledExperimentConfig = "experiments.json";

// assets/config/services.json; empty addresses mean "not set".
struct ServiceSettings {
  std::string RemoteConfigAddress;
  std::string ExperimentConfigAddress;
  std::string StoreLinkPrefix = kDefaultStoreLinkPrefix;
  // The main menu's links: the maker's page in the store and the privacy policy.
  std::string MakerPageAddress = "https://play.google.com/store/apps/developer?id=Offroad+Games";
  std::string PrivacyPolicyAddress = "https://offroad.example/privacy";
  OFFROAD_RECORD(ServiceSettings, RemoteConfigAddress, ExperimentConfigAddress, StoreLinkPrefix,
                 MakerPageAddress, PrivacyPolicyAddress)
};

// Reads the settings; a missing or bad file or field is logged (naming the
// file and the field) and its built-in value is used.
ServiceSettings loadServiceSettings(const std::filesystem::path& file);

struct ServiceOptions {
  // The game's assets folder (content::assetsDir()); its config/ folder is read.
  std::filesystem::path assetsDir;
  // --remote-config: an http(s) address or a file path; empty: see above.
  std::string remoteConfigAddress;
  std::string experimentConfigAddress;
  // --analytics-unavailable: the analytics dependency check fails.
  bool analyticsUnavailable = false;
  services::FetchLimits fetchLimits;
  // Where the services keep their files; empty: the preference store's folder.
  std::filesystem::path dataFolder;
  // Headless runs: each frame waits for the I/O asked for before it (see HubOptions).
  bool lockstepIo = false;
};

struct ServiceAddresses {
  std::string placement;
  std::string experiments;
};

ServiceAddresses chooseServiceAddresses(const ServiceOptions& options,
                                        const ServiceSettings& settings);

struct InstalledServices {
  engine::Ref<services::ServicesHost> host;
  engine::Ref<RemoteConfigManager> remoteConfig;
  engine::Ref<FirebaseAnalytics> analytics;
  engine::Ref<FireBaseRemoteConfig> experiments;
};

// Creates the services and the survivor objects. A second call while they
// run logs a warning and returns the running ones.
InstalledServices installServices(engine::Engine& engine, const ServiceOptions& options);

}  // namespace config
