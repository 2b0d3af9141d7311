/*
 * Exercises the HTTP layer end to end. Except for the masking check at the end, which calls its
 * function directly, each test starts its own server, talks to it through a client and compares
 * the answers with exact values. Application errors come back as a code and message inside the
 * answer body, while transport refusals such as 404 and 413 show in the HTTP status. Where an
 * effect outlasts the answer, as with refused inserts or log rows, the test queries the server's
 * database afterwards.
 */
#include <gtest/gtest.h>

#include "db/pool.hpp"
#include "http/oper_log.hpp"
#include "http/server.hpp"
#include "testing/test_server.hpp"

namespace lanxi {
namespace {

using testing::Answer;
using testing::Client;
using testing::TestServer;

// Bad input must still produce the normal envelope: HTTP 200 with code 1 and a message naming the
// offending field. The exact text is compared, so rewording a message breaks this test.
TEST(Envelope, MalformedOrMistypedInputIsRefusedNotCrashed) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  struct Case {
    std::string method, path, body, message;
  };
  // The cases separate neighbouring errors. Truncated JSON is a format error, but the valid array
  // [1, 2] has no fields and so reports username as missing. Likewise ids given as "abc" has the
  // wrong format, while an empty ids list counts as missing.
  for (const Case& c : std::vector<Case>{
           {"POST", "system/login", "{\"username\": ", "请求数据格式错误"},
           {"POST", "system/login", "[1, 2]", "参数错误：缺少username"},
           {"POST", "system/login", "{\"username\": {\"a\": 1}}", "参数错误：username格式不正确"},
           {"POST", "system/menu/add", "{\"menuType\": \"x\"}", "参数错误：menuType格式不正确"},
           {"PUT", "system/menu/update", "{}", "参数错误：缺少id"},
           {"DELETE", "system/menu/delete", "{\"ids\": \"abc\"}", "参数错误：ids格式不正确"},
           {"DELETE", "system/menu/delete", "{\"ids\": []}", "参数错误：缺少ids"},
           {"PUT", "system/personal/edit", "{\"sex\": 7}", "性别不正确"},
       }) {
    // The body goes out as text because the first case is not valid JSON and could not be built as
    // a JSON value.
    Answer a = admin.send_raw(c.method, c.path, c.body);
    EXPECT_EQ(a.status, 200) << c.path << " " << c.body;
    EXPECT_EQ(a.code(), 1) << c.path << " " << c.body;
    EXPECT_EQ(a.message(), c.message) << c.path << " " << c.body;
  }
  // Query parameters are checked as strictly as bodies: the leading 1 must not be accepted as the
  // id with the rest ignored.
  Answer bad_query = admin.get("system/menu/get", {{"id", "1 OR 1=1"}});
  EXPECT_EQ(bad_query.message(), "参数错误：id格式不正确");
}

// The registry is empty and the second server is never run, so the refusal has to come from bind
// itself while the first server still holds the port.
TEST(Transport, ASecondServerCannotTakeAPortInUse) {
  TestServer first;
  Settings settings = first.settings();
  settings.listen = "127.0.0.1:" + std::to_string(first.port());
  http::Registry registry;
  db::Pool pool(settings.database_url(), 1);
  http::Server second(settings, registry, pool);
  EXPECT_EQ(second.bind(), -1);
}

TEST(Transport, UnknownPathIs404AndOversizedBodyIs413) {
  // The limit is lowered to 1024 bytes so that a 4096-character username exceeds it without a
  // large upload.
  TestServer server([](Settings& s) { s.body_max_bytes = 1024; });
  Client client(server);
  EXPECT_EQ(client.get("no/such/operation").status, 404);
  Answer big = client.post("system/login", {{"username", std::string(4096, 'x')}});
  EXPECT_EQ(big.status, 413);
}

TEST(Cors, PreflightAnswersOnlyAllowedOrigins) {
  TestServer server([](Settings& s) { s.allow_origins = {"http://127.0.0.1:8901"}; });
  Client client(server);
  struct Case {
    std::string origin;
    bool allowed;
  };
  for (const Case& c : std::vector<Case>{{"lanxi://localhost", true},
                                         {"http://127.0.0.1:8901", true},
                                         {"http://evil.example", false}}) {
    httplib::Headers h = {{"Origin", c.origin},
                          {"Access-Control-Request-Method", "POST"},
                          {"Access-Control-Request-Headers", "authorization,content-type"}};
    auto res = client.http().Options("/api/v1/system/login", h);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 204);
    // A refused origin still gets 204. The refusal is the absent header, which reads back as an
    // empty string, and the browser then blocks the call.
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "")
        << c.origin;
    if (c.allowed) {
      EXPECT_NE(res->get_header_value("Access-Control-Allow-Headers").find("Authorization"),
                std::string::npos);
    }
    // The real request needs the header as well: a browser withholds the response from the page
    // without it, even after a successful preflight.
    auto get = client.http().Get("/api/v1/pub/captcha/get", {{"Origin", c.origin}});
    ASSERT_TRUE(get);
    EXPECT_EQ(get->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");
  }
}

