/*
 * Restricts the protocol versions of a context, then loads the certificate chain and its key,
 * turning any failure into one exception.
 */
#include "http/tls_context.hpp"

#include <stdexcept>

namespace lanxi::http {

void load_tls(boost::asio::ssl::context& context, const TlsFiles& files) {
  using boost::asio::ssl::context_base;
  context.set_options(context_base::default_workarounds | context_base::no_sslv2 |
                      context_base::no_sslv3 | context_base::no_tlsv1 | context_base::no_tlsv1_1 |
                      context_base::no_compression);
  // Idle TLS connections hand their read and write buffers back between requests.
  SSL_CTX_set_mode(context.native_handle(), SSL_MODE_RELEASE_BUFFERS);
  boost::system::error_code ec;
  context.use_certificate_chain_file(files.cert, ec);
  if (!ec) context.use_private_key_file(files.key, context_base::pem, ec);
  // The key is read only after the certificate loaded, so an earlier error is not overwritten. The
  // last check catches a key that loads but does not belong to the certificate.
  if (ec || SSL_CTX_check_private_key(context.native_handle()) != 1) {
    throw std::runtime_error("cannot load the TLS certificate " + files.cert + " and key " +
                             files.key);
  }
}

}  // namespace lanxi::http
