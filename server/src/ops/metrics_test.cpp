/*
 * Checks the metrics through the rendered text, as a scraper would see it, and through count() and
 * label_value(). The cases cover the choice of bucket and the cumulative histogram, counting from
 * many threads at once, and label escaping. Each test builds its own Metrics, so request counts
 * start at zero.
 */
#include "ops/metrics.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace lanxi::ops {
namespace {

using std::chrono::microseconds;

// The line feeds on both sides force a match of the whole line, so an expected value of 2 is not
// found in a line ending in 20.
bool holds(const std::string& text, const std::string& line) {
  return text.find("\n" + line + "\n") != std::string::npos;
}

TEST(Metrics, PutsEachDurationInTheFirstBucketThatHoldsIt) {
  Metrics metrics({"GET /a"});
  metrics.record(0, 0, microseconds(100));   // on a bound: that bucket (le is "at most")
  metrics.record(0, 0, microseconds(3000));  // between 0.0025 and 0.005
  // Beyond the largest bound of 10 s, so it shows up in +Inf alone. The sum is 0.0001 + 0.003 + 20
  // = 20.0031 s.
  metrics.record(0, 1, std::chrono::seconds(20));
  const std::string text = metrics.render({});
  for (const char* line : {
           R"(lanxi_request_duration_seconds_bucket{operation="GET /a",le="0.0001"} 1)",
           R"(lanxi_request_duration_seconds_bucket{operation="GET /a",le="0.0025"} 1)",
           R"(lanxi_request_duration_seconds_bucket{operation="GET /a",le="0.005"} 2)",
           R"(lanxi_request_duration_seconds_bucket{operation="GET /a",le="10"} 2)",
           R"(lanxi_request_duration_seconds_bucket{operation="GET /a",le="+Inf"} 3)",
           R"(lanxi_request_duration_seconds_sum{operation="GET /a"} 20.0031)",
           R"(lanxi_request_duration_seconds_count{operation="GET /a"} 3)",
           R"(lanxi_requests_total{operation="GET /a",code="0"} 2)",
           R"(lanxi_requests_total{operation="GET /a",code="1"} 1)",
       }) {
    EXPECT_TRUE(holds(text, line)) << line << "\n" << text;
  }
}

// 24 threads are more than the 16 shards, so some share a shard and their additions must not be
// lost.
TEST(Metrics, CountsEveryThreadsRequestsAndCodesOutsideTheListAsOther) {
  Metrics metrics({"GET /a", "POST /b"});
  std::vector<std::thread> threads;
  for (int t = 0; t < 24; ++t) {
    threads.emplace_back([&metrics, t] {
      for (int i = 0; i < 5000; ++i) {
        metrics.begin_request();
        // Of the 12 even threads, 0, 6, 12 and 18 answer 777: 4 * 5000 = 20000 as "other", and the
        // remaining 8 give 40000 for 403. The odd threads split the same way.
        metrics.record(static_cast<std::size_t>(t % 2), t % 3 == 0 ? 777 : 403, microseconds(50));
        metrics.end_request();
      }
    });
  }
  // Joining first makes all the relaxed additions visible to the render below.
  for (auto& thread : threads) thread.join();
  // The values fill Gauges in the order of its fields, so reordering those would break the lines
  // expected below.
  const std::string text = metrics.render({3, 4096, 65536, 5, 6, 2, 1, 8});
  // Threads 0..23: even ones on "GET /a", odd on "POST /b"; every third one answers 777.
  for (const char* line : {
           R"(lanxi_requests_total{operation="GET /a",code="403"} 40000)",
           R"(lanxi_requests_total{operation="GET /a",code="other"} 20000)",
           R"(lanxi_requests_total{operation="POST /b",code="403"} 40000)",
           R"(lanxi_requests_total{operation="POST /b",code="other"} 20000)",
           R"(lanxi_request_duration_seconds_count{operation="POST /b"} 60000)",
           "lanxi_requests_in_flight 0",
           "lanxi_open_connections 3",
           R"(lanxi_connections_refused_total{cap="address"} 5)",
           R"(lanxi_connections_refused_total{cap="total"} 6)",
           "lanxi_request_body_bytes_held 4096",
           "lanxi_request_body_bytes_max 65536",
           "lanxi_db_connections_in_use 2",
           "lanxi_db_connections_waiting 1",
           "lanxi_db_connections_max 8",
       }) {
    EXPECT_TRUE(holds(text, line)) << line;
  }
  EXPECT_EQ(metrics.count(0, 403), 40000U);
  // 777 is the one unlisted code used here, so the "other" slot holds exactly its requests.
  EXPECT_EQ(metrics.count(1, 777), 20000U);
}

TEST(Metrics, EscapesLabelValues) {
  // The expected text is a raw string: its \n is a backslash and an n, not a line feed.
  EXPECT_EQ(label_value("a\"b\\c\nd"), R"(a\"b\\c\nd)");
  Metrics metrics({"GET /\"x\""});
  metrics.record(0, 0, microseconds(1));
  EXPECT_TRUE(
      holds(metrics.render({}), R"(lanxi_requests_total{operation="GET /\"x\"",code="0"} 1)"));
}

}  // namespace
}  // namespace lanxi::ops
