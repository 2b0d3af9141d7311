#include "http/places.hpp"

#include "http/event_loops.hpp"

namespace lanxi::http {

Places::Places(int workers) : workers_(std::max(1, workers)) {
  for (int i = 0; i < workers_; ++i) threads_.emplace_back([this] { run_handlers(pool_); });
}

Places::~Places() {
  guard_.reset();
  pool_.stop();
  for (auto& thread : threads_) thread.join();
}

bool Places::enter() {
  int now = at_work_.load();
  while (now < workers_) {
    if (at_work_.compare_exchange_weak(now, now + 1)) return true;
  }
  return false;
}

void Places::take(const std::shared_ptr<SessionBase>& session) {
  if (enter()) return session->work_in_place(gauge_, pool_);
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(session);
    queued_.fetch_add(1);
  }
  hand_on();  // a place may have freed up since enter() found none
}

void Places::leave() {
  at_work_.fetch_sub(1);
  hand_on();
}

// Gives free places to waiting requests. A request that queues and a place that frees up each
// look at the other's count after changing their own, so no waiting request is left behind.
void Places::hand_on() {
  while (queued_.load() > 0 && enter()) {
    std::shared_ptr<SessionBase> next;
    {
      std::lock_guard lock(mutex_);
      if (!waiting_.empty()) {
        next = std::move(waiting_.front());
        waiting_.pop_front();
        queued_.fetch_sub(1);
      }
    }
    if (!next) {
      at_work_.fetch_sub(1);
      continue;
    }
    next->work_in_place(gauge_, pool_);
  }
}

void Places::clear() {
  std::lock_guard lock(mutex_);
  waiting_.clear();
}

}  // namespace lanxi::http
