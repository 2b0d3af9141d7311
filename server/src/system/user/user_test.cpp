// User administration through the running server, on the engine the test run selects.
#include <gtest/gtest.h>

#include "system/admin/admin_test_support.hpp"
#include "testing/test_server.hpp"
#include "util/crypto.hpp"

namespace {

using lanxi::system::admin::testing::code_mailed_to;
using lanxi::system::admin::testing::first_page;
using lanxi::testing::Client;
using lanxi::testing::TestServer;
using nlohmann::json;

// Tests look ids up by name, so they do not depend on the numbers the database hands out.
std::int64_t dept_id(TestServer& server, const char* name) {
  return server.db().scalar("SELECT id FROM sys_dept WHERE dept_name = ?", {name});
}

std::int64_t user_id(TestServer& server, const char* name) {
  return server.db().scalar("SELECT id FROM sys_user WHERE user_name = ?", {name});
}

// A form that add_user accepts as it stands; tests change single fields of it. The post and role
// lists are empty, and sex is sent as text although it is stored and returned as a number.
json new_user(TestServer& server) {
  return {{"userId", 0},
          {"deptId", dept_id(server, "杭州西湖加盟店")},
          {"userName", "clerk7"},
          {"nickName", "店员七"},
          {"password", "Clerk-7-pass"},
          {"mobile", "13900000007"},
          {"email", "clerk7@lanxi.example"},
          {"sex", "2"},
          {"status", 1},
          {"remark", "夜班"},
          {"postIds", json::array()},
          {"roleIds", json::array()},
          {"isAdmin", 0}};
}

// Runs each filter of the list on its own against the users the test server starts with, then
// checks the shape of one row and the second page.
TEST(Users, ListFiltersByDepartmentTreeKeywordsStatusAndDate) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  struct Case {
    const char* label;
    json query;
    std::size_t expected;
  };
  // The expected numbers rest on four starting users: admin, reviewer, store1 and store2. That is
  // why the keyword "store" finds two, and why a change to the starting data means changing these
  // counts.
  const Case cases[] = {
      {"all", first_page(), 4},
      {"head office and below", first_page({{"deptId", dept_id(server, "总部")}}), 4},
      {"one store", first_page({{"deptId", dept_id(server, "杭州西湖加盟店")}}), 1},
      {"keywords", first_page({{"keyWords", "store"}}), 2},
      {"disabled", first_page({{"status", "0"}}), 0},
      {"created today", first_page({{"dateRange", {"2000-01-01", "2999-12-31"}}}), 4},
      {"created long ago", first_page({{"dateRange", {"2000-01-01", "2000-01-02"}}}), 0},
  };
  for (const Case& c : cases) {
    const auto answer = admin.get("system/user/list", c.query);
    // Stops at a refused request, because the checks below need the data of a successful answer.
    ASSERT_EQ(answer.code(), 0) << c.label << ": " << answer.message();
    EXPECT_EQ(answer.data()["userList"].size(), c.expected) << c.label;
    // Rows and total agree here because the first page has room for all four users; the paging
    // check at the end is where they differ.
    EXPECT_EQ(answer.data()["total"], c.expected) << c.label;
  }
  const json store =
      admin.get("system/user/list", first_page({{"keyWords", "store1"}})).data()["userList"][0];
  EXPECT_EQ(store["dept"]["deptName"], "杭州西湖加盟店");
  ASSERT_FALSE(store["roleInfo"].empty());
  EXPECT_TRUE(store["roleInfo"][0].contains("name"));
  // Leaving out the first letter lets the search find both "password" and "userPassword".
  EXPECT_EQ(store.dump().find("assword"), std::string::npos) << "no password field in a row";

  // Page 2 with 3 rows a page skips three of the four users and leaves one, while the total still
  // counts all four.
  const auto paged = admin.get("system/user/list", {{"pageNum", 2}, {"pageSize", 3}});
  EXPECT_EQ(paged.data()["userList"].size(), 1u);
  EXPECT_EQ(paged.data()["total"], 4);
}

