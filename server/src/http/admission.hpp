// Which connections are let in: at most `total` open in all and `per_address` from one client
// (an IPv6 client counts by its /64, the block one site is given, so it cannot evade the cap by
// changing its address within it), none while the server stops. It also knows the open
// sessions, to shut them at a stop. A refusal is counted and written to the log at most once a
// second.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "http/session.hpp"

namespace lanxi::http {

class Admission {
 public:
  Admission(std::size_t per_address, std::size_t total)
      : per_address_(per_address), total_(total) {}

  void set_total(std::size_t total);
  // The key a client address counts under: an IPv4 address as it is, an IPv6 one by its /64.
  static std::string block_of(const std::string& address);

  // Lets a connection from `address` in, or refuses it (false; it is to be closed at once).
  // Without `per_address` only the cap on all applies (a trusted proxy's connection, which
  // counts under its client's address once it names it: admit_client()).
  bool admit(const std::string& address, bool per_address = true);
  bool admit_client(const std::string& address);
  // A session made for an admitted connection; ended() gives its place back.
  void opened(const std::shared_ptr<SessionBase>& session);
  // The connection no longer counts under `counted` (it is closing).
  void uncount(const std::string& counted);
  // The session is gone; `counted` is the address it counted under (empty: none). True when it
  // was the last one of a stop.
  bool ended(SessionBase* session, const std::string& counted);
  // Refuses every connection from here on; the sessions still open.
  std::vector<std::shared_ptr<SessionBase>> stop();
  std::vector<std::shared_ptr<SessionBase>> sessions();
  std::size_t open() const;
  // Connections refused by the per-address cap and by the cap on all, ever.
  std::uint64_t refused_per_address() const { return refused_per_address_.load(); }
  std::uint64_t refused_total() const { return refused_total_.load(); }
  // From here on, ended() is a no-op (the listener is being destroyed).
  void forget();

 private:
  bool count(const std::string& block, const std::string& address);
  void refused(std::atomic<std::uint64_t>& counter, const char* cap, const std::string& address);

  const std::size_t per_address_;
  std::size_t total_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::size_t> per_block_;
  std::unordered_map<SessionBase*, std::weak_ptr<SessionBase>> live_;
  std::size_t admitted_ = 0;  // admitted and not ended: sessions being made count too
  bool stopping_ = false;
  bool forgotten_ = false;
  std::atomic<std::uint64_t> refused_per_address_{0};
  std::atomic<std::uint64_t> refused_total_{0};
  std::chrono::steady_clock::time_point last_log_{};  // under mutex_
};

}  // namespace lanxi::http
