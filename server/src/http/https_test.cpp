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

}  // namespace
}  // namespace lanxi::testing