TEST(Permissions, StoreAndReviewerAreRefusedAdministration) {
  TestServer server;
  Client store(server), reviewer(server);
  store.sign_in("store1");
  reviewer.sign_in("reviewer");
  // Both roles are tried on a read, an insert and a delete, so a permission check missing from one
  // kind of operation shows up.
  for (Client* c : {&store, &reviewer}) {
    Answer list = c->get("system/menu/list");
    EXPECT_EQ(list.code(), 403);
    EXPECT_EQ(list.message(), "没有权限执行此操作");
    EXPECT_TRUE(list.data().is_null());
    EXPECT_EQ(
        c->post("system/menu/add", {{"menuType", "2"}, {"menuName", "x"}, {"name", "x"}}).code(),
        403);
    EXPECT_EQ(c->del("system/menu/delete", {{"ids", {1}}}).code(), 403);
  }
  // A 403 alone would not prove that nothing happened; this shows the refused insert never reached
  // the table.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_menu WHERE name = 'x'"), 0);
}

TEST(OperLog, MutatingRequestsAreLoggedWithSecretsMasked) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  // The old password is deliberately wrong. The request fails, which shows that failed changes are
  // logged too, with status 1 and the error text.
  admin.put("system/personal/resetPwd",
            {{"oldPassword", "wrong-old"}, {"password", "new-secret-1"}});
  auto row = server.db().query_one(
      "SELECT title, method, request_method, oper_name, dept_name, oper_url, oper_param, status, "
      "error_msg, json_result FROM sys_oper_log WHERE oper_url = ?",
      {"/api/v1/system/personal/resetPwd"});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->str("title"), "个人中心");
  EXPECT_EQ(row->str("method"), "api/v1/system/personal/resetPwd");
  EXPECT_EQ(row->str("request_method"), "PUT");
  EXPECT_EQ(row->str("oper_name"), "admin");
  EXPECT_EQ(row->str("dept_name"), "总部");
  EXPECT_EQ(row->i64("status"), 1);
  EXPECT_EQ(row->str("error_msg"), "原密码错误");
  // The parameters are searched for the secret values themselves, so a leak under any key in the
  // logged text is caught.
  EXPECT_EQ(row->str("oper_param").find("wrong-old"), std::string::npos);
  EXPECT_EQ(row->str("oper_param").find("new-secret-1"), std::string::npos);
  // The sign-in itself was logged too, without its password or captcha, and without the token.
  auto login = server.db().query_one(
      "SELECT oper_param, json_result FROM sys_oper_log WHERE oper_url = '/api/v1/system/login'");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->str("oper_param").find(testing::kSeedPassword), std::string::npos);
  EXPECT_EQ(login->str("json_result").find(admin.token), std::string::npos);
  // Reads are not logged.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_oper_log WHERE request_method = 'GET'"),
            0);
}

TEST(OperLog, MaskSecretsCoversNestedKeys) {
  // The secrets sit at the top level, in a nested object and in an object inside an array, so
  // masking has to descend through both kinds of container. The capital in Token checks that the
  // match does not depend on lower case.
  nlohmann::json in = {{"userName", "a"},
                       {"password", "p"},
                       {"nested", {{"emailCode", "1"}, {"list", {{{"Token", "t"}}}}}},
                       {"verifyKey", "k"}};
  nlohmann::json out = http::mask_secrets(in);
  EXPECT_EQ(out["userName"], "a");
  EXPECT_EQ(out["password"], "******");
  EXPECT_EQ(out["nested"]["emailCode"], "******");
  EXPECT_EQ(out["nested"]["list"][0]["Token"], "******");
  EXPECT_EQ(out["verifyKey"], "******");
}

}  // namespace
}  // namespace lanxi
