/*
 * Builds the service hub and the long-lived objects that use it. Settings are read and checked
 * first, then the two document addresses are chosen from options, settings or bundled files, and
 * the results go into the hub's options. The host object is created before the configuration store
 * and the analytics object, which find the hub through it. Bad input is logged and replaced by a
 * fallback, so installation carries on with what remains usable.
 */
#include "config/install_services.h"

#include "config/remote_config_defaults.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"

namespace config {
namespace {

constexpr const char* kExperimentSiblingName = "experiments.json";

// With an empty assets folder this is the relative path "config", resolved against the working
// directory.
std::filesystem::path configDir(const ServiceOptions& options) {
  return options.assetsDir / "config";
}

}  // namespace

ServiceSettings loadServiceSettings(const std::filesystem::path& file) {
  ServiceSettings settings;
  std::string text;
  std::string error;
  if (engine::readFileBytes(file, text, &error) != engine::ReadStatus::Ok) {
    engine::log::error(file.string() + ": cannot be read (" + (error.empty() ? "missing" : error) +
                       "); using built-in service settings");
    return settings;
  }
  if (!engine::readJsonText(text, settings, &error)) {
    engine::log::error(file.string() + ": " + error + "; using built-in service settings");
    // Returns a fresh object because a failed read may already have filled some members of
    // settings.
    return ServiceSettings{};
  }
  // An untouched copy that supplies the link fallbacks after settings has been overwritten by the
  // file.
  const ServiceSettings defaults;
  auto checkAddress = [&](std::string& address, const char* member) {
    // Empty is accepted as "not set". A malformed address is cleared to the same state, so
    // chooseServiceAddresses moves on to its next source instead of passing it to the hub.
    if (address.empty() || services::parseDocumentAddress(address, &error)) return;
    engine::log::error(file.string() + ": member '" + member + "': " + error + "; not used");
    address.clear();
  };
  checkAddress(settings.RemoteConfigAddress, "RemoteConfigAddress");
  checkAddress(settings.ExperimentConfigAddress, "ExperimentConfigAddress");
  // Links the player opens: an address with a scheme and no blanks.
  auto checkLink = [&](std::string& link, const std::string& fallback, const char* member) {
    // Needs a colon and no space, newline or tab: "market:abc" passes, while "abc" and "market:
    // abc" are replaced. An empty link has no colon, so it gets the fallback too.
    const std::string_view text = link;
    if (text.find(':') != text.npos && text.find_first_of(" \n\t") == text.npos) return;
    engine::log::error(file.string() + ": member '" + member +
                       "' must be an address with a scheme; using " + fallback);
    link = fallback;
  };
  checkLink(settings.StoreLinkPrefix, defaults.StoreLinkPrefix, "StoreLinkPrefix");
  checkLink(settings.MakerPageAddress, defaults.MakerPageAddress, "MakerPageAddress");
  checkLink(settings.PrivacyPolicyAddress, defaults.PrivacyPolicyAddress, "PrivacyPolicyAddress");
  return settings;
}

ServiceAddresses chooseServiceAddresses(const ServiceOptions& options,
                                        const ServiceSettings& settings) {
  ServiceAddresses chosen;
  chosen.placement = !options.remoteConfigAddress.empty() ? options.remoteConfigAddress
                                                          : settings.RemoteConfigAddress;
  // Must be taken before the bundled path is filled in below. Otherwise the bundled file would
  // count as a given address and the experiment document would be derived from it.
  const bool placementGiven = !chosen.placement.empty();
  if (!placementGiven) chosen.placement = (configDir(options) / kBundledPlacementConfig).string();

  chosen.experiments = !options.experimentConfigAddress.empty() ? options.experimentConfigAddress
                                                                : settings.ExperimentConfigAddress;
  if (chosen.experiments.empty() && placementGiven) {
    // A given address of /data/cfg/p.json yields /data/cfg/experiments.json. If the address does
    // not parse, experiments stays empty and the bundled document is chosen below.
    if (const auto placement = services::parseDocumentAddress(chosen.placement)) {
      const auto sibling = services::siblingAddress(*placement, kExperimentSiblingName);
      chosen.experiments =
          sibling.isNetwork() ? sibling.origin + sibling.target : sibling.file.string();
    }
  }
  if (chosen.experiments.empty()) {
    chosen.experiments = (configDir(options) / kBundledExperimentConfig).string();
  }
  return chosen;
}

InstalledServices installServices(engine::Engine& engine, const ServiceOptions& options) {
  InstalledServices installed;
  // The options of a repeated call are ignored; the returned references are whatever the Instance
  // fields hold now.
  if (services::ServicesHost::Instance) {
    engine::log::warning("services: already running; not started again");
    installed.host = services::ServicesHost::Instance;
    installed.remoteConfig = RemoteConfigManager::Instance;
    installed.analytics = FirebaseAnalytics::Instance;
    installed.experiments = FireBaseRemoteConfig::Instance;
    return installed;
  }
  const ServiceSettings settings = loadServiceSettings(configDir(options) / kServiceSettingsFile);
  const ServiceAddresses addresses = chooseServiceAddresses(options, settings);
  const RemoteConfigDefaults defaults =
      loadRemoteConfigDefaults(configDir(options) / kRemoteConfigDefaultsFile);

  services::HubOptions hubOptions;
  hubOptions.dataFolder = options.dataFolder;
  hubOptions.placementAddress = addresses.placement;
  hubOptions.experimentAddress = addresses.experiments;
  hubOptions.limits = options.fetchLimits;
  hubOptions.analyticsUnavailable = options.analyticsUnavailable;
  hubOptions.lockstepIo = options.lockstepIo;
  // This file is looked for directly under the assets folder, not in config/. Without an assets
  // folder the option keeps its default.
  if (!options.assetsDir.empty()) {
    hubOptions.adNetworksFile = options.assetsDir / services::kAdNetworksFile;
  }
  auto hub = std::make_shared<services::ServiceHub>(engine, hubOptions);
  // The hub may hold no address, in which case the log says "nowhere". These reads have to come
  // before the hub pointer is moved into the host.
  const auto& placement = hub->placementConfig().address();
  engine::log::info("services: remote configuration from " +
                    (placement ? "'" + placement->display + "'" : std::string("nowhere")) +
                    "; data in '" + hub->dataFolder().string() + "'");

  engine::GameObject& servicesObject = engine.createObject("Services");
  auto& host = servicesObject.addComponent<services::ServicesHost>();
  // The host takes over the local pointer, so hub is empty from here on.
  host.hub = std::move(hub);
  engine.dontDestroyOnLoad(servicesObject);

  engine::GameObject& storeObject = engine.createObject("RemoteConfigManager");
  auto& store = storeObject.addComponent<RemoteConfigManager>();
  // The entries must be in place before the store's start-up routine runs: loading the cache and
  // applying a fetched document both update entries already in the list and add none.
  store.remoteConfigVariables = defaults.entries;
  engine.dontDestroyOnLoad(storeObject);

  engine::GameObject& analyticsObject = engine.createObject("FirebaseAnalytics");
  auto& analytics = analyticsObject.addComponent<FirebaseAnalytics>();
  // Shares the analytics object, so the one dontDestroyOnLoad call below keeps both components
  // through scene loads.
  auto& experiments = analyticsObject.addComponent<FireBaseRemoteConfig>();
  // Set before analytics can trigger a fetch, so these defaults cannot overwrite fetched switches.
  experiments.RewardedJeepsABTest = defaults.experiments.RewardedJeepsABTest;
  experiments.GarageABTest = defaults.experiments.GarageABTest;
  experiments.RepairJeepABTest = defaults.experiments.RepairJeepABTest;
  engine.dontDestroyOnLoad(analyticsObject);

  installed.host = &host;
  installed.remoteConfig = &store;
  installed.analytics = &analytics;
  installed.experiments = &experiments;
  return installed;
}

}  // namespace config
