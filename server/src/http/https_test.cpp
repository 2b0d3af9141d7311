// The server over HTTPS, as a hospital group runs it: a certificate from the group's authority
// (made here for the test), sign-in and an order call over TLS; a plain-HTTP request to the
// TLS port and a client that does not trust the authority are refused without harm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "testing/test_server.hpp"
#include "util/crypto.hpp"

namespace lanxi::testing {
namespace {

// A throwaway certificate authority and a server certificate it signed for localhost.
class TestCertificates {
 public:
  TestCertificates()
      : dir_(std::filesystem::temp_directory_path() / ("lanxi-tls-" + util::random_hex(6))) {
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "san.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
    const std::string d = dir_.string();
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes";
    run("openssl req -x509" + key + " -keyout " + d + "/ca.key -out " + d +
        "/ca.crt -days 2 -subj '/CN=lanxi test authority'");
    run("openssl req" + key + " -keyout " + d + "/server.key -out " + d +
        "/server.csr -subj '/CN=localhost'");
    run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.crt -CAkey " + d +
        "/ca.key -CAcreateserial -days 2 -extfile " + d + "/san.ext -out " + d + "/server.crt");
  }
  ~TestCertificates() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string file(const char* name) const { return (dir_ / name).string(); }

 private:
  static void run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
      throw std::runtime_error("failed: " + command);
    }
  }
  std::filesystem::path dir_;
};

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
