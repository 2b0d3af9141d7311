#pragma once

#include <stdexcept>

#include "app/context.hpp"

// The window system and web view seen from start-up: one call that opens the main window
// from the context and runs the event loop until the window is closed. Each operating system
// supplies its own implementation (GTK with WebKitGTK on Linux).
namespace lanxi::platform {

class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns when the window has been closed; throws PlatformError when the window system or the
// web view cannot be started.
void run(const app::AppContext& context);

}  // namespace lanxi::platform
