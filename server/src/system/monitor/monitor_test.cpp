// Online sessions, the two logs and the server status through the running server.
#include <gtest/gtest.h>

#include "system/admin/admin_test_support.hpp"
#include "testing/test_server.hpp"

namespace {

using lanxi::system::admin::testing::first_page;
using lanxi::testing::Client;
using lanxi::testing::TestServer;
using nlohmann::json;

// Two sessions are open at once, so the test can show that ending one leaves the other alone. The
// admin finds the store session by filter, signs it out by the listed id, and the store client
// then repeats a request that worked a moment earlier.
TEST(Online, ListAndForcedSignOutAnswer401) {
  TestServer server;
  Client admin(server);
  Client store(server);
  admin.sign_in("admin");
  store.sign_in("store1");
  const auto listed =
      admin.get("system/online/list", first_page({{"userName", "store1"}, {"ipaddr", ""}}));
  ASSERT_EQ(listed.code(), 0) << listed.message();
  // The size is asserted, not merely expected, because the next line takes element 0.
  ASSERT_EQ(listed.data()["list"].size(), 1u);
  const json session = listed.data()["list"][0];
  EXPECT_EQ(session["userName"], "store1");
  EXPECT_EQ(session["ip"], "127.0.0.1");
  for (const char* key : {"id", "uuid", "explorer", "os", "createTime"}) {
    EXPECT_TRUE(session.contains(key)) << key;
  }
  // The whole row is searched as text, so a key or a value containing "token" fails the test,
  // whatever field it sits in.
  EXPECT_EQ(session.dump().find("token"), std::string::npos);

  // This is the control: the same request must answer 0 before the sign-out, or the 401 below
  // would prove nothing about the revocation.
  ASSERT_EQ(store.get("system/dict/data/getDictData", {{"dictType", "sys_yes_no"}}).code(), 0);
  const auto out = admin.del("system/online/forceLogout", {{"ids", {session["id"]}}});
  ASSERT_EQ(out.code(), 0) << out.message();
  EXPECT_EQ(store.get("system/dict/data/getDictData", {{"dictType", "sys_yes_no"}}).code(), 401);
  // The list keeps only sessions with revoked = 0, so the row has to drop out at once and not when
  // its lifetime ends.
  EXPECT_EQ(admin.get("system/online/list", first_page({{"userName", "store1"}})).data()["total"],
            0);
  EXPECT_EQ(admin.get("system/online/list", first_page()).data()["total"], 1) << "admin stays";
}

// The sign-in order matters: store1 comes last, so its record must be the first row of an
// unfiltered page. Deletion and clearing come at the end because the earlier checks need the
// records.
TEST(LoginLog, ListFilterDeleteByQueryAndClear) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  Client store(server);
  store.sign_in("store1");
  const auto all = admin.get("system/loginLog/list", first_page());
  ASSERT_EQ(all.code(), 0) << all.message();
  // The two sign-ins above give the lower bound of 2.
  ASSERT_GE(all.data()["total"].get<int>(), 2);
  const json row = all.data()["list"][0];
  EXPECT_EQ(row["loginName"], "store1") << "newest first";
  EXPECT_EQ(row["status"], 1);
  for (const char* key :
       {"infoId", "ipaddr", "loginLocation", "browser", "os", "msg", "loginTime", "module"}) {
    EXPECT_TRUE(row.contains(key)) << key;
  }
  EXPECT_EQ(admin.get("system/loginLog/list", first_page({{"userName", "store1"}, {"status", "1"}}))
                .data()["total"],
            1);
  // Both sign-ins carry status 1, so filtering on 0 must find nothing. This shows that the filter
  // is applied and not ignored.
  EXPECT_EQ(admin.get("system/loginLog/list", first_page({{"status", "0"}})).data()["total"], 0);
  EXPECT_EQ(
      admin.get("system/loginLog/list", first_page({{"dateRange", {"2000-01-01", "2000-01-02"}}}))
          .data()["total"],
      0);
  // A second date of "x" has to be refused with a message. Dropping the filter silently would
  // return the full list instead.
  EXPECT_EQ(
      admin.get("system/loginLog/list", first_page({{"dateRange", {"2000-01-01", "x"}}})).message(),
      "日期范围格式不正确，应为两个日期 YYYY-MM-DD");

  // No sign-in happens between this count and the next listing, so deleting one record must lower
  // the total by exactly one.
  const std::int64_t before = all.data()["total"];
  ASSERT_EQ(admin.del_query("system/loginLog/delete", {{"ids", {row["infoId"]}}}).code(), 0);
  EXPECT_EQ(admin.get("system/loginLog/list", first_page()).data()["total"], before - 1);
  ASSERT_EQ(admin.del("system/loginLog/clear").code(), 0);
  // The table is counted directly. Clearing this log leaves no row behind, unlike the operation
  // log below, which records its own clearing.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_login_log"), 0);
}

