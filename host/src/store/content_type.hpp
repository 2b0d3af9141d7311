#pragma once

#include <string_view>

namespace lanxi::store {

// The content type of an asset: by the signature of its leading bytes for binary formats
// (images, fonts, icons), otherwise — and always for ".svg" — by the name's extension.
std::string_view content_type(std::string_view name, std::string_view content);

}  // namespace lanxi::store
