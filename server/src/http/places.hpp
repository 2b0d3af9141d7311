// The places for requests at work: a request that may touch the database takes one if fewer
// than `workers` are taken (each holds a database connection while it works), else it waits in
// line, first come first served, for the next place that frees up. Either way it is answered on
// one of the places' own threads (as many as places), never on an event loop's, and only its
// answer goes back to its loop to be written: a slow request holds its place's thread, not the
// loop's other connections.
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

  // Has `session`'s request answered in a place: at once when one is free, else once one frees
  // up.
  void take(const std::shared_ptr<SessionBase>& session);
  void leave();
  // Requests at work now.
  int at_work() const { return at_work_.load(); }
  // Drops the requests still in line (they never began): at the end of a stop.
  void clear();
  // The requests being answered, as the watchdog and the drain see them.
  const WorkGauge& gauge() const { return gauge_; }

 private:
  bool enter();
  void hand_on();

  const int workers_;
  std::atomic<int> at_work_{0};         // places taken
  std::atomic<std::size_t> queued_{0};  // requests in line
  std::mutex mutex_;
  std::deque<std::shared_ptr<SessionBase>> waiting_;
  WorkGauge gauge_;
  boost::asio::io_context pool_;  // runs the requests given a place
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_{
      pool_.get_executor()};
  std::vector<std::thread> threads_;
};

}  // namespace lanxi::http
