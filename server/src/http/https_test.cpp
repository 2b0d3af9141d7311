// The server over HTTPS, as a hospital group runs it: a certificate from the group's authority
// (made here for the test), sign-in and an order call over TLS; a plain-HTTP request to the
// TLS port and a client that does not trust the authority are refused without harm.
#include <gtest/gtest.h>

#include "testing/test_server.hpp"
#include "testing/wire.hpp"

namespace lanxi::testing {
namespace {

TEST(Https, SignInAndOrdersOverTlsAndNothingElse) {
  TestCertificates certs;
  TestServer server([&](Settings& s) {
    s.tls_cert = certs.file("server.crt");
    s.tls_key = certs.file("server.key");
  });

  Client store(server, certs.file("ca.crt"));
  store.sign_in("store1");
  ASSERT_FALSE(store.token.empty());
  Answer orders = store.get("order/okglass/list", {{"pageNum", 1}, {"pageSize", 10}});
  EXPECT_EQ(orders.code(), 0) << orders.message();

  // Plain HTTP to the TLS port: refused at the handshake, no answer, the server unharmed.
  httplib::Client plain("127.0.0.1", server.port());
  plain.set_connection_timeout(5, 0);
  plain.set_read_timeout(5, 0);
  EXPECT_FALSE(plain.Get("/api/v1/pub/captcha/get"));

  // A client that trusts only the system's certificate store refuses this server.
  Client stranger(server, "");
  EXPECT_EQ(stranger.get("pub/captcha/get").status, 0);

  EXPECT_EQ(store.get("order/okglass/list", {{"pageNum", 1}}).code(), 0);
}

TEST(Https, ATrustedProxysHeaderComesBeforeTheHandshake) {
  TestCertificates certs;
  TestServer server([&](Settings& s) {
    s.tls_cert = certs.file("server.crt");
    s.tls_key = certs.file("server.key");
    s.trusted_proxies = {"127.0.0.1"};
    s.captchas_per_address_per_minute = 1;
  });
  const auto captcha_from = [&](const std::string& client) {
    Wire wire(
        server.port(), true, 10,
        "PROXY TCP4 " + client + " 127.0.0.1 50000 " + std::to_string(server.port()) + "\r\n");
    wire.send("GET /api/v1/pub/captcha/get HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    return wire.read_to_end();
  };
  // The allowance is the named client's: one each.
  EXPECT_NE(captcha_from("192.0.2.7").find("\"key\""), std::string::npos);
  EXPECT_NE(captcha_from("192.0.2.7").find("获取验证码过于频繁"), std::string::npos);
  EXPECT_NE(captcha_from("192.0.2.8").find("\"key\""), std::string::npos);
}

}  // namespace
}  // namespace lanxi::testing
