/*
 * Parses the date texts of list filters by position and brings them to the fixed-width local form
 * in which order times are compared as text. A UTC instant is converted to local time first, and
 * the following midnight is derived from the converted day. Every malformed or out-of-range text
 * gives an empty result instead of an adjusted guess at the format.
 */
#include "order/shared/order_time.hpp"

#include <cstdio>
#include <ctime>

#include "util/clock.hpp"

namespace lanxi::order {
namespace {

std::string formatTm(const std::tm& tm) {
  char text[80];  // room for any int values, which keeps the compiler's length check quiet
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

// The length is tested before reading, so callers may ask for positions beyond the text; on
// failure out may hold a partial number.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<FilterTime> parseFilterTime(std::string_view text) {
  std::tm tm{};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || text[7] != '-' ||
      !digits(text, 5, 2, month) || !digits(text, 8, 2, day)) {
    return std::nullopt;
  }
  bool utc = false;
  // Anything after the date must be a full time of day: "2024-05-01 08" is refused.
  if (text.size() > 10) {
    if ((text[10] != ' ' && text[10] != 'T') || text.size() < 19 || text[13] != ':' ||
        text[16] != ':' || !digits(text, 11, 2, hour) || !digits(text, 14, 2, minute) ||
        !digits(text, 17, 2, second)) {
      return std::nullopt;
    }
    std::string_view rest = text.substr(19);
    if (rest.starts_with('.')) {
      std::size_t i = 1;
      while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
      // Fractions of a second are dropped, not rounded.
      rest.remove_prefix(i);
    }
    // Only "Z" or nothing may remain; an offset such as "+08:00" is refused.
    utc = rest == "Z";
    if (!rest.empty() && !utc) return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  if (utc) {
    // At eight hours ahead of UTC, "2024-04-30T16:00:00.000Z" becomes "2024-05-01 00:00:00", which
    // sets midnight.
    tm = util::local_time(timegm(&tm));
  } else {
    timegm(&tm);  // normalises the fields; a day past the month's end shows as a change
    // "2024-02-30" normalises to 1 March, so the day no longer matches.
    if (tm.tm_mday != day) return std::nullopt;
  }
  FilterTime result;
  result.text = formatTm(tm);
  result.midnight = tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0;
  std::tm next{};
  next.tm_year = tm.tm_year;
  next.tm_mon = tm.tm_mon;
  // For 30 April this is day 31, normalised to "2024-05-01 00:00:00"; the time fields stay zero.
  next.tm_mday = tm.tm_mday + 1;
  timegm(&next);  // normalises the day past the month's end; the zone plays no part
  result.nextDay = formatTm(next);
  return result;
}

}  // namespace lanxi::order
