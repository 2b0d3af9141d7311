// Dictionaries and system parameters through the running server.
#include <gtest/gtest.h>

#include "system/admin/admin_test_support.hpp"
#include "testing/test_server.hpp"

namespace {

using lanxi::system::admin::testing::first_page;
using lanxi::testing::Client;
using lanxi::testing::TestServer;
using nlohmann::json;

// Reads as a store account, not the administrator, so the dictionaries must be readable without
// administration menus.
TEST(Dictionaries, TheClientsDictionariesAreSeeded) {
  TestServer server;
  Client store(server);
  store.sign_in("store1");
  for (const char* type :
       {"sys_user_sex", "sys_show_hide", "sys_yes_no", "admin_login_status", "sys_oper_log_type"}) {
    const auto read =
        store.get("system/dict/data/getDictData", {{"dictType", type}, {"defaultValue", ""}});
    ASSERT_EQ(read.code(), 0) << type << ": " << read.message();
    const json& values = read.data()["values"];
    ASSERT_GE(values.size(), 2u) << type;
    for (const json& v : values) {
      // Keys must be strings even when they look like numbers: the status check below compares
      // with "1", not 1.
      EXPECT_TRUE(v["key"].is_string() && v["value"].is_string() && v.contains("isDefault"));
    }
  }
  const json status =
      store.get("system/dict/data/getDictData", {{"dictType", "admin_login_status"}})
          .data()["values"];
  // Order matters as well as content: the success entry has to come first, and its key has to
  // agree with kLoginSucceeded in the sign-in log.
  EXPECT_EQ(status[0]["key"], "1") << "sign-in log status 1 is success";
  // An unknown type is answered without values. json::empty() holds for null too, so this check
  // does not tell an empty list from null.
  EXPECT_TRUE(store.get("system/dict/data/getDictData", {{"dictType", "no_such_type"}})
                  .data()["values"]
                  .empty());
}

// One scenario whose steps build on rows left by earlier ones: a type, two entries, an edit, a
// rename and the final delete. Reordering the steps changes the counts expected later.
TEST(Dictionaries, TypeAndEntryAdministration) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  const json type = {{"dictId", 0},
                     {"dictName", "镜片材料"},
                     {"dictType", "lens_material"},
                     {"status", 1},
                     {"remark", ""}};
  ASSERT_EQ(admin.post("system/dict/type/add", type).code(), 0);
  EXPECT_EQ(admin.post("system/dict/type/add", type).message(), "字典类型已存在");
  // The filter is only part of the name 镜片材料, so the match is by substring. Exactly one hit is
  // needed, since its dictId serves the rename and the delete.
  const auto types = admin.get("system/dict/type/list", first_page({{"dictName", "镜片"}}));
  ASSERT_EQ(types.data()["dictTypeList"].size(), 1u);
  const json type_row = types.data()["dictTypeList"][0];
  EXPECT_EQ(admin.get("system/dict/type/get", {{"dictId", type_row["dictId"]}})
                .data()["dictType"]["dictType"],
            "lens_material");

