/*
 * Deletes expired, used or revoked rows from five tables on request of a signed-in user, measuring
 * them all against one reading of the clock.
 */
#include "system/cache/cache.hpp"

#include "util/clock.hpp"

namespace lanxi::cache {

namespace {

// Must be at least as long as the longest rate-limit window, or events that still count would be
// deleted.
constexpr std::int64_t kEventKeepSeconds = 24 * 3600;

http::Reply remove(http::Context& ctx) {
  std::int64_t now = util::now_unix();
  auto& db = ctx.db;
  db.execute("DELETE FROM sys_captcha WHERE expires_unix <= ?", {now});
  db.execute("DELETE FROM sys_email_code WHERE used = 1 OR expires_unix <= ?", {now});
  db.execute("DELETE FROM sys_rate_event WHERE at_unix < ?", {now - kEventKeepSeconds});
  db.execute("DELETE FROM sys_rate_lock WHERE at_unix < ?", {now - kEventKeepSeconds});
  // With session_idle_minutes at 30, a session last seen 1800 or more seconds ago is removed even
  // if it has not expired.
  db.execute(
      "DELETE FROM sys_session WHERE revoked = 1 OR expires_unix <= ? OR last_seen_unix <= ?",
      {now, now - ctx.settings.session_idle_minutes * 60});
  return http::ok(nullptr, "缓存清除成功");
}

}  // namespace

void register_module(http::Registry& registry) {
  registry.module("缓存").del("system/cache/remove", http::Access::signed_in(), remove);
}

}  // namespace lanxi::cache
