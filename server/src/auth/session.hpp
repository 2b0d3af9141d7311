// Bearer-token sessions, kept in the database so several server instances can share them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "auth/principal.hpp"
#include "config/settings.hpp"
#include "db/db.hpp"

namespace lanxi::auth {

struct NewSession {
  std::string token;  // shown to the client once; only its SHA-256 is stored
  std::int64_t id = 0;
};

// Opens a session for a user that has just proven who they are.
NewSession open_session(db::Connection& db, const Settings& settings, std::int64_t user_id,
                        const std::string& user_name, const std::string& ip,
                        const std::string& user_agent);

// The write an answered request owes its session: the idle clock, at most every 30 s.
struct SessionTouch {
  std::string token_hash;
  std::int64_t session_id = 0;
  std::int64_t now_unix = 0;
};

struct SignedIn {
  Principal principal;
  std::optional<SessionTouch> touch;  // for touch_session once the request's transaction ended
};

// The principal behind a token, or nothing when the token is unknown, revoked, idle for too long,
// past its absolute lifetime, or its user is disabled. Only reads, so it runs in the request's
// own transaction; when the idle clock is due, `touch` says so. Users are remembered in memory
// between requests and read again whenever the database's auth epoch has moved, so a
// revocation or any change of a user, role, grant or department counts from the next request,
// whichever instance made it.
std::optional<SignedIn> authenticate(db::Connection& db, const Settings& settings,
                                     const std::string& token);

// The header by which the client marks a request it made on its own (the order lists' change
// feed, a status view's refresh) rather than for something the user did.
inline constexpr const char* kBackgroundHeader = "X-Lanxi-Background";

// Whether an answered request counts as the user's activity and so renews the idle clock. A read
// marked as background does not, so a session left on a polling page still ends after
// `session_idle_minutes`; the mark is ignored on writes, which are always the user's doing.
bool renews_idle_clock(bool read_only, std::string_view background_mark);

// Writes the idle clock as a statement of its own: outside a transaction, so that a read's
// transaction never has to become a write and no session row stays locked while a list runs.
void touch_session(db::Connection& db, const SessionTouch& touch);

// Builds the principal of a user (roles, grants, scope); nothing when the user is missing or
// disabled.
std::optional<Principal> load_principal(db::Connection& db, std::int64_t user_id);

void revoke_session(db::Connection& db, std::int64_t session_id);

// Ends every session of the account except `keep` (after a password change, whoever held the
// old password is signed out).
void revoke_other_sessions(db::Connection& db, std::int64_t user_id, std::int64_t keep);

}  // namespace lanxi::auth
