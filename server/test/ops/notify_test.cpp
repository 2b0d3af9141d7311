// The server program under systemd's notification protocol, with the socket the test makes
// standing in for systemd's: READY=1 once it listens, watchdog pings while it serves, STOPPING=1
// when SIGTERM begins its graceful stop.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "testing/server_process.hpp"
#include "testing/test_server.hpp"
#include "util/crypto.hpp"

namespace lanxi::testing {
namespace {

// A datagram socket bound to `path`, as systemd's NOTIFY_SOCKET is.
class NotifySocket {
 public:
  explicit NotifySocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_DGRAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~NotifySocket() { ::close(fd_); }
  NotifySocket(const NotifySocket&) = delete;
  NotifySocket& operator=(const NotifySocket&) = delete;
  bool bound() const { return bound_; }

  // The next message, or "" when none comes within `patience`.
  std::string next(std::chrono::milliseconds patience) const {
    const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(patience).count();
    timeval timeout{static_cast<time_t>(usec / 1'000'000),
                    static_cast<suseconds_t>(usec % 1'000'000)};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char buffer[512];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  }

 private:
  int fd_;
  bool bound_ = false;
};

TEST(SystemdNotify, ReadyOnceListeningPingsWhileServingStoppingOnSigterm) {
  const std::string id = util::random_hex(6);
  const auto dir = std::filesystem::temp_directory_path() / ("lanxi-notify-" + id);
  std::filesystem::create_directories(dir);
  {
    ScratchDatabase database(dir.string(), id);
    const std::string socket_path = (dir / "notify").string();
    NotifySocket systemd(socket_path);
    ASSERT_TRUE(systemd.bound());
    // A watchdog of 0.3 s: a ping every 0.15 s.
    ServerProcess server(database.url(), dir.string(),
                         {{"NOTIFY_SOCKET", socket_path}, {"WATCHDOG_USEC", "300000"}});
    ASSERT_GT(server.port(), 0) << "the server did not start";
    EXPECT_EQ(systemd.next(std::chrono::seconds(10)), "READY=1");
    Client client(server.port());
    EXPECT_EQ(client.http().Get("/healthz")->status, 200);

    // While serving: about seven pings in a second, and nothing else.
    int pings = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until) {
      EXPECT_EQ(client.get("pub/captcha/get").code(), 0);
      const std::string message = systemd.next(std::chrono::milliseconds(100));
      if (message.empty()) continue;
      EXPECT_EQ(message, "WATCHDOG=1");
      ++pings;
    }
    EXPECT_GE(pings, 4);

    server.signal(SIGTERM);
    std::string message;
    for (int i = 0; i < 50 && message != "STOPPING=1"; ++i) {
      message = systemd.next(std::chrono::milliseconds(200));
      if (!message.empty() && message != "STOPPING=1") {
        EXPECT_EQ(message, "WATCHDOG=1");
      }
    }
    EXPECT_EQ(message, "STOPPING=1");
    const auto status = server.wait(std::chrono::seconds(15));
    ASSERT_TRUE(status.has_value()) << "still running after SIGTERM";
    EXPECT_EQ(*status, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace lanxi::testing
