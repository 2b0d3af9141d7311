// A fixed-size pool of connections shared by the request threads. Threads that wait get the
// connections in the order they asked: a released connection goes straight to the longest
// waiter, so a thread that arrives later cannot take it first.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/db.hpp"

namespace lanxi::db {

class Pool {
 public:
  Pool(std::string url, std::size_t size);

  class Lease {
   public:
    Lease(Pool& pool, std::unique_ptr<Connection> connection)
        : pool_(&pool), connection_(std::move(connection)) {}
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    ~Lease();
    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_.get(); }

   private:
    Pool* pool_;
    std::unique_ptr<Connection> connection_;
  };

  // Waits for a free connection; opens one when the pool has not reached its size yet.
  Lease acquire();
  Engine engine() const { return engine_; }
  // Connections held, threads waiting for one, and the pool's size, for the operator's figures.
  struct Usage {
    std::size_t in_use = 0;
    std::size_t waiting = 0;
    std::size_t size = 0;
  };
  Usage usage();
  // Asks the statements running on every connection held to stop (see Connection::cancel):
  // for requests still at work when a stop's drain time is over.
  void cancel_all();
  const std::string& url() const { return url_; }

 private:
  // A thread waiting for a connection: it is handed one that was released, or the right to
  // open one in place of a connection that was dropped.
  struct Waiter {
    std::condition_variable woken;
    std::unique_ptr<Connection> handed;
    bool mayOpen = false;
  };

  void release(std::unique_ptr<Connection> connection);
  // Opens a connection in a place already counted in `open_`; gives the place back on failure.
  Lease openCounted();
  // Under the lock: a place freed by a dropped or failed connection.
  void placeFreed();
  // Under the lock: the longest waiter, taken out of the line; null when nobody waits.
  Waiter* longestWaiter();

  std::string url_;
  std::size_t size_;
  Engine engine_;
  std::mutex mutex_;
  std::deque<Waiter*> waiters_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::unordered_set<Connection*> leased_;  // held by a lease
  std::size_t open_ = 0;
};

}  // namespace lanxi::db
