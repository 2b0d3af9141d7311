#pragma once

#include <string_view>

namespace lanxi::platform {

// The text of cookie_shim.js, with the placeholders __SNAPSHOT__, __HANDLER__ and __KEY__.
extern const std::string_view kCookieShimSource;

}  // namespace lanxi::platform
