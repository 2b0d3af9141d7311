// Reading a request off the wire with Beast's parser: a body kept up to a limit decided from the
// head (and read past beyond it), and the head turned into the Request the operations see.
// Used by the connections and by the request path's fuzz target.
#pragma once

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "http/request.hpp"

namespace lanxi::http {

// A body read past its limit is still read to its end (and dropped), so the connection stays in
// step and the client gets its answer; past this many bytes the connection is given up.
inline constexpr std::size_t kLeastDrain = 16 * 1024 * 1024;

// A request body kept up to a limit that is set once the head is read (the reader starts before
// that), and read past beyond it.
struct CappedBody {
  struct value_type {
    std::string data;
    std::size_t limit = 0;
    std::size_t drain = kLeastDrain;
    std::size_t seen = 0;
    bool too_large = false;
  };

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

    void init(const boost::optional<std::uint64_t>&, boost::system::error_code& ec) { ec = {}; }

    template <class Buffers>
    std::size_t put(const Buffers& buffers, boost::system::error_code& ec) {
      ec = {};
      const std::size_t n = boost::asio::buffer_size(buffers);
      body_.seen += n;
      if (!body_.too_large && body_.seen > body_.limit) {
        body_.too_large = true;
        std::string().swap(body_.data);
      }
      if (body_.too_large) {
        if (body_.seen > body_.drain) ec = boost::beast::http::error::body_limit;
        return n;
      }
      for (const auto buffer : boost::beast::buffers_range_ref(buffers)) {
        body_.data.append(static_cast<const char*>(buffer.data()), buffer.size());
      }
      return n;
    }

    void finish(boost::system::error_code& ec) { ec = {}; }

   private:
    value_type& body_;
  };
};

using RequestParser = boost::beast::http::request_parser<CappedBody>;

// Sets up a parser for the next request: the head within `header_bytes`, the body capped by
// CappedBody rather than by the parser.
inline void prepare(RequestParser& parser, std::size_t header_bytes) {
  parser.header_limit(static_cast<std::uint32_t>(header_bytes));
  // Not boost::none: this Beast compares a declared length with it as "greater than none".
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
}

// Whether the server takes requests of this method at all (others are refused before the body).
inline bool known_method(boost::beast::http::verb method) {
  using boost::beast::http::verb;
  return method == verb::get || method == verb::head || method == verb::post ||
         method == verb::put || method == verb::delete_ || method == verb::options ||
         method == verb::patch;
}

// The parsed head as the operations see it: method, decoded path and query, headers.
inline void head_of(const RequestParser::value_type& message, Request& request) {
  const auto text = [](boost::beast::string_view view) {
    return std::string(view.data(), view.size());
  };
  request.method = text(message.method_string());
  const auto target = message.target();
  parse_target(std::string_view(target.data(), target.size()), request.path, request.params);
  for (const auto& field : message) {
    request.headers.emplace(text(field.name_string()), text(field.value()));
  }
}

// Sets the body's limit once the head is read: `limit` bytes are kept, and a body over it is
// read past up to four times as much (at least kLeastDrain).
inline void set_body_limit(RequestParser& parser, std::size_t limit) {
  auto& body = parser.get().body();
  body.limit = limit;
  body.drain = std::max(4 * limit, kLeastDrain);
}

}  // namespace lanxi::http
