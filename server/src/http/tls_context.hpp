// The server's TLS context: TLS 1.2 and later, the certificate chain and key from PEM files.
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <string>

namespace lanxi::http {

struct TlsFiles {
  std::string cert;  // certificate chain, PEM
  std::string key;   // private key, PEM
};

// Throws when the certificate or key cannot be loaded.
void load_tls(boost::asio::ssl::context& context, const TlsFiles& files);

}  // namespace lanxi::http
