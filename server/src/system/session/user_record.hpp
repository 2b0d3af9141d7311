// The user record the client keeps in its session, and the sign-in result around it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "auth/principal.hpp"
#include "db/db.hpp"

namespace lanxi::session {

// {id, userName, userNickname, avatar, deptId, userEmail, mobile, sex, describe, remark,
//  isAdmin, userStatus, lastLoginIp, lastLoginTime}: never the password hash.
nlohmann::json user_record(db::Connection& db, std::int64_t user_id);

// {token, userInfo, menuList, permissions}.
nlohmann::json sign_in_result(db::Connection& db, const auth::Principal& user,
                              const std::string& token);

}  // namespace lanxi::session
