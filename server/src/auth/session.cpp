#include "auth/session.hpp"

#include "util/clock.hpp"
#include "util/crypto.hpp"
#include "util/user_agent.hpp"

namespace lanxi::auth {

namespace {

// The idle clock is written at most this often, so that reads stay reads.
constexpr std::int64_t kTouchIntervalSeconds = 30;

}  // namespace

NewSession open_session(db::Connection& db, const Settings& settings, std::int64_t user_id,
                        const std::string& user_name, const std::string& ip,
                        const std::string& user_agent) {
  NewSession s;
  s.token = util::random_hex(32);  // 256 bits
  std::int64_t now = util::now_unix();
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
    if (r.i64("data_scope") == kScopeAll) p.data_scope = kScopeAll;
    if (r.i64("is_super") == 1) p.super_admin = true;
  }
  if (p.super_admin) {
    p.data_scope = kScopeAll;
    p.grants.emplace(kAllPermissions);
  }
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

std::optional<Principal> authenticate(db::Connection& db, const Settings& settings,
                                      const std::string& token) {
  if (token.empty() || token.size() > 256) return std::nullopt;
  auto s = db.query_one(
      "SELECT id, user_id, last_seen_unix, expires_unix, revoked FROM sys_session "
      "WHERE token_hash = ?",
      {util::sha256_hex(token)});
  if (!s || s->i64("revoked") != 0) return std::nullopt;
  std::int64_t now = util::now_unix();
  if (now >= s->i64("expires_unix")) return std::nullopt;
  if (now >= s->i64("last_seen_unix") + settings.session_idle_minutes * 60) return std::nullopt;
  auto p = load_principal(db, s->i64("user_id"));
  if (!p) return std::nullopt;
  p->session_id = s->i64("id");
  if (now - s->i64("last_seen_unix") >= kTouchIntervalSeconds) {
    db.execute("UPDATE sys_session SET last_seen_unix = ? WHERE id = ?", {now, p->session_id});
  }
  return p;
}

void revoke_session(db::Connection& db, std::int64_t session_id) {
  db.execute("UPDATE sys_session SET revoked = 1 WHERE id = ?", {session_id});
}

}  // namespace lanxi::auth
