/*
 * Works out the client address of a connection that came through a proxy, from either of two
 * sources. read_proxy_header() matches the first bytes of a connection and hands them to a text or
 * a binary reader, which asks for more bytes, calls the header malformed, or gives its length and
 * any client it names. TrustedProxies holds address blocks and uses them to walk a forwarded-for
 * list.
 */
#include "http/client_address.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace lanxi::http {

namespace ip = boost::asio::ip;

namespace {

ip::address_v6 as_v6(const ip::address& address) {
  return address.is_v4() ? ip::make_address_v6(ip::v4_mapped, address.to_v4()) : address.to_v6();
}

std::optional<ip::address> parsed(std::string_view text) {
  boost::system::error_code ec;
  const auto address = ip::make_address(std::string(text), ec);
  if (ec) return std::nullopt;
  return address;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The address as this server writes client addresses: IPv4-mapped IPv6 as plain IPv4.
std::string text_of(const ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return ip::make_address_v4(ip::v4_mapped, address.to_v6()).to_string();
  }
  return address.to_string();
}

// The length is given because the signature holds a zero byte, at which a plain C string would
// end.
constexpr std::string_view kV2Signature("\r\n\r\n\0\r\nQUIT\n", 12);

ProxyHeader read_v1(std::string_view bytes) {
  ProxyHeader out;
  // The line end must lie within the first 107 bytes, so a longer line is malformed instead of
  // being waited for.
  const std::size_t end = bytes.substr(0, 107).find("\r\n");
  if (end == std::string_view::npos) {
    out.read = bytes.size() < 107 ? ProxyHeader::Read::more : ProxyHeader::Read::malformed;
    return out;
  }
  out.length = end + 2;
  // "PROXY TCP4 src dst sport dport" or "PROXY UNKNOWN …"
  std::vector<std::string_view> words;
  // Starts after "PROXY ", which read_proxy_header() has already matched, so end is at least 6.
  // Two spaces in a row give an empty word, which counts as a word below.
  for (std::string_view line = bytes.substr(6, end - 6); !line.empty();) {
    const std::size_t space = line.find(' ');
    words.push_back(line.substr(0, space));
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  if (!words.empty() && words[0] == "UNKNOWN") {
    out.read = ProxyHeader::Read::header;
    return out;
  }
  if (words.size() != 5 || (words[0] != "TCP4" && words[0] != "TCP6")) {
    out.read = ProxyHeader::Read::malformed;
    return out;
  }
  const auto source = parsed(words[1]);
  if (!source || source->is_v4() != (words[0] == "TCP4") || !parsed(words[2])) {
    out.read = ProxyHeader::Read::malformed;
    return out;
  }
  out.read = ProxyHeader::Read::header;
  out.client = text_of(*source);
  return out;
}

ProxyHeader read_v2(std::string_view bytes) {
  ProxyHeader out;
  if (bytes.size() < 16) {
    out.read = ProxyHeader::Read::more;
    return out;
  }
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  // Bytes 14 and 15 give the size of what follows the 16 fixed bytes, high byte first: 0x00 0x0C
  // makes 16 + 12 = 28.
  const std::size_t length = 16 + (std::size_t{byte(14)} << 8 | byte(15));
  const unsigned version = byte(12) >> 4, command = byte(12) & 0xF, family = byte(13);
  // Checked before waiting for the rest, so an oversized header is refused from its first 16
  // bytes.
  if (version != 2 || command > 1 || length > kProxyHeaderMost) {
    out.read = ProxyHeader::Read::malformed;
    return out;
  }
  if (bytes.size() < length) {
    out.read = ProxyHeader::Read::more;
    return out;
  }
  out.read = ProxyHeader::Read::header;
  out.length = length;
  if (command == 0) return out;               // LOCAL: the proxy's own connection (a health check)
  // The 12 bytes are two 4-byte addresses and two 2-byte ports, source address first; for IPv6
  // they are 2 * 16 + 2 * 2 = 36.
  if (family == 0x11 && length >= 16 + 12) {  // TCP over IPv4
    ip::address_v4::bytes_type source;
    std::copy_n(bytes.begin() + 16, 4, source.begin());
    out.client = ip::address_v4(source).to_string();
  } else if (family == 0x21 && length >= 16 + 36) {  // TCP over IPv6
    ip::address_v6::bytes_type source;
    std::copy_n(bytes.begin() + 16, 16, source.begin());
    out.client = text_of(ip::address_v6(source));
  } else if (family == 0x11 || family == 0x21) {
    out.read = ProxyHeader::Read::malformed;
  }
  return out;
}

}  // namespace

TrustedProxies::TrustedProxies(const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    const std::size_t slash = entry.find('/');
    const auto address = parsed(trimmed(std::string_view(entry).substr(0, slash)));
    if (!address) throw std::invalid_argument("trusted_proxies: not an address: " + entry);
    const unsigned most = address->is_v4() ? 32 : 128;
    unsigned prefix = most;
    if (slash != std::string::npos) {
      const std::string bits(trimmed(std::string_view(entry).substr(slash + 1)));
      // At most three digits, so stoul cannot overflow.
      if (bits.empty() || bits.size() > 3 ||
          !std::all_of(bits.begin(), bits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
          std::stoul(bits) > most) {
        throw std::invalid_argument("trusted_proxies: not a block: " + entry);
      }
      prefix = static_cast<unsigned>(std::stoul(bits));
    }
    blocks_.push_back({as_v6(*address), prefix + (address->is_v4() ? 96 : 0)});
  }
}

bool TrustedProxies::trusts(const ip::address& address) const {
  const auto bytes = as_v6(address).to_bytes();
  return std::any_of(blocks_.begin(), blocks_.end(), [&](const Block& block) {
    const auto base = block.base.to_bytes();
    // Goes from the highest bit of each byte down; a prefix of 0 compares nothing and matches
    // every address.
    for (unsigned bit = 0; bit < block.prefix; ++bit) {
      const unsigned mask = 0x80U >> (bit % 8);
      if ((bytes[bit / 8] & mask) != (base[bit / 8] & mask)) return false;
    }
    return true;
  });
}

bool TrustedProxies::trusts(const std::string& address) const {
  const auto ip = parsed(address);
  return ip && trusts(*ip);
}

std::string TrustedProxies::client_of(const std::string& peer,
                                      std::string_view forwarded_for) const {
  std::optional<ip::address> client;
  // From the right: each hop was added by the one after it; the first that is no trusted proxy
  // is the client as far as a trusted proxy could see.
  while (!forwarded_for.empty()) {
    const std::size_t comma = forwarded_for.rfind(',');
    const std::string_view hop =
        trimmed(comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1));
    forwarded_for =
        comma == std::string_view::npos ? std::string_view() : forwarded_for.substr(0, comma);
    client = parsed(hop);
    // A hop that does not parse, an empty one included, also discards the trusted hops already
    // passed.
    if (!client) return peer;
    if (!trusts(*client)) break;
  }
  return client ? text_of(*client) : peer;
}

ProxyHeader read_proxy_header(std::string_view bytes) {
  // Compares only the bytes that have arrived, so a partial signature, or no input at all, asks
  // for more.
  const std::size_t shown = std::min(bytes.size(), kV2Signature.size());
  if (bytes.substr(0, shown) == kV2Signature.substr(0, shown)) {
    if (shown < kV2Signature.size()) return {ProxyHeader::Read::more, 0, {}};
    return read_v2(bytes);
  }
  constexpr std::string_view kV1 = "PROXY ";
  const std::size_t begun = std::min(bytes.size(), kV1.size());
  if (bytes.empty() || bytes.substr(0, begun) != kV1.substr(0, begun)) return {};
  if (begun < kV1.size()) return {ProxyHeader::Read::more, 0, {}};
  return read_v1(bytes);
}

}  // namespace lanxi::http
