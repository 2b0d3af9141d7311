// The client's address behind a balancer: which peers are trusted, the hop of X-Forwarded-For
// taken, PROXY headers of both versions; and, on a running server, that per-address limits count
// the client a trusted proxy names and nobody else can name one.
#include "http/client_address.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "testing/test_server.hpp"

namespace lanxi::http {
namespace {

TEST(ClientAddress, TrustedBlocksAndTheForwardedHop) {
  const TrustedProxies proxies({"10.0.0.5", "10.1.0.0/16", "fd00::/8"});
  for (const auto& [address, trusted] : std::vector<std::pair<std::string, bool>>{
           {"10.0.0.5", true},
           {"10.0.0.6", false},
           {"10.1.200.3", true},
           {"10.2.0.1", false},
           {"::ffff:10.1.0.9", true},  // IPv4 on a dual-stack socket
           {"fd12::1", true},
           {"fe80::1", false},
           {"garbage", false},
       }) {
    EXPECT_EQ(proxies.trusts(address), trusted) << address;
  }
  struct Case {
    const char* forwarded;
    const char* client;
  };
  for (const Case& c : std::vector<Case>{
           {"", "10.0.0.5"},                                // none: the peer
           {"192.0.2.7", "192.0.2.7"},                      // the client itself
           {"198.51.100.1, 192.0.2.7", "192.0.2.7"},        // a forged first hop is passed
           {"192.0.2.7, 10.1.3.4", "192.0.2.7"},            // through a trusted hop
           {"192.0.2.7,10.1.3.4 , 10.0.0.5", "192.0.2.7"},  // spaces as sent
           {"10.1.3.4, 10.0.0.5", "10.1.3.4"},              // all trusted: the first
           {"198.51.100.1, not-an-address", "10.0.0.5"},    // a bad last hop: the peer
           {"2001:db8::7", "2001:db8::7"},
       }) {
    EXPECT_EQ(proxies.client_of("10.0.0.5", c.forwarded), c.client) << c.forwarded;
  }
  for (const char* bad : {"10.0.0.0/33", "10.0.0.0/", "fd00::/129", "example.org", "10.0.0.0/8x"}) {
    EXPECT_THROW(TrustedProxies({bad}), std::invalid_argument) << bad;
  }
}

std::string v2(unsigned command, unsigned family, const std::string& addresses) {
  std::string out("\r\n\r\n\0\r\nQUIT\n", 12);
  out += static_cast<char>(0x20 | command);
  out += static_cast<char>(family);
  out += static_cast<char>(addresses.size() >> 8);
  out += static_cast<char>(addresses.size() & 0xFF);
  return out + addresses;
}

TEST(ClientAddress, ProxyHeadersOfBothVersions) {
  using R = ProxyHeader::Read;
  const std::string v4_addresses =
      std::string("\xC0\x00\x02\x07\x0A\x00\x00\x05", 8) + std::string("\x1F\x90\x22\xC4", 4);
  std::string v6_addresses(36, '\0');
  v6_addresses[0] = '\x20';
  v6_addresses[1] = '\x01';
  v6_addresses[2] = '\x0d';
  v6_addresses[3] = '\xb8';
  v6_addresses[15] = '\x07';
  const std::string request = "GET / HTTP/1.1\r\n\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    R read;
    std::size_t length;
    const char* client;
  };
  const std::string v1 = "PROXY TCP4 192.0.2.7 10.0.0.5 51000 8900\r\n";
  const std::string v1_ipv6 = "PROXY TCP6 2001:db8::7 fd00::5 51000 8900\r\n";
  for (const Case& c : std::vector<Case>{
           {"v1", v1 + request, R::header, v1.size(), "192.0.2.7"},
           {"v1 IPv6", v1_ipv6 + request, R::header, v1_ipv6.size(), "2001:db8::7"},
           {"v1 unknown", "PROXY UNKNOWN\r\n", R::header, 15, ""},
           {"v1 in part", "PROXY TCP4 192.0.2.7 10.0", R::more, 0, ""},
           {"v1 just begun", "PRO", R::more, 0, ""},
           {"v1 a family that does not match", "PROXY TCP4 2001:db8::7 fd00::5 1 2\r\n",
            R::malformed, 0, ""},
           {"v1 not an address", "PROXY TCP4 192.0.2.x 10.0.0.5 1 2\r\n", R::malformed, 0, ""},
           {"v1 without its end", "PROXY TCP4 " + std::string(200, '1'), R::malformed, 0, ""},
           {"v2 IPv4", v2(1, 0x11, v4_addresses) + request, R::header, 28, "192.0.2.7"},
           {"v2 IPv6", v2(1, 0x21, v6_addresses), R::header, 52, "2001:db8::7"},
           {"v2 local", v2(0, 0x00, ""), R::header, 16, ""},
           {"v2 in part", v2(1, 0x11, v4_addresses).substr(0, 20), R::more, 0, ""},
           {"v2 signature in part", v2(1, 0x11, v4_addresses).substr(0, 7), R::more, 0, ""},
           {"v2 addresses too short", v2(1, 0x11, "\x01\x02"), R::malformed, 0, ""},
           {"v2 too long", v2(1, 0x11, std::string(600, '\0')), R::malformed, 0, ""},
           {"v2 a bad command", v2(5, 0x11, v4_addresses), R::malformed, 0, ""},
           {"a request", request, R::none, 0, ""},
           {"a POST", "POST / HTTP/1.1\r\n", R::none, 0, ""},
       }) {
    SCOPED_TRACE(c.name);
    const ProxyHeader header = read_proxy_header(c.bytes);
    EXPECT_EQ(header.read, c.read);
    if (c.read == R::header) {
      EXPECT_EQ(header.length, c.length);
      EXPECT_EQ(header.client, c.client);
    }
  }
}

using testing::TestServer;

// Sends `bytes` on a connection from loopback `source` and reads until the server closes it.
std::string exchange_from(int port, const char* source, const std::string& bytes) {
  const int fd = testing::raw_connection(port, source, 5);
  if (fd < 0) return {};
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) got.append(buffer, n);
  ::close(fd);
  return got;
}

