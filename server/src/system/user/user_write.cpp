// Adding, changing, deleting, enabling and disabling users, and resetting their passwords.
#include "auth/session.hpp"
#include "system/admin/list_query.hpp"
#include "system/user/user_access.hpp"
#include "system/user/user_ops.hpp"
#include "system/user/user_rules.hpp"
#include "util/clock.hpp"
#include "util/crypto.hpp"
#include "util/text.hpp"

namespace lanxi::system::user {

namespace {

using admin::Filter;
using http::Context;
using http::Refusal;
using http::Reply;

// The checked fields that adding and editing have in common. Account name, password and codes are
// not part of it; the handlers read those themselves.
struct UserForm {
  std::int64_t dept_id = 0;
  std::string nickname;
  std::string mobile;
  std::string email;
  std::int64_t sex = 0;
  std::int64_t status = 1;
  std::string remark;
  std::vector<std::int64_t> post_ids;
  std::vector<std::int64_t> role_ids;
  std::int64_t is_admin = 0;
};

// Compares the number of rows found with the number of ids. The ids must therefore be distinct:
// {3, 3} finds one row for two ids and is refused. The table name goes into the SQL as text, so it
// has to be a constant from the code and not request data.
void require_all_exist(db::Connection& db, const char* table, const std::vector<std::int64_t>& ids,
                       const char* message) {
  if (ids.empty()) return;
  Filter filter;
  filter.in("id", ids);
  if (db.scalar(std::string("SELECT COUNT(*) FROM ") + table + filter.where(), filter.params()) !=
      static_cast<std::int64_t>(ids.size())) {
    throw Refusal(message);
  }
}

// Reads and checks the form without writing anything, and throws at the first rule that fails; the
// order of the checks decides which message the user sees. It needs a signed-in user, because the
// role check depends on who is asking.
UserForm read_form(const Context& ctx) {
  UserForm form;
  form.nickname = admin::required_text(ctx, "nickName", "用户昵称不能为空");
  if (util::utf8_length(form.nickname) > 50) throw Refusal("用户昵称不能超过50个字符");
  // A missing department turns into 0 and is refused like a submitted 0.
  form.dept_id = ctx.integer_or("deptId", 0);
  if (form.dept_id == 0) throw Refusal("归属部门不能为空");
  if (!ctx.db.query_one("SELECT id FROM sys_dept WHERE id = ?", {form.dept_id})) {
    throw Refusal("归属部门不存在");
  }
  form.mobile = admin::required_text(ctx, "mobile", "手机号码不能为空");
  if (!is_mobile_number(form.mobile)) throw Refusal("请输入正确的手机号码");
  form.email = admin::optional_text(ctx, "email", 320, "邮箱");
  // The address is optional, so its form is checked only when there is one.
  if (!form.email.empty() && !is_email_address(form.email)) throw Refusal("请输入正确的邮箱地址");
  const std::string sex = ctx.text_or("sex");
  // A value must be listed in the dictionary and also be a whole number, because it is stored as
  // one: "2" becomes 2 if listed. Without a value, sex stays 0.
  if (!sex.empty()) {
    const auto entry = ctx.db.query_one(
        "SELECT dict_value FROM sys_dict_data WHERE dict_type = 'sys_user_sex' AND dict_value = ?",
        {sex});
    const auto number = http::as_integer(nlohmann::json(sex));
    if (!entry || !number) throw Refusal("性别取值不正确");
    form.sex = *number;
  }
  form.status = admin::flag(ctx, "status", 1, "用户状态");
  form.remark = admin::optional_text(ctx, "remark", 150, "用户描述");
  form.post_ids = admin::optional_ids(ctx, "postIds", "岗位");
  form.role_ids = admin::optional_ids(ctx, "roleIds", "关联角色");
  require_all_exist(ctx.db, "sys_post", form.post_ids, "所选岗位不存在");
  require_all_exist(ctx.db, "sys_role", form.role_ids, "所选角色不存在");
  form.is_admin = admin::flag(ctx, "isAdmin", 0, "用户类型");
  // Handing out the super-administrator role is itself a super-administrator act.
  if (!ctx.user().super_admin && !form.role_ids.empty()) {
    // Counts the chosen roles that are marked is_super; a single one is enough to refuse the form.
    Filter super_roles;
    super_roles.in("id", form.role_ids);
    super_roles.raw("is_super = 1");
    if (ctx.db.scalar("SELECT COUNT(*) FROM sys_role" + super_roles.where(), super_roles.params()) >
        0) {
      throw Refusal("只有超级管理员可以分配超级管理员角色");
    }
  }
  return form;
}

// Replaces all posts and roles of the user with those in the form. Links to 1 and 2 with a form of
// {2, 3} end up as 2 and 3, and an empty list removes them all. Callers must therefore pass the
// complete lists, not just the changes.
void store_links(db::Connection& db, std::int64_t user_id, const UserForm& form) {
  db.execute("DELETE FROM sys_user_post WHERE user_id = ?", {user_id});
  for (const std::int64_t post_id : form.post_ids) {
    db.execute("INSERT INTO sys_user_post (user_id, post_id) VALUES (?, ?)", {user_id, post_id});
  }
  db.execute("DELETE FROM sys_user_role WHERE user_id = ?", {user_id});
  for (const std::int64_t role_id : form.role_ids) {
    db.execute("INSERT INTO sys_user_role (user_id, role_id) VALUES (?, ?)", {user_id, role_id});
  }
}

// Only space, tab, carriage return and line feed count as space here.
bool is_blank_or_has_space(const std::string& text) {
  return text.empty() || text.find_first_of(" \t\r\n") != std::string::npos;
}

}  // namespace

// All checks come before the insert, so a refused form leaves no row. The insert returns the new
// id, which the links need, so they are stored after it.
Reply add_user(Context& ctx) {
  const std::string name = admin::required_text(ctx, "userName", "用户名称不能为空");
  if (is_blank_or_has_space(name) || util::utf8_length(name) > 50) {
    throw Refusal("用户名不能含空白字符，且不能超过50个字符");
  }
  const std::string password = ctx.text_or("password");
  if (password.empty()) throw Refusal("用户密码不能为空");
  // Has to see the password in plain text, since only its hash is kept from the insert on.
  check_password(password);
  const UserForm form = read_form(ctx);
  if (ctx.db.query_one("SELECT id FROM sys_user WHERE user_name = ?", {name})) {
    throw Refusal("用户名已存在");
  }
  // One value for both time columns, so a new row has equal creation and update times.
  const std::string now = util::now_text();
  const std::int64_t id = ctx.db.insert(
      "INSERT INTO sys_user (user_name, user_nickname, user_password, mobile, user_email, sex, "
      "remark, user_status, is_admin, dept_id, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {name, form.nickname, util::hash_password(password), form.mobile, form.email, form.sex,
       form.remark, form.status, form.is_admin, form.dept_id, now, now});
  store_links(ctx.db, id, form);
  return http::ok(nullptr, "用户添加成功");
}

