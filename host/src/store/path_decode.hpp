#pragma once

#include <string>
#include <string_view>

namespace lanxi::store {

// Percent-decodes a URL path. A "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view path);

// Returns the text with every ill-formed UTF-8 sequence replaced by U+FFFD (one per maximal
// ill-formed subpart, as browsers do).
std::string repair_utf8(std::string_view bytes);

}  // namespace lanxi::store
