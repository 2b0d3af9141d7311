/*
 * Stateless checks of single values: the number checks allow for rounding, the text checks compare
 * raw bytes and use no locale.
 */
#include "order/shared/field_checks.hpp"

#include <cmath>

namespace lanxi::order {
namespace {
constexpr double kTolerance = 1e-9;
}

bool inRange(double value, double min, double max) {
  return value >= min - kTolerance && value <= max + kTolerance;
}

// 0.3 / 0.1 gives 2.9999999999999996, which rounds to 3 and passes; 0.3 / 0.25 gives 1.2 and
// fails.
bool onStep(double value, double step) {
  const double steps = value / step;
  return std::fabs(steps - std::round(steps)) < 1e-6;
}

bool isWhole(double value) { return onStep(value, 1.0); }

bool isMobilePhone(std::string_view text) {
  if (text.size() != 11 || text[0] != '1' || text[1] < '3' || text[1] > '9') return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// substr stops at the end of the text, so a cut-off sequence matches neither space and counts as
// not blank.
bool isBlank(std::string_view utf8) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      ++i;
    } else if (utf8.substr(i, 2) == "\xC2\xA0") {  // U+00A0
      i += 2;
    } else if (utf8.substr(i, 3) == "\xE3\x80\x80") {  // U+3000
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace lanxi::order
