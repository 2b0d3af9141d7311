// The server's connections: accepted here and each served by a session of its own (session.hpp)
// on one of a few event loops (event_loops.hpp), after admission's caps (admission.hpp); a
// request read whole is answered at once on its loop when it asks nothing of the database, else
// off the loops: in one of `workers` places (places.hpp), or on a thread apart for the readiness
// probe. An open connection costs no thread: idle, slow or stalled
// clients keep nobody else waiting, and every phase of a connection has a deadline.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "http/limits.hpp"
#include "http/request.hpp"
#include "http/response.hpp"
#include "http/tls_context.hpp"

namespace lanxi::http {

class Listener {
 public:
  // How many bytes of a request's body to keep, decided from its head (method, path, headers):
  // the operation's limit, or 0 to read the body past and keep nothing.
  using BodyLimit = std::function<std::size_t(const Request&)>;
  // Where a request read whole is answered: at once on its event loop (those that never wait
  // for anything, such as the operator's probes), apart (on a thread of their own, one at a
  // time, without waiting for a place), or in a place among the requests at work.
  using LaneOf = std::function<Lane(const Request&)>;
  // Answers a request read whole: on its event loop's thread, on the thread apart or on a place's
  // thread, as LaneOf says; several at once. `too_large` says the body went past its limit (the
  // body is then empty).
  using Handler = std::function<void(Request&, bool too_large, Response&)>;

  // Throws when the TLS certificate or key cannot be loaded.
  Listener(const ListenerLimits& limits, const TlsFiles* tls, BodyLimit body_limit, LaneOf lane_of,
           Handler handler);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Binds and listens (port 0 picks a free port); the port, or -1.
  int bind(const std::string& host, int port);
  // Serves until stop() has drained the connections; false when it could not run.
  bool run();
  // Stops accepting, closes idle connections, lets the requests in progress finish (within the
  // drain time) and then makes run() return. Safe from any thread, and more than once.
  void stop();
  // What to do, every 100 ms, with requests still at work once a stop's drain time is over (ask
  // the database to cancel their statements). Set before run().
  void on_overdue(std::function<void()> cancel);
  // Open connections, for the operator's figures and the tests.
  std::size_t open_connections() const;
  // Request body bytes held at once (read, or waiting for or at their answer).
  std::size_t body_bytes_held() const;
  // Connections refused by the per-address cap and by the cap on all, ever.
  std::uint64_t refused_per_address() const;
  std::uint64_t refused_total() const;
  // Runs `ping` every `period` while the server works: only when every event loop has turned
  // since the last period and the requests being answered have made progress (one was answered,
  // or none is at work), so stuck requests stop the pings. Until the returned function is called
  // (from any thread, before the listener is destroyed); run() does not return while it ticks.
  std::function<void()> watchdog(std::chrono::milliseconds period, std::function<void()> ping);

  struct State;  // the event loops, the acceptor and the server's side of the sessions

 private:
  std::unique_ptr<State> state_;
};

}  // namespace lanxi::http