// Replaces the editable fields and links of an existing user. The codes are checked after the
// form, so a mistake in a field does not use up a code, and before the UPDATE, so a missing code
// changes nothing.
Reply edit_user(Context& ctx) {
  const std::int64_t id = admin::required_integer(ctx, "userId", "缺少用户编号");
  const auto stored =
      ctx.db.query_one("SELECT user_email, is_admin, user_status FROM sys_user WHERE id = ?", {id});
  if (!stored) throw Refusal("用户不存在");
  guard_super_account(ctx, id);
  const UserForm form = read_form(ctx);
  if (id == ctx.user().user_id && form.status == 0) throw Refusal("不能停用当前登录的账号");
  // The account name and password are not changed here (reset-password has its own operation).
  if (stored->i64("is_admin") == 1 || form.is_admin == 1) {
    require_operator_code(ctx, ctx.text_or("operatorCode"));
  }
  // Only a new, non-empty address has to be proved with a code; keeping or clearing the address
  // does not.
  if (!form.email.empty() && form.email != stored->str("user_email")) {
    require_email_code(ctx, form.email, ctx.text_or("emailCode"));
  }
  ctx.db.execute(
      "UPDATE sys_user SET user_nickname = ?, mobile = ?, user_email = ?, sex = ?, remark = ?, "
      "user_status = ?, is_admin = ?, dept_id = ?, updated_at = ? WHERE id = ?",
      {form.nickname, form.mobile, form.email, form.sex, form.remark, form.status, form.is_admin,
       form.dept_id, util::now_text(), id});
  store_links(ctx.db, id, form);
  // Runs on every save with status 0, even if the account was disabled before.
  if (form.status == 0) end_sessions(ctx.db, id);
  return http::ok(nullptr, "用户修改成功");
}

