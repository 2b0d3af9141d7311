// The places for requests at work: a request that may touch the database goes into a line, first
// come first served, and each of `workers` threads (as many as database connections, so each
// request at work holds one) takes the next from it as soon as it is free. A request is answered
// on that thread, never on an event loop's, and only its answer goes back to its loop to be
// written: a slow request holds its place's thread, not the loop's other connections.
//
// A request put in line wakes the thread that went idle last, and only when no thread is awake
// to take it: a thread that finishes a request takes the next one waiting without sleeping, and
// the threads in use stay few and warm instead of each request waking another one.
#pragma once

#include <condition_variable>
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

  // Has `session`'s request answered in a place: at once when a place is free, else once one
  // frees up.
  void take(const std::shared_ptr<SessionBase>& session);
  // Drops the requests still in line (they never began): at the end of a stop.
  void clear();
  // The requests being answered, as the watchdog and the drain see them.
  const WorkGauge& gauge() const { return gauge_; }

 private:
  // A place's thread, and how it is woken when it sleeps.
  struct Worker {
    std::condition_variable wake;
    bool woken = false;  // under mutex_
  };
  void work(Worker& me);

  std::mutex mutex_;
  std::deque<std::shared_ptr<SessionBase>> waiting_;  // under mutex_
  std::vector<Worker*> idle_;                         // under mutex_: the last to sleep last
  std::size_t busy_ = 0;                              // under mutex_: threads answering
  bool ending_ = false;                               // under mutex_
  WorkGauge gauge_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::thread> threads_;
};

}  // namespace lanxi::http
