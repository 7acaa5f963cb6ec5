/*
 * Finds the window module on disk, loads it into the running program and calls its entry function
 * to make the window. The candidate paths are tried in order until one yields that function, and
 * the reasons for failures are gathered and reported only when none does.
 */
#include "app/window_loader.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace app {

namespace {

// Beside the program (the build folder), else in the library folder of the
// prefix it is installed under.
std::vector<std::filesystem::path> moduleCandidates() {
  std::error_code failed;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) return {desktop::kWindowModuleName};
  const std::filesystem::path folder = program.parent_path();
  return {folder / desktop::kWindowModuleName,
          folder.parent_path() / "lib" / "offroad" / desktop::kWindowModuleName};
}

// The module stays loaded for the rest of the process once found.
desktop::OpenWindowFunction loadModule(std::string* error) {
  // Set only on success, so a failed search is repeated at the next call.
  static desktop::OpenWindowFunction entry = nullptr;
  if (entry) return entry;
  std::string reasons;
  for (const std::filesystem::path& path : moduleCandidates()) {
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) continue;
    // RTLD_NOW resolves the module's functions at once, so a missing one fails here with a reason
    // and not later, in the middle of a game.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      reasons += std::string(reasons.empty() ? "" : "; ") + dlerror();
      continue;
    }
    void* symbol = dlsym(module, desktop::kOpenWindowSymbol);
    if (!symbol) {
      reasons += std::string(reasons.empty() ? "" : "; ") + path.string() + " has no " +
                 desktop::kOpenWindowSymbol;
      dlclose(module);
      continue;
    }
    // Copied as bytes because dlsym returns an object pointer, and C++ does not guarantee a cast
    // from that to a function pointer.
    std::memcpy(&entry, &symbol, sizeof entry);
    return entry;
  }
  *error = reasons.empty() ? std::string("the window module ") + desktop::kWindowModuleName +
                                 " is not beside the program"
                           : reasons;
  return nullptr;
}

}  // namespace

std::unique_ptr<desktop::GameWindow> openWindow(engine::Engine& engine,
                                                const desktop::DesktopOptions& options,
                                                std::string* error) {
  const desktop::OpenWindowFunction open = loadModule(error);
  if (!open) return nullptr;
  return std::unique_ptr<desktop::GameWindow>(open(engine, options, error));
}

}  // namespace app
