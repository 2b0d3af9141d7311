#include "db/pool.hpp"

namespace lanxi::db {

Pool::Pool(std::string url, std::size_t size)
    : url_(std::move(url)),
      size_(size == 0 ? 1 : size),
      engine_(url_.starts_with("sqlite:") ? Engine::sqlite : Engine::postgresql) {}

Pool::Lease Pool::acquire() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [&] { return !idle_.empty() || open_ < size_; });
  if (!idle_.empty()) {
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
  }
  ++open_;
  lock.unlock();
  try {
    return Lease(*this, open(url_));
  } catch (...) {
    std::lock_guard relock(mutex_);
    --open_;
    available_.notify_one();
    throw;
  }
}

void Pool::release(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(mutex_);
  if (connection && connection->healthy()) {
    idle_.push_back(std::move(connection));
  } else {
    --open_;
  }
  available_.notify_one();
}

Pool::Lease::~Lease() {
  if (pool_ && connection_) pool_->release(std::move(connection_));
}

}  // namespace lanxi::db
