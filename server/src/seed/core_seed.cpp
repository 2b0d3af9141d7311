/*
 * Seeds departments, posts, roles and accounts from constant tables, and registers these steps
 * together with the menu step. The steps look each row up by its name or code and insert it when
 * it is missing, so a repeated run adds no second copy and leaves edited rows as they are. Rows
 * refer to each other by name, and the ids are resolved at insertion, which makes the step order
 * matter: roles need the menu entries, and accounts need departments, posts and roles. Rows marked
 * as demo are passed over unless the demo setting is on.
 */
#include "seed/core_seed.hpp"

#include <ostream>
#include <vector>

#include "seed/menu_seed.hpp"
#include "util/clock.hpp"
#include "util/crypto.hpp"

namespace lanxi::seed {

namespace {

// The parent is given by name because ids exist only once the rows are inserted.
struct Dept {
  const char* name;
  const char* parent;  // nullptr: top level
  int order;
  const char* leader;
  const char* phone;
  const char* email;
  const char* address;  // a store's default shipping address
  bool demo;            // only with `seed --demo`
};

// A parent must stand above its children: seed_depts walks the table from top to bottom and
// resolves the parent's id on the way. The head office is first and not a demo row, so it is there
// for the stores in either mode.
const std::vector<Dept> kDepts = {
    {"总部", nullptr, 0, "林海", "13800000000", "office@lanxi.example",
     "浙江省杭州市西湖区文三路 100 号", false},
    {"审核部", "总部", 1, "周敏", "13800000001", "review@lanxi.example",
     "浙江省杭州市西湖区文三路 100 号", true},
    {"杭州西湖加盟店", "总部", 10, "陈晓", "13900000011", "xihu@lanxi.example",
     "浙江省杭州市西湖区天目山路 88 号", true},
    {"宁波海曙加盟店", "总部", 11, "王芳", "13900000012", "haishu@lanxi.example",
     "浙江省宁波市海曙区中山西路 66 号", true},
    {"温州鹿城加盟店", "总部", 12, "李强", "13900000013", "lucheng@lanxi.example",
     "浙江省温州市鹿城区人民路 18 号", true},
};

struct Post {
  const char* code;
  const char* name;
  int sort;
};
// The codes are the keys: seed_posts matches on them and the accounts table refers to them.
// Changing one here adds a new post beside the old one.
const std::vector<Post> kPosts = {{"manager", "总经理", 1},
                                  {"reviewer", "审核专员", 2},
                                  {"store_manager", "店长", 3},
                                  {"optometrist", "验光师", 4}};

void seed_depts(http::SeedContext& ctx) {
  for (const Dept& d : kDepts) {
    // A department already present under this name is skipped whole, so an address or phone
    // changed later survives the next run.
    if ((d.demo && !ctx.settings.seed_demo) || dept_id(ctx.db, d.name)) continue;
    // Parent id 0 marks the top level. A parent name that is not found also gives 0, which would
    // put the department at the top level without an error.
    std::int64_t parent = d.parent ? dept_id(ctx.db, d.parent) : 0;
    ctx.db.insert(
        "INSERT INTO sys_dept (parent_id, dept_name, order_num, leader, phone, email, address, "
        "status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?)",
        {parent, d.name, d.order, d.leader, d.phone, d.email, d.address, util::now_text(),
         util::now_text()});
  }
}

void seed_posts(http::SeedContext& ctx) {
  for (const Post& p : kPosts) {
    if (ctx.db.query_one("SELECT id FROM sys_post WHERE post_code = ?", {p.code})) continue;
    ctx.db.insert(
        "INSERT INTO sys_post (post_code, post_name, post_sort, status, remark, created_at, "
        "updated_at) VALUES (?, ?, ?, 1, '', ?, ?)",
        {p.code, p.name, p.sort, util::now_text(), util::now_text()});
  }
}

// The menus are listed by their most specific entry; grant adds the directories and pages above
// them.
struct Role {
  const char* name;
  int data_scope;
  bool super;
  const char* remark;
  std::vector<const char*> menus;  // names of granted entries (with their ancestors)
};

}  // namespace

// Reads the table, not the database, so the names are returned whether or not a demo seed has run.
std::vector<std::string> demo_dept_names() {
  std::vector<std::string> names;
  for (const Dept& d : kDepts) {
    if (d.demo) names.emplace_back(d.name);
  }
  return names;
}

// With several departments of the same name the lowest id, normally the oldest row, is the one
// taken.
std::int64_t dept_id(db::Connection& db, const std::string& dept_name) {
  return db.scalar("SELECT id FROM sys_dept WHERE dept_name = ? ORDER BY id", {dept_name});
}

std::int64_t user_id(db::Connection& db, const std::string& user_name) {
  return db.scalar("SELECT id FROM sys_user WHERE user_name = ?", {user_name});
}

static std::int64_t role_id(db::Connection& db, const std::string& name) {
  return db.scalar("SELECT id FROM sys_role WHERE name = ? ORDER BY id", {name});
}

namespace {

// Grants `name` and every ancestor of it to the role.
void grant(db::Connection& db, std::int64_t role, const std::string& name) {
  // An unknown menu name gives 0, so the loop below does not run and nothing is granted. A
  // misspelt name in the roles table therefore goes unreported.
  std::int64_t id = db.scalar("SELECT id FROM sys_menu WHERE name = ?", {name});
  // Climbs from the entry to the top level, where pid is 0. For "api/v1/order/tiantong/list" that
  // is the button, then apiV1OrderTiantongList, then apiV1Order. The limit of 32 steps ends the
  // climb even if edited menu rows point at each other in a circle.
  for (int depth = 0; id != 0 && depth < 32; ++depth) {
    // Entries of one role share ancestors, and earlier runs have left their links, so the pair is
    // looked up before it is inserted.
    if (!db.query_one("SELECT role_id FROM sys_role_menu WHERE role_id = ? AND menu_id = ?",
                      {role, id})) {
      db.execute("INSERT INTO sys_role_menu (role_id, menu_id) VALUES (?, ?)", {role, id});
    }
    id = db.scalar("SELECT pid FROM sys_menu WHERE id = ?", {id});
  }
}

// Declared ahead because register_module names them, while their definitions follow the tables
// further down.
void seed_roles(http::SeedContext& ctx);
void seed_users(http::SeedContext& ctx);

}  // namespace

// The numbers are the step orders and must keep menus before roles and put accounts last. The gaps
// leave room for a step in between.
void register_module(http::Registry& registry) {
  registry.seed(10, "departments", seed_depts);
  registry.seed(20, "posts", seed_posts);
  registry.seed(30, "menus", seed_menus);
  registry.seed(40, "roles", seed_roles);
  registry.seed(50, "accounts", seed_users);
}

namespace {

const std::vector<Role>& roles() {
  // The super role lists no menus, so no links are written for it; it is marked by its is_super
  // column instead. The names must match those in the menu table exactly, since grant finds
  // entries by name.
  static const std::vector<Role> table = {
      {"超级管理员", 1, true, "拥有全部权限", {}},
      {"审核员",
       1,
       false,
       "总部审核：查看全部订单、审核与导出",
       {"apiV1OrderList",
        "api/v1/order/okglass/list",
        "api/v1/order/okglass/setStatus",
        "api/v1/order/okglass/export",
        "api/v1/order/okglass/history",
        "api/v1/order/okglass/ship",
        "apiV1OrderTiantongList",
        "api/v1/order/tiantong/list",
        "api/v1/order/tiantong/setStatus",
        "api/v1/order/tiantong/export",
        "api/v1/order/tiantong/history",
        "api/v1/order/tiantong/ship",
        "apiV1OrderCustomList",
        "api/v1/order/custom/list",
        "api/v1/order/custom/setStatus",
        "api/v1/order/custom/export",
        "api/v1/order/custom/history",
        "api/v1/order/custom/ship",
        "api/v1/order/okglass/attachment",
        "api/v1/order/tiantong/attachment",
        "api/v1/order/custom/attachment"}},
      {"加盟店",
       3,
       false,
       "加盟店下单：本部门订单",
       {"apiV1OrderAddOkglassOrder",
        "apiV1OrderCustomLensProducts",
        "apiV1OrderList",
        "api/v1/order/okglass/list",
        "api/v1/order/okglass/preadd",
        "api/v1/order/okglass/add",
        "api/v1/order/okglass/edit",
        "api/v1/order/okglass/setStatus",
        "api/v1/order/okglass/history",
        "api/v1/order/okglass/receive",
        "apiV1OrderTiantongList",
        "api/v1/order/tiantong/list",
        "api/v1/order/tiantong/preadd",
        "api/v1/order/tiantong/add",
        "api/v1/order/tiantong/edit",
        "api/v1/order/tiantong/delete",
        "api/v1/order/tiantong/setStatus",
        "api/v1/order/tiantong/history",
        "api/v1/order/tiantong/receive",
        "apiV1OrderCustomList",
        "api/v1/order/custom/list",
        "api/v1/order/custom/preadd",
        "api/v1/order/custom/add",
        "api/v1/order/custom/edit",
        "api/v1/order/custom/setStatus",
        "api/v1/order/custom/history",
        "api/v1/order/custom/receive",
        "api/v1/order/okglass/attachment",
        "api/v1/order/tiantong/attachment",
        "api/v1/order/custom/attachment"}},
  };
  return table;
}

void seed_roles(http::SeedContext& ctx) {
  int order = 0;
  for (const Role& r : roles()) {
    std::int64_t id = role_id(ctx.db, r.name);
    // An existing role keeps its remark, scope and status; just its grants are topped up below.
    if (!id) {
      id = ctx.db.insert(
          "INSERT INTO sys_role (name, status, list_order, remark, data_scope, is_super, "
          "created_at, updated_at) VALUES (?, 1, ?, ?, ?, ?, ?, ?)",
          {r.name, order, r.remark, r.data_scope, r.super, util::now_text(), util::now_text()});
    }
    // Counts existing roles too, so list_order equals the position in the table: 0, 1, 2.
    ++order;
    // Runs for existing roles as well. This brings newly listed permissions to a database seeded
    // earlier, and also restores a listed grant that was removed by hand.
    for (const char* menu : r.menus) grant(ctx.db, id, menu);
  }
}

// Department and role are referred to by name, the post by its code.
struct Account {
  const char* name;
  const char* nickname;
  const char* dept;
  const char* role;
  const char* post;
  const char* email;
  int is_admin;
  bool demo;  // only with `seed --demo`
};

const std::vector<Account>& accounts() {
  static const std::vector<Account> table = {
      {"admin", "超级管理员", "总部", "超级管理员", "manager", "admin@lanxi.example", 1, false},
      {"reviewer", "审核专员", "审核部", "审核员", "reviewer", "reviewer@lanxi.example", 1, true},
      {"store1", "西湖店", "杭州西湖加盟店", "加盟店", "store_manager", "store1@lanxi.example", 0,
       true},
      {"store2", "海曙店", "宁波海曙加盟店", "加盟店", "store_manager", "store2@lanxi.example", 0,
       true},
  };
  return table;
}

void seed_users(http::SeedContext& ctx) {
  for (const Account& a : accounts()) {
    // An existing account is left alone entirely: its password is not reset and its role and post
    // links are not renewed.
    if ((a.demo && !ctx.settings.seed_demo) || user_id(ctx.db, a.name)) continue;
    std::string password = ctx.settings.seed_password;
    // Without a configured password each new account gets its own random one. It is printed here
    // because the table receives just the hash, so it could not be read back afterwards. A
    // configured password is shared by the new accounts and not printed.
    if (password.empty()) {
      password = util::random_hex(8);
      ctx.out << "seed: account " << a.name << " password " << password << std::endl;
    }
    std::int64_t id = ctx.db.insert(
        "INSERT INTO sys_user (user_name, user_nickname, user_password, user_email, user_status, "
        "is_admin, dept_id, created_at, updated_at) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?)",
        {a.name, a.nickname, util::hash_password(password), a.email, a.is_admin,
         dept_id(ctx.db, a.dept), util::now_text(), util::now_text()});
    // Uses the id returned by the insert above, so the user row has to come first.
    ctx.db.execute("INSERT INTO sys_user_role (user_id, role_id) VALUES (?, ?)",
                   {id, role_id(ctx.db, a.role)});
    // The post is optional: if its code is not found, the account is created without one.
    std::int64_t post = ctx.db.scalar("SELECT id FROM sys_post WHERE post_code = ?", {a.post});
    if (post)
      ctx.db.execute("INSERT INTO sys_user_post (user_id, post_id) VALUES (?, ?)", {id, post});
  }
}

}  // namespace

std::vector<std::string> demo_account_names() {
  std::vector<std::string> names;
  for (const Account& a : accounts()) {
    if (a.demo) names.emplace_back(a.name);
  }
  return names;
}

}  // namespace lanxi::seed
