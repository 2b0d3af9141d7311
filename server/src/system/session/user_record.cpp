/*
 * Builds the JSON user record from a sys_user row and, for a sign-in, joins it with the token, the
 * menu tree and the permissions.
 */
#include "system/session/user_record.hpp"

#include "system/menu/tree.hpp"

namespace lanxi::session {

nlohmann::json user_record(db::Connection& db, std::int64_t user_id) {
  auto row = db.query_one(
      "SELECT id, user_name, user_nickname, avatar, dept_id, user_email, mobile, sex, "
      "signature, remark, is_admin, user_status, last_login_ip, last_login_time "
      "FROM sys_user WHERE id = ?",
      {user_id});
  // An unknown id gives JSON null, which sign_in_result would pass on as userInfo.
  if (!row) return nullptr;
  nlohmann::json out = row->to_json();
  // The client knows this column as describe. The value is read from the row, since the JSON copy
  // has just lost it.
  out.erase("signature");
  out["describe"] = row->str("signature");
  return out;
}

nlohmann::json sign_in_result(db::Connection& db, const auth::Principal& user,
                              const std::string& token) {
  return {{"token", token},
          {"userInfo", user_record(db, user.user_id)},
          {"menuList", menu::user_menu_tree(db, user)},
          {"permissions", menu::user_permissions(db, user)}};
}

}  // namespace lanxi::session
