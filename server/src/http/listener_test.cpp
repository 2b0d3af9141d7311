// Requests that may touch the database run on the places' threads, never on an event loop's:
// requests held at work leave their loop's other connections read, timed and answered, and no
// more requests are at work at once than there are places.
#include "http/listener.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testing/test_server.hpp"

namespace lanxi::http {
namespace {

// A listener whose "/slow" requests wait until the test opens the gate and whose other requests
// answer at once; it counts how many requests were at work at the same time.
class GatedListener {
 public:
  GatedListener(int io_threads, int workers,
                std::chrono::milliseconds head = std::chrono::seconds(10)) {
    ListenerLimits limits;
    limits.io_threads = io_threads;
    limits.workers = workers;
    limits.head = head;
    listener_ = std::make_unique<Listener>(
        limits, nullptr,
        [](const Request& request) {
          if (request.path == "/boom") throw std::runtime_error("a callback that throws");
          return std::size_t{0};
        },
        [](const Request& request) {
          if (request.path == "/probe") return Lane::loop;
          return request.path == "/apart" ? Lane::apart : Lane::place;
        },
        [this](Request& request, bool, Response& response) {
          {
            std::lock_guard lock(threads_mutex_);
            (request.path == "/probe" ? loop_threads_ : place_threads_)
                .insert(std::this_thread::get_id());
          }
          if (request.path == "/probe" || request.path == "/apart") {
            return void(response.body = request.path);
          }
          const int now = ++at_work_;
          int seen = most_at_work_.load();
          while (now > seen && !most_at_work_.compare_exchange_weak(seen, now)) {
          }
          if (request.path == "/slow") {
            std::unique_lock lock(mutex_);
            ++waiting_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
          }
          --at_work_;
          response.body = request.path;
        });
    port_ = listener_->bind("127.0.0.1", 0);
    thread_ = std::thread([this] { listener_->run(); });
  }

  ~GatedListener() {
    open();
    listener_->stop();
    thread_.join();
  }

  int port() const { return port_; }
  int most_at_work() const { return most_at_work_.load(); }
  // Whether a request that takes a place ever ran on a thread that answered one at once (an
  // event loop's).
  bool places_ran_on_a_loop() {
    std::lock_guard lock(threads_mutex_);
    return std::any_of(place_threads_.begin(), place_threads_.end(),
                       [&](std::thread::id id) { return loop_threads_.contains(id); });
  }
  // Whether the gate is still shut.
  bool shut() {
    std::lock_guard lock(mutex_);
    return !open_;
  }
  std::function<void()> watchdog(std::chrono::milliseconds period, std::function<void()> ping) {
    return listener_->watchdog(period, std::move(ping));
  }

  // Waits (up to 10 s) until `count` slow requests wait at the gate.
  bool slow_waiting(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return waiting_ >= count; });
  }

  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::unique_ptr<Listener> listener_;
  int port_ = -1;
  std::thread thread_;
  std::atomic<int> at_work_{0};
  std::atomic<int> most_at_work_{0};
  std::mutex threads_mutex_;
  std::set<std::thread::id> loop_threads_;   // threads that answered requests at once
  std::set<std::thread::id> place_threads_;  // threads that answered requests in a place
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool open_ = false;
};

int send_get(int port, const std::string& path) {
  const int fd = testing::raw_connection(port);
  const std::string text = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  return fd;
}

