// lanxi-orders: the desktop program. Builds the application context on a worker thread with a
// deep stack, then hands it to the platform layer, which runs the window until it is closed.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string_view>

#include "app/context.hpp"
#include "app/icons.hpp"
#include "app/startup.hpp"
#include "platform/platform.hpp"
#include "store/app_assets.hpp"

namespace {

// The program has no console; the report goes to standard error only, and there is no retry.
[[noreturn]] void fatal(std::string_view what, std::string_view detail = {}) {
  std::cerr << "lanxi-orders: " << what;
  if (!detail.empty()) std::cerr << ": " << detail;
  std::cerr << std::endl;
  std::exit(EXIT_FAILURE);
}

}  // namespace

int main() {
  using namespace lanxi;
  app::AppContext context;
  try {
    context = app::build_on_worker(
        [] { return app::build_context(store::app_assets(), app::icon_images()); });
  } catch (const app::ThreadStartError& error) {
    fatal(error.what());
  } catch (const std::exception& error) {
    fatal("the generated application context failed during creation", error.what());
  }
  try {
    platform::run(context);
  } catch (const std::exception& error) {
    fatal("running the application failed", error.what());
  }
  return EXIT_SUCCESS;
}
