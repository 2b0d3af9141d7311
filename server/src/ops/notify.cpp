#include "ops/notify.hpp"

#include <systemd/sd-daemon.h>

#include <cstdint>

namespace lanxi::ops {

// The environment stays as it is (unset_environment 0): the watchdog pings need NOTIFY_SOCKET
// for the whole life of the process.
void notify_ready() { sd_notify(0, "READY=1"); }

void notify_stopping() { sd_notify(0, "STOPPING=1"); }

void notify_watchdog() { sd_notify(0, "WATCHDOG=1"); }

std::chrono::milliseconds watchdog_interval() {
  std::uint64_t usec = 0;
  if (sd_watchdog_enabled(0, &usec) <= 0) return std::chrono::milliseconds(0);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::microseconds(usec / 2));
}

}  // namespace lanxi::ops
