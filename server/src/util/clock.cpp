/*
 * Reads the system clock plus one process-wide offset and formats seconds as local time; time_text
 * itself adds no offset.
 */
#include "util/clock.hpp"

#include <atomic>
#include <chrono>
#include <ctime>

namespace lanxi::util {

namespace {
// Atomic because a test may set it while server threads read the clock.
std::atomic<std::int64_t> offset{0};
}

std::int64_t now_unix() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count() + offset.load();
}

std::string time_text(std::int64_t unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string now_text() { return time_text(now_unix()); }

void set_clock_offset(std::int64_t seconds) { offset.store(seconds); }

}  // namespace lanxi::util
