/*
 * Decides whether a connection may open, from counts guarded by one mutex: one number for all
 * connections, one per address block, and a map of weak pointers to sessions. A connection passes
 * admit(), may be registered with opened(), and gives its place back through ended(); one admitted
 * without the per-address cap can be counted later by admit_client(). After stop() nothing more is
 * admitted, and ended() reports when the last admitted connection has gone.
 */
#include "http/admission.hpp"

#include <boost/asio/ip/address.hpp>
#include <iostream>

namespace lanxi::http {

void Admission::set_total(std::size_t total) {
  std::lock_guard lock(mutex_);
  // A lower total closes nothing: admit() refuses until enough connections have ended.
  total_ = total;
}

std::string Admission::block_of(const std::string& address) {
  boost::system::error_code ec;
  const auto parsed = boost::asio::ip::make_address(address, ec);
  if (ec || !parsed.is_v6()) return address;
  const auto v6 = parsed.to_v6();
  if (v6.is_v4_mapped()) return address;
  auto bytes = v6.to_bytes();
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

bool Admission::admit(const std::string& address, bool per_address) {
  const std::string block = block_of(address);
  std::lock_guard lock(mutex_);
  if (stopping_) return false;
  if (admitted_ >= total_) {
    refused(refused_total_, "connections_max", address);
    return false;
  }
  // Last check, because it already takes a place in the block; a refusal after it would leave that
  // place taken.
  if (per_address && !count(block, address)) return false;
  ++admitted_;
  return true;
}

bool Admission::admit_client(const std::string& address) {
  const std::string block = block_of(address);
  std::lock_guard lock(mutex_);
  return count(block, address);
}

// Under mutex_.
bool Admission::count(const std::string& block, const std::string& address) {
  auto& from_block = per_block_[block];
  if (from_block >= per_address_) {
    // With a cap of 0 the lookup above has just made an entry; erasing it keeps refused addresses
    // from filling the map.
    if (from_block == 0) per_block_.erase(block);
    refused(refused_per_address_, "connections_per_address", address);
    return false;
  }
  ++from_block;
  return true;
}

// Under mutex_.
void Admission::refused(std::atomic<std::uint64_t>& counter, const char* cap,
                        const std::string& address) {
  // Counted before the once-a-second check, so the logged number includes refusals that were not
  // logged.
  const auto count = counter.fetch_add(1) + 1;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_log_ < std::chrono::seconds(1)) return;
  last_log_ = now;
  std::cerr << "lanxi-order-server: connection from " << address << " refused by " << cap << " ("
            << count << " so refused since the start)" << std::endl;
}

void Admission::opened(const std::shared_ptr<SessionBase>& session) {
  std::lock_guard lock(mutex_);
  live_.emplace(session.get(), session);
}

void Admission::uncount(const std::string& counted) {
  const std::string block = block_of(counted);
  std::lock_guard lock(mutex_);
  if (const auto found = per_block_.find(block); found != per_block_.end()) {
    if (--found->second == 0) per_block_.erase(found);
  }
}

bool Admission::ended(SessionBase* session, const std::string& counted) {
  // After uncount() the address passed here must be empty, or the block would be decremented
  // twice.
  const std::string block = counted.empty() ? std::string() : block_of(counted);
  std::lock_guard lock(mutex_);
  if (forgotten_) return false;
  live_.erase(session);
  if (const auto found = per_block_.find(block); !block.empty() && found != per_block_.end()) {
    if (--found->second == 0) per_block_.erase(found);
  }
  --admitted_;
  return stopping_ && admitted_ == 0;
}

std::vector<std::shared_ptr<SessionBase>> Admission::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return {};
    stopping_ = true;
  }
  // Called once the lock is released, since sessions() takes the same non-recursive mutex.
  return sessions();
}

std::vector<std::shared_ptr<SessionBase>> Admission::sessions() {
  std::vector<std::shared_ptr<SessionBase>> out;
  std::lock_guard lock(mutex_);
  out.reserve(live_.size());
  for (const auto& [key, weak] : live_) {
    if (auto session = weak.lock()) out.push_back(std::move(session));
  }
  return out;
}

std::size_t Admission::open() const {
  std::lock_guard lock(mutex_);
  return live_.size();
}

void Admission::forget() {
  std::lock_guard lock(mutex_);
  forgotten_ = true;
}

}  // namespace lanxi::http
