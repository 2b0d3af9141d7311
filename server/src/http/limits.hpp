// The bounds every connection works within: the deadline of each phase, the bytes it may make
// the server hold, and how many connections and requests at work there may be.
#pragma once

#include <chrono>
#include <cstddef>

#include "http/client_address.hpp"

namespace lanxi::http {

struct ListenerLimits {
  std::chrono::milliseconds head{10'000};       // whole request head, from its first byte
  std::chrono::milliseconds body_grace{5'000};  // before the body's least rate applies
  std::size_t body_min_rate = 16 * 1024;        // bytes per second, on average over the body
  std::chrono::milliseconds body_gap{10'000};   // between two reads of a body, after the grace
  std::size_t body_budget = 256 * 1024 * 1024;  // request body bytes held at once, in all
  std::chrono::milliseconds tls_handshake{10'000};
  std::chrono::milliseconds idle{60'000};   // a kept-alive connection between requests
  std::chrono::milliseconds write{60'000};  // an answer the client does not take
  std::chrono::milliseconds linger{1'000};  // reading on after a refusal, before the close
  std::chrono::milliseconds drain{10'000};  // requests in progress at a stop
  std::size_t header_bytes = 64 * 1024;     // request line and headers together
  std::size_t per_address = 256;            // open connections from one client address
  std::size_t total = 20'000;               // open connections in all
  int io_threads = 1;                       // event loops, each with a thread of its own
  int workers = 4;                          // requests at work at once, each on a thread of its own
  TrustedProxies trusted;                   // peers that may say whom they forward
};

}  // namespace lanxi::http
