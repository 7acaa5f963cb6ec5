#pragma once
// The services one game runs with, and the component that keeps them.
//
// ServiceHub owns every service stand-in, the worker threads and the
// main-thread inbox. ServicesHost is a component on a survivor object: it
// owns the hub, drains the inbox once a frame (so results and notifications
// reach the game on the main thread, in the frame after a worker finished),
// asks the analytics writer to write when the app goes to the background,
// and shuts the hub down (stopping fetches, writing the last analytics
// lines) when it is destroyed, at the latest when the engine ends.
//
// Files, all in the data folder (the preference store's folder):
//   analytics.jsonl      analytics lines (analytics_log.h)
//   game-services.json   the anonymous player identifier (game_services_platform.h)
//   remote-config.json   the last placement configuration received (remote_config_service.h)

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/process_state.h"
#include "services/ad_network.h"
#include "services/analytics_log.h"
#include "services/analytics_sdk.h"
#include "services/direct_ad_sdk.h"
#include "services/document_fetcher.h"
#include "services/experiment_config_service.h"
#include "services/game_services_platform.h"
#include "services/main_thread.h"
#include "services/mediation_sdk.h"
#include "services/remote_config_service.h"
#include "services/service_context.h"

namespace services {

struct HubOptions {
  // Where the services keep their files; empty: the preference store's folder.
  std::filesystem::path dataFolder;
  // Documents of the two configuration services; empty: none (their fetches
  // never complete). Refused addresses are logged and count as none.
  std::string placementAddress;
  std::string experimentAddress;
  FetchLimits limits;
  // The analytics dependency check fails.
  bool analyticsUnavailable = false;
  // Each frame waits for the I/O started before it, so results always arrive
  // in the frame after they were asked for. Headless runs simulate time much
  // faster than the network answers; this keeps them deterministic.
  bool lockstepIo = false;
  // Settings of the simulated ad networks (ad_network.h); empty: the defaults.
  std::filesystem::path adNetworksFile;
};

class ServiceHub {
 public:
  // Longest a lockstep frame waits for I/O that should have ended by itself.
  static constexpr std::chrono::seconds kLockstepWaitLimit{15};

  ServiceHub(engine::Engine& engine, HubOptions options);
  ~ServiceHub();
  ServiceHub(const ServiceHub&) = delete;
  ServiceHub& operator=(const ServiceHub&) = delete;

  // Main thread, once a frame: delivers what the workers finished.
  void update();
  // Stops fetches in flight, writes the last analytics lines. Idempotent.
  void shutdown();

  GameServicesPlatform& platform() { return platform_; }
  RemoteConfigService& placementConfig() { return placement_; }
  ExperimentConfigService& experiments() { return experiments_; }
  AnalyticsSdk& analytics() { return analytics_; }
  ProgressionAnalytics& progression() { return progression_; }
  AttributionService& attribution() { return attribution_; }
  MessagingService& messaging() { return messaging_; }
  MediationSdk& mediationAds() { return mediation_; }
  DirectAdSdk& directAds() { return direct_; }
  AnalyticsLog& analyticsLog() { return log_; }
  BackgroundJobs& jobs() { return jobs_; }
  const std::filesystem::path& dataFolder() const { return dataFolder_; }

 private:
  std::filesystem::path dataFolder_;
  bool lockstepIo_ = false;
  MainThreadInbox inbox_;
  BackgroundJobs jobs_;
  ServiceContext context_;
  AnalyticsLog log_;
  GameServicesPlatform platform_;
  RemoteConfigService placement_;
  ExperimentConfigService experiments_;
  AnalyticsSdk analytics_;
  ProgressionAnalytics progression_;
  AttributionService attribution_;
  MessagingService messaging_;
  MediationSdk mediation_;
  DirectAdSdk direct_;
  bool shutDown_ = false;
};

class ServicesHost : public engine::Behaviour<ServicesHost> {
 public:
  // The first host; a later one destroys its object.
  static inline engine::EngineRef<ServicesHost> Instance;

  std::shared_ptr<ServiceHub> hub;

  void awake() override;
  void update() override;
  void onApplicationPause(bool paused) override;
  void onDestroy() override;

  // The live host's hub, or nullptr.
  static ServiceHub* current();
};

}  // namespace services
