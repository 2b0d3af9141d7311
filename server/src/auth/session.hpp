// Bearer-token sessions, kept in the database so several server instances can share them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// The principal behind a token, or nothing when the token is unknown, revoked, idle for too long,
// past its absolute lifetime, or its user is disabled. Refreshes the idle clock (at most every
// 30 s, as a statement of its own). Users are remembered in memory between requests and read
// again whenever the database's auth epoch has moved, so a revocation or any change of a user,
// role, grant or department counts from the next request, whichever instance made it. Call it
// outside a transaction.
std::optional<Principal> authenticate(db::Connection& db, const Settings& settings,
                                      const std::string& token);

// Builds the principal of a user (roles, grants, scope); nothing when the user is missing or
// disabled.
std::optional<Principal> load_principal(db::Connection& db, std::int64_t user_id);

void revoke_session(db::Connection& db, std::int64_t session_id);

// Ends every session of the account except `keep` (after a password change, whoever held the
// old password is signed out).
void revoke_other_sessions(db::Connection& db, std::int64_t user_id, std::int64_t keep);

}  // namespace lanxi::auth