Reply delete_users(Context& ctx) {
  const std::vector<std::int64_t> ids = ctx.ids("ids");
  // Checks the whole list before the first write, so one refused id stops the request with no user
  // deleted.
  for (const std::int64_t id : ids) {
    if (id == ctx.user().user_id) throw Refusal("不能删除当前登录的账号");
    guard_super_account(ctx, id);
  }
  // The session, role and post tables share the column user_id, so one filter serves all three;
  // sys_user needs its own on id.
  Filter links;
  links.in("user_id", ids);
  // Sessions are marked as revoked and their rows kept. The user rows go last, so the links never
  // outlast their user.
  ctx.db.execute("UPDATE sys_session SET revoked = 1" + links.where(), links.params());
  ctx.db.execute("DELETE FROM sys_user_role" + links.where(), links.params());
  ctx.db.execute("DELETE FROM sys_user_post" + links.where(), links.params());
  Filter users;
  users.in("id", ids);
  ctx.db.execute("DELETE FROM sys_user" + users.where(), users.params());
  return http::ok(nullptr, "删除成功");
}

Reply reset_password(Context& ctx) {
  const std::int64_t id = admin::required_integer(ctx, "userId", "缺少用户编号");
  const std::string password = ctx.text_or("password");
  if (password.empty()) throw Refusal("密码不能为空");
  check_password(password);
  guard_super_account(ctx, id);
  // The update doubles as the existence check: an unknown id changes no row, and expect_found
  // turns that into the refusal.
  admin::expect_found(ctx.db.execute("UPDATE sys_user SET user_password = ?, updated_at = ? "
                                     "WHERE id = ?",
                                     {util::hash_password(password), util::now_text(), id}),
                      "用户不存在");
  // Whoever held the old password is signed out; the operator's own session stays.
  auth::revoke_other_sessions(ctx.db, id, ctx.user().session_id);
  return http::ok(nullptr, "修改成功");
}

Reply set_status(Context& ctx) {
  const std::int64_t id = admin::required_integer(ctx, "userId", "缺少用户编号");
  const std::int64_t status = admin::required_integer(ctx, "status", "用户状态不能为空");
  if (status != 0 && status != 1) throw Refusal("用户状态只能是 0 或 1");
  // Only disabling oneself is refused; setting one's own status to 1 passes.
  if (id == ctx.user().user_id && status == 0) throw Refusal("不能停用当前登录的账号");
  guard_super_account(ctx, id);
  admin::expect_found(
      ctx.db.execute("UPDATE sys_user SET user_status = ?, updated_at = ? WHERE id = ?",
                     {status, util::now_text(), id}),
      "用户不存在");
  // Enabling leaves sessions alone, so those revoked earlier stay revoked.
  if (status == 0) end_sessions(ctx.db, id);
  return http::ok(nullptr, status == 1 ? "启用成功" : "停用成功");
}

}  // namespace lanxi::system::user
