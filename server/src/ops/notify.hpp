// systemd's service notifications (sd_notify): readiness, watchdog pings and the beginning of a
// stop. Outside a unit of Type=notify (no NOTIFY_SOCKET) they do nothing.
#pragma once

#include <chrono>

namespace lanxi::ops {

// The migrations are done and the server listens.
void notify_ready();
// The graceful stop begins.
void notify_stopping();
// The event loop still turns.
void notify_watchdog();
// How often to ping: half the watchdog time the unit sets (WatchdogSec), or zero without one.
std::chrono::milliseconds watchdog_interval();

}  // namespace lanxi::ops
