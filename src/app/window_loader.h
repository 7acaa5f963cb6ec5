#pragma once
// Opens the game's window through the window module (see
// desktop/window_module.h), loading the module the first time a window opens.

#include <memory>
#include <string>

#include "desktop/window_module.h"

namespace app {

// Null with the reason in *error when the module cannot be loaded or the
// window cannot be opened.
std::unique_ptr<desktop::GameWindow> openWindow(engine::Engine& engine,
                                                const desktop::DesktopOptions& options,
                                                std::string* error);

}  // namespace app
