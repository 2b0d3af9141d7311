#include "auth/rate_limit.hpp"

#include "util/clock.hpp"

namespace lanxi::auth {

namespace {
// Events older than this are of no use to any window and are dropped as new ones arrive.
constexpr std::int64_t kKeepSeconds = 24 * 3600;
}  // namespace

void record_event(db::Connection& db, const std::string& kind, const std::string& subject) {
  std::int64_t now = util::now_unix();
  db.execute("DELETE FROM sys_rate_event WHERE kind = ? AND subject = ? AND at_unix < ?",
             {kind, subject, now - kKeepSeconds});
  db.execute("INSERT INTO sys_rate_event (kind, subject, at_unix) VALUES (?, ?, ?)",
             {kind, subject, now});
}

void lock_subject(db::Connection& db, const std::string& kind, const std::string& subject) {
  // The conflicting UPDATE takes the row lock (PostgreSQL); SQLite holds the database's write
  // lock for the whole transaction already.
  db.execute(
      "INSERT INTO sys_rate_lock (kind, subject, at_unix) VALUES (?, ?, ?) "
      "ON CONFLICT (kind, subject) DO UPDATE SET at_unix = excluded.at_unix",
      {kind, subject, util::now_unix()});
}

std::int64_t recent_events(db::Connection& db, const std::string& kind, const std::string& subject,
                           std::int64_t window_seconds) {
  return db.scalar(
      "SELECT COUNT(*) FROM sys_rate_event WHERE kind = ? AND subject = ? AND at_unix > ?",
      {kind, subject, util::now_unix() - window_seconds});
}

std::int64_t seconds_since_last(db::Connection& db, const std::string& kind,
                                const std::string& subject) {
  std::int64_t last =
      db.scalar("SELECT MAX(at_unix) FROM sys_rate_event WHERE kind = ? AND subject = ?",
                {kind, subject}, -1);
  return last < 0 ? -1 : util::now_unix() - last;
}

void clear_events(db::Connection& db, const std::string& kind, const std::string& subject) {
  db.execute("DELETE FROM sys_rate_event WHERE kind = ? AND subject = ?", {kind, subject});
}

}  // namespace lanxi::auth
