// Role administration through the running server.
#include <gtest/gtest.h>

#include "system/admin/admin_test_support.hpp"
#include "testing/test_server.hpp"

namespace {

using lanxi::system::admin::testing::first_page;
using lanxi::testing::Client;
using lanxi::testing::TestServer;
using nlohmann::json;

// Takes one role through its whole life: created with two menus, found in the list, loaded, edited
// and deleted. Later steps use the id read from the list row, since the add call's own answer
// isn't used for it.
TEST(Roles, ListParamsAddGetEditDelete) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  const auto params = admin.get("system/role/getParams");
  ASSERT_EQ(params.code(), 0) << params.message();
  const json& menus = params.data()["menu"];
  // Two menus are needed: both are given to the new role, and the edit later keeps just the
  // second.
  ASSERT_GE(menus.size(), 2u);
  EXPECT_TRUE(menus[0].contains("id") && menus[0].contains("pid") && menus[0].contains("title"));
  const json menu_ids = {menus[0]["id"], menus[1]["id"]};

  const json form = {{"id", 0},        {"name", "配镜顾问"},   {"status", 1},
                     {"listOrder", 3}, {"remark", "门店顾问"}, {"menuIds", menu_ids},
                     {"dataScope", 1}};
  ASSERT_EQ(admin.post("system/role/add", form).code(), 0);
  // The filter text is only the first half of the name, so this also shows that the search matches
  // parts of a name.
  const auto listed = admin.get("system/role/list", first_page({{"roleName", "配镜"}}));
  ASSERT_EQ(listed.code(), 0);
  ASSERT_EQ(listed.data()["list"].size(), 1u);
  EXPECT_EQ(listed.data()["total"], 1);
  const json row = listed.data()["list"][0];
  EXPECT_EQ(row["dataScope"], 1);
  EXPECT_TRUE(row.contains("createdAt"));

  const auto loaded = admin.get("system/role/get", {{"id", row["id"]}});
  ASSERT_EQ(loaded.code(), 0);
  EXPECT_EQ(loaded.data()["role"]["name"], "配镜顾问");
  // getParams sorts menus by weight, but the role returns its menu ids in ascending order, so the
  // expected list is sorted before comparing.
  json sorted_ids = menu_ids;
  std::sort(sorted_ids.begin(), sorted_ids.end());
  EXPECT_EQ(loaded.data()["menuIds"], sorted_ids);

  // Starts from the form used for adding, so the name stays the same; the edit must not take the
  // role's own name for a clash.
  json edit = form;
  edit["id"] = row["id"];
  edit["menuIds"] = {menus[1]["id"]};
  edit["dataScope"] = 0;  // an unset scope is stored as the own department's
  edit["status"] = 0;
  ASSERT_EQ(admin.put("system/role/edit", edit).code(), 0);
  const json changed = admin.get("system/role/get", {{"id", row["id"]}}).data();
  EXPECT_EQ(changed["role"]["dataScope"], 3);
  // Only the second menu is left, which shows that an edit replaces the menu links and doesn't add
  // to them.
  EXPECT_EQ(changed["menuIds"], json({menus[1]["id"]}));
  // A total of 1 relies on the seed data having no disabled role of its own.
  EXPECT_EQ(admin.get("system/role/list", first_page({{"roleStatus", "0"}})).data()["total"], 1);

  ASSERT_EQ(admin.del("system/role/delete", {{"ids", {row["id"]}}}).code(), 0);
  // Looks in the link table directly, because a deleted role can no longer be asked for its menus.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_role_menu WHERE role_id = ?",
                               {row["id"].get<std::int64_t>()}),
            0);
}

TEST(Roles, Refusals) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  // A form without a fault of its own. Each case below overwrites one field, so the message must
  // come from that field.
  const json base = {{"id", 0},      {"name", "临时"},           {"status", 1},   {"listOrder", 0},
                     {"remark", ""}, {"menuIds", json::array()}, {"dataScope", 3}};
  // The remark is one character over its limit of 150, the name is a lone space that counts as
  // empty, and scope 2 is refused because a new role has no stored scope to match.
  const std::pair<json, const char*> cases[] = {
      {{{"name", " "}}, "角色名称不能为空"},
      {{{"dataScope", 2}}, "数据范围只能是全部订单或本部门订单"},
      {{{"listOrder", -1}}, "排序不能小于0"},
      {{{"menuIds", {999999}}}, "菜单权限中有不存在的菜单"},
      {{{"remark", std::string(151, 'x')}}, "角色描述不能超过150个字符"},
  };
  for (const auto& [change, message] : cases) {
    json form = base;
    // update() overwrites the keys named in the change and leaves the rest of the base form in
    // place.
    form.update(change);
    EXPECT_EQ(admin.post("system/role/add", form).message(), message) << change.dump();
  }
  const std::int64_t super = server.db().scalar("SELECT id FROM sys_role WHERE is_super = 1");
  EXPECT_EQ(admin.del("system/role/delete", {{"ids", {super}}}).message(),
            "超级管理员角色不能删除");

  // A role already holding an old scope value stays editable with it.
  const std::int64_t legacy = server.db().insert(
      "INSERT INTO sys_role (name, status, list_order, remark, data_scope, is_super, created_at, "
      "updated_at) VALUES ('旧角色', 1, 0, '', 2, 0, '', '')");
  json form = base;
  form["id"] = legacy;
  form["name"] = "旧角色";
  form["dataScope"] = 2;
  EXPECT_EQ(admin.put("system/role/edit", form).code(), 0);
}

}  // namespace
