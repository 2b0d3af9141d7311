// Image upload (the avatar): system/upload/singleImg, served back under /upload/<name>.
#pragma once

#include <string>
#include <string_view>

#include "http/registry.hpp"

namespace lanxi::upload {

// The file extension for image bytes recognised by their signature (PNG, JPEG, GIF, WebP);
// empty for anything else.
std::string image_extension(std::string_view bytes);

void register_module(http::Registry& registry);

}  // namespace lanxi::upload
