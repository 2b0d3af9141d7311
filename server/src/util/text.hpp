// Text that arrives from outside: UTF-8 checks, repair, and cutting on character boundaries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lanxi::util {

// Whether `text` is well-formed UTF-8 (no stray continuation bytes, overlong forms, surrogates
// or code points past U+10FFFF).
bool valid_utf8(std::string_view text);

// Length of the well-formed character starting at text[i] (i < text.size()), or 0 when it is
// ill-formed.
std::size_t character_at(std::string_view text, std::size_t i);

// `text` with every ill-formed byte replaced by U+FFFD, so it can be stored in any text column.
std::string repair_utf8(std::string_view text);

// At most `max_bytes` bytes of well-formed UTF-8 `text`, never ending inside a character.
std::string clip_utf8(std::string_view text, std::size_t max_bytes);

// Number of characters of well-formed UTF-8 `text`.
std::size_t utf8_length(std::string_view text);

}  // namespace lanxi::util
