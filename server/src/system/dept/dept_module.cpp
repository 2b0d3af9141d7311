/*
 * Serves the administration of departments, which form a tree through parent_id, with 0 for the
 * top level. The handlers guard that tree: a parent must exist, an edit may not put a department
 * below itself, and only a department without children or users can be deleted. The rules for
 * cycles and nesting are in dept_tree; here rows are loaded for them and refusals are turned into
 * messages. The checks come before the write in each handler.
 */
#include "system/dept/dept_module.hpp"

#include "system/admin/list_query.hpp"
#include "system/dept/dept_tree.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace lanxi::system::dept {

namespace {

using admin::Filter;
using http::Context;
using http::Refusal;
using http::Reply;

// The fields as they will be stored, shared by add and edit. The id is not among them, because
// edit reads it separately.
struct DeptForm {
  std::int64_t parent_id = 0;
  std::string name;
  std::int64_t order_num = 0;
  std::string leader;
  std::string phone;
  std::string email;
  std::int64_t status = 1;
};

DeptForm read_form(const Context& ctx) {
  DeptForm form;
  // A request without a parent yields 0 and so creates a top-level department.
  form.parent_id = ctx.integer_or("parentId", 0);
  form.name = admin::required_text(ctx, "deptName", "部门名称不能为空");
  // Counts characters, not bytes: 总部 is 2 characters long but takes 6 bytes in UTF-8.
  if (util::utf8_length(form.name) > 100) throw Refusal("部门名称不能超过100个字符");
  form.order_num = ctx.integer_or("orderNum", 0);
  if (form.order_num < 0 || form.order_num > 999) throw Refusal("排序须在0到999之间");
  form.leader = admin::optional_text(ctx, "leader", 50, "负责人");
  form.phone = admin::optional_text(ctx, "phone", 20, "手机号");
  form.email = admin::optional_text(ctx, "email", 320, "邮箱");
  form.status = admin::flag(ctx, "status", 1, "部门状态");
  if (form.parent_id < 0) throw Refusal("上级部门不存在");
  // 0 is no row of the table, so it has to skip the lookup; otherwise no department could be
  // placed at the top.
  if (form.parent_id != 0 &&
      !ctx.db.query_one("SELECT id FROM sys_dept WHERE id = ?", {form.parent_id})) {
    throw Refusal("上级部门不存在");
  }
  return form;
}

// Loads the whole hierarchy in one query, so the cycle check can climb it without a query per
// level.
std::map<std::int64_t, std::int64_t> parent_map(db::Connection& db) {
  std::map<std::int64_t, std::int64_t> parents;
  for (const db::Row& row : db.query("SELECT id, parent_id FROM sys_dept")) {
    parents[row.i64("id")] = row.i64("parent_id");
  }
  return parents;
}

Reply list(Context& ctx) {
  Filter filter;
  filter.contains("dept_name", ctx.query("deptName"));
  if (auto status = admin::status_query(ctx)) filter.equals("status", *status);
  // The tree table shows every match at once: no paging.
  const db::Rows rows = ctx.db.query(
      "SELECT id AS dept_id, parent_id, dept_name, order_num, leader, phone, email, status, "
      "created_at FROM sys_dept" +
          filter.where() + " ORDER BY order_num, id",
      filter.params());
  return http::ok({{"deptList", db::to_json(rows)}});
}

// Disabled departments are included, since status is not filtered. The order set here carries
// through to the siblings, because build_tree keeps the order it is given.
Reply tree(Context& ctx) {
  std::vector<TreeNode> nodes;
  for (const db::Row& row :
       ctx.db.query("SELECT id, parent_id, dept_name FROM sys_dept ORDER BY order_num, id")) {
    nodes.push_back({row.i64("id"), row.i64("parent_id"), row.str("dept_name")});
  }
  return http::ok({{"deps", build_tree(nodes)}});
}

Reply add(Context& ctx) {
  const DeptForm form = read_form(ctx);
  const std::string now = util::now_text();
  ctx.db.insert(
      "INSERT INTO sys_dept (parent_id, dept_name, order_num, leader, phone, email, status, "
      "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {form.parent_id, form.name, form.order_num, form.leader, form.phone, form.email, form.status,
       now, now});
  return http::ok(nullptr, "部门添加成功");
}

Reply edit(Context& ctx) {
  const std::int64_t id = admin::required_integer(ctx, "deptId", "缺少部门编号");
  const DeptForm form = read_form(ctx);
  // Settles first that the department exists, so an unknown id is reported as such and not judged
  // by the cycle rule.
  if (!ctx.db.query_one("SELECT id FROM sys_dept WHERE id = ?", {id})) {
    throw Refusal("部门不存在");
  }
  // parent_map still holds the old parents here, and the check starts from the new one. With 1
  // above 2 above 3, moving 1 below 3 climbs 3, 2, 1 and is refused.
  if (creates_cycle(parent_map(ctx.db), id, form.parent_id)) {
    throw Refusal("上级部门不能是本部门或其下级部门");
  }
  ctx.db.execute(
      "UPDATE sys_dept SET parent_id = ?, dept_name = ?, order_num = ?, leader = ?, phone = ?, "
      "email = ?, status = ?, updated_at = ? WHERE id = ?",
      {form.parent_id, form.name, form.order_num, form.leader, form.phone, form.email, form.status,
       util::now_text(), id});
  return http::ok(nullptr, "部门修改成功");
}

Reply remove(Context& ctx) {
  const std::int64_t id = admin::required_integer(ctx, "id", "缺少部门编号");
  // The name is fetched along with the existence check because the refusals below quote it.
  const auto dept = ctx.db.query_one("SELECT dept_name FROM sys_dept WHERE id = ?", {id});
  if (!dept) throw Refusal("部门不存在");
  // Only direct children need counting: a deeper department implies a child at this level. When
  // there are both children and users, the message about children wins.
  if (ctx.db.scalar("SELECT COUNT(*) FROM sys_dept WHERE parent_id = ?", {id}) > 0) {
    throw Refusal("部门“" + dept->str("dept_name") + "”下还有子部门，不能删除");
  }
  // Deleting a department that has users would leave their dept_id pointing at no row.
  if (ctx.db.scalar("SELECT COUNT(*) FROM sys_user WHERE dept_id = ?", {id}) > 0) {
    throw Refusal("部门“" + dept->str("dept_name") + "”下还有用户，不能删除");
  }
  ctx.db.execute("DELETE FROM sys_dept WHERE id = ?", {id});
  return http::ok(nullptr, "删除成功");
}

}  // namespace

void register_module(http::Registry& registry) {
  registry.module("部门管理")
      .get("system/dept/list", list)
      // The user administration filters by this tree, so its list right also reads it.
      .get("system/dept/treeSelect",
           http::Access::any_of({"api/v1/system/dept/treeSelect", "api/v1/system/user/list"}), tree)
      .post("system/dept/add", add)
      .put("system/dept/edit", edit)
      .del("system/dept/delete", remove);
}

}  // namespace lanxi::system::dept
