/*
 * Turns any bytes into padded base64; empty input gives empty text.
 */
#pragma once

#include <string>
#include <string_view>

namespace lanxi::util {

std::string base64_encode(std::string_view bytes);

}  // namespace lanxi::util
