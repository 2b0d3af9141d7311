#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lanxi::order {

// Order times are stored as local time "YYYY-MM-DD HH:mm:ss" of the `time_zone` setting
// (util::now_text); the fixed width makes text order equal time order in both engines.

// A list filter end: "YYYY-MM-DD HH:mm:ss", "YYYY-MM-DD", or an ISO 8601 instant in UTC
// ("2024-04-30T16:00:00.000Z", what the export-all command sends), turned into that local time
// (util::local_time), so an instant selects the same orders whatever the host's zone.
struct FilterTime {
  std::string text;       // local "YYYY-MM-DD HH:mm:ss"
  std::string nextDay;    // local midnight of the following day
  bool midnight = false;  // the time of day is 00:00:00
};
std::optional<FilterTime> parseFilterTime(std::string_view text);

}  // namespace lanxi::order
