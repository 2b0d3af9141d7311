// Every administration operation refuses a franchise-store account, while the dictionary read
// stays open to every signed-in user and nothing answers without a token.
#include <gtest/gtest.h>

#include "testing/test_server.hpp"

namespace {

using lanxi::testing::Client;
using lanxi::testing::TestServer;
using nlohmann::json;

// One request of the table below; the path is written without the "api/v1/" prefix that the menu's
// permission strings carry.
struct Operation {
  const char* method;
  const char* path;
};

// This list is kept by hand, so a new administration operation is tested only once it is added
// here. getDictData is left out because the store account is expected to succeed with it.
const Operation kAdministration[] = {
    {"GET", "system/user/list"},
    {"GET", "system/user/params"},
    {"GET", "system/user/getEdit"},
    {"POST", "system/user/add"},
    {"PUT", "system/user/edit"},
    {"DELETE", "system/user/delete"},
    {"PUT", "system/user/resetPwd"},
    {"PUT", "system/user/setStatus"},
    {"POST", "system/user/sendVerifyCode"},
    {"GET", "system/dept/treeSelect"},
    {"GET", "system/role/list"},
    {"GET", "system/role/getParams"},
    {"GET", "system/role/get"},
    {"POST", "system/role/add"},
    {"PUT", "system/role/edit"},
    {"DELETE", "system/role/delete"},
    {"GET", "system/dept/list"},
    {"POST", "system/dept/add"},
    {"PUT", "system/dept/edit"},
    {"DELETE", "system/dept/delete"},
    {"GET", "system/post/list"},
    {"POST", "system/post/add"},
    {"PUT", "system/post/edit"},
    {"DELETE", "system/post/delete"},
    {"GET", "system/dict/type/list"},
    {"GET", "system/dict/type/get"},
    {"POST", "system/dict/type/add"},
    {"PUT", "system/dict/type/edit"},
    {"DELETE", "system/dict/type/delete"},
    {"GET", "system/dict/data/list"},
    {"GET", "system/dict/data/get"},
    {"POST", "system/dict/data/add"},
    {"PUT", "system/dict/data/edit"},
    {"DELETE", "system/dict/data/delete"},
    {"GET", "system/config/list"},
    {"GET", "system/config/get"},
    {"POST", "system/config/add"},
    {"PUT", "system/config/edit"},
    {"DELETE", "system/config/delete"},
    {"GET", "system/online/list"},
    {"DELETE", "system/online/forceLogout"},
    {"GET", "system/loginLog/list"},
    {"DELETE", "system/loginLog/delete"},
    {"DELETE", "system/loginLog/clear"},
    {"GET", "system/operLog/list"},
    {"GET", "system/operLog/get"},
    {"DELETE", "system/operLog/delete"},
    {"DELETE", "system/operLog/clear"},
    {"GET", "system/monitor/server"},
};

// Sends the operation with a minimal payload aimed at record 1. It need not be valid for the
// operation, since the test expects a refusal on access and not on the fields.
lanxi::testing::Answer call(Client& client, const Operation& op) {
  // Held as a std::string because == between two const char* would compare addresses.
  const std::string method = op.method;
  if (method == "GET") return client.get(op.path, {{"id", 1}});
  if (method == "POST") return client.post(op.path, {{"ids", {1}}});
  if (method == "PUT") return client.put(op.path, {{"id", 1}});
  // Anything that is not GET, POST or PUT goes out as DELETE, with the key given both as a list
  // and singly.
  return client.del(op.path, {{"ids", {1}}, {"id", 1}});
}

// Makes each call twice: 403 is the answer to a known account without the permission, 401 to a
// caller without a session.
TEST(AdminAccess, StoreAccountIsRefusedAndAnonymousCallsEndTheSession) {
  TestServer server;
  Client store(server);
  store.sign_in("store1");
  Client anonymous(server);
  // Counted after the sign-in, so any rows that it writes are already included.
  const std::int64_t users = server.db().scalar("SELECT COUNT(*) FROM sys_user");
  const std::int64_t logs = server.db().scalar("SELECT COUNT(*) FROM sys_login_log");
  for (const Operation& op : kAdministration) {
    const auto refused = call(store, op);
    // EXPECT lets the loop go on after a failure, so one run reports all failing operations by
    // method and path.
    EXPECT_EQ(refused.code(), 403) << op.method << " " << op.path << ": " << refused.message();
    EXPECT_EQ(refused.message(), "没有权限执行此操作") << op.path;
    EXPECT_EQ(call(anonymous, op).code(), 401) << op.method << " " << op.path;
  }
  // Equal counts show that refused calls such as user add or login log clear did not change the
  // number of rows before answering.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_user"), users);
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_login_log"), logs);

  const auto read = store.get("system/dict/data/getDictData", {{"dictType", "sys_user_sex"}});
  // ASSERT ends the test here on failure, because the next line reads data that a refused answer
  // may lack.
  ASSERT_EQ(read.code(), 0) << read.message();
  EXPECT_FALSE(read.data()["values"].empty());
  EXPECT_EQ(anonymous.get("system/dict/data/getDictData", {{"dictType", "sys_user_sex"}}).code(),
            401);
}

}  // namespace
