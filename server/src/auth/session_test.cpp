#include "auth/session.hpp"

#include <gtest/gtest.h>

#include "testing/test_server.hpp"

namespace lanxi {
namespace {

using testing::Answer;
using testing::Client;
using testing::TestServer;

// A request the client makes on its own, marked as such.
Answer background(Client& client, const std::string& method, const std::string& path) {
  const httplib::Headers headers{{"Authorization", "Bearer " + client.token},
                                 {auth::kBackgroundHeader, "1"}};
  const std::string target = "/api/v1/" + path;
  if (method == "GET") return testing::answer_of(client.http().Get(target.c_str(), headers));
  return testing::answer_of(
      client.http().Put(target.c_str(), headers, std::string("{}"), "application/json"));
}

// A store PC left on an order list: the list asks the change feed every 10 s, and the session
// still ends once nobody has done anything for the idle time-out; one that works stays.
TEST(IdleClock, BackgroundReadsDoNotKeepASessionOpen) {
  TestServer server([](Settings& s) { s.session_idle_minutes = 2; });
  const std::int64_t idle = server.settings().session_idle_minutes * 60;
  Client left(server), working(server), writing(server);
  left.sign_in("store1");
  working.sign_in("store1");
  writing.sign_in("store1");
  ASSERT_EQ(background(left, "GET", "order/changes?since=0").code(), 0);

  std::int64_t t = 0;
  for (; t < idle; t += 10) {
    testing::ClockShift at(t);
    ASSERT_EQ(background(left, "GET", "order/changes?since=0").code(), 0) << t;
    ASSERT_EQ(background(left, "GET", "system/user/getUserMenus").code(), 0) << t;
    if (t % 60 == 0) {
      ASSERT_EQ(working.get("order/okglass/list").code(), 0) << t;
      // The background mark means nothing on a write: it is the user's doing.
      ASSERT_NE(background(writing, "PUT", "order/okglass/setStatus").code(), 401) << t;
    }
  }
  testing::ClockShift at(t);
  const Answer ended = background(left, "GET", "order/changes?since=0");
  EXPECT_EQ(ended.status, 200);
  EXPECT_EQ(ended.code(), 401);
  EXPECT_EQ(left.get("order/okglass/list").code(), 401) << "an ended session stays ended";
  EXPECT_EQ(working.get("order/okglass/list").code(), 0);
  EXPECT_NE(writing.get("order/okglass/list").code(), 401);
}

TEST(IdleClock, TheBackgroundMarkPassesTheCorsPreflight) {
  TestServer server;
  Client client(server);
  const auto res = client.http().Options(
      "/api/v1/order/changes", {{"Origin", "lanxi://localhost"},
                                {"Access-Control-Request-Method", "GET"},
                                {"Access-Control-Request-Headers", auth::kBackgroundHeader}});
  ASSERT_TRUE(res);
  EXPECT_NE(res->get_header_value("Access-Control-Allow-Headers").find(auth::kBackgroundHeader),
            std::string::npos);
}

}  // namespace
}  // namespace lanxi
