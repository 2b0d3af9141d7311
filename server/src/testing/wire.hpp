// Raw client connections for the connection tests: bytes as an attacker would send them, over
// plain TCP or TLS, with the server's resident memory at hand to see what they cost it.
#pragma once

#include <openssl/ssl.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace lanxi::testing {

// A throwaway certificate authority and a server certificate it signed for localhost.
class TestCertificates {
 public:
  TestCertificates();
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;
  std::string file(const char* name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

// One connection to the server on loopback `port`, plain or (with `tls`) TLS without checking
// the certificate; reads give up after `timeout_seconds` without a byte. `preamble` is sent
// first, before any TLS handshake (a balancer's PROXY header).
class Wire {
 public:
  Wire(int port, bool tls, int timeout_seconds = 10, std::string_view preamble = {});
  ~Wire();
  Wire(const Wire&) = delete;
  Wire& operator=(const Wire&) = delete;

  bool connected() const { return fd_ >= 0 && (!tls_ || ssl_); }
  // Sends all of `bytes`; false once the server has closed or reset the connection.
  bool send(std::string_view bytes);
  // What the server sends until it closes the connection (`closed`), or the read times out.
  std::string read_to_end(bool* closed = nullptr);
  // Over TLS: whether the server's close came with its close_notify (a clean end of the data).
  bool notified_close() const { return notified_close_; }

 private:
  int fd_ = -1;
  bool tls_ = false;
  SSL_CTX* context_ = nullptr;
  SSL* ssl_ = nullptr;
  bool notified_close_ = false;
};

// The resident memory of this process (the server under test runs in it), in bytes.
std::size_t resident_bytes();

}  // namespace lanxi::testing
