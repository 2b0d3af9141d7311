// A fixed-size pool of connections shared by the request threads.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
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
  const std::string& url() const { return url_; }

 private:
  void release(std::unique_ptr<Connection> connection);

  std::string url_;
  std::size_t size_;
  Engine engine_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t open_ = 0;
};

}  // namespace lanxi::db