// One accepted and one refused write are made in that order, so the refused one is rows[0] and the
// accepted one rows[1]. The steps that follow depend on this order.
TEST(OperLog, ListGetDeleteAndClear) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  ASSERT_EQ(
      admin.post("system/post/add", {{"postCode", "log1"}, {"postName", "记录"}, {"postSort", 1}})
          .code(),
      0);
  // No user has this id, so the request answers 1. It must be logged all the same, with its error
  // text.
  ASSERT_EQ(admin.put("system/user/setStatus", {{"userId", 999999}, {"status", 1}}).code(), 1);

  const auto listed = admin.get("system/operLog/list", {{"pageNum", 1}, {"pageSize", 10}});
  ASSERT_EQ(listed.code(), 0) << listed.message();
  const json& rows = listed.data()["list"];
  ASSERT_GE(rows.size(), 2u);
  const json refused = rows[0];
  EXPECT_EQ(refused["requestMethod"], "PUT");
  // Status 1 marks the refused operation here, while in the login log above 1 is the status of the
  // store1 sign-in.
  EXPECT_EQ(refused["status"], 1);
  EXPECT_EQ(refused["errorMsg"], "用户不存在");
  EXPECT_EQ(refused["operName"], "admin");
  EXPECT_EQ(refused["linkedSysOperLogSysDept"]["deptName"], refused["deptName"]);
  const json added = rows[1];
  EXPECT_EQ(added["title"], "岗位管理");
  EXPECT_EQ(added["requestMethod"], "POST");

  const auto filtered =
      admin.get("system/operLog/list", first_page({{"requestMethod", "POST"}, {"title", "岗位"}}));
  // The title filter matches on a part: "岗位" finds "岗位管理". Together with POST it leaves just the
  // added post.
  ASSERT_EQ(filtered.data()["total"], 1);

  const auto one = admin.get("system/operLog/get",
                             {{"operId", std::to_string(added["operId"].get<std::int64_t>())}});
  ASSERT_EQ(one.code(), 0) << one.message();
  // Reading one record must give the same fields and values as its row in the list, so a column
  // added to one query has to be added to the other.
  EXPECT_EQ(one.data(), added);
  EXPECT_NE(one.data()["operParam"].get<std::string>().find("记录"), std::string::npos)
      << one.envelope.dump();

  ASSERT_EQ(admin.del("system/operLog/delete", {{"operIds", {added["operId"]}}}).code(), 0);
  EXPECT_EQ(admin.get("system/operLog/get", {{"operId", added["operId"]}}).message(),
            "操作日志不存在");
  ASSERT_EQ(admin.del("system/operLog/clear").code(), 0);
  // The clearing itself is the one record left.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_oper_log"), 1);
}

// The figures come from the real machine, so the test checks bounds and relations between fields
// instead of fixed values.
TEST(ServerStatus, ReportsEveryFieldFromTheMachine) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  const auto answer = admin.get("system/monitor/server");
  ASSERT_EQ(answer.code(), 0) << answer.message();
  const json& s = answer.data();
  for (const char* key :
       {"sysOsName", "sysOsArch", "sysComputerName", "sysComputerIp", "goVersion", "goStartTime"}) {
    EXPECT_TRUE(s[key].is_string() && !s[key].get<std::string>().empty()) << key;
  }
  EXPECT_GE(s["cpuNum"].get<int>(), 1);
  EXPECT_GE(s["goRunTime"].get<std::int64_t>(), 0);
  // A first reading in the process waits 200 ms for a second sample, so this request can take that
  // long.
  const double cpu = s["cpuUsed"];
  EXPECT_TRUE(cpu >= 0 && cpu <= 100) << cpu;
  EXPECT_GE(s["cpuAvg5"].get<double>(), 0);
  EXPECT_GE(s["cpuAvg15"].get<double>(), 0);
  const std::uint64_t total = s["memTotal"];
  EXPECT_GT(total, 0u);
  // The sum is exact because used memory is computed as total minus available, and memFree carries
  // the available figure.
  EXPECT_EQ(s["memUsed"].get<std::uint64_t>() + s["memFree"].get<std::uint64_t>(), total);
  EXPECT_GT(s["goUsed"].get<std::uint64_t>(), 0u);
  EXPECT_LT(s["goUsed"].get<std::uint64_t>(), total);
  const double usage = s["memUsage"];
  EXPECT_TRUE(usage > 0 && usage < 100) << usage;
  // An empty list would let the loop below pass without checking anything. The machine running the
  // test therefore needs at least one mounted /dev/ device with a capacity.
  ASSERT_FALSE(s["diskList"].empty());
  for (const json& disk : s["diskList"]) {
    EXPECT_TRUE(disk["path"].get<std::string>().starts_with("/"));
    EXPECT_FALSE(disk["fstype"].get<std::string>().empty());
    // Used and free are each compared with the total, not their sum with it, since blocks reserved
    // for the superuser belong to neither.
    EXPECT_LE(disk["used"].get<std::uint64_t>(), disk["total"].get<std::uint64_t>());
    EXPECT_LE(disk["free"].get<std::uint64_t>(), disk["total"].get<std::uint64_t>());
    EXPECT_TRUE(disk.contains("usedPercent"));
  }
}

}  // namespace