int captchas_given(const std::string& answers) {
  int given = 0;
  for (std::size_t at = 0; (at = answers.find("\"key\"", at)) != std::string::npos; ++at) ++given;
  return given;
}

TEST(ClientAddress, LimitsCountTheClientATrustedProxyNames) {
  TestServer server([](Settings& s) {
    s.trusted_proxies = {"127.0.0.1"};
    s.captchas_per_address_per_minute = 2;
    s.connections_per_address = 2;
  });
  const std::string captcha = "GET /api/v1/pub/captcha/get HTTP/1.1\r\nHost: x\r\n";
  const std::string three =
      captcha + "\r\n" + captcha + "\r\n" + captcha + "Connection: close\r\n\r\n";
  const auto proxied = [](const char* client) {
    return "PROXY TCP4 " + std::string(client) + " 127.0.0.1 50000 8900\r\n";
  };
  // Behind the proxy, each store PC has its own captcha allowance: two each, by PROXY header.
  EXPECT_EQ(captchas_given(exchange_from(server.port(), "127.0.0.1", proxied("192.0.2.7") + three)),
            2);
  EXPECT_EQ(captchas_given(exchange_from(server.port(), "127.0.0.1", proxied("192.0.2.8") + three)),
            2);
  // …and by X-Forwarded-For, whose last untrusted hop counts (the first one is forged, and the
  // balancer added its hop as a field of its own).
  const std::string forwarded = "X-Forwarded-For: 192.0.2.7\r\nX-Forwarded-For: 192.0.2.9\r\n";
  const std::string three_forwarded = captcha + forwarded + "\r\n" + captcha + forwarded + "\r\n" +
                                      captcha + forwarded + "Connection: close\r\n\r\n";
  EXPECT_EQ(captchas_given(exchange_from(server.port(), "127.0.0.1", three_forwarded)), 2);
  // A peer that is not trusted names nobody: its PROXY header is a bad request, and its
  // X-Forwarded-For is ignored (the allowance is its own, whatever it claims).
  EXPECT_EQ(exchange_from(server.port(), "127.0.0.2", proxied("192.0.2.10") + three).substr(0, 12),
            "HTTP/1.1 400");
  EXPECT_EQ(captchas_given(exchange_from(server.port(), "127.0.0.2", three_forwarded)), 2);
  const std::string other_forwarded = "X-Forwarded-For: 192.0.2.11\r\n";
  EXPECT_EQ(captchas_given(exchange_from(server.port(), "127.0.0.2",
                                         captcha + other_forwarded + "Connection: close\r\n\r\n")),
            0);

  // The connection cap counts the named client, not the proxy: of three for 192.0.2.20, two are
  // let in and the third closed at once, while another client behind the same proxy is let in.
  std::vector<int> open;
  for (int i = 0; i < 3; ++i) {
    const int fd = testing::raw_connection(server.port(), "127.0.0.1", 5);
    const std::string header = proxied("192.0.2.20");
    ::send(fd, header.data(), header.size(), MSG_NOSIGNAL);
    open.push_back(fd);
  }
  // Kept alive, so none of them ends (and lingers uncounted) before the last is read.
  const std::string kept = captcha + "\r\n";
  int answered = 0;
  for (const int fd : open) {
    ::send(fd, kept.data(), kept.size(), MSG_NOSIGNAL);
    answered += testing::read_answer(fd).substr(0, 12) == "HTTP/1.1 200";
  }
  EXPECT_EQ(answered, 2);
  const std::string request = captcha + "Connection: close\r\n\r\n";
  EXPECT_EQ(
      captchas_given(exchange_from(server.port(), "127.0.0.1", proxied("192.0.2.21") + request)),
      1);
  for (const int fd : open) ::close(fd);
}

}  // namespace
}  // namespace lanxi::http
