// An answer as an operation leaves it, and its bytes on the wire once the connection has added
// the framing (length, connection).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lanxi::http {

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool close = false;  // the connection closes once this answer is written

  void set_header(std::string_view name, std::string_view value) {
    headers.emplace_back(std::string(name), std::string(value));
  }
};

// The answer's bytes: status line, headers, Content-Length (none for 204 and 304), then
// `Connection: close` when `close`, and the body unless `head_only`.
std::string framed(const Response& response, bool head_only, bool close);

}  // namespace lanxi::http
