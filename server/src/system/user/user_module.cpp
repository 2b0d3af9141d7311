/*
 * Ties the path and HTTP method of each user operation to its handler, in one chained call on the
 * registry; a handler that gets no line here cannot be reached through this module.
 */
#include "system/user/user_module.hpp"

#include "system/user/user_access.hpp"
#include "system/user/user_ops.hpp"

namespace lanxi::system::user {

void register_module(http::Registry& registry) {
  registry.module("用户管理")
      .get("system/user/list", list_users)
      .get("system/user/params", editor_params)
      .get("system/user/getEdit", user_for_edit)
      .post("system/user/add", add_user)
      .put("system/user/edit", edit_user)
      .del("system/user/delete", delete_users)
      .put("system/user/resetPwd", reset_password)
      .put("system/user/setStatus", set_status)
      .post("system/user/sendVerifyCode", send_verify_code);
}

}  // namespace lanxi::system::user
