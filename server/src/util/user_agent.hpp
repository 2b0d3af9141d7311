#pragma once

#include <string>
#include <string_view>

namespace lanxi::util {

// Coarse browser and operating-system names from a User-Agent header, for the session and
// sign-in lists ("Chrome", "Windows 10"…); "Unknown" when not recognised.
std::string browser_of(std::string_view user_agent);
std::string os_of(std::string_view user_agent);

}  // namespace lanxi::util

namespace lanxi::util {

// Where a client address lies, for the logs: "内网IP" for loopback and private ranges, else
// "未知" (no address database is shipped).
std::string place_of(std::string_view ip);

}  // namespace lanxi::util
