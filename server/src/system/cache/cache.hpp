// DELETE system/cache/remove: the server keeps no in-memory cache (every instance reads the
// database), so clearing removes the stale rows the database holds as cache: expired captchas,
// used or expired e-mail codes, rate-limit events past every window, and ended sessions.
#pragma once

#include "http/registry.hpp"

namespace lanxi::cache {

void register_module(http::Registry& registry);

}  // namespace lanxi::cache
