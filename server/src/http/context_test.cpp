/*
 * Checks the query readers of Context over real HTTP: the test server gets one more operation,
 * which answers with what it parsed, and a table of raw query strings is compared with the echoed
 * fields. Two malformed queries then check that the refusal names the key.
 */
#include <gtest/gtest.h>

#include "testing/test_server.hpp"

namespace lanxi {
namespace {

using testing::Answer;
using testing::Client;
using testing::TestServer;

// An operation of the test's own that echoes what the context parsed from the query.
void echo_module(http::Registry& r) {
  // Open access, so the client can call it without signing in.
  r.module("测试").get("test/echo", http::Access::open(), [](http::Context& ctx) {
    http::Paging p = ctx.paging();
    nlohmann::json ids = nlohmann::json::array();
    // query_ids refuses an empty list, so it is asked only when some id was sent; otherwise the
    // answer holds an empty array.
    if (!ctx.query_list("ids").empty()) ids = ctx.query_ids("ids");
    return http::ok({{"ids", ids},
                     {"dateRange", ctx.query_list("dateRange")},
                     {"name", ctx.query("name")},
                     {"hasName", ctx.has_query("name")},
                     {"pageNum", p.num},
                     {"pageSize", p.size},
                     {"offset", p.offset()}});
  });
}

TEST(Query, ArraysPagingAndEncodedTextsArriveParsed) {
  TestServer server({}, echo_module);
  Client client(server);
  struct Case {
    std::string query;
    nlohmann::json expect;  // subset of the echoed fields
  };
  // The last case asks for 100000 rows and is cut to 1000, so page 2 starts at (2 - 1) * 1000 =
  // 1000.
  for (const Case& c : std::vector<Case>{
           {"ids%5B%5D=3&ids%5B%5D=5", {{"ids", {3, 5}}}},
           {"ids[]=7", {{"ids", {7}}}},
           {"dateRange%5B%5D=2026-12-01&dateRange%5B%5D=2026-12-31",
            {{"dateRange", {"2026-12-01", "2026-12-31"}}}},
           {"name=%E5%BC%A0%20%2B%26", {{"name", "张 +&"}, {"hasName", true}}},
           {"name=", {{"name", ""}, {"hasName", true}}},
           {"", {{"hasName", false}, {"pageNum", 1}, {"pageSize", 10}, {"offset", 0}}},
           {"pageNum=3&pageSize=20", {{"pageNum", 3}, {"pageSize", 20}, {"offset", 40}}},
           {"pageNum=0&pageSize=-5", {{"pageNum", 1}, {"pageSize", 10}}},
           {"pageNum=2&pageSize=100000", {{"pageNum", 2}, {"pageSize", 1000}, {"offset", 1000}}},
       }) {
    auto res = client.http().Get(("/api/v1/test/echo?" + c.query).c_str());
    Answer a = testing::answer_of(res);
    ASSERT_EQ(a.code(), 0) << c.query << " " << a.message();
    // Only the fields a case names are compared.
    for (auto& [key, value] : c.expect.items()) {
      EXPECT_EQ(a.data().at(key), value) << c.query << " " << key;
    }
  }
  // The digit alone would parse; the text left after it makes the whole item malformed.
  Answer bad = testing::answer_of(client.http().Get("/api/v1/test/echo?ids%5B%5D=1;DROP"));
  EXPECT_EQ(bad.message(), "参数错误：ids格式不正确");
  Answer bad_page = testing::answer_of(client.http().Get("/api/v1/test/echo?pageNum=two"));
  EXPECT_EQ(bad_page.message(), "参数错误：pageNum格式不正确");
}

}  // namespace
}  // namespace lanxi
