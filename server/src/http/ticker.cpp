/*
 * Re-arms a one-shot timer after each tick; arming, ticking and stopping all run on the strand, so
 * the shared state needs no lock.
 */
#include "http/ticker.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>

namespace lanxi::http {

namespace {

struct Ticker {
  boost::asio::steady_timer timer;
  std::chrono::milliseconds period;
  std::function<void()> tick;
  bool ended = false;  // on the strand

  static void arm(const std::shared_ptr<Ticker>& ticker) {
    ticker->timer.expires_after(ticker->period);
    // The handler's copy of the shared pointer keeps the timer alive between ticks.
    ticker->timer.async_wait([ticker](const boost::system::error_code& ec) {
      // Cancelling cannot change the result of a wait that has already completed, so the flag
      // stops that case.
      if (ec || ticker->ended) return;
      ticker->tick();
      arm(ticker);
    });
  }
};

}  // namespace

std::function<void()> every(boost::asio::strand<boost::asio::io_context::executor_type> strand,
                            std::chrono::milliseconds period, std::function<void()> tick) {
  auto ticker =
      std::make_shared<Ticker>(Ticker{boost::asio::steady_timer(strand), period, std::move(tick)});
  boost::asio::post(strand, [ticker] { Ticker::arm(ticker); });
  return [strand, ticker] {
    boost::asio::post(strand, [ticker] {
      ticker->ended = true;
      ticker->timer.cancel();
    });
  };
}

}  // namespace lanxi::http