// Takes one account through its whole life: added, loaded, edited, given a new password and
// deleted. The steps build on each other, so their order matters.
TEST(Users, AddEditResetAndDelete) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  const auto params = admin.get("system/user/params");
  ASSERT_EQ(params.code(), 0);
  ASSERT_FALSE(params.data()["roleList"].empty());
  ASSERT_FALSE(params.data()["posts"].empty());
  json form = new_user(server);
  // Takes the first role and post the editor offers, so the form refers to ids that exist.
  form["roleIds"] = {params.data()["roleList"][0]["id"]};
  form["postIds"] = {params.data()["posts"][0]["postId"]};
  const auto added = admin.post("system/user/add", form);
  ASSERT_EQ(added.code(), 0) << added.message();
  // The reply to an add carries no id, so it is looked up by account name.
  const std::int64_t id = user_id(server, "clerk7");

  const auto loaded = admin.get("system/user/getEdit", {{"id", id}});
  ASSERT_EQ(loaded.code(), 0) << loaded.message();
  EXPECT_EQ(loaded.data()["user"]["userNickname"], "店员七");
  EXPECT_EQ(loaded.data()["user"]["userEmail"], "clerk7@lanxi.example");
  EXPECT_EQ(loaded.data()["user"]["sex"], 2);
  // The loaded ids must equal the submitted ones, which shows that the links were written along
  // with the user.
  EXPECT_EQ(loaded.data()["checkedRoleIds"], form["roleIds"]);
  EXPECT_EQ(loaded.data()["checkedPosts"], form["postIds"]);
  EXPECT_EQ(loaded.envelope.dump().find("assword"), std::string::npos);
  // Goes straight to the database, since the replies leave the hash out.
  const std::string hash = server.db()
                               .query_one("SELECT user_password FROM sys_user WHERE id = ?", {id})
                               ->str("user_password");
  EXPECT_TRUE(lanxi::util::verify_password(hash, "Clerk-7-pass"));
  // This client signs in now so that it holds a live session when the password is reset further
  // down.
  Client clerk(server);
  clerk.sign_in("clerk7", "Clerk-7-pass");

  // Turns the add form into an edit form. The edit does not read the password or the account name,
  // so the "-" has no effect.
  form["userId"] = id;
  form["password"] = "-";
  form["nickName"] = "店员七号";
  // An empty list removes the role given above, because an edit replaces all links.
  form["roleIds"] = json::array();
  const auto edited = admin.put("system/user/edit", form);
  ASSERT_EQ(edited.code(), 0) << edited.message();
  const auto reloaded = admin.get("system/user/getEdit", {{"id", id}}).data();
  EXPECT_EQ(reloaded["user"]["userNickname"], "店员七号");
  EXPECT_TRUE(reloaded["checkedRoleIds"].empty());
  EXPECT_EQ(reloaded["user"]["userName"], "clerk7");

  const auto reset =
      admin.put("system/user/resetPwd", {{"userId", id}, {"password", "New-pass-8"}});
  ASSERT_EQ(reset.code(), 0) << reset.message();
  const std::string new_hash =
      server.db()
          .query_one("SELECT user_password FROM sys_user WHERE id = ?", {id})
          ->str("user_password");
  EXPECT_TRUE(lanxi::util::verify_password(new_hash, "New-pass-8"));
  // The clerk's session was opened with the old password and must be refused now. The
  // administrator made the reset from a different session, which goes on to delete the user below.
  EXPECT_EQ(clerk.get("system/dict/data/getDictData", {{"dictType", "sys_yes_no"}}).code(), 401)
      << "a password reset ends the account's sessions";

  const auto deleted = admin.del("system/user/delete", {{"ids", {id}}});
  ASSERT_EQ(deleted.code(), 0) << deleted.message();
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_user WHERE id = ?", {id}), 0);
  // The account still had a post at this point, so this shows that a delete clears the link rows
  // too.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_user_post WHERE user_id = ?", {id}), 0);
}

// Each case spoils one field of a form that is otherwise accepted, so the message tells which rule
// refused it.
TEST(Users, FormRefusals) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  struct Case {
    const char* key;
    json value;
    const char* message;
  };
  // A department id of 0 counts as missing, while 999999 is looked up and not found. A nickname of
  // blanks counts as empty. The remark has 151 characters, one over the limit. The name "admin" is
  // refused only after the rest of the form has passed, since the check for a taken name comes
  // last.
  const Case cases[] = {
      {"deptId", 0, "归属部门不能为空"},
      {"deptId", 999999, "归属部门不存在"},
      {"mobile", "", "手机号码不能为空"},
      {"mobile", "12812345678", "请输入正确的手机号码"},
      {"mobile", "138123456789", "请输入正确的手机号码"},
      {"email", "clerk7.example.com", "请输入正确的邮箱地址"},
      {"nickName", "  ", "用户昵称不能为空"},
      {"userName", "", "用户名称不能为空"},
      {"userName", "admin", "用户名已存在"},
      {"password", "", "用户密码不能为空"},
      {"sex", "9", "性别取值不正确"},
      {"remark", std::string(151, 'x'), "用户描述不能超过150个字符"},
      {"roleIds", {999999}, "所选角色不存在"},
  };
  for (const Case& c : cases) {
    json form = new_user(server);
    form[c.key] = c.value;
    const auto answer = admin.post("system/user/add", form);
    EXPECT_NE(answer.code(), 0) << c.key;
    EXPECT_EQ(answer.message(), c.message) << c.key;
  }
  // None of the refused forms may leave a row behind. This has to run before the next step, which
  // does add clerk7.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_user WHERE user_name = 'clerk7'"), 0);

  json empty_mail = new_user(server);
  empty_mail["email"] = "";
  EXPECT_EQ(admin.post("system/user/add", empty_mail).code(), 0) << "an empty e-mail passes";
}

