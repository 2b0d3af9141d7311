/*
 * Gives the server its time as epoch seconds and as local text. now_unix adds a process-wide
 * atomic offset to the system clock, so a shift made on one thread is seen by the others. The zone
 * is set through the TZ environment variable, which local_time then relies on.
 */
#include "util/clock.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace lanxi::util {

namespace {
std::atomic<std::int64_t> offset{0};
}

std::int64_t now_unix() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count() + offset.load();
}

void use_time_zone(const std::string& name) {
  if (name.empty()) return;
  // glibc takes an unknown name for UTC without a word: only a zone file of the database counts.
  const char* dir = std::getenv("TZDIR");
  const std::filesystem::path file =
      std::filesystem::path(dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo") / name;
  // Joining an absolute name to the path would replace the zone directory, and ".." could lead out
  // of it, so both are refused before the file is looked up.
  if (name.front() == '/' || name.find("..") != std::string::npos ||
      !std::filesystem::is_regular_file(file)) {
    throw std::invalid_argument("time_zone \"" + name +
                                "\" is not a zone of the time zone database (e.g. Asia/Shanghai)");
  }
  ::setenv("TZ", name.c_str(), 1);
  ::tzset();
}

std::tm local_time(std::int64_t unix_seconds) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

std::string time_text(std::int64_t unix_seconds) {
  const std::tm tm = local_time(unix_seconds);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string now_text() { return time_text(now_unix()); }

void set_clock_offset(std::int64_t seconds) { offset.store(seconds); }

}  // namespace lanxi::util
