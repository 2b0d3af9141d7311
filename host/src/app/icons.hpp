#pragma once

#include <span>
#include <string_view>

namespace lanxi::app {

// The application icon in its PNG sizes (32, 128 and 256 pixels), embedded at build time.
std::span<const std::string_view> icon_images();

}  // namespace lanxi::app
