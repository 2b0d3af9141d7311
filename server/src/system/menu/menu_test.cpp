/*
 * Checks the menus delivered to signed-in users and the menu administration, by sending requests
 * to a test server and then querying its database for what was stored. Each test starts its own
 * server and relies on accounts, roles and menus that are already there. The delivered trees are
 * searched with walk and names_of, while form supplies a valid editor form in which a test changes
 * just the fields it is about.
 */
#include <gtest/gtest.h>

#include <functional>

#include "testing/test_server.hpp"

namespace lanxi {
namespace {

using testing::Answer;
using testing::Client;
using testing::TestServer;

// Every record of a router tree, depth first.
void walk(const nlohmann::json& list, const std::function<void(const nlohmann::json&)>& visit) {
  for (const auto& r : list) {
    visit(r);
    // Recursion ends at records without children; the key may be missing altogether, so it is
    // tested before at() could throw.
    if (r.contains("children")) walk(r.at("children"), visit);
  }
}

// A set keeps only which names occur: duplicates merge and nesting is lost. A record without a
// name makes at() throw, which fails the test.
std::set<std::string> names_of(const nlohmann::json& tree) {
  std::set<std::string> names;
  walk(tree, [&](const nlohmann::json& r) { names.insert(r.at("name")); });
  return names;
}

TEST(UserMenus, RouterRecordsWithMetaAndNoButtons) {
  TestServer server;
  Client admin(server), store(server);
  admin.sign_in("admin");
  store.sign_in("store1");
  Answer a = admin.get("system/user/getUserMenus");
  ASSERT_EQ(a.code(), 0) << a.message();
  // The administrator gets a single wildcard in place of a list of permissions; the comparison is
  // exact, so extra entries would fail too.
  EXPECT_EQ(a.data().at("permissions"), nlohmann::json::array({"*/*/*"}));
  // Counted because the checks inside the visitor would pass unnoticed on an empty tree.
  int records = 0;
  walk(a.data().at("menuList"), [&](const nlohmann::json& r) {
    ++records;
    EXPECT_TRUE(r.at("path").get<std::string>().starts_with("/")) << r.dump();
    // Button entries are named after the API path they permit, such as api/v1/system/user/add,
    // whereas pages have names like apiV1OrderList.
    EXPECT_FALSE(r.at("name").get<std::string>().starts_with("api/")) << "button delivered";
    for (const char* key :
         {"title", "icon", "isHide", "isKeepAlive", "isAffix", "isLink", "isIframe"}) {
      EXPECT_TRUE(r.at("meta").contains(key)) << key;
    }
  });
  EXPECT_GT(records, 15);
  std::set<std::string> admin_names = names_of(a.data().at("menuList"));
  for (const char* name :
       {"apiV1OrderList", "apiV1OrderAddOkglassOrder", "apiV1OrderTiantongList",
        "apiV1SystemRoleList", "apiV1SystemAuthMenuList", "apiV1SystemDictDataList"}) {
    EXPECT_TRUE(admin_names.count(name)) << name;
  }
  // The dictionary entry page is a hidden, parameterised route.
  walk(a.data().at("menuList"), [&](const nlohmann::json& r) {
    // These conditions skip silently when a record is absent; the name checks above guarantee that
    // both records are in the tree.
    if (r.at("name") == "apiV1SystemDictDataList") {
      EXPECT_EQ(r.at("path"), "/system/dict/data/list/:dictType");
      EXPECT_EQ(r.at("meta").at("isHide"), true);
    }
    if (r.at("name") == "apiV1OrderList") {
      EXPECT_EQ(r.at("component"), "order/okglassOrder/index");
    }
  });

  Answer s = store.get("system/user/getUserMenus");
  ASSERT_EQ(s.code(), 0);
  // The store gets the order page but neither the menu administration nor its top directory, so a
  // parent without permitted content must not be left behind in the tree.
  std::set<std::string> store_names = names_of(s.data().at("menuList"));
  EXPECT_TRUE(store_names.count("apiV1OrderAddOkglassOrder"));
  EXPECT_FALSE(store_names.count("apiV1SystemAuthMenuList"));
  EXPECT_FALSE(store_names.count("apiV1System"));
}

// menuType and isHide go out as strings and the other flags as numbers, so the server has to read
// both. The path is built from the name, which leaves "/" for an empty name; roles is an empty
// array, which read_menu_form takes as no roles given.
nlohmann::json form(const std::string& type, const std::string& title, const std::string& name,
                    std::int64_t pid = 0) {
  return {{"pid", pid},         {"menuType", type},
          {"menuName", title},  {"name", name},
          {"path", "/" + name}, {"component", "x/index"},
          {"isHide", "0"},      {"isKeepAlive", 1},
          {"isAffix", 0},       {"isLink", 0},
          {"linkUrl", ""},      {"isIframe", 0},
          {"menuSort", 5},      {"icon", "ele-User"},
          {"redirect", ""},     {"roles", nlohmann::json::array()}};
}

// Follows one directory and one button below it through their whole life. The directory is granted
// to the store role, which the store's menu check and the final sys_role_menu check both depend
// on.
TEST(MenuAdmin, AddGetUpdateListAndDelete) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  std::int64_t store_role = server.db().scalar("SELECT id FROM sys_role WHERE name = '加盟店'");
  nlohmann::json dir = form("0", "报表", "apiV1Report");
  dir["roles"] = {store_role};
  Answer added = admin.post("system/menu/add", dir);
  ASSERT_EQ(added.code(), 0) << added.message();
  std::int64_t id = server.db().scalar("SELECT id FROM sys_menu WHERE name = 'apiV1Report'");

