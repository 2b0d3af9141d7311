// A stop whose drain time runs out while a request is still at work: the database is told to
// cancel it, its transaction rolls back, and the server ends.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>

#include "testing/test_server.hpp"

namespace lanxi {
namespace {

TEST(Drain, RequestsStillAtWorkPastTheDrainAreCancelledAndRolledBack) {
  std::atomic<bool> at_work{false};
  testing::TestServer server(
      [](Settings& s) { s.stop_drain_seconds = 1; },
      [&](http::Registry& r) {
        r.module("测试").post("test/stuck", http::Access::open(), [&](http::Context& ctx) {
          ctx.db.execute("INSERT INTO drain_probe (id) VALUES (1)");
          at_work = true;
          // Minutes of work unless cancelled.
          ctx.db.query(ctx.db.engine() == db::Engine::sqlite ? "WITH RECURSIVE c(x) AS (SELECT 1 "
                                                               "UNION ALL SELECT x + 1 FROM c "
                                                               "WHERE x < 3000000000) SELECT "
                                                               "COUNT(*) FROM c"
                                                             : "SELECT pg_sleep(300)");
          return http::ok();
        });
      });
  server.db().execute_script("CREATE TABLE drain_probe (id INTEGER)");
  const int fd = testing::raw_connection(server.port(), nullptr, 20);
  const std::string request =
      "POST /api/v1/test/stuck HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
      "Content-Length: 2\r\n\r\n{}";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  for (int i = 0; i < 1000 && !at_work; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(at_work);
  const auto stopping = std::chrono::steady_clock::now();
  server.stop();
  // The drain (1 s), then the cancel: well before the query could have ended by itself.
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(10));
  // The request failed (if its answer got out at all), and its write is gone with its
  // transaction.
  const std::string answer = testing::read_answer(fd);
  EXPECT_TRUE(answer.empty() || answer.find("\"code\":500") != std::string::npos) << answer;
  ::close(fd);
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM drain_probe"), 0);
}

}  // namespace
}  // namespace lanxi
