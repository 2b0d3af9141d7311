#pragma once

#include <webkit2/webkit2.h>

#include "app/context.hpp"

namespace lanxi::platform {

// Serves every request of the page to its own origin from the asset store. The scheme is
// deliberately not registered as local: that would break history navigation and module CORS.
void register_asset_scheme(WebKitWebContext* context, const app::AppContext& app);

}  // namespace lanxi::platform
