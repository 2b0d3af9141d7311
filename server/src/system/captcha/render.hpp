#pragma once

#include <string>
#include <string_view>

#include "system/captcha/png.hpp"

namespace lanxi::captcha {

// Characters a captcha is made of: no 0/O, 1/I/L, B/8, G/6, S/5, Q, Z/2, U/V look-alikes.
inline constexpr std::string_view kAlphabet = "234679ACDEFHKMNPRTWXY";

// Draws `code` (characters of kAlphabet) as a 130 × 38 PNG for people to read: large, nearly
// upright dark glyphs, slightly displaced and bent by a gentle wave, over a light background
// whose light noise lines and dots lie under the glyphs.
std::string render_png(std::string_view code);

// The picture render_png encodes.
Image render_image(std::string_view code);

}  // namespace lanxi::captcha
