/*
 * Builds an answer's bytes in one string, copying its headers in the order they were set and
 * working out the length and closing line itself.
 */
#include "http/response.hpp"

// Boost's string_view prints to streams: its header needs <ostream> first under clang.
#include <ostream>
//
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/status.hpp>

namespace lanxi::http {

std::string framed(const Response& response, bool head_only, bool close) {
  namespace bhttp = boost::beast::http;
  // A code Beast does not know becomes status::unknown, which affects only the reason text; the
  // number sent is still response.status.
  const auto status = bhttp::int_to_status(static_cast<unsigned>(response.status));
  const boost::beast::string_view reason = bhttp::obsolete_reason(status);
  std::string out;
  out.reserve(response.body.size() + 160);
  out.append("HTTP/1.1 ").append(std::to_string(response.status)).append(" ");
  out.append(reason.data(), reason.size()).append("\r\n");
  for (const auto& [name, value] : response.headers) {
    out.append(name).append(": ").append(value).append("\r\n");
  }
  // Counted from the body even when head_only leaves it out, so HEAD reports the length GET would
  // send.
  if (response.status != 204 && response.status != 304) {
    out.append("Content-Length: ").append(std::to_string(response.body.size())).append("\r\n");
  }
  if (close) out.append("Connection: close\r\n");
  out.append("\r\n");
  if (!head_only) out.append(response.body);
  return out;
}

}  // namespace lanxi::http
