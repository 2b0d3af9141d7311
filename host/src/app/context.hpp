#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/identity.hpp"
#include "app/window_table.hpp"
#include "store/asset_store.hpp"

namespace lanxi::app {

// The scheme and host of the page's own origin; non-TLS and the same on every run, so the
// web view's storage for it persists.
inline constexpr std::string_view kScheme = "lanxi";
inline constexpr std::string_view kOriginHost = "localhost";

// Everything the platform layer needs to open the window; built once before the event loop.
struct AppContext {
  Identity identity;
  WindowTable window;
  std::vector<std::string_view> icon_images;  // PNG files, smallest first
  const store::Table* assets = nullptr;

  std::string origin() const;
  std::string start_url() const;
};

class ContextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Assembles and checks the context; throws ContextError when a part is unusable.
AppContext build_context(const store::Table& assets, std::span<const std::string_view> icons);

}  // namespace lanxi::app
