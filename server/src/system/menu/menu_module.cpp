/*
 * Handles the menu routes: the signed-in user's own menus and the administration of sys_menu with
 * its role grants in sys_role_menu. Both add and update read the form first, then check the parent
 * and the name, write the row and finally replace the grants, so a refused form, parent or name
 * leaves the tables untouched. Failed checks in the helpers surface as http::Refusal.
 */
#include "system/menu/menu_module.hpp"

#include "system/menu/menu_form.hpp"
#include "system/menu/tree.hpp"
#include "util/clock.hpp"

namespace lanxi::menu {

namespace {

constexpr const char* kEntryColumns =
    "id, pid, title, name, path, component, redirect, icon, weigh, menu_type, is_hide, "
    "is_cached, is_affix, is_link, link_url, is_iframe";

http::Reply user_menus(http::Context& ctx) {
  return http::ok({{"menuList", user_menu_tree(ctx.db, ctx.user())},
                   {"permissions", user_permissions(ctx.db, ctx.user())}});
}

http::Reply list(http::Context& ctx) {
  // The constant condition lets each filter append its own AND. Titles and components reach the
  // statement only as bound parameters, pushed in the order of their placeholders.
  std::string sql = std::string("SELECT ") + kEntryColumns + " FROM sys_menu WHERE 1 = 1";
  db::Params params;
  if (std::string title = ctx.query("title"); !title.empty()) {
    sql += " AND title LIKE ? ESCAPE '\\'";
    params.push_back(db::like_contains(title));
  }
  if (std::string component = ctx.query("component"); !component.empty()) {
    sql += " AND component LIKE ? ESCAPE '\\'";
    params.push_back(db::like_contains(component));
  }
  sql += std::string(" ORDER BY ") + kMenuOrder;
  return http::ok({{"rules", db::to_json(ctx.db.query(sql, params))}});
}

http::Reply params(http::Context& ctx) {
  return http::ok(
      {{"roles",
        db::to_json(ctx.db.query("SELECT id, name FROM sys_role ORDER BY list_order, id"))},
       {"menus", db::to_json(ctx.db.query(std::string("SELECT id, pid, title, menu_type FROM "
                                                      "sys_menu ORDER BY ") +
                                          kMenuOrder))}});
}

nlohmann::json role_ids(db::Connection& db, std::int64_t menu_id) {
  nlohmann::json ids = nlohmann::json::array();
  for (const db::Row& r : db.query(
           "SELECT role_id FROM sys_role_menu WHERE menu_id = ? ORDER BY role_id", {menu_id})) {
    ids.push_back(r.i64("role_id"));
  }
  return ids;
}

// The rule is keyed by column (title, isCached), while the editor's form sends menuName and
// isKeepAlive; a change to the form's fields has to mind both sets of names.
http::Reply get(http::Context& ctx) {
  std::int64_t id = ctx.query_int("id");
  auto row = ctx.db.query_one(
      std::string("SELECT ") + kEntryColumns + " FROM sys_menu WHERE id = ?", {id});
  if (!row) return http::refuse("菜单不存在");
  return http::ok({{"rule", row->to_json()}, {"roleIds", role_ids(ctx.db, id)}});
}

// Refuses a parent that doesn't exist or that lies in the entry's own subtree. A pid of 0 means
// top level and needs no check. When adding, self is 0, which the loop never compares because it
// stops at 0.
void check_parent(db::Connection& db, std::int64_t pid, std::int64_t self) {
  if (pid == 0) return;
  if (!db.query_one("SELECT id FROM sys_menu WHERE id = ?", {pid})) {
    throw http::Refusal("上级菜单不存在");
  }
  // Walk up from the new parent: meeting the entry itself means the move would close a cycle.
  std::int64_t at = pid;
  // With entry 5 moved under 9, and 9 a child of 5, at goes 9, then 5, and the move is refused.
  // The depth limit ends the walk if stored parents already form a loop that doesn't include self.
  for (int depth = 0; at != 0; ++depth) {
    if (at == self || depth > 1000) throw http::Refusal("上级菜单不能是当前菜单或其下级菜单");
    at = db.scalar("SELECT pid FROM sys_menu WHERE id = ?", {at});
  }
}

// Names are unique across directories, pages and buttons alike. An update passes its own id so
// that keeping the name is no clash; add passes 0.
void check_unique_name(db::Connection& db, const std::string& name, std::int64_t self) {
  if (db.query_one("SELECT id FROM sys_menu WHERE name = ? AND id <> ?", {name, self})) {
    throw http::Refusal("接口规则已存在");
  }
}

// Replaces the entry's grants as a whole: roles absent from the list lose the entry, and an empty
// list leaves it with none. A role listed twice is inserted once thanks to ON CONFLICT DO NOTHING.
void attach_roles(db::Connection& db, std::int64_t menu_id,
                  const std::vector<std::int64_t>& roles) {
  db.execute("DELETE FROM sys_role_menu WHERE menu_id = ?", {menu_id});
  for (std::int64_t role : roles) {
    if (!db.query_one("SELECT id FROM sys_role WHERE id = ?", {role})) {
      throw http::Refusal("角色不存在");
    }
    db.execute("INSERT INTO sys_role_menu (role_id, menu_id) VALUES (?, ?) ON CONFLICT DO NOTHING",
               {role, menu_id});
  }
}

// The order must match the column lists in both add and update, since values are bound by
// position. The last of these 16 values is updated_at; each caller appends one more.
db::Params columns_of(const MenuForm& f) {
  return {f.pid,       f.name,     f.title,     f.icon,          f.menu_type, f.weigh,
          f.is_hide,   f.path,     f.component, f.is_link,       f.link_url,  f.is_iframe,
          f.is_cached, f.is_affix, f.redirect,  util::now_text()};
}

http::Reply add(http::Context& ctx) {
  MenuForm f = read_menu_form(ctx);
  check_parent(ctx.db, f.pid, 0);
  check_unique_name(ctx.db, f.name, 0);
  db::Params p = columns_of(f);
  // Fills created_at, the 17th and last column of the insert.
  p.push_back(util::now_text());
  std::int64_t id = ctx.db.insert(
      "INSERT INTO sys_menu (pid, name, title, icon, menu_type, weigh, is_hide, path, component, "
      "is_link, link_url, is_iframe, is_cached, is_affix, redirect, updated_at, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      p);
  attach_roles(ctx.db, id, f.roles);
  return http::ok({{"id", id}}, "菜单添加成功");
}

http::Reply update(http::Context& ctx) {
  std::int64_t id = ctx.integer("id");
  if (!ctx.db.query_one("SELECT id FROM sys_menu WHERE id = ?", {id})) {
    return http::refuse("菜单不存在");
  }
  MenuForm f = read_menu_form(ctx);
  check_parent(ctx.db, f.pid, id);
  check_unique_name(ctx.db, f.name, id);
  db::Params p = columns_of(f);
  // Binds to the WHERE clause, so it has to come after all the column values.
  p.push_back(id);
  ctx.db.execute(
      "UPDATE sys_menu SET pid = ?, name = ?, title = ?, icon = ?, menu_type = ?, weigh = ?, "
      "is_hide = ?, path = ?, component = ?, is_link = ?, link_url = ?, is_iframe = ?, "
      "is_cached = ?, is_affix = ?, redirect = ?, updated_at = ? WHERE id = ?",
      p);
  attach_roles(ctx.db, id, f.roles);
  return http::ok(nullptr, "菜单修改成功");
}

http::Reply remove(http::Context& ctx) {
  // Ids are handled in the given order, and an entry with children is refused. Listing a child
  // before its parent therefore works, while the reverse order stops at the parent.
  for (std::int64_t id : ctx.ids("ids")) {
    if (ctx.db.query_one("SELECT id FROM sys_menu WHERE pid = ?", {id})) {
      throw http::Refusal("该菜单下还有子菜单，请先删除子菜单");
    }
    // A count of zero deleted rows is how an unknown id is noticed.
    if (ctx.db.execute("DELETE FROM sys_menu WHERE id = ?", {id}) == 0) {
      throw http::Refusal("菜单不存在");
    }
    ctx.db.execute("DELETE FROM sys_role_menu WHERE menu_id = ?", {id});
  }
  return http::ok(nullptr, "删除成功");
}

}  // namespace

void register_module(http::Registry& registry) {
  registry.module("菜单管理")
      .get("system/user/getUserMenus", http::Access::signed_in(), user_menus)
      .get("system/menu/list", list)
      .get("system/menu/getParams", params)
      .get("system/menu/get", get)
      .post("system/menu/add", add)
      .put("system/menu/update", update)
      .del("system/menu/delete", remove);
}

}  // namespace lanxi::menu
