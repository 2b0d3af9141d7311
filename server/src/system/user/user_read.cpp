// User list, editor options and the user for editing.
#include <map>
#include <set>

#include "system/admin/list_query.hpp"
#include "system/user/user_ops.hpp"

namespace lanxi::system::user {

namespace {

using admin::Filter;
using http::Context;
using http::Refusal;
using http::Reply;

// A department and everything below it: choosing a branch in the tree lists its stores too.
std::vector<std::int64_t> dept_with_descendants(db::Connection& db, std::int64_t root) {
  // Loads the id and parent of every department once and walks the tree in memory, so the depth of
  // the tree adds no further queries.
  std::multimap<std::int64_t, std::int64_t> children;
  for (const db::Row& row : db.query("SELECT id, parent_id FROM sys_dept")) {
    children.emplace(row.i64("parent_id"), row.i64("id"));
  }
  // Serves as both the result and the work queue. With 2 and 3 under 1, and 4 under 2, a root of 1
  // gives 1, 2, 3, 4.
  std::vector<std::int64_t> found = {root};
  std::set<std::int64_t> seen = {root};
  // Goes by index because push_back may move the vector's storage, which would invalidate
  // iterators into it.
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto [begin, end] = children.equal_range(found[i]);
    for (auto it = begin; it != end; ++it) {
      // A department is queued only the first time it is met, so a loop in the parent links still
      // ends.
      if (seen.insert(it->second).second) found.push_back(it->second);
    }
  }
  // The root is in the result even when no such department exists, so an unknown id still filters
  // the list instead of dropping the condition.
  return found;
}

// Roles of the listed users, keyed by user id, in role order.
std::map<std::int64_t, nlohmann::json> roles_of(db::Connection& db,
                                                const std::vector<std::int64_t>& user_ids) {
  std::map<std::int64_t, nlohmann::json> roles;
  // A page without users needs no role query.
  if (user_ids.empty()) return roles;
  Filter filter;
  filter.in("ur.user_id", user_ids);
  for (const db::Row& row : db.query("SELECT ur.user_id, r.id, r.name FROM sys_user_role ur "
                                     "JOIN sys_role r ON r.id = ur.role_id" +
                                         filter.where() + " ORDER BY r.list_order, r.id",
                                     filter.params())) {
    // The first use of a key creates a null value, which push_back turns into an array. Users
    // without a role get no key at all, and the caller has to allow for that.
    roles[row.i64("user_id")].push_back({{"id", row.i64("id")}, {"name", row.str("name")}});
  }
  return roles;
}

}  // namespace

// One filter feeds both the count and the page query, so the total covers the rows of all pages
// under the same conditions. Conditions may name only columns of u, because the count query does
// not join sys_dept.
Reply list_users(Context& ctx) {
  Filter filter;
  // A missing deptId and a deptId of 0 both mean all departments.
  if (const auto dept = ctx.query_int_opt("deptId"); dept && *dept != 0) {
    filter.in("u.dept_id", dept_with_descendants(ctx.db, *dept));
  }
  filter.contains("u.mobile", ctx.query("mobile"));
  if (auto status = admin::status_query(ctx)) filter.equals("u.user_status", *status);
  if (const std::string words = ctx.query("keyWords"); !words.empty()) {
    const std::string pattern = db::like_contains(words);
    // The pattern is passed twice, once for each placeholder: a match in either the account name
    // or the nickname is enough.
    filter.raw("u.user_name LIKE ? ESCAPE '\\' OR u.user_nickname LIKE ? ESCAPE '\\'",
               {pattern, pattern});
  }
  filter.date_range("u.created_at", ctx.query_list("dateRange"));

  const http::Paging paging = ctx.paging();
  const std::int64_t total =
      ctx.db.scalar("SELECT COUNT(*) FROM sys_user u" + filter.where(), filter.params());
  // The LEFT JOIN keeps users whose department row is gone and gives them an empty department
  // name. The fixed order by id keeps the pages from overlapping.
  const db::Rows rows = ctx.db.query(
      "SELECT u.id, u.user_name, u.user_nickname, u.dept_id, u.mobile, u.user_email, u.sex, "
      "u.user_status, u.is_admin, u.remark, u.created_at, COALESCE(d.dept_name, '') AS dept_name "
      "FROM sys_user u LEFT JOIN sys_dept d ON d.id = u.dept_id" +
          filter.where() + " ORDER BY u.id" + db::limit_offset(paging.size, paging.offset()),
      filter.params());
  std::vector<std::int64_t> ids;
  for (const db::Row& row : rows) ids.push_back(row.i64("id"));
  // Fetches the roles for the whole page in one query instead of one per user.
  const auto roles = roles_of(ctx.db, ids);
  nlohmann::json users = nlohmann::json::array();
  for (const db::Row& row : rows) {
    nlohmann::json user = row.to_json();
    // The joined name leaves the flat row and goes under "dept", next to its id.
    user.erase("deptName");
    user["dept"] = {{"deptId", row.i64("dept_id")}, {"deptName", row.str("dept_name")}};
    const auto found = roles.find(row.i64("id"));
    // A user without roles gets an empty array, so clients can treat roleInfo as an array for
    // every row.
    user["roleInfo"] = found == roles.end() ? nlohmann::json::array() : found->second;
    users.push_back(std::move(user));
  }
  return http::page("userList", users, total);
}

// Offers only roles and posts with status 1. The alias post_id makes the key postId in the reply,
// while roles keep plain id.
Reply editor_params(Context& ctx) {
  const db::Rows roles =
      ctx.db.query("SELECT id, name FROM sys_role WHERE status = 1 ORDER BY list_order, id");
  const db::Rows posts = ctx.db.query(
      "SELECT id AS post_id, post_name FROM sys_post WHERE status = 1 ORDER BY post_sort, id");
  return http::ok({{"roleList", db::to_json(roles)}, {"posts", db::to_json(posts)}});
}

// Returns the user with the ids of their posts and roles, in the shape the editor needs to tick
// its boxes. The password hash is left out of the column list, so it cannot reach the reply.
Reply user_for_edit(Context& ctx) {
  const std::int64_t id = ctx.query_int("id");
  const auto user = ctx.db.query_one(
      "SELECT id, dept_id, user_name, user_nickname, mobile, user_email, sex, user_status, "
      "remark, is_admin FROM sys_user WHERE id = ?",
      {id});
  if (!user) throw Refusal("用户不存在");
  nlohmann::json posts = nlohmann::json::array();
  for (const db::Row& row :
       ctx.db.query("SELECT post_id FROM sys_user_post WHERE user_id = ? ORDER BY post_id", {id})) {
    posts.push_back(row.i64("post_id"));
  }
  nlohmann::json roles = nlohmann::json::array();
  for (const db::Row& row :
       ctx.db.query("SELECT role_id FROM sys_user_role WHERE user_id = ? ORDER BY role_id", {id})) {
    roles.push_back(row.i64("role_id"));
  }
  return http::ok({{"user", user->to_json()}, {"checkedPosts", posts}, {"checkedRoleIds", roles}});
}

}  // namespace lanxi::system::user
