// Cost of saving preferences: what a frame pays for flush(), and what the
// writer thread pays for one durable save of a 100-key file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench_folder.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/prefs.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// 100 keys: 40 ints, 30 floats, 30 short strings.
void fillHundredKeys(PreferenceStore& store) {
  for (int i = 0; i < 40; ++i) store.setInt("Int" + std::to_string(i), i * 1000);
  for (int i = 0; i < 30; ++i) store.setFloat("Float" + std::to_string(i), 0.1f * i);
  for (int i = 0; i < 30; ++i) {
    store.setString("String" + std::to_string(i), "value number " + std::to_string(i));
  }
}

// The bytes of a 100-key prefs.json, as the store writes them.
std::string hundredKeyFile(const fs::path& folder) {
  {
    PreferenceStore store(folder);
    fillHundredKeys(store);
  }
  std::string bytes;
  readFileBytes(folder / "prefs.json", bytes);
  return bytes;
}

// flush() on the calling thread; every iteration changes one value so that
// every flush builds and hands over a new snapshot.
void BM_PrefsFlushCallerThread(benchmark::State& state) {
  BenchFolder folder("flush");
  PreferenceStore store(folder.path());
  fillHundredKeys(store);
  int round = 0;
  for (auto _ : state) {
    store.setInt("Int0", ++round);
    store.flush();
  }
  store.waitIdle();
}
BENCHMARK(BM_PrefsFlushCallerThread);

// flush() followed by waiting for the writer: hand-over plus durable save.
void BM_PrefsFlushAndWait(benchmark::State& state) {
  BenchFolder folder("flush-wait");
  PreferenceStore store(folder.path());
  fillHundredKeys(store);
  int round = 0;
  for (auto _ : state) {
    store.setInt("Int0", ++round);
    store.flush();
    store.waitIdle();
  }
}
BENCHMARK(BM_PrefsFlushAndWait)->UseRealTime();

// What the writer thread does per snapshot.
void BM_WriteFileDurably(benchmark::State& state) {
  BenchFolder folder("durable");
  const std::string bytes = hundredKeyFile(folder.path());
  const fs::path file = folder.path() / "prefs.json";
  for (auto _ : state) {
    if (!writeFileDurably(file, bytes)) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_WriteFileDurably)->UseRealTime();

// The same steps written inline, without error reporting: the floor for
// BM_WriteFileDurably.
void BM_RawWriteFsyncRename(benchmark::State& state) {
  BenchFolder folder("raw");
  const std::string bytes = hundredKeyFile(folder.path());
  const std::string file = (folder.path() / "prefs.json").string();
  const std::string temp = file + ".tmp";
  const std::string dir = folder.path().string();
  for (auto _ : state) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok =
        fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    ok = ok && ::rename(temp.c_str(), file.c_str()) == 0;
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && dirFd >= 0 && ::fsync(dirFd) == 0;
    if (dirFd >= 0) ::close(dirFd);
    if (!ok) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_RawWriteFsyncRename)->UseRealTime();

}  // namespace
}  // namespace engine