  Answer got = admin.get("system/menu/get", {{"id", id}});
  ASSERT_EQ(got.code(), 0);
  // The stored record uses other names than the form: menuName returns as title and isKeepAlive as
  // isCached. The menuType sent as "0" returns as the number 0.
  EXPECT_EQ(got.data().at("rule").at("title"), "报表");
  EXPECT_EQ(got.data().at("rule").at("menuType"), 0);
  EXPECT_EQ(got.data().at("rule").at("isCached"), 1);
  EXPECT_EQ(got.data().at("roleIds"), nlohmann::json::array({store_role}));

  nlohmann::json button = form("2", "导出报表", "api/v1/report/export", id);
  // An empty path is accepted here because only buttons may go without one; the same form as a
  // page is refused in the next test.
  button["path"] = "";
  ASSERT_EQ(admin.post("system/menu/add", button).code(), 0);

  // A store now sees the directory and holds the button.
  Client store(server);
  // The sign-in answer already carries the menu list, so no further request is needed. Signing in
  // after the directory was added is what lets it appear.
  nlohmann::json signed_in = store.sign_in("store1");
  EXPECT_TRUE(names_of(signed_in.at("menuList")).count("apiV1Report"));

  dir["id"] = id;
  dir["menuName"] = "统计报表";
  dir["isHide"] = "1";
  ASSERT_EQ(admin.put("system/menu/update", dir).code(), 0);
  // The entry's component is x/index, so finding it shows that an empty component filter is
  // ignored and that 统计 matches part of the title.
  Answer listed = admin.get("system/menu/list", {{"title", "统计"}, {"component", ""}});
  ASSERT_EQ(listed.code(), 0);
  ASSERT_EQ(listed.data().at("rules").size(), 1u);
  EXPECT_EQ(listed.data().at("rules")[0].at("isHide"), 1);

  Answer params = admin.get("system/menu/getParams");
  ASSERT_EQ(params.code(), 0);
  // An exact count: one more role among those the server starts with makes this fail.
  EXPECT_EQ(params.data().at("roles").size(), 3u);
  EXPECT_GT(params.data().at("menus").size(), 50u);

  // Children have to go first. The refused delete must leave the directory in place, as it is
  // deleted for real after its button.
  Answer with_child = admin.del("system/menu/delete", {{"ids", {id}}});
  EXPECT_EQ(with_child.message(), "该菜单下还有子菜单，请先删除子菜单");
  std::int64_t child =
      server.db().scalar("SELECT id FROM sys_menu WHERE name = 'api/v1/report/export'");
  ASSERT_EQ(admin.del("system/menu/delete", {{"ids", {child}}}).code(), 0);
  ASSERT_EQ(admin.del("system/menu/delete", {{"ids", {id}}}).code(), 0);
  // The directory was granted to a role, so a count of 0 means the delete removed that link along
  // with the menu.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_role_menu WHERE menu_id = ?", {id}), 0);
}

TEST(MenuAdmin, RefusesCyclesAndBadForms) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  auto id_of = [&](const char* name) {
    return server.db().scalar("SELECT id FROM sys_menu WHERE name = ?", {name});
  };
  // users and user_add both lie below system, so the first three cases try a parent that is the
  // entry itself or something underneath it. The fourth names an id that does not exist.
  std::int64_t system = id_of("apiV1System");
  std::int64_t users = id_of("apiV1SystemUserList");
  std::int64_t user_add = id_of("api/v1/system/user/add");

