#pragma once
// What every service stand-in gets from the hub that owns it: the platform
// (network reachability), the wall-clock date, the main-thread inbox and the
// worker threads. All of it outlives the services.

#include "engine/app_services.h"
#include "engine/date_clock.h"
#include "services/main_thread.h"

namespace services {

struct ServiceContext {
  engine::AppServices& app;
  engine::DateClock& date;
  MainThreadInbox& inbox;
  BackgroundJobs& jobs;
};

}  // namespace services
