// Fuzz target over what the server does with a request before an operation runs: reading it off
// the wire (the request reader, fed in two pieces), decoding the path and query,
// reading a multipart form, parsing and checking the JSON body, and the operation log's masked,
// UTF-8-safe copies of both. Input: the bytes of one HTTP request.
#include <boost/asio/buffer.hpp>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "http/request_reader.hpp"
#include "http/request_text.hpp"
#include "util/text.hpp"

namespace {

// A property the request path promises; a violation is a finding like a crash.
void require(bool holds) {
  if (!holds) __builtin_trap();
}

constexpr std::size_t kBodyLimit = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  lanxi::http::RequestReader reader;
  reader.begin(16 * 1024, nullptr);
  lanxi::http::Request req;
  // Two pieces, as a request arrives in more than one read; what the reader leaves waits for
  // the next piece. The body's limit is set once the head is read, as the sessions do.
  boost::beast::flat_buffer buffer;
  lanxi::http::Read read = lanxi::http::Read::more;
  for (const std::string_view piece : {input.substr(0, size / 2), input.substr(size / 2)}) {
    const auto room = buffer.prepare(piece.size());
    boost::asio::buffer_copy(room, boost::asio::buffer(piece.data(), piece.size()));
    buffer.commit(piece.size());
    while ((read = reader.feed(buffer)) == lanxi::http::Read::head) {
      lanxi::http::head_of(reader.parser().get(), req);
      reader.set_body_limit(kBodyLimit);
    }
    if (read != lanxi::http::Read::more) break;
  }
  if (read != lanxi::http::Read::done) return 0;
  auto& parser = reader.parser();
  auto& body_value = parser.get().body();
  require(body_value.data.size() <= kBodyLimit);
  require(!body_value.too_large || body_value.data.empty());
  req.body = std::move(body_value.data);

  // A query is refused exactly when a key or value is not well-formed UTF-8 or holds a NUL.
  bool query_ok = true;
  for (const auto& [key, value] : req.params) {
    query_ok = query_ok && lanxi::util::valid_utf8(key) && lanxi::util::valid_utf8(value) &&
               key.find('\0') == std::string::npos && value.find('\0') == std::string::npos;
  }
  require(query_ok == !lanxi::http::check_query(req.params).has_value());

  nlohmann::json parsed;
  if (req.is_multipart_form_data()) {
    const auto form =
        lanxi::http::parse_multipart(req.get_header_value("Content-Type"), req.body, req.files);
    require(req.files.size() <= lanxi::http::kMaxFormParts);
    std::size_t kept = 0;
    for (const auto& [name, part] : req.files) kept += part.content.size() + part.name.size();
    require(kept <= req.body.size());
    if (form == lanxi::http::FormRead::complete) lanxi::http::check_form_fields(req.files);
    req.body.clear();
  } else {
    const bool body_ok = !lanxi::http::parse_body(req.body, parsed).has_value();
    require(body_ok || parsed.is_null());
    if (body_ok && parsed.is_object() && parsed.contains("password") &&
        !parsed["password"].is_null()) {
      require(lanxi::http::logged_params(req, parsed)["password"] == "******");
    }
  }

  // The operation log's copies are written for refused requests too, so they must hold for any
  // input: valid UTF-8 that a PostgreSQL text column takes, secrets masked.
  const std::string url = lanxi::http::logged_url(req);
  require(lanxi::util::valid_utf8(url));
  const std::string params = lanxi::http::logged_params(req, parsed)
                                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  require(lanxi::util::valid_utf8(params));
  const std::string clipped = lanxi::util::clip_utf8(params, size % 257);
  require(clipped.size() <= size % 257 && lanxi::util::valid_utf8(clipped));
  require(lanxi::util::valid_utf8(lanxi::util::repair_utf8(input)));
  return 0;
}
