/*
 * Builds what the client's router needs from sys_menu: a nested tree of directories and pages, and
 * a flat list of button names as permissions. For ordinary users both come from joins over the
 * user's roles, counting only roles with status 1, while a super administrator bypasses the
 * grants. The tree is fetched as one flat, sorted list, grouped by parent and then nested from pid
 * 0 downwards.
 */
#include "system/menu/tree.hpp"

#include <map>

namespace lanxi::menu {

namespace {

constexpr int kButton = 2;

// The flags become JSON booleans, but isLink carries the address itself: link_url when is_link is
// 1, otherwise an empty string.
nlohmann::json router_record(const db::Row& r) {
  nlohmann::json meta = {
      {"title", r.str("title")},
      {"icon", r.str("icon")},
      {"isHide", r.i64("is_hide") == 1},
      {"isKeepAlive", r.i64("is_cached") == 1},
      {"isAffix", r.i64("is_affix") == 1},
      {"isLink", r.i64("is_link") == 1 ? r.str("link_url") : std::string()},
      {"isIframe", r.i64("is_iframe") == 1},
  };
  nlohmann::json out = {{"path", r.str("path")},
                        {"name", r.str("name")},
                        {"component", r.str("component")},
                        {"meta", meta}};
  // The key is left out rather than sent empty.
  if (!r.str("redirect").empty()) out["redirect"] = r.str("redirect");
  return out;
}

}  // namespace

nlohmann::json user_menu_tree(db::Connection& db, const auth::Principal& user) {
  std::string columns =
      "m.id, m.pid, m.name, m.title, m.icon, m.is_hide, m.path, m.component, m.is_link, "
      "m.link_url, m.is_iframe, m.is_cached, m.is_affix, m.redirect, m.weigh";
  db::Rows rows;
  if (user.super_admin) {
    // The prefix "m." reaches only the first column of kMenuOrder, which is enough with a single
    // table. The joined query below spells its order out because a bare id would be ambiguous
    // there.
    rows = db.query("SELECT " + columns + " FROM sys_menu m WHERE m.menu_type <> ? ORDER BY m." +
                        std::string(kMenuOrder),
                    {kButton});
  } else {
    // An entry granted through two of the user's roles would come back twice from the joins;
    // DISTINCT folds it into one.
    rows = db.query("SELECT DISTINCT " + columns +
                        " FROM sys_menu m JOIN sys_role_menu rm ON rm.menu_id = m.id "
                        "JOIN sys_role r ON r.id = rm.role_id AND r.status = 1 "
                        "JOIN sys_user_role ur ON ur.role_id = r.id "
                        "WHERE ur.user_id = ? AND m.menu_type <> ? ORDER BY m.weigh DESC, m.id ASC",
                    {user.user_id, kButton});
  }
  // Children grouped by parent, in delivered order; an entry whose parent is not granted is
  // dropped with its subtree (it could not be reached in the navigation).
  std::map<std::int64_t, std::vector<const db::Row*>> children;
  // The map holds pointers into rows, so rows must stay unchanged until the tree is built.
  for (const db::Row& r : rows) children[r.i64("pid")].push_back(&r);
  // The lambda receives itself as self because it cannot name itself while being defined. If 7 has
  // pid 3 and 3 was not granted, 7 waits under key 3, which is never looked up.
  auto build = [&](auto& self, std::int64_t pid, int depth) -> nlohmann::json {
    nlohmann::json list = nlohmann::json::array();
    auto it = children.find(pid);
    // The depth check bounds the recursion: levels 0 to 32 are delivered, anything deeper is cut
    // off.
    if (it == children.end() || depth > 32) return list;
    for (const db::Row* r : it->second) {
      nlohmann::json record = router_record(*r);
      nlohmann::json kids = self(self, r->i64("id"), depth + 1);
      if (!kids.empty()) record["children"] = std::move(kids);
      list.push_back(std::move(record));
    }
    return list;
  };
  return build(build, 0, 0);
}

// Here the joins select menu_type 2 only, the very entries the tree leaves out. The super
// administrator gets the single wildcard string without any query.
nlohmann::json user_permissions(db::Connection& db, const auth::Principal& user) {
  nlohmann::json out = nlohmann::json::array();
  if (user.super_admin) {
    out.push_back(auth::kAllPermissions);
    return out;
  }
  for (const db::Row& r : db.query("SELECT DISTINCT m.name FROM sys_menu m "
                                   "JOIN sys_role_menu rm ON rm.menu_id = m.id "
                                   "JOIN sys_role r ON r.id = rm.role_id AND r.status = 1 "
                                   "JOIN sys_user_role ur ON ur.role_id = r.id "
                                   "WHERE ur.user_id = ? AND m.menu_type = ? ORDER BY m.name",
                                   {user.user_id, kButton})) {
    out.push_back(r.str("name"));
  }
  return out;
}

}  // namespace lanxi::menu
