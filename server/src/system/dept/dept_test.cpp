// Department and post administration through the running server.
#include <gtest/gtest.h>

#include "system/admin/admin_test_support.hpp"
#include "testing/test_server.hpp"

namespace {

using lanxi::system::admin::testing::first_page;
using lanxi::testing::Client;
using lanxi::testing::TestServer;
using nlohmann::json;

// Gives 0 when no department has the name, which the delete test relies on to show that a row is
// gone.
std::int64_t dept_id(TestServer& server, const std::string& name) {
  return server.db().scalar("SELECT id FROM sys_dept WHERE dept_name = ?", {name});
}

// A complete, valid form, so each test changes just the field it is about. The deptId of 0 is a
// filler that edits overwrite.
json dept_form(std::int64_t parent, const std::string& name) {
  return {{"deptId", 0},    {"parentId", parent},     {"deptName", name},           {"orderNum", 5},
          {"leader", "王"}, {"phone", "13900000009"}, {"email", "d@lanxi.example"}, {"status", 1}};
}

// Follows one branch through its life: two levels are added below the seeded head office, the
// upper one is renamed, the nested tree is read, and the leaf is deleted.
TEST(Departments, ListAddEditTreeAndDelete) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  const std::int64_t head = dept_id(server, "总部");
  ASSERT_EQ(admin.post("system/dept/add", dept_form(head, "华东区")).code(), 0);
  const std::int64_t east = dept_id(server, "华东区");
  ASSERT_EQ(admin.post("system/dept/add", dept_form(east, "上海店")).code(), 0);

  // Sends the filters empty, as a search form left blank would; they must not narrow the result.
  const auto list = admin.get("system/dept/list", {{"deptName", ""}, {"status", ""}});
  ASSERT_EQ(list.code(), 0) << list.message();
  const json& rows = list.data()["deptList"];
  EXPECT_EQ(rows.size(), 7u);  // five seeded, two added; flat
  for (const json& row : rows) {
    EXPECT_TRUE(row.contains("parentId") && row.contains("orderNum") && row.contains("createdAt"));
  }
  // Part of a name is enough to match, and of all the departments only the new shop contains it.
  EXPECT_EQ(admin.get("system/dept/list", {{"deptName", "上海"}}).data()["deptList"].size(), 1u);

  json edit = dept_form(head, "华东大区");
  edit["deptId"] = east;
  // 999 is the highest order number accepted, so this also covers the upper limit.
  edit["orderNum"] = 999;
  ASSERT_EQ(admin.put("system/dept/edit", edit).code(), 0);
  // The same id under the new name shows that the row was changed, not replaced.
  EXPECT_EQ(dept_id(server, "华东大区"), east);

  // A single root is expected because the other departments all hang below the head office,
  // directly or not.
  const json tree = admin.get("system/dept/treeSelect").data()["deps"];
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree[0]["deptName"], "总部");
  bool nested = false;
  for (const json& child : tree[0]["children"]) {
    // Looks the branch up by id, since seeded siblings share the level, and then checks that the
    // shop moved along with its renamed parent.
    if (child["deptId"] == east) nested = child["children"][0]["deptName"] == "上海店";
  }
  EXPECT_TRUE(nested) << tree.dump();

  ASSERT_EQ(admin.del("system/dept/delete", {{"id", dept_id(server, "上海店")}}).code(), 0);
  EXPECT_EQ(dept_id(server, "上海店"), 0);
}