  struct Case {
    std::int64_t id, pid;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{{system, system, "上级菜单不能是当前菜单或其下级菜单"},
                                         {system, users, "上级菜单不能是当前菜单或其下级菜单"},
                                         {system, user_add, "上级菜单不能是当前菜单或其下级菜单"},
                                         {users, 999999, "上级菜单不存在"}}) {
    nlohmann::json f = form("0", "系统管理", "apiV1System", c.pid);
    // Each update sends the entry's own type and name, so the parent is the only thing left to
    // refuse.
    if (c.id == users) f = form("1", "用户管理", "apiV1SystemUserList", c.pid);
    f["id"] = c.id;
    Answer a = admin.put("system/menu/update", f);
    EXPECT_EQ(a.message(), c.message) << c.id << " under " << c.pid;
  }
  // Still at the top level after three refused moves, so none of them was written in part.
  EXPECT_EQ(server.db().scalar("SELECT pid FROM sys_menu WHERE id = ?", {system}), 0);

  // Moving a page under another directory is fine.
  nlohmann::json move = form("1", "用户管理", "apiV1SystemUserList", id_of("apiV1SystemMonitor"));
  move["id"] = users;
  EXPECT_EQ(admin.put("system/menu/update", move).code(), 0);

  nlohmann::json no_path = form("1", "页面", "apiV1Page");
  no_path["path"] = "";
  EXPECT_EQ(admin.post("system/menu/add", no_path).message(), "路由地址不能为空");
  EXPECT_EQ(admin.post("system/menu/add", form("1", "", "apiV1Page")).message(),
            "菜单名称不能为空");
  // The path is "/" here and passes, which leaves the empty name as the reason for the refusal.
  EXPECT_EQ(admin.post("system/menu/add", form("1", "页面", "")).message(), "接口规则不能为空");
  // The title is new and only the name is taken, so uniqueness goes by name.
  EXPECT_EQ(admin.post("system/menu/add", form("1", "重复", "apiV1OrderList")).message(),
            "接口规则已存在");
}

}  // namespace
TEST(MenuAdmin, LinksAreWebAddressesOnly) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  const std::string refused = "链接地址只能是 http:// 或 https:// 开头的网址";
  struct Case {
    std::string url;
    bool taken;
  };
  for (const Case& c : std::vector<Case>{
           {"javascript:alert(document.cookie)", false},
           {"JavaScript:alert(1)", false},
           {" javascript:alert(1)", false},
           {"java\tscript:alert(1)", false},
           {"data:text/html,<script>alert(1)</script>", false},
           {"file:///etc/passwd", false},
           {"vbscript:msgbox(1)", false},
           {"//evil.example/page", false},
           {"https:\\\\evil.example", false},
           {"https:///path", false},
           {"http://", false},
           {"https://www.example.com/a?b=1#c", true},
           {"HTTP://EXAMPLE.COM", true},
           {"", true},
       }) {
    // isIframe set to 1 makes the form reader set the link flag as well, so each address is tried
    // both ways and must get the same verdict.
    for (const bool iframe : {false, true}) {
      nlohmann::json link = form("1", "外链", "apiV1Link");
      link["isLink"] = 1;
      link["isIframe"] = iframe ? 1 : 0;
      link["linkUrl"] = c.url;
      const Answer added = admin.post("system/menu/add", link);
      const std::int64_t stored =
          server.db().scalar("SELECT COUNT(*) FROM sys_menu WHERE name = 'apiV1Link'");
      if (c.taken) {
        EXPECT_EQ(added.code(), 0) << c.url << ": " << added.message();
        EXPECT_EQ(stored, 1) << c.url;
        // Names are unique, so the entry has to go before the next round can add apiV1Link again;
        // a leftover would also spoil the count of 0 expected after a refusal.
        server.db().execute("DELETE FROM sys_menu WHERE name = 'apiV1Link'");
      } else {
        EXPECT_EQ(added.message(), refused) << c.url;
        EXPECT_EQ(stored, 0) << c.url;
      }
    }
  }

  // An entry already saved cannot be changed to a script either.
  const std::int64_t users =
      server.db().scalar("SELECT id FROM sys_menu WHERE name = 'apiV1SystemUserList'");
  nlohmann::json update = form("1", "用户管理", "apiV1SystemUserList");
  update["id"] = users;
  update["isLink"] = 1;
  update["linkUrl"] = "javascript:alert(1)";
  EXPECT_EQ(admin.put("system/menu/update", update).message(), refused);
  // Looks at the whole table rather than the one entry, so a script address stored under another
  // id would be noticed too.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_menu WHERE link_url LIKE '%script%'"), 0);
}

}  // namespace lanxi
