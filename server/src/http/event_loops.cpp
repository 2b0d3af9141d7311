#include "http/event_loops.hpp"

#include <algorithm>
#include <iostream>
#include <thread>

namespace lanxi::http {

EventLoops::EventLoops(int loops) {
  for (int i = 0; i < std::max(1, loops); ++i) loops_.push_back(std::make_unique<Loop>());
}

void EventLoops::end() {
  for (const auto& loop : loops_) loop->guard.reset();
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
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < loops_.size(); ++i) {
    threads.emplace_back([&loop = *loops_[i]] { run_handlers(loop.ioc); });
  }
  run_handlers(loops_.front()->ioc);
  for (auto& thread : threads) thread.join();
}

}  // namespace lanxi::http
