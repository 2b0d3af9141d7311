// The event loops: a few io_contexts, each run by one thread of its own, that every session
// belongs to one of. A loop only reads, writes, keeps deadlines and accepts (and answers the
// requests that ask nothing of the database); a request that may touch the database is answered
// on the places' threads (places.hpp), so however long it takes, the loop's other connections
// are read, written and timed meanwhile.
#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <cstddef>
#include <memory>
#include <vector>

namespace lanxi::http {

// Runs `ioc`'s handlers until it runs out of work. An exception out of a handler ends only the
// connection it served; the others go on.
void run_handlers(boost::asio::io_context& ioc);

class EventLoops {
 public:
  struct Loop {
    // One thread runs it: its handlers need no strand.
    boost::asio::io_context ioc{1};
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard{
        ioc.get_executor()};
    std::atomic<bool> turned{true};  // it ran a handler the watchdog posted it
  };

  explicit EventLoops(int loops);

  Loop& front() { return *loops_.front(); }
  const std::vector<std::unique_ptr<Loop>>& all() const { return loops_; }
  // The loop of the next accepted connection, in turn.
  Loop& next() { return *loops_[turn_.fetch_add(1) % loops_.size()]; }
  // Runs every loop (the first on the calling thread) until each has run out of work after end().
  void run();
  // Lets the loops run out of work: they end once no session or timer is left.
  void end();

 private:
  std::vector<std::unique_ptr<Loop>> loops_;
  std::atomic<std::size_t> turn_{0};
};

}  // namespace lanxi::http
