// Reading a request off the wire with Beast's parser: every byte a client sends counts against a
// bound (the head, each chunk-size line, the trailer, the body), a body is kept up to a limit
// decided from the head (and read past beyond it) within the server's budget of held body bytes,
// framings that could hide a second request are refused, and the head is turned into the Request
// the operations see. Used by the connections and by the fuzz targets.
#pragma once

#include <algorithm>
#include <atomic>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "http/request.hpp"

namespace lanxi::http {

// A body read past its limit is still read to its end (and dropped), so the connection stays in
// step and the client gets its answer; past this many bytes the connection is given up.
inline constexpr std::size_t kLeastDrain = 16 * 1024 * 1024;

// A chunk-size line with its extensions: past this many bytes without its end, the request is
// refused.
inline constexpr std::size_t kChunkLineBytes = 512;
// Bodies up to this size may use the whole budget; larger ones leave this share of it to them.
inline constexpr std::size_t kSmallBody = 64 * 1024;

// The request body bytes the server holds at once, over all connections: bodies being read,
// and bodies read whole that wait for or are at their answer.
class ByteBudget {
 public:
  explicit ByteBudget(std::size_t most) : most_(most) {}
  // Takes `n` bytes for a body that then holds `total`; false when the budget has no room.
  // A large body leaves an eighth of the budget to small ones, so a new small request is
  // served while large ones fill the rest.
  bool take(std::size_t n, std::size_t total) {
    const std::size_t most = total > kSmallBody ? most_ - most_ / 8 : most_;
    std::size_t now = used_.load();
    while (now + n <= most) {
      if (used_.compare_exchange_weak(now, now + n)) return true;
    }
    return false;
  }
  void give(std::size_t n) { used_.fetch_sub(n); }
  std::size_t used() const { return used_.load(); }
  std::size_t most() const { return most_; }

