// Cost on the frame thread of an analytics event with one parameter, the
// form every screen uses: the wrapper's checks, the debug line, the SDK's
// checks and the hand-over of the record to the analytics writer thread.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "config/install_services.h"
#include "content/game_content.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace {

// The debug line goes to the platform log; here it goes nowhere, so that the
// figure is the game's own cost.
class QuietLog {
 public:
  QuietLog() : previous_(engine::setLogSink([](engine::LogLevel, std::string_view) {})) {}
  ~QuietLog() { engine::setLogSink(std::move(previous_)); }

 private:
  engine::LogSink previous_;
};

std::filesystem::path scratchFolder() {
  static std::atomic<int> count{0};
  auto folder = std::filesystem::temp_directory_path() /
                ("offroad-bench-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
  std::filesystem::remove_all(folder);
  return folder;
}

void BM_AnalyticsEventWithParameter(benchmark::State& state) {
  const auto folder = scratchFolder();
  {
    QuietLog quiet;
    engine::EngineOptions options;
    options.dataDir = folder;
    engine::Engine engine(options);
    config::ServiceOptions serviceOptions;
    serviceOptions.assetsDir = content::assetsDir();
    config::installServices(engine, serviceOptions);
    while (!config::FirebaseAnalytics::isReady) engine.tick(1.0 / 60);
    config::FirebaseAnalytics& analytics = *config::FirebaseAnalytics::Instance;
    services::AnalyticsLog& log = services::ServicesHost::current()->analyticsLog();

    // Batches as large as a busy frame could ever log; the writer catches up
    // between them (outside the timing), as it does between frames.
    constexpr int kBatch = 1000;
    int inBatch = 0;
    for (auto _ : state) {
      analytics.Event("levelselection_started", "levelselection_started", "started");
      if (++inBatch == kBatch) {
        state.PauseTiming();
        log.flush();
        inBatch = 0;
        state.ResumeTiming();
      }
    }
    log.flush();
    state.counters["dropped"] = static_cast<double>(log.droppedLines());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AnalyticsEventWithParameter);

}  // namespace
