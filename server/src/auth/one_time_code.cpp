/*
 * Issues and redeems short numeric codes through rows of sys_email_code. Issuing replaces the
 * user's row for that purpose and returns the plain code, while the table receives only its hash;
 * redeeming looks up a live row, compares address and hash, then marks it used.
 */
#include "auth/one_time_code.hpp"

#include "util/clock.hpp"
#include "util/crypto.hpp"

namespace lanxi::auth {

std::string issue_code(db::Connection& db, const Settings& settings, std::int64_t user_id,
                       const std::string& purpose, const std::string& email) {
  // Adding 100000 to a draw from 0 to 899999 gives 100000 to 999999, so there are six digits
  // without padding.
  std::string code = std::to_string(100000 + util::random_below(900000));
  std::int64_t now = util::now_unix();
  db.execute("DELETE FROM sys_email_code WHERE user_id = ? AND purpose = ?", {user_id, purpose});
  db.execute(
      "INSERT INTO sys_email_code (user_id, purpose, email, code_hash, expires_unix, used) "
      "VALUES (?, ?, ?, ?, ?, 0)",
      {user_id, purpose, email, util::sha256_hex(code), now + settings.email_code_ttl_seconds});
  return code;
}

bool redeem_code(db::Connection& db, std::int64_t user_id, const std::string& purpose,
                 const std::string& email, const std::string& code) {
  auto row = db.query_one(
      "SELECT id, email, code_hash FROM sys_email_code WHERE user_id = ? AND purpose = ? "
      "AND used = 0 AND expires_unix > ?",
      {user_id, purpose, util::now_unix()});
  // A code is bound to the address it was issued for.
  if (!row || row->str("email") != email) return false;
  if (!util::equal_secret(row->str("code_hash"), util::sha256_hex(code))) return false;
  // The conditional update makes the code single-use even under concurrent redemptions.
  return db.execute("UPDATE sys_email_code SET used = 1 WHERE id = ? AND used = 0",
                    {row->i64("id")}) == 1;
}

}  // namespace lanxi::auth