// Disables a signed-in user, checks that the session is gone, tries two refused changes, then
// enables the account and signs in again.
TEST(Users, DisablingEndsSessionsAndBlocksSignIn) {
  TestServer server;
  Client admin(server);
  Client store(server);
  admin.sign_in("admin");
  store.sign_in("store1");
  const std::int64_t id = user_id(server, "store1");
  // Shows that the session works beforehand, so the 401 below can be put down to the disabling.
  ASSERT_EQ(store.get("system/dict/data/getDictData", {{"dictType", "sys_user_sex"}}).code(), 0);

  const auto disabled = admin.put("system/user/setStatus", {{"userId", id}, {"status", 0}});
  ASSERT_EQ(disabled.code(), 0) << disabled.message();
  EXPECT_EQ(store.get("system/dict/data/getDictData", {{"dictType", "sys_user_sex"}}).code(), 401);
  // Checks the stored sessions as well as the answer: none of this user's rows may be left
  // unrevoked.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_session WHERE user_id = ? AND revoked = 0",
                               {id}),
            0);

  // Operators may not disable themselves; the request is refused before anything is written.
  const std::int64_t own = user_id(server, "admin");
  EXPECT_EQ(admin.put("system/user/setStatus", {{"userId", own}, {"status", 0}}).message(),
            "不能停用当前登录的账号");
  // Only 0 and 1 are accepted, so 2 is refused and the account stays disabled for the next step.
  EXPECT_EQ(admin.put("system/user/setStatus", {{"userId", id}, {"status", 2}}).message(),
            "用户状态只能是 0 或 1");
  EXPECT_EQ(admin.put("system/user/setStatus", {{"userId", id}, {"status", 1}}).code(), 0);
  // Enabling does not bring revoked sessions back, so a fresh client has to sign in.
  Client again(server);
  again.sign_in("store1");
}

// Tries the same edit without a code, with a wrong code and with the right one, then once more
// with the address unchanged.
TEST(Users, ChangingAnEmailNeedsACodeSentToTheNewAddress) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  const std::int64_t id = user_id(server, "store1");
  json form = admin.get("system/user/getEdit", {{"id", id}}).data();
  // Starts from the stored department, nickname, roles and posts, because an edit overwrites them.
  // The address is the new one, which is what calls for the code.
  json edit = {{"userId", id},
               {"deptId", form["user"]["deptId"]},
               {"nickName", form["user"]["userNickname"]},
               {"password", "-"},
               {"mobile", "13800000001"},
               {"email", "new-store1@lanxi.example"},
               {"status", 1},
               {"roleIds", form["checkedRoleIds"]},
               {"postIds", form["checkedPosts"]},
               {"isAdmin", 0}};
  // The refusal speaks of the e-mail code and not the operator code, since neither the stored
  // account nor the form is marked as administrator.
  const auto without = admin.put("system/user/edit", edit);
  EXPECT_NE(without.code(), 0);
  EXPECT_EQ(without.message(), "修改邮箱需要邮箱验证码，请先发送验证码到新邮箱");

  const auto sent =
      admin.post("system/user/sendVerifyCode", {{"email", "new-store1@lanxi.example"}});
  ASSERT_EQ(sent.code(), 0) << sent.message();
  EXPECT_EQ(sent.message(), "验证码已发送至新邮箱");
  // The code is read from the mail sent to the new address, so the test also covers the delivery.
  const std::string code = code_mailed_to(server, "new-store1@lanxi.example");
  ASSERT_EQ(code.size(), 6u);

  // Picks a code that is sure to be wrong: should the real one be 000000, it sends 111111.
  edit["emailCode"] = code == "000000" ? "111111" : "000000";
  EXPECT_EQ(admin.put("system/user/edit", edit).message(), "邮箱验证码不正确或已过期");
  // The right code still works after one wrong attempt.
  edit["emailCode"] = code;
  const auto changed = admin.put("system/user/edit", edit);
  ASSERT_EQ(changed.code(), 0) << changed.message();
  EXPECT_EQ(admin.get("system/user/getEdit", {{"id", id}}).data()["user"]["userEmail"],
            "new-store1@lanxi.example");

  // Keeping the address needs no code.
  edit["emailCode"] = "";
  // The new number makes this a real change, while the address now equals the stored one.
  edit["mobile"] = "13800000002";
  EXPECT_EQ(admin.put("system/user/edit", edit).code(), 0);
}

