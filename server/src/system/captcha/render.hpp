#pragma once

#include <string>
#include <string_view>

namespace lanxi::captcha {

// Characters a captcha is made of: no 0/O, 1/I/L, B/8, G/6, S/5, Q, Z/2 look-alikes.
inline constexpr std::string_view kAlphabet = "234679ACDEFHKMNPRTUVWXY";

// Draws `code` (characters of kAlphabet) as a 130 × 38 PNG: each glyph scaled, rotated and
// displaced, the whole picture bent by a wave, over a light background with noise lines and dots.
std::string render_png(std::string_view code);

}  // namespace lanxi::captcha
