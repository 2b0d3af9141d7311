// What a client can make the server hold: framings that never end or grow without bound, over
// plain HTTP and TLS, bodies held open half sent, and framings that would hide a second request.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testing/test_server.hpp"
#include "testing/wire.hpp"

namespace lanxi {
namespace {

using testing::TestServer;
using testing::Wire;

constexpr std::size_t kMiB = 1024 * 1024;

std::string status_line(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

bool serves(int port, bool tls) {
  Wire wire(port, tls);
  wire.send("GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  return status_line(wire.read_to_end()) == "HTTP/1.1 200 OK";
}

// A request that goes on for as long as the server reads it: `head`, then `piece` over and over
// up to `most` bytes, then `tail` (none: the client then stays silent).
struct Endless {
  const char* name;
  std::string head;
  std::string piece;
  std::size_t most;
  std::string tail;
  const char* status;  // the refusal's status line; "" when the connection closes unanswered
};

TEST(RequestBounds, EndlessFramingsAreRefusedWithinBoundedMemory) {
  std::signal(SIGPIPE, SIG_IGN);  // the server closes under the TLS client's writes
  testing::TestCertificates certs;
  const std::string chunked =
      "POST /api/v1/system/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::vector<Endless> cases = {
      {"a trailer field of 70,000 bytes", chunked + "1\r\nx\r\n0\r\nX-Big: ", "a", 70'000,
       "\r\n\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
      {"an endless chunk extension", chunked + "1;", "a", 64 * kMiB, "",
       "HTTP/1.1 400 Bad Request"},
      {"an endless size line of zeros", chunked, "0", 64 * kMiB, "", "HTTP/1.1 400 Bad Request"},
      {"100 MB of small trailer fields", chunked + "1\r\nx\r\n0\r\n", "X-A: b\r\n", 100'000'000,
       "\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
      // Sent quickly, then held: the gap between reads ends it though the average was met.
      {"an unended chunked body held open", chunked, "400\r\n" + std::string(1024, 'x') + "\r\n",
       4 * kMiB, "", ""},
  };
  for (const bool tls : {false, true}) {
    TestServer server([&](Settings& s) {
      s.body_grace_seconds = 1;
      s.body_read_gap_seconds = 1;
      if (tls) {
        s.tls_cert = certs.file("server.crt");
        s.tls_key = certs.file("server.key");
      }
    });
    for (const Endless& c : cases) {
      SCOPED_TRACE(std::string(tls ? "TLS: " : "plain: ") + c.name);
      const std::size_t before = testing::resident_bytes();
      std::size_t most = before;
      Wire wire(server.port(), tls);
      ASSERT_TRUE(wire.connected());
      bool sending = wire.send(c.head);
      std::string block;
      while (block.size() < 64 * 1024) block += c.piece;
      for (std::size_t sent = 0; sending && sent < c.most; sent += block.size()) {
        sending =
            wire.send(std::string_view(block).substr(0, std::min(block.size(), c.most - sent)));
        most = std::max(most, testing::resident_bytes());
      }
      if (sending) wire.send(c.tail);
      bool closed = false;
      const std::string answer = wire.read_to_end(&closed);
      most = std::max(most, testing::resident_bytes());
      EXPECT_TRUE(closed) << "the connection is still open";
      // The connection lingers after the refusal (a TLS one after its close_notify), so the
      // client still sending reads it rather than meeting a reset.
      if (*c.status) {
        EXPECT_EQ(status_line(answer), c.status);
        EXPECT_TRUE(!tls || wire.notified_close()) << "closed without close_notify";
      }
      EXPECT_LT(most - before, 32 * kMiB);
      EXPECT_TRUE(serves(server.port(), tls));
    }
  }
}

// Sends the head and `sent` bytes of a body declared as `declared`, then nothing.
std::unique_ptr<Wire> held_body(int port, std::size_t declared, std::size_t sent) {
  auto wire = std::make_unique<Wire>(port, false, 1);
  const std::string head = "POST /api/v1/system/login HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                           std::to_string(declared) + "\r\n\r\n";
  if (wire->send(head)) wire->send(std::string(sent, 'x'));
  return wire;
}

double gauge(const std::string& metrics, const std::string& name) {
  const std::size_t at = metrics.find("\n" + name + " ");
  return at == std::string::npos ? -1 : std::stod(metrics.substr(at + name.size() + 2));
}

TEST(RequestBounds, BodiesHeldHalfSentStayWithinTheBudget) {
  constexpr std::size_t kBudget = 64 * kMiB;
  const std::string token = "metrics-token-of-the-test";
  TestServer server([&](Settings& s) {
    s.body_buffer_bytes = static_cast<std::int64_t>(kBudget);
    s.connections_per_address = 1000;
    s.metrics_token = token;
  });
  const std::size_t before = testing::resident_bytes();
  // 500 connections each holding a partial 8 MiB body: past the budget, bodies are refused.
  std::vector<std::unique_ptr<Wire>> held;
  for (int i = 0; i < 500; ++i) held.push_back(held_body(server.port(), 8 * kMiB, kMiB));
  // Besides the held bodies, each connection keeps its own state and read buffer (tens of KiB),
  // and the threads their allocators' arenas.
  const std::size_t resident = testing::resident_bytes();
  EXPECT_LT(resident - before, kBudget + held.size() * 64 * 1024 + 16 * kMiB);

  Wire scrape(server.port(), false);
  scrape.send("GET /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAuthorization: Bearer " +
              token + "\r\n\r\n");
  const std::string metrics = scrape.read_to_end();
  EXPECT_GT(gauge(metrics, "lanxi_request_body_bytes_held"), 0);
  EXPECT_LE(gauge(metrics, "lanxi_request_body_bytes_held"), kBudget);
  EXPECT_EQ(gauge(metrics, "lanxi_request_body_bytes_max"), kBudget);

  // Bodies past the budget found no room and were refused; which ones depends on the order the
  // server read them in, so look back from the last one for a refusal. A new client's small body
  // still has room (how fast it is served is the flood benchmark's figure, not a timed check's).
  bool refused = false;
  for (auto wire = held.rbegin(); wire != held.rend() && !refused; ++wire) {
    refused = status_line((*wire)->read_to_end()) == "HTTP/1.1 503 Service Unavailable";
  }
  EXPECT_TRUE(refused);
  Wire fresh(server.port(), false);
  fresh.send(
      "POST /api/v1/system/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
      "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
  EXPECT_EQ(status_line(fresh.read_to_end()), "HTTP/1.1 200 OK");
}

TEST(RequestBounds, FramingsThatCouldHideARequestAreRefused) {
  std::atomic<int> reached{0};
  TestServer server({}, [&](http::Registry& r) {
    r.module("测试").get("test/hidden", http::Access::open(), [&](http::Context&) {
      ++reached;
      return http::ok();
    });
  });
  const std::string hidden =
      "GET /api/v1/test/hidden HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  const std::string length = "Content-Length: " + std::to_string(hidden.size()) + "\r\n";
  const std::string post = "POST /api/v1/system/login HTTP/1.1\r\nHost: x\r\n";
  struct Case {
    const char* name;
    std::string request;
    const char* status;
  };
  for (const Case& c : std::vector<Case>{
           {"identity", post + "Transfer-Encoding: identity\r\n\r\n" + hidden, "400 Bad Request"},
           {"gzip", post + "Transfer-Encoding: gzip\r\n\r\n" + hidden, "400 Bad Request"},
           {"chunked, identity", post + "Transfer-Encoding: chunked, identity\r\n\r\n" + hidden,
            "400 Bad Request"},
           {"xchunked", post + "Transfer-Encoding: xchunked\r\n\r\n" + hidden, "400 Bad Request"},
           {"gzip, chunked", post + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n" + hidden,
            "501 Not Implemented"},
           {"chunked then a length",
            post + "Transfer-Encoding: chunked\r\n" + length + "\r\n" + hidden, "400 Bad Request"},
           {"a length then chunked", post + length + "Transfer-Encoding: chunked\r\n\r\n" + hidden,
            "400 Bad Request"},
           {"two lengths", post + "Content-Length: 0\r\n" + length + "\r\n" + hidden,
            "400 Bad Request"},
           {"two equal lengths", post + length + length + "\r\n" + hidden, "400 Bad Request"},
           {"a list of lengths",
            post + "Content-Length: 0, " + std::to_string(hidden.size()) + "\r\n\r\n" + hidden,
            "400 Bad Request"},
           {"obs-fold", post + "X-Note: a\r\n " + length + "\r\n" + hidden, "400 Bad Request"},
           {"bare LF", post + "X-Note: a\n" + length + "\r\n" + hidden, "400 Bad Request"},
       }) {
    SCOPED_TRACE(c.name);
    Wire wire(server.port(), false);
    wire.send(c.request);
    bool closed = false;
    const std::string answer = wire.read_to_end(&closed);
    EXPECT_EQ(status_line(answer), std::string("HTTP/1.1 ") + c.status);
    EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << answer;
    EXPECT_TRUE(closed);
  }
  EXPECT_EQ(reached.load(), 0);
  // The same request sent on its own reaches its handler.
  Wire wire(server.port(), false);
  wire.send(post + "Content-Length: 0\r\n\r\n" + hidden);
  wire.read_to_end();
  EXPECT_EQ(reached.load(), 1);
}

TEST(RequestBounds, ALengthOverTheLimitIsRefusedBeforeTheBodyIsAskedFor) {
  TestServer server([](Settings& s) { s.body_max_bytes = 1024; });
  Wire wire(server.port(), false, 2);
  wire.send(
      "POST /api/v1/system/login HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
      "Content-Length: 1025\r\n\r\n");
  EXPECT_EQ(status_line(wire.read_to_end()), "HTTP/1.1 413 Payload Too Large");
  // Within the limit, the client is asked for its body.
  Wire within(server.port(), false, 2);
  within.send(
      "POST /api/v1/system/login HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
      "Content-Length: 2\r\n\r\n");
  EXPECT_EQ(status_line(within.read_to_end()), "HTTP/1.1 100 Continue");
}

}  // namespace
}  // namespace lanxi