// The body of the answer, or "" when none comes within the connection's read time-out (10 s).
std::string answer_body(int fd) {
  const std::string answer = testing::read_answer(fd);
  const std::size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

TEST(Listener, RequestsAtWorkNeverHoldTheLoop) {
  // One loop thread, three places, a head deadline of 300 ms. Two requests held at work: the
  // loop still keeps another connection's deadline (408 to a head never finished), reads and
  // answers a probe, and hands a third request to the free place, all while the two are held.
  GatedListener server(1, 3, std::chrono::milliseconds(300));
  const int slow_a = send_get(server.port(), "/slow");
  const int slow_b = send_get(server.port(), "/slow");
  ASSERT_TRUE(server.slow_waiting(2));
  const int partial = testing::raw_connection(server.port());
  const std::string head = "GET /fast HTTP/1.1\r\nHo";
  ::send(partial, head.data(), head.size(), MSG_NOSIGNAL);
  EXPECT_TRUE(testing::read_answer(partial).starts_with("HTTP/1.1 408 ")) << "deadline kept";
  const int probe = send_get(server.port(), "/probe");
  EXPECT_EQ(answer_body(probe), "/probe");
  const int fast = send_get(server.port(), "/fast");
  EXPECT_EQ(answer_body(fast), "/fast");
  EXPECT_TRUE(server.shut()) << "all of it while the two were held";
  server.open();
  EXPECT_EQ(answer_body(slow_a), "/slow");
  EXPECT_EQ(answer_body(slow_b), "/slow");
  // Requests one after another on a quiet loop, too, are each answered off the loop.
  for (int i = 0; i < 5; ++i) {
    for (const char* path : {"/probe", "/fast"}) {
      const int fd = send_get(server.port(), path);
      EXPECT_EQ(answer_body(fd), path);
      ::close(fd);
    }
  }
  EXPECT_FALSE(server.places_ran_on_a_loop());
  for (const int fd : {slow_a, slow_b, partial, probe, fast}) ::close(fd);
}

TEST(Listener, RequestsBeyondThePlacesWaitAndAreAllAnswered) {
  for (const int io_threads : {1, 2}) {
    SCOPED_TRACE(io_threads);
    GatedListener server(io_threads, 2);
    std::vector<int> fds;
    for (int i = 0; i < 5; ++i) fds.push_back(send_get(server.port(), "/slow"));
    ASSERT_TRUE(server.slow_waiting(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // time to take a third place
    server.open();
    for (const int fd : fds) {
      EXPECT_EQ(answer_body(fd), "/slow");
      ::close(fd);
    }
    EXPECT_EQ(server.most_at_work(), 2);
  }
}

TEST(Listener, RequestsAnsweredAtOnceOrApartNeedNoPlace) {
  // Both places held: a request that waits for a place waits for one to free up, while one
  // answered at once on the loop and one answered apart (the readiness probe's lane) come
  // through meanwhile.
  GatedListener server(1, 2);
  const int slow_a = send_get(server.port(), "/slow");
  const int slow_b = send_get(server.port(), "/slow");
  ASSERT_TRUE(server.slow_waiting(2));
  const int waits = send_get(server.port(), "/fast");
  const int probe = send_get(server.port(), "/probe");
  EXPECT_EQ(answer_body(probe), "/probe");
  const int apart = send_get(server.port(), "/apart");
  EXPECT_EQ(answer_body(apart), "/apart");
  EXPECT_TRUE(server.shut()) << "both while every place was held";
  server.open();
  EXPECT_EQ(answer_body(slow_a), "/slow");
  EXPECT_EQ(answer_body(slow_b), "/slow");
  EXPECT_EQ(answer_body(waits), "/fast");
  EXPECT_FALSE(server.places_ran_on_a_loop());
  for (const int fd : {slow_a, slow_b, waits, probe, apart}) ::close(fd);
}

TEST(Listener, AnExceptionOutOfAConnectionsHandlerEndsThatConnectionOnly) {
  GatedListener server(1, 2);
  const int boom = send_get(server.port(), "/boom");
  EXPECT_EQ(testing::read_answer(boom), "");  // closed without an answer
  const int fast = send_get(server.port(), "/fast");
  EXPECT_EQ(answer_body(fast), "/fast");
  for (const int fd : {boom, fast}) ::close(fd);
}

TEST(Listener, StuckRequestsStopTheWatchdogsPings) {
  GatedListener server(1, 2);
  std::atomic<int> pings{0};
  const auto end = server.watchdog(std::chrono::milliseconds(20), [&] { ++pings; });
  const auto pings_within = [&](std::chrono::milliseconds window) {
    const int before = pings.load();
    std::this_thread::sleep_for(window);
    return pings.load() - before;
  };
  EXPECT_GT(pings_within(std::chrono::milliseconds(300)), 3) << "idle, it pings";
  // Both places held by requests that make no progress: the loop still turns, yet the pings
  // stop.
  const int slow_a = send_get(server.port(), "/slow");
  const int slow_b = send_get(server.port(), "/slow");
  ASSERT_TRUE(server.slow_waiting(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(pings_within(std::chrono::milliseconds(300)), 0) << "stuck, it does not";
  server.open();
  EXPECT_EQ(answer_body(slow_a), "/slow");
  EXPECT_EQ(answer_body(slow_b), "/slow");
  EXPECT_GT(pings_within(std::chrono::milliseconds(300)), 3) << "answered, it pings again";
  end();
  for (const int fd : {slow_a, slow_b}) ::close(fd);
}

}  // namespace
}  // namespace lanxi::http
