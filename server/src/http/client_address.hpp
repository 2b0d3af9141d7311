// The client's address behind a balancer. Only a peer in `trusted_proxies` may say whom it
// forwards: with the PROXY protocol (v1 text or v2 binary, as HAProxy and nginx send it) before
// the connection's first byte, or with the last hop of X-Forwarded-For that is not itself a
// trusted proxy. From any other peer both are ignored (a PROXY header is then a malformed
// request), so a client cannot choose the address its limits count under.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lanxi::http {

class TrustedProxies {
 public:
  TrustedProxies() = default;
  // Addresses and CIDR blocks ("10.0.0.5", "10.1.0.0/16", "fd00::/8"); throws
  // std::invalid_argument on one that is not.
  explicit TrustedProxies(const std::vector<std::string>& entries);

  bool empty() const { return blocks_.empty(); }
  bool trusts(const std::string& address) const;
  // The client of a request that came from `peer` (a trusted proxy) with this X-Forwarded-For:
  // the last hop that is not a trusted proxy, or the first hop when all are; `peer` when the
  // header is missing or its last untrusted hop is not an address.
  std::string client_of(const std::string& peer, std::string_view forwarded_for) const;

 private:
  struct Block {
    boost::asio::ip::address_v6 base;  // IPv4 as IPv4-mapped IPv6
    unsigned prefix = 0;               // bits, of the IPv6 form
  };
  bool trusts(const boost::asio::ip::address& address) const;
  std::vector<Block> blocks_;
};

// What the first bytes of a connection from a trusted peer say.
struct ProxyHeader {
  enum class Read {
    none,       // no PROXY header: the bytes are the connection's own
    more,       // a header has begun: more bytes are needed
    malformed,  // a header that is not a valid one: close the connection
    header,     // a header of `length` bytes
  } read = Read::none;
  std::size_t length = 0;
  std::string client;  // the source address it names; empty for LOCAL, UNKNOWN or a non-IP one
};

// The longest PROXY header taken (v1 is at most 107 bytes; v2 with its extensions is kept short).
inline constexpr std::size_t kProxyHeaderMost = 536;

// Reads a PROXY header (v1 or v2) at the start of `bytes`.
ProxyHeader read_proxy_header(std::string_view bytes);

}  // namespace lanxi::http