// Refused requests must give the exact message and leave the data alone. The steps depend on each
// other: the counter added first serves the cycle cases and then blocks the deletion of its store.
TEST(Departments, RefusesCyclesNonEmptyDeletesAndBadFields) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  const std::int64_t head = dept_id(server, "总部");
  const std::int64_t store = dept_id(server, "杭州西湖加盟店");
  // Adds a level below the store, so that the head office has a grandchild to be moved under.
  ASSERT_EQ(admin.post("system/dept/add", dept_form(store, "西湖二柜")).code(), 0);
  const std::int64_t counter = dept_id(server, "西湖二柜");

  struct Case {
    const char* label;
    std::int64_t dept;
    std::int64_t parent;
    const char* message;
  };
  // In the last case the parent does not exist; the form check finds that before the cycle check
  // runs, hence the different message.
  const Case cycles[] = {
      {"own parent", head, head, "上级部门不能是本部门或其下级部门"},
      {"under a child", head, store, "上级部门不能是本部门或其下级部门"},
      {"under a grandchild", head, counter, "上级部门不能是本部门或其下级部门"},
      {"missing parent", store, 999999, "上级部门不存在"},
  };
  for (const Case& c : cycles) {
    json form = dept_form(c.parent, c.label);
    form["deptId"] = c.dept;
    const auto answer = admin.put("system/dept/edit", form);
    EXPECT_NE(answer.code(), 0) << c.label;
    EXPECT_EQ(answer.message(), c.message) << c.label;
  }
  // After the refused edits, the head office must still be at the top level.
  EXPECT_EQ(server.db().scalar("SELECT parent_id FROM sys_dept WHERE id = ?", {head}), 0);

  EXPECT_EQ(admin.del("system/dept/delete", {{"id", store}}).message(),
            "部门“杭州西湖加盟店”下还有子部门，不能删除");
  // The store has both a child and users, and children are checked first. Only once the counter is
  // gone can the second attempt reach the refusal about users.
  ASSERT_EQ(admin.del("system/dept/delete", {{"id", counter}}).code(), 0);
  EXPECT_EQ(admin.del("system/dept/delete", {{"id", store}}).message(),
            "部门“杭州西湖加盟店”下还有用户，不能删除");

  // Each entry spoils one field of a valid form. 1000 and -1 are the nearest values outside the
  // range from 0 to 999.
  const std::pair<json, const char*> fields[] = {
      {{{"deptName", ""}}, "部门名称不能为空"},
      {{{"orderNum", 1000}}, "排序须在0到999之间"},
      {{{"orderNum", -1}}, "排序须在0到999之间"},
      {{{"status", 5}}, "部门状态只能是 0 或 1"},
  };
  for (const auto& [change, message] : fields) {
    json form = dept_form(head, "新部门");
    form.update(change);
    EXPECT_EQ(admin.post("system/dept/add", form).message(), message) << change.dump();
  }
}

// Takes one post through add, search, edit and delete, with the refusals tried while it still
// exists, because the duplicate check needs its code to be taken.
TEST(Posts, ListAddEditDeleteAndRefusals) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  const json post = {{"postId", 0},   {"postCode", "qc"}, {"postName", "质检员"},
                     {"postSort", 7}, {"status", 1},      {"remark", "出厂检验"}};
  ASSERT_EQ(admin.post("system/post/add", post).code(), 0);
  const auto found = admin.get("system/post/list", first_page({{"postCode", "qc"}}));
  ASSERT_EQ(found.code(), 0) << found.message();
  ASSERT_EQ(found.data()["postList"].size(), 1u);
  EXPECT_EQ(found.data()["total"], 1);
  const json row = found.data()["postList"][0];
  EXPECT_EQ(row["postName"], "质检员");
  EXPECT_EQ(row["postSort"], 7);

  json edit = post;
  // The id comes from the listed row, since the form was built before the post had one.
  edit["postId"] = row["postId"];
  edit["status"] = 0;
  ASSERT_EQ(admin.put("system/post/edit", edit).code(), 0);
  // A total of 1 means that the edited post is the only disabled one, so the seeded posts must all
  // stay enabled for this to hold.
  EXPECT_EQ(admin.get("system/post/list", first_page({{"status", "0"}})).data()["total"], 1);

  const std::pair<json, const char*> refusals[] = {
      {{{"postName", ""}}, "岗位名称不能为空"},
      {{{"postCode", ""}}, "岗位编码不能为空"},
      {{{"postSort", nullptr}}, "岗位顺序不能为空"},
      {{{"postSort", -1}}, "岗位顺序不能小于0"},
  };
  for (const auto& [change, message] : refusals) {
    json form = post;
    // A fresh code keeps the duplicate refusal out of the way. The change is merged afterwards, so
    // the case with an empty code still overrides it.
    form["postCode"] = "other";
    form.update(change);
    EXPECT_EQ(admin.post("system/post/add", form).message(), message) << change.dump();
  }
  // The original form is sent again; its code stays taken even though the post is now disabled.
  EXPECT_EQ(admin.post("system/post/add", post).message(), "岗位编码已存在");

  ASSERT_EQ(admin.del("system/post/delete", {{"ids", {row["postId"]}}}).code(), 0);
  EXPECT_EQ(admin.get("system/post/list", first_page({{"postCode", "qc"}})).data()["total"], 0);
}

}  // namespace
