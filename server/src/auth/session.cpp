/*
 * Issues session tokens and turns a presented token back into the signed-in user. Only the token's
 * hash is stored, so a lookup hashes the token again and searches by that. authenticate reads the
 * auth epoch, then tries the in-process memory, and goes to the session row and load_principal
 * only when the remembered entry is missing, of another epoch, expired or apparently idle. It
 * writes nothing to the database itself: a due idle-clock update is handed back for the caller to
 * pass to touch_session, which updates the row and the memory. Revocation changes rows only.
 */
#include "auth/session.hpp"

#include <mutex>
#include <unordered_map>

#include "util/clock.hpp"
#include "util/crypto.hpp"
#include "util/user_agent.hpp"

namespace lanxi::auth {

namespace {

// The idle clock is written at most this often, so that reads stay reads.
constexpr std::int64_t kTouchIntervalSeconds = 30;
// Signed-in users remembered at most; the memory is emptied when it is full.
constexpr std::size_t kRememberedSessions = 10000;

// A signed-in user as last read, trusted only while the database's auth epoch (see migration
// auth_epoch) still has the value read before that reading.
struct Remembered {
  Principal principal;
  std::int64_t epoch = 0;
  std::int64_t last_seen_unix = 0;
  std::int64_t expires_unix = 0;
};

class RememberedSessions {
 public:
  // Hands out a copy, so the caller may move parts out of it after the lock is released without
  // damaging the stored entry. An entry of another epoch counts as absent and stays in the map
  // until keep replaces or clears it.
  std::optional<Remembered> find(const std::string& token_hash, std::int64_t epoch) {
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(token_hash);
    if (found == sessions_.end() || found->second.epoch != epoch) return std::nullopt;
    return found->second;
  }
  void keep(const std::string& token_hash, Remembered remembered) {
    std::lock_guard lock(mutex_);
    // Emptying everything loses nothing but time, as each session is read from the database again
    // on its next request.
    if (sessions_.size() >= kRememberedSessions) sessions_.clear();
    sessions_[token_hash] = std::move(remembered);
  }
  // The entry may have been cleared since the request was authenticated; then there is nothing to
  // update, and the next lookup reads the row.
  void touched(const std::string& token_hash, std::int64_t now) {
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(token_hash);
    if (found != sessions_.end()) found->second.last_seen_unix = now;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, Remembered> sessions_;
};

// One memory per process, shared by every caller, which is why each access takes the mutex.
RememberedSessions remembered_sessions;

std::int64_t auth_epoch(db::Connection& db) {
  return db.scalar("SELECT value FROM auth_epoch WHERE id = 1");
}

}  // namespace

NewSession open_session(db::Connection& db, const Settings& settings, std::int64_t user_id,
                        const std::string& user_name, const std::string& ip,
                        const std::string& user_agent) {
  NewSession s;
  s.token = util::random_hex(32);  // 256 bits
  std::int64_t now = util::now_unix();
  // Both clocks start at now. The absolute end is fixed here and never extended in this file: with
  // session_absolute_hours at 12 it is now + 43200, however active the user is.
  s.id = db.insert(
      "INSERT INTO sys_session (uuid, token_hash, user_id, user_name, ip, explorer, os, "
      "created_at, created_unix, last_seen_unix, expires_unix, revoked, unlock_failures) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)",
      {util::random_hex(16), util::sha256_hex(s.token), user_id, user_name, ip,
       util::browser_of(user_agent), util::os_of(user_agent), util::time_text(now), now, now,
       now + settings.session_absolute_hours * 3600});
  return s;
}

std::optional<Principal> load_principal(db::Connection& db, std::int64_t user_id) {
  auto user = db.query_one(
      "SELECT u.id, u.user_name, u.user_nickname, u.dept_id, u.user_status, "
      "COALESCE(d.dept_name, '') AS dept_name FROM sys_user u "
      "LEFT JOIN sys_dept d ON d.id = u.dept_id WHERE u.id = ?",
      {user_id});
  // Any status other than 1 counts as disabled. A user without a department still loads, because
  // the LEFT JOIN keeps the row and the name becomes empty.
  if (!user || user->i64("user_status") != 1) return std::nullopt;
  Principal p;
  p.user_id = user_id;
  p.user_name = user->str("user_name");
  p.nickname = user->str("user_nickname");
  p.dept_id = user->i64("dept_id");
  p.dept_name = user->str("dept_name");
  for (const db::Row& r :
       db.query("SELECT r.id, r.data_scope, r.is_super FROM sys_role r "
                "JOIN sys_user_role ur ON ur.role_id = r.id WHERE ur.user_id = ? AND r.status = 1",
                {user_id})) {
    p.role_ids.push_back(r.i64("id"));
    // A single role with the full scope is enough to widen the user's scope; other values leave
    // the narrower default, so the order of the roles does not matter.
    if (r.i64("data_scope") == kScopeAll) p.data_scope = kScopeAll;
    if (r.i64("is_super") == 1) p.super_admin = true;
  }
  // A super admin sees all departments even if no role carries that scope.
  if (p.super_admin) {
    p.data_scope = kScopeAll;
    p.grants.emplace(kAllPermissions);
  }
  // Repeats the enabled-role condition of the query above, so a disabled role contributes neither
  // its scope nor its menu entries.
  for (const db::Row& r :
       db.query("SELECT DISTINCT m.name FROM sys_menu m "
                "JOIN sys_role_menu rm ON rm.menu_id = m.id "
                "JOIN sys_role r ON r.id = rm.role_id AND r.status = 1 "
                "JOIN sys_user_role ur ON ur.role_id = r.id WHERE ur.user_id = ?",
                {user_id})) {
    p.grants.insert(r.str("name"));
  }
  return p;
}

std::optional<SignedIn> authenticate(db::Connection& db, const Settings& settings,
                                     const std::string& token) {
  // Turned away before any hashing or database work, which bounds the cost of an oversized token.
  if (token.empty() || token.size() > 256) return std::nullopt;
  std::string token_hash = util::sha256_hex(token);
  // Read before the session and the user, so that a change committed after this read shows as
  // a new epoch on the next request.
  const std::int64_t epoch = auth_epoch(db);
  const std::int64_t now = util::now_unix();
  const std::int64_t idle = settings.session_idle_minutes * 60;
  auto remembered = remembered_sessions.find(token_hash, epoch);
  // A remembered session that looks idle is read again: another instance may have used it.
  if (!remembered || now >= remembered->expires_unix || now >= remembered->last_seen_unix + idle) {
    auto s = db.query_one(
        "SELECT id, user_id, last_seen_unix, expires_unix, revoked FROM sys_session "
        "WHERE token_hash = ?",
        {token_hash});
    if (!s || s->i64("revoked") != 0) return std::nullopt;
    if (now >= s->i64("expires_unix")) return std::nullopt;
    // With a time-out of 2 minutes and a last use at 1000, a request at 1119 passes and one at
    // 1120 is refused.
    if (now >= s->i64("last_seen_unix") + idle) return std::nullopt;
    auto p = load_principal(db, s->i64("user_id"));
    if (!p) return std::nullopt;
    p->session_id = s->i64("id");
    // Stored under the epoch read at the start, not a fresh one: a change made during these reads
    // then makes the entry stale instead of hiding behind the new value.
    remembered = Remembered{std::move(*p), epoch, s->i64("last_seen_unix"), s->i64("expires_unix")};
    remembered_sessions.keep(token_hash, *remembered);
  }
  SignedIn signed_in{std::move(remembered->principal), std::nullopt};
  // For a last use at 1000, a request at 1029 owes no write and one at 1030 does. The hash is
  // moved out here because nothing below needs it.
  if (now - remembered->last_seen_unix >= kTouchIntervalSeconds) {
    signed_in.touch = SessionTouch{std::move(token_hash), signed_in.principal.session_id, now};
  }
  return signed_in;
}

// False only for a read whose mark is exactly "1"; a missing or different mark counts as activity.
bool renews_idle_clock(bool read_only, std::string_view background_mark) {
  return !read_only || background_mark != "1";
}

void touch_session(db::Connection& db, const SessionTouch& touch) {
  db.execute("UPDATE sys_session SET last_seen_unix = ? WHERE id = ?",
             {touch.now_unix, touch.session_id});
  // Without this the remembered time would stay old, and every following request would ask for
  // another write.
  remembered_sessions.touched(touch.token_hash, touch.now_unix);
}

void revoke_session(db::Connection& db, std::int64_t session_id) {
  db.execute("UPDATE sys_session SET revoked = 1 WHERE id = ?", {session_id});
}

void revoke_other_sessions(db::Connection& db, std::int64_t user_id, std::int64_t keep) {
  db.execute("UPDATE sys_session SET revoked = 1 WHERE user_id = ? AND id <> ?", {user_id, keep});
}

}  // namespace lanxi::auth
