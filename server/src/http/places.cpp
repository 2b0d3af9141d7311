#include "http/places.hpp"

#include <algorithm>

namespace lanxi::http {

Places::Places(int workers) {
  const int count = std::max(1, workers);
  for (int i = 0; i < count; ++i) workers_.push_back(std::make_unique<Worker>());
  for (const auto& worker : workers_) {
    threads_.emplace_back([this, &me = *worker] { work(me); });
  }
}

Places::~Places() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    for (Worker* worker : idle_) {
      worker->woken = true;
      worker->wake.notify_one();
    }
    idle_.clear();
  }
  for (auto& thread : threads_) thread.join();
}

void Places::take(const std::shared_ptr<SessionBase>& session) {
  std::unique_lock lock(mutex_);
  waiting_.push_back(session);
  // Threads awake and answering nothing take what waits as they look; only when they are too
  // few for it is one woken (none when every place is taken: it waits for the next to free up).
  const std::size_t looking = threads_.size() - busy_ - idle_.size();
  if (looking >= waiting_.size() || idle_.empty()) return;
  Worker* worker = idle_.back();
  idle_.pop_back();
  worker->woken = true;
  lock.unlock();
  worker->wake.notify_one();
}

void Places::work(Worker& me) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!waiting_.empty()) {
      std::shared_ptr<SessionBase> next = std::move(waiting_.front());
      waiting_.pop_front();
      ++busy_;
      lock.unlock();
      gauge_.held.fetch_add(1);
      next->answer_in_place();
      gauge_.answered.fetch_add(1);
      gauge_.held.fetch_sub(1);
      next.reset();  // the session may end here: not under the lock
      lock.lock();
      --busy_;
      continue;
    }
    if (ending_) return;
    me.woken = false;
    idle_.push_back(&me);
    me.wake.wait(lock, [&] { return me.woken; });
  }
}

void Places::clear() {
  std::deque<std::shared_ptr<SessionBase>> dropped;
  std::lock_guard lock(mutex_);
  dropped.swap(waiting_);
}

}  // namespace lanxi::http
