// The entry point of the window module (see window_module.h).

#include "desktop/window_module.h"

#include <memory>
#include <type_traits>
#include <utility>

#include "desktop/input_bindings.h"

namespace desktop {
namespace {

// Owns the Desktop and passes each call on to it. The caller holds this object only as a
// GameWindow; the virtual destructor there lets deleting that pointer destroy the Desktop as well.
class ModuleWindow final : public GameWindow {
 public:
  explicit ModuleWindow(std::unique_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {}
  int run() override { return desktop_->run(); }
  bool present() override { return desktop_->present(); }
  std::vector<double> clearAndSwapTimes(long frames) override {
    return desktop_->clearAndSwapTimes(frames);
  }
  SceneDrawStats lastSceneStats() const override { return desktop_->lastSceneStats(); }
  bool screenshot(const std::filesystem::path& file, std::string* error) override {
    return desktop_->screenshot(file, error);
  }

 private:
  std::unique_ptr<Desktop> desktop_;
};

}  // namespace
}  // namespace desktop

// C linkage keeps the symbol's name unmangled, so it must stay equal to the text of
// kOpenWindowSymbol.
extern "C" __attribute__((visibility("default"))) desktop::GameWindow* offroad_open_window(
    engine::Engine& engine, const desktop::DesktopOptions& options, std::string* error) {
  desktop::DesktopOptions opened = options;
  if (opened.bindingsFile.empty()) {
    opened.bindingsFile = desktop::defaultConfigDir() / desktop::kBindingsFileName;
  }
  std::unique_ptr<desktop::Desktop> window = desktop::Desktop::open(engine, opened, error);
  // Ownership passes to the caller as a raw pointer; null means Desktop::open gave no window.
  return window ? new desktop::ModuleWindow(std::move(window)) : nullptr;
}

// A symbol looked up by name comes back untyped, so a changed signature would otherwise go
// unnoticed until the call.
static_assert(std::is_same_v<decltype(&offroad_open_window), desktop::OpenWindowFunction>,
              "the entry point and the type the program looks it up as must agree");
