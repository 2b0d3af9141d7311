#pragma once

#include <string_view>

namespace lanxi::platform {

// The text of cookie_shim.js: a function expression that the host calls with its arguments.
extern const std::string_view kCookieShimSource;

}  // namespace lanxi::platform
