/*
 * Lists, adds, edits and deletes the rows of sys_post over HTTP. Adding and editing take the same
 * path: read_form checks the fields, refuse_taken_code looks for a clash, and only then is the row
 * written. A failed check throws Refusal, so the statements after it don't run. Deleting also
 * clears the links between users and posts.
 */
#include "system/post/post_module.hpp"

#include "system/admin/list_query.hpp"
#include "util/clock.hpp"

namespace lanxi::system::post {

namespace {

using admin::Filter;
using http::Context;
using http::Refusal;
using http::Reply;

struct PostForm {
  std::string code;
  std::string name;
  std::int64_t sort = 0;
  std::int64_t status = 1;
  std::string remark;
};

// Fields are checked in this order and the first failure ends the reading, so a form lacking both
// name and code is told about the name.
PostForm read_form(const Context& ctx) {
  PostForm form;
  form.name = admin::required_text(ctx, "postName", "岗位名称不能为空");
  form.code = admin::required_text(ctx, "postCode", "岗位编码不能为空");
  form.sort = admin::required_integer(ctx, "postSort", "岗位顺序不能为空");
  if (form.sort < 0) throw Refusal("岗位顺序不能小于0");
  form.status = admin::flag(ctx, "status", 1, "岗位状态");
  form.remark = admin::optional_text(ctx, "remark", 500, "备注");
  return form;
}

// Leaves the post being edited out of the search, so saving it with its code unchanged is no
// clash. A new post has no id yet and passes 0.
void refuse_taken_code(db::Connection& db, const std::string& code, std::int64_t own_id) {
  if (db.query_one("SELECT id FROM sys_post WHERE post_code = ? AND id <> ?", {code, own_id})) {
    throw Refusal("岗位编码已存在");
  }
}

Reply list(Context& ctx) {
  Filter filter;
  filter.contains("post_name", ctx.query("postName"));
  filter.contains("post_code", ctx.query("postCode"));
  if (auto status = admin::status_query(ctx)) filter.equals("status", *status);
  // The id is renamed to post_id for the answer. Posts with the same post_sort are ordered by id,
  // which keeps the pages from overlapping.
  return admin::list_page(
      ctx.db, "postList",
      "id AS post_id, post_code, post_name, post_sort, status, remark, created_at", "sys_post",
      filter, "post_sort, id", ctx.paging());
}

Reply add(Context& ctx) {
  const PostForm form = read_form(ctx);
  refuse_taken_code(ctx.db, form.code, 0);
  const std::string now = util::now_text();
  ctx.db.insert(
      "INSERT INTO sys_post (post_code, post_name, post_sort, status, remark, created_at, "
      "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      {form.code, form.name, form.sort, form.status, form.remark, now, now});
  return http::ok(nullptr, "岗位添加成功");
}

Reply edit(Context& ctx) {
  const std::int64_t id = admin::required_integer(ctx, "postId", "缺少岗位编号");
  const PostForm form = read_form(ctx);
  refuse_taken_code(ctx.db, form.code, id);
  // The result of the UPDATE shows whether the post exists, so no lookup comes first. A taken code
  // is therefore reported before a missing post.
  admin::expect_found(
      ctx.db.execute(
          "UPDATE sys_post SET post_code = ?, post_name = ?, post_sort = ?, status = ?, "
          "remark = ?, updated_at = ? WHERE id = ?",
          {form.code, form.name, form.sort, form.status, form.remark, util::now_text(), id}),
      "岗位不存在");
  return http::ok(nullptr, "岗位修改成功");
}

Reply remove(Context& ctx) {
  const std::vector<std::int64_t> ids = ctx.ids("ids");
  // Two filters carry the same ids because the column is post_id in the link table and id in
  // sys_post. The links go first, so none is left pointing at a deleted post.
  Filter posts;
  posts.in("id", ids);
  Filter holders;
  holders.in("post_id", ids);
  ctx.db.execute("DELETE FROM sys_user_post" + holders.where(), holders.params());
  ctx.db.execute("DELETE FROM sys_post" + posts.where(), posts.params());
  return http::ok(nullptr, "删除成功");
}

}  // namespace

void register_module(http::Registry& registry) {
  registry.module("岗位管理")
      .get("system/post/list", list)
      .post("system/post/add", add)
      .put("system/post/edit", edit)
      .del("system/post/delete", remove);
}

}  // namespace lanxi::system::post
