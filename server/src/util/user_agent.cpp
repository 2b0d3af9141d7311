/*
 * Names the browser and system in a User-Agent header by searching for fixed substrings, and sorts
 * a client address into internal or unknown by its leading text. The two name lookups share one
 * scan in which the first entry found wins, so the order of a table is part of its meaning.
 */
#include "util/user_agent.hpp"

#include <array>
#include <utility>

namespace lanxi::util {

namespace {

template <std::size_t N>
std::string first_match(std::string_view ua,
                        const std::array<std::pair<const char*, const char*>, N>& table) {
  for (const auto& [needle, name] : table) {
    if (ua.find(needle) != std::string_view::npos) return name;
  }
  return "Unknown";
}

}  // namespace

std::string browser_of(std::string_view ua) {
  // Order matters: Edge and Opera also announce Chrome, Chrome also announces Safari.
  static const std::array<std::pair<const char*, const char*>, 7> table{{
      {"Edg/", "Edge"},
      {"OPR/", "Opera"},
      {"Firefox/", "Firefox"},
      {"Chrome/", "Chrome"},
      {"Safari/", "Safari"},
      {"curl/", "curl"},
      {"cpp-httplib", "cpp-httplib"},
  }};
  return first_match(ua, table);
}

std::string os_of(std::string_view ua) {
  // Android browsers also announce Linux and iPhones also mention Mac OS X, so the narrower
  // entries come first.
  static const std::array<std::pair<const char*, const char*>, 7> table{{
      {"Windows NT 10", "Windows 10"},
      {"Windows", "Windows"},
      {"Android", "Android"},
      {"iPhone", "iOS"},
      {"Mac OS X", "macOS"},
      {"Linux", "Linux"},
      {"X11", "Unix"},
  }};
  return first_match(ua, table);
}

}  // namespace lanxi::util

namespace lanxi::util {

std::string place_of(std::string_view ip) {
  if (ip.starts_with("::ffff:")) ip.remove_prefix(7);
  auto in_172_private = [&] {
    if (!ip.starts_with("172.")) return false;
    int second = 0;
    for (std::size_t i = 4; i < ip.size() && ip[i] != '.'; ++i)
      second = second * 10 + (ip[i] - '0');
    return second >= 16 && second <= 31;
  };
  if (ip.starts_with("127.") || ip == "::1" || ip.starts_with("10.") ||
      ip.starts_with("192.168.") || in_172_private() || ip.starts_with("fe80:") ||
      ip.starts_with("fc") || ip.starts_with("fd")) {
    return "内网IP";
  }
  return "未知";
}

}  // namespace lanxi::util
