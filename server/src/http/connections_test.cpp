// Open connections cost no thread: while hundreds of idle, slow-head and slow-body clients are
// held open, a new client is served at once; every slow client is ended by its deadline; the
// caps on connections per address and in all hold.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "testing/test_server.hpp"

namespace lanxi {
namespace {

using Clock = std::chrono::steady_clock;
using testing::Client;
using testing::raw_connection;
using testing::read_answer;
using testing::TestServer;

const std::string kCaptcha = "GET /api/v1/pub/captcha/get HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

void send_text(int fd, const std::string& text) {
  ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

// Everything the server sends until it closes the connection, and whether it did close it
// (rather than the read timing out).
std::pair<std::string, bool> read_to_close(int fd) {
  std::string got;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) return {got, true};
    if (n < 0) return {got, errno == ECONNRESET};
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

struct Sockets {
  std::vector<int> fds;
  ~Sockets() {
    for (int fd : fds) ::close(fd);
  }
};

TEST(Connections, IdleAndSlowClientsKeepNobodyWaiting) {
  constexpr int kHeadSeconds = 3;
  constexpr int kGraceSeconds = 2;
  TestServer server([](Settings& s) {
    s.head_timeout_seconds = kHeadSeconds;
    s.body_grace_seconds = kGraceSeconds;
    s.connections_per_address = 1000;  // every test client comes from 127.0.0.1
    s.captchas_per_address_per_minute = 1000;
  });
  const long resident_before = resident_kib();
  // Deadlines plus a margin: a read that waits longer means the server never ended it.
  constexpr int kPatience = kHeadSeconds + 5;

  Sockets idle, slow_heads, slow_bodies;
  for (int i = 0; i < 300; ++i) {
    const int fd = raw_connection(server.port());
    ASSERT_GE(fd, 0);
    idle.fds.push_back(fd);
    send_text(fd, kCaptcha);
    ASSERT_EQ(read_answer(fd).substr(0, 12), "HTTP/1.1 200") << "kept-alive client " << i;
  }
  for (int i = 0; i < 100; ++i) {
    const int fd = raw_connection(server.port(), nullptr, kPatience);
    ASSERT_GE(fd, 0);
    slow_heads.fds.push_back(fd);
    send_text(fd, "GET /api/v1/pub/captcha/get HTTP/1.1\r\n");
  }
  for (int i = 0; i < 50; ++i) {
    const int fd = raw_connection(server.port(), nullptr, kPatience);
    ASSERT_GE(fd, 0);
    slow_bodies.fds.push_back(fd);
    send_text(fd,
              "POST /api/v1/system/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
              "Content-Type: application/json\r\nContent-Length: 1048576\r\n\r\n{");
  }
  // They trickle on: a header line or a body byte every half second.
  std::atomic<bool> trickling = true;
  std::thread trickle([&] {
    while (trickling) {
      for (int fd : slow_heads.fds) send_text(fd, "X-Slow: 1\r\n");
      for (int fd : slow_bodies.fds) send_text(fd, " ");
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });

  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_GE(server.open_connections(), 450U);
  // A new client is served while all of them are held open: well before any slow client's
  // deadline could free anything.
  const auto asked = Clock::now();
  Client fresh(server);
  fresh.sign_in("admin");
  EXPECT_EQ(fresh.get("system/dict/data/getDictData", {{"dictType", "sys_user_sex"}}).code(), 0);
  EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1));

  // Every slow head is answered 408 and closed, every slow body closed, by their deadlines.
  for (int fd : slow_heads.fds) {
    const auto [answer, closed] = read_to_close(fd);
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 408");
    EXPECT_TRUE(closed);
  }
  for (int fd : slow_bodies.fds) EXPECT_TRUE(read_to_close(fd).second);
  trickling = false;
  trickle.join();

  // The idle ones are still open and served.
  for (int fd : idle.fds) {
    send_text(fd, kCaptcha);
    EXPECT_EQ(read_answer(fd).substr(0, 12), "HTTP/1.1 200");
  }
  // Hundreds of open connections cost the server little memory (the test's own sockets and
  // answers included).
  EXPECT_LT(resident_kib() - resident_before, 64 * 1024);
}

// Whether the server takes a request on this connection (a cap closes it unread).
bool served(int fd) {
  send_text(fd, kCaptcha);
  return read_answer(fd).starts_with("HTTP/1.1 200");
}

TEST(Connections, CapsPerAddressAndInAllHold) {
  TestServer server([](Settings& s) {
    s.connections_per_address = 6;
    s.connections_max = 10;
  });
  // The start-up probe's connection goes first.
  for (int i = 0; i < 200 && server.open_connections() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Sockets held;
  const auto open = [&](const char* from) {
    const int fd = raw_connection(server.port(), from, 5);
    held.fds.push_back(fd);
    return fd;
  };
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(served(open("127.0.0.1"))) << i;
  EXPECT_FALSE(served(open("127.0.0.1"))) << "a seventh connection from one address";
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(served(open("127.0.0.2"))) << i;
  EXPECT_FALSE(served(open("127.0.0.3"))) << "an eleventh connection in all";
  // A place that is given back is taken again.
  ::shutdown(held.fds.front(), SHUT_RDWR);
  bool again = false;
  for (int i = 0; i < 100 && !again; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    again = served(open("127.0.0.3"));
  }
  EXPECT_TRUE(again);
}

}  // namespace
}  // namespace lanxi
