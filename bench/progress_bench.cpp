// Cost of saving and loading the progress record at its largest: every
// completion array full, all twelve vehicles in the garage, a week of daily
// rewards. SaveProgress runs on the frame thread (building the texts and
// handing a snapshot to the preference writer); the durable write happens on
// the writer thread and is measured separately.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "bench_folder.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/json_record.h"
#include "engine/storage/prefs.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"
#include "state/save_data.h"
#include "state/save_load.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Waiting for the writer every this many saves keeps it from falling far
// behind the frame thread; the wait is not timed.
constexpr int kSavesBetweenWaits = 1024;

// A player far into the game: every array at its full length.
void fillFullRecord(SaveData& record) {
  record.onceTimeAnim = true;
  record.ProfileOneTime = true;
  record.Level = 27;
  record.LevelMode2 = 30;
  record.LevelMode6 = 18;
  record.LevelMode4 = 22;
  record.Coins = 1234567;
  record.UnlockCar = SaveData::kVehicleCount - 1;
  record.playerAvatarIndex = 3;
  record.playerName = "Mountain Goat 4x4";
  record.players.clear();
  for (int i = 0; i < SaveData::kVehicleCount; ++i) {
    record.players.push_back({"Jeep" + std::to_string(i + 1), i >= 9});
  }
  record.dailyRewardsData.rewards.clear();
  for (int day = 1; day <= 7; ++day) {
    record.dailyRewardsData.rewards.push_back({"Day" + std::to_string(day), day <= 4});
  }
  record.dailyRewardsData.lastRewardClaimTime = "11/23/2024 8:41:07 PM";
  for (int i = 0; i < SaveData::kVehicleCount; ++i) *record.paintReset(i) = i % 3 != 0;
  record.CurrentPlayer = 5;
  for (int a = 1; a <= SaveData::kAchievementCount; ++a) *record.achievement(a) = a <= 5;
  for (int i = 0; i < SaveData::kLevelsPerMode; ++i) {
    record.LevelCompleted[i] = i < 26;
    record.LevelMode2Completed[i] = true;
    record.LevelMode4Completed[i] = i < 21;
    record.LevelMode6Completed[i] = i < 17;
  }
}

// A running game on its own data folder, with the full record loaded and the
// other preferences a player of that record would have.
class FullRecordGame {
 public:
  explicit FullRecordGame(const std::string& name) : folder_(name) {
    engine::LogCapture quiet;  // the first start logs the new game
    engine::EngineOptions options;
    options.dataDir = folder_.path();
    engine_ = std::make_unique<engine::Engine>(options);
    InitializeGame();
    fillFullRecord(*SaveData::Instance);
    engine::PreferenceStore& store = engine_->prefs();
    prefs::set(store, PrefKeys::IsFirsttime, 1);
    prefs::set(store, PrefKeys::firstTime, 1);
    prefs::set(store, PrefKeys::Tutorial, 1);
    prefs::set(store, PrefKeys::LevelsCompleted, 94);
    prefs::set(store, PrefKeys::modeSelectedLast, 2);
    prefs::set(store, PrefKeys::MASTER_VOLUME, 0.8f);
    prefs::set(store, PrefKeys::GRAPHICS_QUALITY, 2);
    for (int i = 0; i < kPaintableVehicles; ++i) store.setString(colorPickerKey(i), "#D03A1FFF");
    VKT_SaveLoad::SaveProgress();
    store.waitIdle();
  }
  ~FullRecordGame() { engine_.reset(); }
  FullRecordGame(const FullRecordGame&) = delete;
  FullRecordGame& operator=(const FullRecordGame&) = delete;

  engine::Engine& engine() { return *engine_; }
  const fs::path& folder() const { return folder_.path(); }

 private:
  BenchFolder folder_;  // first, so that it outlives the engine's last write
  std::unique_ptr<engine::Engine> engine_;
};

void addSizeCounters(benchmark::State& state, engine::Engine& engine) {
  state.counters["record_bytes"] =
      static_cast<double>(engine::toJsonText(*SaveData::Instance).size());
  state.counters["prefs_bytes"] = static_cast<double>(engine.prefs().toJsonText().size());
}

// What a frame pays for one save. Coins change on every save, as they would
// when a level pays out, so that every save hands over a new snapshot.
void BM_SaveProgressFullRecord(benchmark::State& state) {
  FullRecordGame game("save");
  int saves = 0;
  for (auto _ : state) {
    ++SaveData::Instance->Coins;
    VKT_SaveLoad::SaveProgress();
    if (++saves % kSavesBetweenWaits == 0) {
      state.PauseTiming();
      game.engine().prefs().waitIdle();
      state.ResumeTiming();
    }
  }
  game.engine().prefs().waitIdle();
  addSizeCounters(state, game.engine());
}
BENCHMARK(BM_SaveProgressFullRecord);

// A save followed by waiting until it is on disk: the frame thread's share
// plus the writer's durable write.
void BM_SaveProgressFullRecordAndWait(benchmark::State& state) {
  FullRecordGame game("save-wait");
  for (auto _ : state) {
    ++SaveData::Instance->Coins;
    VKT_SaveLoad::SaveProgress();
    game.engine().prefs().waitIdle();
  }
  addSizeCounters(state, game.engine());
}
BENCHMARK(BM_SaveProgressFullRecordAndWait)->UseRealTime();

// Reading the stored record back into the live one, as every scene that
// finds the game uninitialised does.
void BM_LoadProgressFullRecord(benchmark::State& state) {
  FullRecordGame game("load");
  const int stored = SaveData::Instance->Coins;
  for (auto _ : state) {
    VKT_SaveLoad::LoadProgress();
    benchmark::DoNotOptimize(SaveData::Instance->Coins);
  }
  if (SaveData::Instance->Coins != stored) state.SkipWithError("the stored record did not load");
  addSizeCounters(state, game.engine());
}
BENCHMARK(BM_LoadProgressFullRecord);

// A launch on a folder holding the full record: the preference store reads
// prefs.json from disk, then InitializeGame loads the record from it.
void BM_LaunchAndLoadProgressFullRecord(benchmark::State& state) {
  FullRecordGame game("launch");
  const fs::path folder = game.folder();
  const int stored = SaveData::Instance->Coins;
  int loaded = 0;
  for (auto _ : state) {
    engine::EngineOptions options;
    options.dataDir = folder;
    engine::Engine launch(options);
    InitializeGame();
    loaded = SaveData::Instance->Coins;
  }
  if (loaded != stored) state.SkipWithError("the stored record did not load");
}
BENCHMARK(BM_LaunchAndLoadProgressFullRecord)->UseRealTime();

}  // namespace
}  // namespace game
