#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace lanxi::util {

// Seconds since the epoch. Tests may shift it (see set_clock_offset) to step over expiries.
std::int64_t now_unix();
// Local time as "YYYY-MM-DD HH:MM:SS", the form every stored and delivered time takes.
std::string now_text();
std::string time_text(std::int64_t unix_seconds);

// The zone of every local time the server forms or reads (the `time_zone` setting): an IANA
// name such as "Asia/Shanghai", or "" for the host's zone (TZ, /etc/localtime). Chosen once at
// start, before any other thread runs; throws std::invalid_argument for a name that is not in
// the system's zone database (tzdata).
void use_time_zone(const std::string& name);
// The one conversion from an instant to the local time of that zone; every local time of the
// server comes from here.
std::tm local_time(std::int64_t unix_seconds);
// Moves the server's clock forward by `seconds` (test hooks only).
void set_clock_offset(std::int64_t seconds);

}  // namespace lanxi::util
