#pragma once

#include <cstdint>
#include <string>

namespace lanxi::util {

// Seconds since the epoch. Tests may shift it (see set_clock_offset) to step over expiries.
std::int64_t now_unix();
// Local time as "YYYY-MM-DD HH:MM:SS", the form every stored and delivered time takes.
std::string now_text();
std::string time_text(std::int64_t unix_seconds);
// Moves the server's clock forward by `seconds` (test hooks only).
void set_clock_offset(std::int64_t seconds);

}  // namespace lanxi::util