  // Entries made here share dictSort 1, so the sort number cannot decide their order; the checks
  // on [0] and [1] below count on the entry added first being listed first.
  const auto entry = [](const char* label, const char* value, int is_default) {
    return json{
        {"dictCode", 0}, {"dictType", "lens_material"}, {"dictLabel", label}, {"dictValue", value},
        {"dictSort", 1}, {"isDefault", is_default},     {"status", 1},        {"remark", ""}};
  };
  ASSERT_EQ(admin.post("system/dict/data/add", entry("PMMA", "pmma", 1)).code(), 0);
  ASSERT_EQ(admin.post("system/dict/data/add", entry("硅水凝胶", "sihy", 1)).code(), 0);
  // A different label with the value pmma is still refused: within one dictionary the value has to
  // be unique.
  EXPECT_EQ(admin.post("system/dict/data/add", entry("重复", "pmma", 0)).message(),
            "该字典中已有此数据键值");
  const auto entries =
      admin.get("system/dict/data/list", first_page({{"dictType", "lens_material"}}));
  ASSERT_EQ(entries.data()["list"].size(), 2u);
  EXPECT_EQ(entries.data()["total"], 2);
  const json values =
      admin.get("system/dict/data/getDictData", {{"dictType", "lens_material"}}).data()["values"];
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0]["isDefault"], 0) << "the later default replaced the first";
  EXPECT_EQ(values[1]["isDefault"], 1);

  const json first = entries.data()["list"][0];
  const auto one = admin.get("system/dict/data/get", {{"dictCode", first["dictCode"]}});
  EXPECT_EQ(one.data()["dict"]["dictLabel"], first["dictLabel"]);
  // Keeps the value pmma while label and status change, so the edit succeeds only if the
  // uniqueness check leaves out the entry's own row.
  json changed = entry("PMMA 硬镜", "pmma", 0);
  changed["dictCode"] = first["dictCode"];
  changed["status"] = 0;
  ASSERT_EQ(admin.put("system/dict/data/edit", changed).code(), 0);
  EXPECT_EQ(admin.get("system/dict/data/getDictData", {{"dictType", "lens_material"}})
                .data()["values"]
                .size(),
            1u)
      << "a disabled entry is not offered";

  json renamed = type;
  renamed["dictId"] = type_row["dictId"];
  renamed["dictType"] = "lens_materials";
  ASSERT_EQ(admin.put("system/dict/type/edit", renamed).code(), 0);
  // Still 2, although getDictData has just offered 1: the administration list counts the disabled
  // entry too.
  EXPECT_EQ(admin.get("system/dict/data/list", first_page({{"dictType", "lens_materials"}}))
                .data()["total"],
            2)
      << "entries follow a renamed type";

  // Each case overwrites one field of an otherwise valid form, so the message can be traced to
  // that field.
  const std::pair<json, const char*> refusals[] = {
      {{{"dictLabel", ""}}, "数据标签不能为空"},
      {{{"dictValue", ""}}, "数据键值不能为空"},
      {{{"dictSort", ""}}, "数据顺序不能为空"},
      {{{"dictType", "missing_type"}}, "字典类型不存在"},
  };
  for (const auto& [change, message] : refusals) {
    json form = entry("x", "x", 0);
    form["dictType"] = "lens_materials";
    // Has to follow the dictType assignment: update() replaces existing keys, and the last case
    // must win with missing_type.
    form.update(change);
    EXPECT_EQ(admin.post("system/dict/data/add", form).message(), message) << change.dump();
  }
  EXPECT_EQ(
      admin.post("system/dict/type/add", {{"dictName", "x"}, {"dictType", "bad type"}}).message(),
      "字典类型须以字母开头，只含字母、数字和下划线，最多100个字符");

  ASSERT_EQ(admin.del("system/dict/type/delete", {{"dictIds", {type_row["dictId"]}}}).code(), 0);
  // Counted in the table under the new name: deleting the type has to take both entries with it,
  // the disabled one included.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_dict_data WHERE dict_type = ?",
                               {"lens_materials"}),
            0);
}

TEST(SystemParameters, ListAddGetEditDelete) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  // configType is sent as the number 1 but listed as the string "1", and the list filter takes the
  // string.
  const json form = {{"configId", 0},
                     {"configName", "订单导出上限"},
                     {"configKey", "order.export.max"},
                     {"configValue", "500"},
                     {"configType", 1},
                     {"remark", ""}};
  ASSERT_EQ(admin.post("system/config/add", form).code(), 0);
  EXPECT_EQ(admin.post("system/config/add", form).message(), "参数键名已存在");
  // The seeded parameters are built in too: the key names the one added here.
  const auto listed = admin.get("system/config/list",
                                first_page({{"configType", "1"}, {"configKey", "order.export"}}));
  ASSERT_EQ(listed.code(), 0) << listed.message();
  ASSERT_EQ(listed.data()["list"].size(), 1u);
  const json row = listed.data()["list"][0];
  EXPECT_EQ(row["configType"], "1");

  const auto loaded = admin.get("system/config/get", {{"id", row["configId"]}});
  ASSERT_EQ(loaded.code(), 0);
  EXPECT_EQ(loaded.data()["data"]["configValue"], "500");

  json edit = form;
  edit["configId"] = row["configId"];
  edit["configValue"] = "800";
  ASSERT_EQ(admin.put("system/config/edit", edit).code(), 0);
  EXPECT_EQ(admin.get("system/config/get", {{"id", row["configId"]}}).data()["data"]["configValue"],
            "800");

  const std::pair<json, const char*> refusals[] = {
      {{{"configName", ""}}, "参数名称不能为空"},
      {{{"configKey", ""}}, "参数键名不能为空"},
      {{{"configValue", ""}}, "参数键值不能为空"},
      {{{"configType", "7"}}, "系统内置的取值不正确"},
  };
  for (const auto& [change, message] : refusals) {
    json bad = form;
    // A fresh key, since order.export.max is taken and would be refused as a duplicate; the case
    // with an empty configKey overwrites it.
    bad["configKey"] = "other.key";
    bad.update(change);
    EXPECT_EQ(admin.post("system/config/add", bad).message(), message) << change.dump();
  }
  // The parameter still exists here but was created long after January 2000, so a total of 0 shows
  // that the date range is applied.
  EXPECT_EQ(
      admin.get("system/config/list", first_page({{"dateRange", {"2000-01-01", "2000-01-31"}}}))
          .data()["total"],
      0);
  ASSERT_EQ(admin.del("system/config/delete", {{"ids", {row["configId"]}}}).code(), 0);
  EXPECT_EQ(
      admin.get("system/config/list", first_page({{"configKey", "order.export"}})).data()["total"],
      0);
}

}  // namespace
