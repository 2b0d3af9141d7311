// Six-digit codes mailed to a user (sign-in by e-mail, confirming an address change…).
// Stored hashed, single use, expiring after email_code_ttl_seconds; issuing one voids the
// user's earlier codes of the same purpose.
#pragma once

#include <cstdint>
#include <string>

#include "config/settings.hpp"
#include "db/db.hpp"

namespace lanxi::auth {

std::string issue_code(db::Connection& db, const Settings& settings, std::int64_t user_id,
                       const std::string& purpose, const std::string& email);

// True once for a matching, unexpired, unused code; the code is then used up.
bool redeem_code(db::Connection& db, std::int64_t user_id, const std::string& purpose,
                 const std::string& email, const std::string& code);

}  // namespace lanxi::auth
