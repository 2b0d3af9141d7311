/*
 * Lends up to `size_` connections to threads through leases, whose destructor gives them back.
 * `open_` counts places, including connections still being opened, and `mutex_` guards the shared
 * state. A returned connection, or the place of a dropped one, goes to the longest waiter first.
 */
#include "db/pool.hpp"

namespace lanxi::db {

Pool::Pool(std::string url, std::size_t size)
    : url_(std::move(url)),
      size_(size == 0 ? 1 : size),
      engine_(url_.starts_with("sqlite:") ? Engine::sqlite : Engine::postgresql) {}

Pool::Lease Pool::acquire() {
  std::unique_lock lock(mutex_);
  if (waiters_.empty()) {
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      leased_.insert(connection.get());
      return Lease(*this, std::move(connection));
    }
    if (open_ < size_) {
      ++open_;
      // The place is already counted, so other threads can use the pool during the open without
      // exceeding its size.
      lock.unlock();
      return openCounted();
    }
  }
  Waiter waiter;
  waiters_.push_back(&waiter);
  waiter.woken.wait(lock, [&] { return waiter.handed || waiter.mayOpen; });
  if (waiter.handed) {
    leased_.insert(waiter.handed.get());
    return Lease(*this, std::move(waiter.handed));
  }
  lock.unlock();
  return openCounted();
}

Pool::Lease Pool::openCounted() {
  try {
    auto connection = open(url_);
    std::lock_guard lock(mutex_);
    leased_.insert(connection.get());
    return Lease(*this, std::move(connection));
  } catch (...) {
    std::lock_guard relock(mutex_);
    placeFreed();
    throw;
  }
}

Pool::Waiter* Pool::longestWaiter() {
  if (waiters_.empty()) return nullptr;
  Waiter* next = waiters_.front();
  waiters_.pop_front();
  return next;
}

void Pool::placeFreed() {
  Waiter* next = longestWaiter();
  if (!next) {
    --open_;
    return;
  }
  // `open_` stays unchanged because the place passes on: with size 1 it remains 1.
  next->mayOpen = true;
  next->woken.notify_one();
}

void Pool::release(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(mutex_);
  leased_.erase(connection.get());
  if (!connection || !connection->healthy()) {
    placeFreed();
    return;
  }
  Waiter* next = longestWaiter();
  if (!next) {
    idle_.push_back(std::move(connection));
    return;
  }
  next->handed = std::move(connection);
  // Notified under the lock: the `Waiter` is on the waiting thread's stack and ends when `acquire`
  // returns.
  next->woken.notify_one();
}

Pool::Usage Pool::usage() {
  std::lock_guard lock(mutex_);
  return {open_ - idle_.size(), waiters_.size(), size_};
}

void Pool::cancel_all() {
  std::lock_guard lock(mutex_);
  // Holding the lock keeps `release` from destroying a connection during its cancel.
  for (Connection* connection : leased_) connection->cancel();
}

Pool::Lease::~Lease() {
  // A moved-from lease keeps `pool_` but has a null `connection_`, so it returns nothing.
  if (pool_ && connection_) pool_->release(std::move(connection_));
}

}  // namespace lanxi::db