// Editing an administrator account takes a code sent to the operator, not to the account being
// edited.
TEST(Users, ChangingAnAdministratorNeedsTheOperatorsCode) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  const std::int64_t id = user_id(server, "reviewer");
  const json stored = admin.get("system/user/getEdit", {{"id", id}}).data();
  // The address is the stored one, so no e-mail code is needed and the operator code alone decides
  // the outcome.
  json edit = {{"userId", id},
               {"deptId", stored["user"]["deptId"]},
               {"nickName", "审核专员甲"},
               {"password", "-"},
               {"mobile", "13800000003"},
               {"email", stored["user"]["userEmail"]},
               {"status", 1},
               {"roleIds", stored["checkedRoleIds"]},
               {"postIds", stored["checkedPosts"]},
               {"isAdmin", 1}};
  EXPECT_EQ(admin.put("system/user/edit", edit).message(),
            "修改管理员账号需要操作验证码，请先发送验证码到您绑定的邮箱");

  // An empty address asks for the operator code, which goes to the mailbox of the signed-in
  // administrator; the code is read from there below.
  const auto sent = admin.post("system/user/sendVerifyCode", {{"email", ""}});
  ASSERT_EQ(sent.code(), 0) << sent.message();
  EXPECT_EQ(sent.message(), "验证码已发送至您绑定的邮箱");
  edit["operatorCode"] = code_mailed_to(server, "admin@lanxi.example");
  const auto changed = admin.put("system/user/edit", edit);
  ASSERT_EQ(changed.code(), 0) << changed.message();
  // Sends the identical request again; the first one used the code up, so the second is refused.
  EXPECT_EQ(admin.put("system/user/edit", edit).message(), "操作验证码不正确或已过期")
      << "a code is used once";
}

// Gives store1 the right to reset passwords and set the status, then checks that it can do so for
// an ordinary user but not for the super administrator.
TEST(Users, SuperAdministratorAccountIsGuardedFromOtherAdministrators) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  // A role that may manage users but is not super administrator.
  const std::int64_t role = server.db().insert(
      "INSERT INTO sys_role (name, status, list_order, remark, data_scope, is_super, created_at, "
      "updated_at) VALUES ('用户管理员', 1, 0, '', 1, 0, '', '')");
  // Permissions hang on menu entries named after the full path of an operation. Without these rows
  // the requests below could be refused for lack of permission, and the guard would go untested.
  for (const char* name : {"api/v1/system/user/resetPwd", "api/v1/system/user/setStatus"}) {
    const std::int64_t menu = server.db().insert(
        "INSERT INTO sys_menu (pid, name, title, menu_type) VALUES (0, ?, ?, 2)", {name, name});
    server.db().execute("INSERT INTO sys_role_menu (role_id, menu_id) VALUES (?, ?)", {role, menu});
  }
  const std::int64_t store = user_id(server, "store1");
  // The role is linked before store1 signs in, so it is in place when the session starts.
  server.db().execute("INSERT INTO sys_user_role (user_id, role_id) VALUES (?, ?)", {store, role});
  Client manager(server);
  manager.sign_in("store1");
  const std::int64_t super = user_id(server, "admin");
  EXPECT_EQ(manager.put("system/user/resetPwd", {{"userId", super}, {"password", "Taken-over-1"}})
                .message(),
            "只有超级管理员可以操作超级管理员账号");
  EXPECT_EQ(manager.put("system/user/setStatus", {{"userId", super}, {"status", 0}}).message(),
            "只有超级管理员可以操作超级管理员账号");
  const std::int64_t other = user_id(server, "store2");
  // The counter-check: the same operation on an ordinary account succeeds, so the refusals above
  // came from the target account.
  EXPECT_EQ(
      manager.put("system/user/resetPwd", {{"userId", other}, {"password", "Store-2-new"}}).code(),
      0);
}

}  // namespace
