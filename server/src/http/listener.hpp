// The connections of the server: shared among a few event loops, each run by a thread of its
// own; a request read whole (head and body) is answered on the thread that read it, at most
// `workers` at once, and its answer written in one go. An open connection costs no thread:
// idle, slow or stalled clients keep nobody else waiting, every phase of a connection has a
// deadline, and a loop whose threads requests hold is joined by a spare thread, so its reading
// and writing go on.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/request.hpp"

namespace lanxi::http {

// An answer as the worker leaves it; the listener adds the framing (length, connection).
struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool close = false;  // the connection closes once this answer is written

  void set_header(std::string_view name, std::string_view value) {
    headers.emplace_back(std::string(name), std::string(value));
  }
};

struct ListenerLimits {
  std::chrono::milliseconds head{10'000};       // whole request head, from its first byte
  std::chrono::milliseconds body_grace{5'000};  // before the body's least rate applies
  std::size_t body_min_rate = 16 * 1024;        // bytes per second, on average over the body
  std::chrono::milliseconds body_gap{10'000};   // between two reads of a body, after the grace
  std::size_t body_budget = 256 * 1024 * 1024;  // request body bytes held at once, in all
  std::chrono::milliseconds tls_handshake{10'000};
  std::chrono::milliseconds idle{60'000};   // a kept-alive connection between requests
  std::chrono::milliseconds write{60'000};  // an answer the client does not take
  std::chrono::milliseconds drain{10'000};  // requests in progress at a stop
  std::size_t header_bytes = 64 * 1024;     // request line and headers together
  std::size_t per_address = 256;            // open connections from one client address
  std::size_t total = 20'000;               // open connections in all
  int io_threads = 1;                       // event loops, each with a thread of its own
  int workers = 4;  // requests at work at once, and spare threads that stand by
};

struct TlsFiles {
  std::string cert;  // certificate chain, PEM
  std::string key;   // private key, PEM
};

class Listener {
 public:
  // How many bytes of a request's body to keep, decided from its head (method, path, headers):
  // the operation's limit, or 0 to read the body past and keep nothing.
  using BodyLimit = std::function<std::size_t(const Request&)>;
  // Whether a request read whole is answered at once on its event loop, without a place among
  // the requests at work (those that never wait for anything, such as the operator's probes).
  using AtOnce = std::function<bool(const Request&)>;
  // Answers a request read whole; runs on an event-loop thread. `too_large` says the body went past
  // its limit (the body is then empty).
  using Handler = std::function<void(Request&, bool too_large, Response&)>;

  // Throws when the TLS certificate or key cannot be loaded.
  Listener(const ListenerLimits& limits, const TlsFiles* tls, BodyLimit body_limit, AtOnce at_once,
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
  // Open connections, for the operator's figures and the tests.
  std::size_t open_connections() const;
  // Request body bytes held at once (read, or waiting for or at their answer).
  std::size_t body_bytes_held() const;
  // Runs `tick` on the event loop every `period` until the returned function is called (from
  // any thread, before the listener is destroyed); run() does not return while it ticks.
  std::function<void()> every(std::chrono::milliseconds period, std::function<void()> tick);

  struct State;  // the event loop, the workers and the open connections

 private:
  std::unique_ptr<State> state_;
};

}  // namespace lanxi::http
