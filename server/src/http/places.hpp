// The places for requests at work: a request read whole takes one if fewer than `workers` are
// taken (each holds a database connection while it works), else it waits in line, first come
// first served, for the next place that frees up.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "http/session.hpp"

namespace lanxi::http {

class Places {
 public:
  explicit Places(int workers) : workers_(std::max(1, workers)) {}

  // Takes a place for `session`: true, or false once it waits in line for one.
  bool take(const std::shared_ptr<SessionBase>& session);
  void leave();
  // Requests at work now.
  int at_work() const { return at_work_.load(); }
  // Drops the requests still in line (they never began): at the end of a stop.
  void clear();

 private:
  bool enter();
  void hand_on();

  const int workers_;
  std::atomic<int> at_work_{0};         // places taken
  std::atomic<std::size_t> queued_{0};  // requests in line
  std::mutex mutex_;
  std::deque<std::shared_ptr<SessionBase>> waiting_;
};

}  // namespace lanxi::http
