// The places for requests at work: a request read whole takes one if fewer than `workers` are
// taken (each holds a database connection while it works) and is answered at once on its loop's
// thread, else it waits in line, first come first served, for the next place that frees up. A
// request given a place from the line is answered on one of the places' own threads, so requests
// that wait never pile onto the event loops' threads.
#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "http/session.hpp"

namespace lanxi::http {

class Places {
 public:
  explicit Places(int workers);
  ~Places();
  Places(const Places&) = delete;
  Places& operator=(const Places&) = delete;

  // Takes a place for `session`: true, or false once it waits in line for one.
  bool take(const std::shared_ptr<SessionBase>& session);
  void leave();
  // Requests at work now.
  int at_work() const { return at_work_.load(); }
  // Drops the requests still in line (they never began): at the end of a stop.
  void clear();
  // The places' own threads, as the watchdog sees them.
  const LoopGauge& gauge() const { return gauge_; }

 private:
  bool enter();
  void hand_on();

  const int workers_;
  std::atomic<int> at_work_{0};         // places taken
  std::atomic<std::size_t> queued_{0};  // requests in line
  std::mutex mutex_;
  std::deque<std::shared_ptr<SessionBase>> waiting_;
  LoopGauge gauge_;
  boost::asio::io_context pool_;  // runs requests given a place from the line
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_{
      pool_.get_executor()};
  std::vector<std::thread> threads_;
};

}  // namespace lanxi::http
