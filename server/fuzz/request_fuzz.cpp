// Fuzz target over what the server does with a request before an operation runs: decoding the
// query, parsing and checking the JSON body, and the operation log's masked, UTF-8-safe copies
// of both. Input: the query text, a newline, then the body.
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "http/request_text.hpp"
#include "util/text.hpp"

namespace {

// A property the request path promises; a violation is a finding like a crash.
void require(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string query(input.substr(0, newline));
  const std::string_view body =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  httplib::Request req;
  req.method = "POST";
  req.path = "/api/v1/system/login";
  httplib::detail::parse_query_text(query, req.params);
  // A query is refused exactly when a key or value is not well-formed UTF-8 or holds a NUL.
  bool query_ok = true;
  for (const auto& [key, value] : req.params) {
    query_ok = query_ok && lanxi::util::valid_utf8(key) && lanxi::util::valid_utf8(value) &&
               key.find('\0') == std::string::npos && value.find('\0') == std::string::npos;
  }
  require(query_ok == !lanxi::http::check_query(req.params).has_value());

  nlohmann::json parsed;
  const bool body_ok = !lanxi::http::parse_body(body, parsed).has_value();
  require(body_ok || parsed.is_null());

  // The operation log's copies are written for refused requests too, so they must hold for any
  // input: valid UTF-8 that a PostgreSQL text column takes, secrets masked.
  const std::string url = lanxi::http::logged_url(req);
  require(lanxi::util::valid_utf8(url));
  const std::string params = lanxi::http::logged_params(req, parsed)
                                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  require(lanxi::util::valid_utf8(params));
  if (body_ok && parsed.is_object() && parsed.contains("password") &&
      !parsed["password"].is_null()) {
    require(lanxi::http::logged_params(req, parsed)["password"] == "******");
  }
  const std::string clipped = lanxi::util::clip_utf8(params, size % 257);
  require(clipped.size() <= size % 257 && lanxi::util::valid_utf8(clipped));
  require(lanxi::util::valid_utf8(lanxi::util::repair_utf8(input)));
  return 0;
}
