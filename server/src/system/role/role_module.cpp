/*
 * Manages roles in sys_role together with their menu links in sys_role_menu. Adding and editing
 * share read_form, refuse_taken_name and store_menus, in that order, because the links need the id
 * of a role that is already stored. Checks throw Refusal before the first write of a request.
 * Deleting removes the links to menus and users before the roles themselves.
 */
#include "system/role/role_module.hpp"

#include "auth/principal.hpp"
#include "system/admin/list_query.hpp"
#include "util/clock.hpp"

namespace lanxi::system::role {

namespace {

using admin::Filter;
using http::Context;
using http::Refusal;
using http::Reply;

// The values of a role form after checking. menu_ids is the complete set the role shall have, not
// a list of additions.
struct RoleForm {
  std::string name;
  std::int64_t status = 1;
  std::int64_t list_order = 0;
  std::string remark;
  std::int64_t data_scope = auth::kScopeOwnDepartment;
  std::vector<std::int64_t> menu_ids;
};

// `stored_scope` is the scope the role has now (0 for a new role): a role saved with an old
// value it already holds stays editable.
RoleForm read_form(const Context& ctx, std::int64_t stored_scope) {
  RoleForm form;
  form.name = admin::required_text(ctx, "name", "角色名称不能为空");
  // size() counts bytes, not characters: at three bytes each in UTF-8, 66 Chinese characters (198
  // bytes) fit and 67 (201 bytes) are refused.
  if (form.name.size() > 200) throw Refusal("角色名称过长");
  form.status = admin::flag(ctx, "status", 1, "角色状态");
  form.list_order = ctx.integer_or("listOrder", 0);
  if (form.list_order < 0) throw Refusal("排序不能小于0");
  form.remark = admin::optional_text(ctx, "remark", 150, "角色描述");
  form.data_scope = ctx.integer_or("dataScope", auth::kScopeOwnDepartment);
  // A scope of 0 means unset and becomes the own department. As 0 can't get past this line, the
  // stored_scope of 0 given for a new role never matches and lets no further value through.
  if (form.data_scope == 0) form.data_scope = auth::kScopeOwnDepartment;
  // A role that already holds 2 may send 2 again, while a new role sending 2 is refused. Changing
  // such a role to one of the two current scopes works, but after that the old value is refused
  // for it as well.
  if (form.data_scope != auth::kScopeAll && form.data_scope != auth::kScopeOwnDepartment &&
      form.data_scope != stored_scope) {
    throw Refusal("数据范围只能是全部订单或本部门订单");
  }
  form.menu_ids = admin::optional_ids(ctx, "menuIds", "菜单权限");
  // A role without menus is allowed, so an empty list skips the lookup.
  if (!form.menu_ids.empty()) {
    Filter menus;
    menus.in("id", form.menu_ids);
    const std::int64_t known =
        ctx.db.scalar("SELECT COUNT(*) FROM sys_menu" + menus.where(), menus.params());
    // The query counts the menus that exist among the ids. If three ids are sent and two of them
    // exist, 2 is compared with 3 and the whole form is refused.
    if (known != static_cast<std::int64_t>(form.menu_ids.size())) {
      throw Refusal("菜单权限中有不存在的菜单");
    }
  }
  return form;
}

// own_id leaves the edited role out of the search so that it can keep its name; a new role passes
// 0.
void refuse_taken_name(db::Connection& db, const std::string& name, std::int64_t own_id) {
  if (db.query_one("SELECT id FROM sys_role WHERE name = ? AND id <> ?", {name, own_id})) {
    throw Refusal("角色名称已存在");
  }
}

// Replaces the links instead of merging them: with menus 1 and 2 stored and 2 and 3 sent, the role
// ends up with 2 and 3. An empty list takes all menus from the role.
void store_menus(db::Connection& db, std::int64_t role_id, const std::vector<std::int64_t>& ids) {
  db.execute("DELETE FROM sys_role_menu WHERE role_id = ?", {role_id});
  for (const std::int64_t menu_id : ids) {
    db.execute("INSERT INTO sys_role_menu (role_id, menu_id) VALUES (?, ?)", {role_id, menu_id});
  }
}

Reply list(Context& ctx) {
  Filter filter;
  filter.contains("name", ctx.query("roleName"));
  if (auto status = admin::status_query(ctx, "roleStatus")) filter.equals("status", *status);
  return admin::list_page(ctx.db, "list",
                          "id, status, list_order, name, remark, data_scope, created_at",
                          "sys_role", filter, "list_order, id", ctx.paging());
}

Reply params(Context& ctx) {
  // Menus come as a flat list in which pid names the parent. Higher weigh values come first, and
  // id settles ties.
  const db::Rows menus =
      ctx.db.query("SELECT id, pid, title FROM sys_menu ORDER BY weigh DESC, id");
  return http::ok({{"menu", db::to_json(menus)}});
}

Reply get(Context& ctx) {
  const std::int64_t id = ctx.query_int("id");
  const auto role = ctx.db.query_one(
      "SELECT id, status, list_order, name, remark, data_scope, created_at FROM sys_role "
      "WHERE id = ?",
      {id});
  if (!role) throw Refusal("角色不存在");
  // Starts as an empty array, so a role without menus answers [] and not null.
  nlohmann::json menu_ids = nlohmann::json::array();
  for (const db::Row& row :
       ctx.db.query("SELECT menu_id FROM sys_role_menu WHERE role_id = ? ORDER BY menu_id", {id})) {
    menu_ids.push_back(row.i64("menu_id"));
  }
  return http::ok({{"role", role->to_json()}, {"menuIds", menu_ids}});
}

Reply add(Context& ctx) {
  const RoleForm form = read_form(ctx, 0);
  refuse_taken_name(ctx.db, form.name, 0);
  const std::string now = util::now_text();
  // is_super is fixed at 0 here and is absent from the UPDATE in edit, so neither call can create
  // a super-administrator role or change the mark on one. The id returned by the insert is what
  // store_menus links the menus to.
  const std::int64_t id = ctx.db.insert(
      "INSERT INTO sys_role (name, status, list_order, remark, data_scope, is_super, created_at, "
      "updated_at) VALUES (?, ?, ?, ?, ?, 0, ?, ?)",
      {form.name, form.status, form.list_order, form.remark, form.data_scope, now, now});
  store_menus(ctx.db, id, form.menu_ids);
  return http::ok(nullptr, "角色添加成功");
}

Reply edit(Context& ctx) {
  const std::int64_t id = admin::required_integer(ctx, "id", "缺少角色编号");
  // Read before the form, because read_form has to know the present scope to let an old value
  // through. It also means that a missing role is reported before any faulty field other than the
  // id.
  const auto stored = ctx.db.query_one("SELECT data_scope FROM sys_role WHERE id = ?", {id});
  if (!stored) throw Refusal("角色不存在");
  const RoleForm form = read_form(ctx, stored->i64("data_scope"));
  refuse_taken_name(ctx.db, form.name, id);
  ctx.db.execute(
      "UPDATE sys_role SET name = ?, status = ?, list_order = ?, remark = ?, data_scope = ?, "
      "updated_at = ? WHERE id = ?",
      {form.name, form.status, form.list_order, form.remark, form.data_scope, util::now_text(),
       id});
  store_menus(ctx.db, id, form.menu_ids);
  return http::ok(nullptr, "角色修改成功");
}

Reply remove(Context& ctx) {
  const std::vector<std::int64_t> ids = ctx.ids("ids");
  Filter roles;
  roles.in("id", ids);
  // Without the super-administrator role nobody could administer the system any more.
  Filter super_roles = roles;
  // Narrows the copy only; the roles filter stays as it was for the final DELETE.
  super_roles.raw("is_super = 1");
  // A single super-administrator role among the ids refuses the whole request, before any of the
  // other roles is deleted.
  if (ctx.db.scalar("SELECT COUNT(*) FROM sys_role" + super_roles.where(), super_roles.params()) >
      0) {
    throw Refusal("超级管理员角色不能删除");
  }
  // Both link tables name the column role_id, so one filter serves both deletes.
  Filter links;
  links.in("role_id", ids);
  ctx.db.execute("DELETE FROM sys_role_menu" + links.where(), links.params());
  ctx.db.execute("DELETE FROM sys_user_role" + links.where(), links.params());
  ctx.db.execute("DELETE FROM sys_role" + roles.where(), roles.params());
  return http::ok(nullptr, "删除成功");
}

}  // namespace

void register_module(http::Registry& registry) {
  registry.module("角色管理")
      .get("system/role/list", list)
      .get("system/role/getParams", params)
      .get("system/role/get", get)
      .post("system/role/add", add)
      .put("system/role/edit", edit)
      .del("system/role/delete", remove);
}

}  // namespace lanxi::system::role
