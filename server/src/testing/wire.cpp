/*
 * Makes short-lived certificates with the openssl program and opens client connections whose bytes
 * the test controls. Wire gets its socket from raw_connection, sends the preamble in plain, and
 * then does a TLS handshake if asked; send and read_to_end pick the TLS or plain call by the same
 * flag. resident_bytes measures the memory of the calling process.
 */
#include "testing/wire.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "testing/test_server.hpp"
#include "util/crypto.hpp"

namespace lanxi::testing {

namespace {

// The command's output is discarded, so the exception's text names the command that failed.
void run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("failed: " + command);
  }
}

}  // namespace

TestCertificates::TestCertificates()
    : dir_(std::filesystem::temp_directory_path() / ("lanxi-tls-" + util::random_hex(6))) {
  std::filesystem::create_directories(dir_);
  std::ofstream(dir_ / "san.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
  const std::string d = dir_.string();
  const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes";
  // The authority is made first, because the last command signs the server's request with its key.
  run("openssl req -x509" + key + " -keyout " + d + "/ca.key -out " + d +
      "/ca.crt -days 2 -subj '/CN=lanxi test authority'");
  run("openssl req" + key + " -keyout " + d + "/server.key -out " + d +
      "/server.csr -subj '/CN=localhost'");
  run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.crt -CAkey " + d +
      "/ca.key -CAcreateserial -days 2 -extfile " + d + "/san.ext -out " + d + "/server.crt");
}

TestCertificates::~TestCertificates() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

Wire::Wire(int port, bool tls, int timeout_seconds, std::string_view preamble) : tls_(tls) {
  fd_ = raw_connection(port, nullptr, timeout_seconds);
  if (fd_ >= 0 && !preamble.empty()) ::send(fd_, preamble.data(), preamble.size(), MSG_NOSIGNAL);
  if (fd_ < 0 || !tls) return;
  context_ = SSL_CTX_new(TLS_client_method());
  ssl_ = SSL_new(context_);
  SSL_set_fd(ssl_, fd_);
  // A failed handshake leaves ssl_ null, which makes connected() false although the socket is
  // open; the destructor still frees the context and closes the socket.
  if (SSL_connect(ssl_) != 1) {
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
}

Wire::~Wire() {
  if (ssl_) SSL_free(ssl_);
  if (context_) SSL_CTX_free(context_);
  if (fd_ >= 0) ::close(fd_);
}

bool Wire::send(std::string_view bytes) {
  if (!connected()) return false;
  // One call may take just part of the bytes, so what was taken is cut off the front until nothing
  // is left.
  while (!bytes.empty()) {
    ssize_t n = 0;
    if (tls_) {
      n = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
    } else {
      n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string Wire::read_to_end(bool* closed) {
  std::string got;
  char buffer[4096];
  if (closed) *closed = false;
  if (!connected()) return got;
  for (;;) {
    // Cleared before the read, so that an EAGAIN left by an earlier call is not taken for a
    // time-out of this one.
    errno = 0;
    const ssize_t n =
        tls_ ? SSL_read(ssl_, buffer, sizeof buffer) : ::recv(fd_, buffer, sizeof buffer, 0);
    if (n > 0) {
      got.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (tls_) notified_close_ = SSL_get_error(ssl_, static_cast<int>(n)) == SSL_ERROR_ZERO_RETURN;
    // An end or a reset is the server closing; a time-out is not.
    if (closed) *closed = errno != EAGAIN && errno != EWOULDBLOCK;
    return got;
  }
}

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  // The second number in statm is the resident size in pages, hence the multiplication by the page
  // size.
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace lanxi::testing
