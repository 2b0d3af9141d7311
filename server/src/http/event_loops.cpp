#include "http/event_loops.hpp"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

namespace lanxi::http {

EventLoops::EventLoops(int loops, int spares) : spares_(std::max(1, spares)) {
  for (int i = 0; i < std::max(1, loops); ++i) loops_.push_back(std::make_unique<Loop>());
}

void EventLoops::end() {
  for (const auto& loop : loops_) loop->guard.reset();
}

void EventLoops::spare() {
  for (;;) {
    Loop* loop = nullptr;
    {
      std::unique_lock lock(park_mutex_);
      ++parked_;
      park_signal_.wait(lock, [this] { return !sent_.empty() || done_; });
      --parked_;
      if (sent_.empty()) return;  // the loops have ended
      loop = sent_.front();
      sent_.pop_front();
    }
    loop->running.fetch_add(1);
    // Back to the park once another of the loop's threads is free, or the loop has ended.
    while (loop->running.load() - loop->gauge.held.load() <= 1) {
      try {
        if (loop->ioc.run_one_for(std::chrono::milliseconds(5)) == 0 && loop->ioc.stopped()) break;
      } catch (const std::exception& e) {
        std::cerr << "lanxi-order-server: a connection ended by an exception: " << e.what()
                  << std::endl;
      }
    }
    loop->running.fetch_sub(1);
  }
}

// Looks at the loops every few milliseconds: a loop whose every thread has been held by
// requests since the last look gets a spare thread. Fast requests never wake a thread for this.
void EventLoops::watch() {
  while (!done_.load()) {
    bool busy = false;
    for (const auto& loop : loops_) busy = busy || loop->gauge.held.load() > 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(busy ? 2 : 20));
    for (const auto& loop : loops_) {
      const std::uint64_t answered = loop->gauge.answered.load();
      if (loop->running.load() - loop->gauge.held.load() < 1 && answered == loop->seen) {
        std::lock_guard lock(park_mutex_);
        if (sent_.size() < static_cast<std::size_t>(parked_)) {
          sent_.push_back(loop.get());
          park_signal_.notify_one();
        }
      }
      loop->seen = answered;
    }
  }
}

void run_handlers(boost::asio::io_context& ioc) {
  for (;;) {
    try {
      ioc.run();
      return;
    } catch (const std::exception& e) {
      // The handler that threw is gone, and with it the session it served (its last owner):
      // that connection closes, and the loop goes on with the others.
      std::cerr << "lanxi-order-server: a connection ended by an exception: " << e.what()
                << std::endl;
    }
  }
}

void EventLoops::run() {
  const auto run_loop = [](Loop& loop) {
    loop.running.fetch_add(1);
    run_handlers(loop.ioc);
    loop.running.fetch_sub(1);
  };
  std::vector<std::thread> spares;
  for (int i = 0; i < spares_; ++i) spares.emplace_back([this] { spare(); });
  std::thread watcher([this] { watch(); });
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < loops_.size(); ++i) {
    threads.emplace_back([&run_loop, &loop = *loops_[i]] { run_loop(loop); });
  }
  run_loop(*loops_.front());
  for (auto& thread : threads) thread.join();
  {
    std::lock_guard lock(park_mutex_);
    done_ = true;
    park_signal_.notify_all();
  }
  for (auto& thread : spares) thread.join();
  watcher.join();
}

}  // namespace lanxi::http
