// Shared steps of the user operations: guarding super-administrator accounts, ending an
// account's sessions, the verification codes of the user editor, and password rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "http/context.hpp"

namespace lanxi::system::user {

inline constexpr const char* kEmailChangePurpose = "user_edit_email";
inline constexpr const char* kOperatorPurpose = "user_edit_operator";

// True when the account holds a role with is_super.
bool holds_super_role(db::Connection& db, std::int64_t user_id);
// Only a super administrator may change, reset, disable or delete a super-administrator account;
// otherwise anyone allowed to edit users could take it over.
void guard_super_account(const http::Context& ctx, std::int64_t user_id);
// Revokes every session of the account, so its next call answers 401.
void end_sessions(db::Connection& db, std::int64_t user_id);
// Password rule shared by add and reset.
void check_password(const std::string& password);

// Mails a verification code: to `email` when given (proving the new address), otherwise to the
// operator's own bound address (confirming a change of an administrator account).
http::Reply send_verify_code(http::Context& ctx);
// Redeems the code the editor carries; refuses with a clear message when it is missing or wrong.
void require_email_code(http::Context& ctx, const std::string& new_email, const std::string& code);
void require_operator_code(http::Context& ctx, const std::string& code);

}  // namespace lanxi::system::user
