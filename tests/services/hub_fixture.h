#pragma once
// A game with its services running: an engine on a scratch data folder and a
// ServicesHost holding a ServiceHub, started again at will (a new run on the
// same data folder).

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/storage/temp_folder.h"
#include "services/service_hub.h"
#include "services/service_test_support.h"

namespace services::test {

class HubTest : public ::testing::Test {
 protected:
  ~HubTest() override { endRun(); }

  // Starts a run (ending the one before) with the services on `options`.
  ServiceHub& startRun(HubOptions options = {}) {
    endRun();
    engine::EngineOptions engineOptions;
    engineOptions.dataDir = folder.path();
    engine = std::make_unique<engine::Engine>(engineOptions);
    auto& object = engine->createObject("Services");
    auto& host = object.addComponent<ServicesHost>();
    host.hub = std::make_shared<ServiceHub>(*engine, options);
    return *host.hub;
  }
  void endRun() { engine.reset(); }
  ServiceHub& hub() { return *ServicesHost::current(); }

  template <class T>
  bool tickUntilDone(const PendingPtr<T>& pending) {
    return tickUntil(*engine, [&] { return pending->done(); });
  }

  engine::test_support::TempFolder folder;
  std::unique_ptr<engine::Engine> engine;
};

}  // namespace services::test
