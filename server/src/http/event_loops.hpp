// The event loops: a few io_contexts, each run by a thread of its own, that every session
// belongs to one of. A request is answered on the thread that read it, so no thread is woken to
// take it over; when requests have held every thread of a loop since the watcher's last look, a
// spare thread is sent to run the loop beside them, so slow requests hold up reading, writing and
// deadlines of the loop's other sessions for a few milliseconds at most.
#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "http/session.hpp"

namespace lanxi::http {

// Runs `ioc`'s handlers until it runs out of work. An exception out of a handler ends only the
// connection it served; the others go on.
void run_handlers(boost::asio::io_context& ioc);

class EventLoops {
 public:
  struct Loop {
    boost::asio::io_context ioc;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard{
        ioc.get_executor()};
    LoopGauge gauge;
    std::atomic<int> running{0};     // threads running it
    std::atomic<bool> turned{true};  // it ran a handler the watchdog posted it
    std::uint64_t seen = 0;          // the watcher's last look at the gauge's `answered`
  };

  // `loops` event loops, and `spares` spare threads standing by.
  EventLoops(int loops, int spares);

  Loop& front() { return *loops_.front(); }
  const std::vector<std::unique_ptr<Loop>>& all() const { return loops_; }
  // The loop of the next accepted connection, in turn.
  Loop& next() { return *loops_[turn_.fetch_add(1) % loops_.size()]; }
  // Runs every loop (the first on the calling thread) until each has run out of work after end().
  void run();
  // Lets the loops run out of work: they end once no session or timer is left.
  void end();

 private:
  // A spare thread: parked until the watcher sends it to a loop whose threads are all held, it
  // runs that loop until the loop has a free thread besides it again.
  void spare();
  void watch();

  const int spares_;
  std::vector<std::unique_ptr<Loop>> loops_;
  std::atomic<std::size_t> turn_{0};
  std::mutex park_mutex_;
  std::condition_variable park_signal_;
  std::deque<Loop*> sent_;  // under park_mutex_: loops that spare threads are sent to
  int parked_ = 0;          // under park_mutex_
  std::atomic<bool> done_{false};
};

}  // namespace lanxi::http
