#pragma once

#include <cstddef>
#include <string_view>

namespace lanxi::order {

// Bounds are inclusive; a tiny tolerance absorbs the binary representation of decimals.
bool inRange(double value, double min, double max);
// Whether `value` is a whole multiple of `step` (0.25 for dioptres, 0.5 for millimetres).
bool onStep(double value, double step);
bool isWhole(double value);
// A mainland mobile number: 11 digits, "1" then 3–9 (^1[3-9]\d{9}$).
bool isMobilePhone(std::string_view text);
// Empty or only white space (ASCII, no-break and ideographic spaces).
bool isBlank(std::string_view utf8);

}  // namespace lanxi::order
