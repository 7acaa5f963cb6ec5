#pragma once
// Runs of the game with its remote configuration and analytics installed, one
// after another on the same data folder, as a player's device sees them.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "config/install_services.h"
#include "content/game_content.h"
#include "engine/engine.h"
#include "engine/storage/prefs.h"
#include "engine/storage/temp_folder.h"
#include "services/local_http_server.h"
#include "services/service_test_support.h"
#include "state/game_manager.h"

namespace config::test {

class ConfigRunTest : public ::testing::Test {
 protected:
  ~ConfigRunTest() override { endRun(); }

  // A new run on the data folder, with the services installed (not yet
  // started: the first frame starts them).
  engine::Engine& startRun(ServiceOptions options = {}) {
    endRun();
    engine::EngineOptions engineOptions;
    engineOptions.dataDir = folder.path();
    engine = std::make_unique<engine::Engine>(engineOptions);
    if (options.assetsDir.empty()) options.assetsDir = content::assetsDir();
    installed = installServices(*engine, options);
    return *engine;
  }
  // Options fetching from `url`. Fetches meant to run out of time pass a
  // short limit; the others keep a generous one, so that a loaded machine
  // cannot fail them.
  static ServiceOptions fetchingFrom(const std::string& url,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    ServiceOptions options;
    options.remoteConfigAddress = url;
    options.fetchLimits.timeout = timeout;
    return options;
  }
  void endRun() {
    engine.reset();  // flushes the preferences and the analytics lines
  }

  RemoteConfigManager& store() { return *RemoteConfigManager::Instance; }
  bool tickUntil(const std::function<bool()>& done) {
    return services::test::tickUntil(*engine, done);
  }
  bool tickUntilApplied() {
    return tickUntil([] {
      return RemoteConfigManager::Instance && RemoteConfigManager::Instance->isInitialized;
    });
  }
  std::filesystem::path prefsFile() const { return folder.path() / "prefs.json"; }

  // Writes preferences as an earlier run would have left them.
  void seedPreferences(const std::function<void(engine::PreferenceStore&)>& write) {
    engine::PreferenceStore store(folder.path());
    write(store);
    store.flush();
  }

  engine::test_support::TempFolder folder;
  std::unique_ptr<engine::Engine> engine;
  InstalledServices installed;
};

}  // namespace config::test