 private:
  const std::size_t most_;
  std::atomic<std::size_t> used_{0};
};

// A body's share of the budget, given back when the share ends.
class BudgetShare {
 public:
  BudgetShare() = default;
  BudgetShare(BudgetShare&& other) noexcept
      : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}
  BudgetShare& operator=(BudgetShare&& other) noexcept {
    if (this != &other) {
      reset();
      budget_ = std::exchange(other.budget_, nullptr);
      bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
  }
  BudgetShare(const BudgetShare&) = delete;
  BudgetShare& operator=(const BudgetShare&) = delete;
  ~BudgetShare() { reset(); }

  void of(ByteBudget* budget) {
    reset();
    budget_ = budget;
  }
  // Takes `n` more bytes for a body that then holds `total`; true without a budget.
  bool take(std::size_t n, std::size_t total) {
    if (!budget_) return true;
    if (!budget_->take(n, total)) return false;
    bytes_ += n;
    return true;
  }
  void reset() {
    if (budget_ && bytes_ > 0) budget_->give(bytes_);
    bytes_ = 0;
  }

 private:
  ByteBudget* budget_ = nullptr;
  std::size_t bytes_ = 0;
};

// A request body kept up to a limit that is set once the head is read (the reader starts before
// that), and read past beyond it; the bytes kept are taken from the budget.
struct CappedBody {
  struct value_type {
    std::string data;
    std::size_t limit = 0;
    std::size_t drain = kLeastDrain;
    std::size_t seen = 0;
    bool too_large = false;
    bool over_budget = false;  // the budget had no room for it: refused with 503
    BudgetShare share;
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
      if (!body_.share.take(n, body_.seen)) {
        body_.over_budget = true;
        std::string().swap(body_.data);
        body_.share.reset();
        ec = boost::beast::http::error::body_limit;
        return 0;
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

// What a connection's bytes made of the request being read.
enum class Read {
  more,     // the request needs more bytes
  head,     // the head is read whole: set the body's limit, then feed on
  done,     // the request is read whole
  refused,  // answer refusal() (0: close without a word) and close
};

// Reads one request at a time out of a connection's buffer. The buffer never holds more than a
// bound past what the parser has taken: a head within `header_bytes`, a chunk-size line within
// kChunkLineBytes, a trailer within `header_bytes`; the body goes into the parser as it comes.
// No exception leaves feed(): what the parser throws refuses the request.
class RequestReader {
 public:
  // Starts on the next request; the body's bytes are taken from `budget` (none: unbounded).
  void begin(std::size_t header_bytes, ByteBudget* budget) {
    header_bytes_ = header_bytes;
    refusal_ = 0;
    auto& parser = parser_.emplace();
    parser.header_limit(static_cast<std::uint32_t>(header_bytes));
    // Not boost::none: this Beast compares a declared length with it as "greater than none".
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    parser.get().body().share.of(budget);
  }

  // Parses what `buffer` holds and consumes what the parser took.
  Read feed(boost::beast::flat_buffer& buffer) {
    try {
      return parse(buffer);
    } catch (const std::exception&) {  // e.g. a trailer field too large for Beast's fields
      return refuse(400);
    }
  }

  // Sets the body's limit once the head is read: `limit` bytes are kept, and a body over it is
  // read past up to four times as much (at least kLeastDrain).
  void set_body_limit(std::size_t limit) {
    auto& body = parser_->get().body();
    body.limit = limit;
    body.drain = std::max(4 * limit, kLeastDrain);
    parser_->eager(true);  // from here on, a put goes on from the head into the body
  }

  RequestParser& parser() { return *parser_; }
  void end() { parser_.reset(); }
  int refusal() const { return refusal_; }

 private:
  Read parse(boost::beast::flat_buffer& buffer) {
    namespace bhttp = boost::beast::http;
    auto& parser = *parser_;
    while (!parser.is_done()) {
      const auto data = buffer.data();
      if (data.size() == 0) return Read::more;
      const bool had_head = parser.is_header_done();
      boost::system::error_code ec;
      const std::size_t used = parser.put(data, ec);
      if (!had_head && parser.is_header_done()) {
        const std::string_view head(static_cast<const char*>(data.data()), used);
        buffer.consume(used);
        const int refusal = framing_refusal(head);
        return refusal ? refuse(refusal) : Read::head;
      }
      buffer.consume(used);
      if (ec == bhttp::error::need_more) {
        const int refusal = pending_refusal(buffer);
        return refusal ? refuse(refusal) : Read::more;
      }
      if (ec == bhttp::error::body_limit) {
        return refuse(parser.get().body().over_budget ? 503 : 413);
      }
      if (ec == bhttp::error::header_limit) return refuse(431);
      if (ec) {
        return refuse(
            ec == bhttp::error::partial_message || ec == bhttp::error::end_of_stream ? 0 : 400);
      }
      if (used == 0) return Read::more;
    }
    return Read::done;
  }

  // Whether the bytes the parser left in the buffer go past their bound: 0 when within it. A head
  // is bounded by the parser's own limit; in a chunked body the parser takes chunk data as it
  // comes, so what it leaves is the next chunk-size line (with the CRLF ending the chunk before)
  // or, after the last chunk's line, the trailer.
  int pending_refusal(const boost::beast::flat_buffer& buffer) const {
    if (!parser_->is_header_done()) return 0;
    const auto data = buffer.data();
    std::string_view pending(static_cast<const char*>(data.data()), data.size());
    if (pending.size() <= kChunkLineBytes) return 0;
    if (pending.starts_with("\r\n")) pending.remove_prefix(2);
    const std::size_t line_end = pending.substr(0, kChunkLineBytes).find("\r\n");
    if (line_end == std::string_view::npos) return 400;  // a size line without its end
    return pending.size() > header_bytes_ ? 431 : 0;     // the trailer
  }

  // Framings that let the server and a proxy before it see different requests in the same bytes
  // (RFC 9112 sections 5.2 and 6): obs-fold in a field, a Transfer-Encoding other than a
  // final chunked, more than one Content-Length. Beast itself refuses a Transfer-Encoding with a
  // Content-Length and lines ended by a bare LF. 0 when the framing is sound.
  int framing_refusal(std::string_view head) const {
    namespace bhttp = boost::beast::http;
    if (head.find("\n ") != std::string_view::npos || head.find("\n\t") != std::string_view::npos) {
      return 400;
    }
    const auto& message = parser_->get();
    const auto lengths = message.equal_range(bhttp::field::content_length);
    if (lengths.first != lengths.second &&
        (std::next(lengths.first) != lengths.second ||
         lengths.first->value().find(',') != boost::beast::string_view::npos)) {
      return 400;
    }
    const auto codings = message.equal_range(bhttp::field::transfer_encoding);
    if (codings.first == codings.second) return 0;
    if (!parser_->chunked()) return 400;  // the body's end would be the connection's
    // Codings before chunked (gzip, …) are not ones this server decodes.
    if (std::next(codings.first) != codings.second ||
        !boost::beast::iequals(codings.first->value(), "chunked")) {
      return 501;
    }
    return 0;
  }

  Read refuse(int status) {
    refusal_ = status;
    return Read::refused;
  }

  std::optional<RequestParser> parser_;
  std::size_t header_bytes_ = 0;
  int refusal_ = 0;
};

}  // namespace lanxi::http
