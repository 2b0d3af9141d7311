// One client connection from its first byte to its close: the TLS handshake, each request read
// within its bounds and deadlines, answered (at once on the loop when it asks nothing of the
// database, else in a place among the requests at work, on a thread of the places') and written,
// then the next request or the close. A session's handlers run on its event loop's one thread,
// except the answer in a place, which touches only the request; it keeps one deadline, watched by
// one timer. It works on any Boost.Asio stream: a TCP socket, a
// TLS stream over one, or an in-memory stream (the fuzz target's).
#pragma once

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/buffer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/core/string.hpp>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "http/client_address.hpp"
#include "http/limits.hpp"
#include "http/request.hpp"
#include "http/request_reader.hpp"
#include "http/response.hpp"

namespace lanxi::http {

// The requests at work, as the watchdog and the drain see them.
struct WorkGauge {
  std::atomic<int> held{0};                // requests being answered now
  std::atomic<std::uint64_t> answered{0};  // requests answered, ever
};

// A session as the server's other parts hold it.
class SessionBase {
 public:
  virtual ~SessionBase() = default;
  // Asks the session, on its loop, to close: at once (`now`), or once it is idle or has
  // written the answer it is working on.
  virtual void shut(bool now) = 0;
  // Answers the request it has read, on the calling thread (a place's: the session's loop goes
  // on meanwhile, and does not end before the answer is written), then writes the answer on its
  // loop.
  virtual void answer_in_place() = 0;
};

// What a session needs of the server it belongs to.
class SessionHost {
 public:
  virtual ~SessionHost() = default;
  virtual const ListenerLimits& limits() const = 0;
  virtual ByteBudget& budget() = 0;
  // How many bytes of the request's body to keep, decided from its head; 0: read past it.
  virtual std::size_t body_limit(const Request& request) = 0;
  // Where the request is answered.
  virtual Lane lane(const Request& request) = 0;
  // Answers a request read whole. May throw: the session answers 500 and closes.
  virtual void answer(Request& request, bool too_large, Response& response) = 0;
  // Counts a connection under the client address a trusted proxy named for it; false when that
  // address is past its cap (the connection is then closed).
  virtual bool admit_client(const std::string& address) = 0;
  // Has the request `session` has read answered (by its answer_in_place()) in its lane (apart or
  // a place), at once or once a thread of that lane frees up.
  virtual void take_place(const std::shared_ptr<SessionBase>& session, Lane lane) = 0;
  // The connection no longer counts under `counted` (it lingers, only waiting for its close).
  virtual void uncount(const std::string& counted) = 0;
  // The session is gone (called from its destructor); `counted` is the address its connection
  // counts under, empty when none (a trusted proxy's connection that named no client).
  virtual void ended(SessionBase* session, const std::string& counted) = 0;
};

template <class Stream>
class Session final : public SessionBase, public std::enable_shared_from_this<Session<Stream>> {
  using tcp = boost::asio::ip::tcp;
  using Clock = std::chrono::steady_clock;
  using ErrorCode = boost::system::error_code;
  static constexpr bool kPlain = std::is_same_v<Stream, tcp::socket>;
  static constexpr bool kTls = std::is_same_v<Stream, boost::asio::ssl::stream<tcp::socket>>;
  // The most a session reads at once.
  static constexpr std::size_t kReadBytes = 16 * 1024;

 public:
  // `counted`: whether the connection already counts under the peer's address (a trusted
  // proxy's does not, until it names its client).
  template <class... Args>
  Session(SessionHost& host, std::string peer, bool counted, Args&&... stream)
      : host_(host),
        limits_(host.limits()),
        peer_(std::move(peer)),
        address_(peer_),
        counted_(counted ? peer_ : std::string()),
        stream_(std::forward<Args>(stream)...),
        timer_(stream_.get_executor()) {}

  ~Session() override { host_.ended(this, counted_); }

  void start() {
    if (!limits_.trusted.empty() && limits_.trusted.trusts(peer_)) {
      trusted_ = true;
      arm(limits_.head);
      return read_proxy();
    }
    handshake();
  }

  void shut(bool now) override {
    boost::asio::post(stream_.get_executor(), [self = this->shared_from_this(), now] {
      self->shut_ = true;
      if (now || self->phase_ == Phase::idle || self->phase_ == Phase::handshake) self->close();
    });
  }

  void answer_in_place() override {
    Response response = respond();
    // The guard goes with the write, and nothing of the session is touched after the post: the
    // loop may be at this session's next request by then.
    auto keep = std::move(*keep_);
    keep_.reset();
    boost::asio::post(stream_.get_executor(),
                      [self = this->shared_from_this(), response = std::move(response),
                       keep = std::move(keep)]() mutable { self->write(std::move(response)); });
  }

 private:
  enum class Phase { handshake, idle, head, body, working, writing, closed };

  // --- deadlines: one per session, watched by one timer that is re-armed only to fire
  // earlier; a later deadline is taken up when the timer fires, so most phases cost no timer
  // operation ---
  void arm(std::chrono::milliseconds duration) { arm_at(Clock::now() + duration); }

  void arm_at(Clock::time_point at) {
    timed_out_ = false;
    deadline_ = at;
    if (!waiting_ || at < timer_.expiry()) wait_until(at);
  }

  void disarm() { deadline_ = Clock::time_point::max(); }

  void wait_until(Clock::time_point at) {
    waiting_ = true;
    timer_.expires_at(at);  // ends the wait before, whose handler then sees a newer generation
    timer_.async_wait([self = this->shared_from_this(), generation = ++generation_](ErrorCode ec) {
      if (generation != self->generation_) return;
      self->waiting_ = false;
      if (ec || self->deadline_ == Clock::time_point::max()) return;
      const auto now = Clock::now();
      if (now < self->deadline_) {
        // Fire again within a head's time from now, so the deadline of a head that begins
        // meanwhile is not before the timer's.
        return self->wait_until(std::min(self->deadline_, now + self->limits_.head));
      }
      self->timed_out_ = true;
      self->cancel_io();
    });
  }

  void handshake() {
    if constexpr (kTls) {
      arm(limits_.tls_handshake);
      // Bytes read after a PROXY header are the handshake's first.
      stream_.async_handshake(boost::asio::ssl::stream_base::server, buffer_.data(),
                              [self = this->shared_from_this()](const ErrorCode& ec, std::size_t) {
                                self->disarm();
                                self->buffer_.clear();
                                if (ec) return self->close();
                                self->next_request();
                              });
    } else {
      next_request();
    }
  }

  // --- a trusted proxy's connection: a PROXY header (if any) names the client ---
  void read_proxy() {
    auto& socket = boost::beast::get_lowest_layer(stream_);
    socket.async_read_some(buffer_.prepare(kProxyHeaderMost - buffer_.size()),
                           [self = this->shared_from_this()](const ErrorCode& ec, std::size_t n) {
                             self->buffer_.commit(n);
                             if (ec) return self->close();
                             const auto data = self->buffer_.data();
                             const ProxyHeader header = http::read_proxy_header(std::string_view(
                                 static_cast<const char*>(data.data()), data.size()));
                             switch (header.read) {
                               case ProxyHeader::Read::more:
                                 if (self->buffer_.size() < kProxyHeaderMost)
                                   return self->read_proxy();
                                 return self->close();
                               case ProxyHeader::Read::malformed:
                                 return self->close();
                               case ProxyHeader::Read::header:
                                 self->buffer_.consume(header.length);
                                 if (!header.client.empty()) {
                                   if (!self->host_.admit_client(header.client))
                                     return self->close();
                                   self->address_ = header.client;
                                   self->counted_ = header.client;
                                   self->proxied_ = true;
                                 }
                                 break;
                               case ProxyHeader::Read::none:
                                 break;
                             }
                             self->disarm();
                             self->handshake();
                           });
  }

  // --- the stream underneath ---
  void cancel_io() {
    if constexpr (kPlain || kTls) {
      ErrorCode ignored;
      boost::beast::get_lowest_layer(stream_).cancel(ignored);
    } else {
      stream_.close();
    }
  }

  void close_stream() {
    if constexpr (kPlain || kTls) {
      ErrorCode ignored;
      boost::beast::get_lowest_layer(stream_).close(ignored);
    } else {
      stream_.close();
    }
  }

  // --- reading: the bytes read go into the buffer, and the reader takes from it what it
  // parses; what it leaves is bounded (see RequestReader) ---
  void next_request() {
    if (phase_ == Phase::closed) return;
    request_ = Request{};
    request_.remote_addr = address_;
    reader_.begin(limits_.header_bytes, &host_.budget());
    if (buffer_.size() > 0) return read_head();  // the next request came with the last one
    if (shut_) return close();
    phase_ = Phase::idle;
    arm(limits_.idle);
    wait_idle();
  }

  // Waiting for a request costs no buffer: a plain socket waits until it is readable; another
  // stream must read, but only a little.
  void wait_idle() {
    if constexpr (kPlain) {
      stream_.async_wait(
          tcp::socket::wait_read, [self = this->shared_from_this()](const ErrorCode& ec) {
            if (ec) return self->close();
            // Readiness may be reported late for bytes an earlier read already took: the head's
            // deadline starts with a byte that is really there (or the end of the connection,
            // which the read then meets).
            char byte;
            if (::recv(self->stream_.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 &&
                (errno == EAGAIN || errno == EWOULDBLOCK)) {
              return self->wait_idle();
            }
            self->read_head();
          });
    } else {
      stream_.async_read_some(buffer_.prepare(512), [self = this->shared_from_this()](
                                                        const ErrorCode& ec, std::size_t n) {
        self->buffer_.commit(n);
        if (ec) return self->close();
        self->read_head();
      });
    }
  }

  void read_head() {
    phase_ = Phase::head;
    arm(limits_.head);
    advance();
  }

  // Parses what the buffer holds and goes on as the reader says. An exception on the way (from
  // the server's callbacks on the head) ends this connection only.
  void advance() {
    try {
      switch (reader_.feed(buffer_)) {
        case Read::more:
          return read_more();
        case Read::head:
          return on_head();
        case Read::done:
          return dispatch();
        case Read::refused:
          break;
      }
    } catch (const std::exception& e) {
      std::cerr << "lanxi-order-server: " << request_.path << ": " << e.what() << std::endl;
      return close();
    }
    if (reader_.refusal() == 0) return close();
    refuse(reader_.refusal());
  }

  void read_more() {
    if (phase_ == Phase::body) {
      // After a grace, the body must arrive at the least average rate, and once the grace is
      // over no two reads may be further apart than the gap: a client cannot bank time by
      // sending quickly first and then hold its partial body.
      const auto earned = std::chrono::milliseconds(
          static_cast<std::int64_t>(body_bytes_ * 1000 / limits_.body_min_rate));
      const auto grace_over = body_started_ + limits_.body_grace;
      arm_at(std::min(grace_over + earned, std::max(grace_over, last_read_) + limits_.body_gap));
    }
    stream_.async_read_some(buffer_.prepare(kReadBytes),
                            [self = this->shared_from_this()](const ErrorCode& ec, std::size_t n) {
                              self->buffer_.commit(n);
                              self->on_read(ec, n);
                            });
  }

  void on_read(const ErrorCode& ec, std::size_t n) {
    if (phase_ == Phase::body) {
      disarm();
      body_bytes_ += n;
      last_read_ = Clock::now();
    }
    if (ec) {
      // The head's deadline passed: 408. A body that stalls, or a connection that ends under
      // its request, is closed without a word.
      if (timed_out_ && phase_ == Phase::head) return refuse(408);
      return close();
    }
    advance();
  }

  void on_head() {
    namespace bhttp = boost::beast::http;
    disarm();
    const auto& message = reader_.parser().get();
    if (!known_method(message.method())) return refuse(405);
    head_of(message, request_);
    // A trusted proxy that named no client by a PROXY header names it per request.
    if (trusted_ && !proxied_) {
      // Fields sent more than once are one list, in order (a balancer may add its own field).
      std::string forwarded;
      const auto fields = message.equal_range("X-Forwarded-For");
      for (auto field = fields.first; field != fields.second; ++field) {
        if (!forwarded.empty()) forwarded += ',';
        forwarded.append(field->value().data(), field->value().size());
      }
      request_.remote_addr = limits_.trusted.client_of(peer_, forwarded);
    }
    head_only_ = message.method() == bhttp::verb::head;
    keep_alive_ = message.keep_alive();
    const std::size_t limit = host_.body_limit(request_);
    reader_.set_body_limit(limit);
    if (reader_.parser().is_done()) return dispatch();
    phase_ = Phase::body;
    body_started_ = Clock::now();
    last_read_ = body_started_;
    body_bytes_ = 0;
    if (boost::beast::iequals(message[bhttp::field::expect], "100-continue")) {
      // A declared length over the limit is refused before the client sends the body.
      const auto declared = reader_.parser().content_length();
      if (declared && *declared > limit) return refuse(413);
      if (limit > 0) {
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        arm(limits_.write);
        return boost::asio::async_write(
            stream_, boost::asio::buffer(kContinue.data(), kContinue.size()),
            [self = this->shared_from_this()](const ErrorCode& error, std::size_t) {
              self->disarm();
              if (error) return self->close();
              self->advance();
            });
      }
    }
    advance();
  }

  // --- answering ---
  void dispatch() {
    phase_ = Phase::working;
    auto& body = reader_.parser().get().body();
    too_large_ = body.too_large;
    request_.body = std::move(body.data);
    held_ = std::move(body.share);
    reader_.end();
    if (buffer_.size() == 0) buffer_.shrink_to_fit();  // an idle session keeps no buffer
    // The operator's probes and preflights touch no database: answered at once, on the loop.
    // Anything else may wait for the database, and leaves the loop.
    const Lane lane = host_.lane(request_);
    if (lane == Lane::loop) return write(respond());
    keep_.emplace(stream_.get_executor());
    host_.take_place(this->shared_from_this(), lane);
  }

  // Answers the request read whole. On a place's thread it touches only the request and what it
  // holds: the loop meanwhile touches nothing of them (the session reads nothing while working).
  Response respond() {
    Response response;
    try {
      host_.answer(request_, too_large_, response);
    } catch (const std::exception& e) {
      std::cerr << "lanxi-order-server: " << request_.path << ": " << e.what() << std::endl;
      response = Response{500, {}, {}, true};
    } catch (...) {
      std::cerr << "lanxi-order-server: " << request_.path << ": unknown exception" << std::endl;
      response = Response{500, {}, {}, true};
    }
    // The body is no longer held: its bytes go back to the budget.
    std::string().swap(request_.body);
    request_.files.clear();
    held_.reset();
    return response;
  }

  void refuse(int status) {
    head_only_ = false;
    write(Response{status, {}, {}, true});
  }

  void write(Response response) {
    if (phase_ == Phase::closed) return;
    close_after_ = response.close || !keep_alive_ || shut_;
    out_ = framed(response, head_only_, close_after_);
    phase_ = Phase::writing;
    arm(limits_.write);
    boost::asio::async_write(stream_, boost::asio::buffer(out_),
                             [self = this->shared_from_this()](const ErrorCode& ec, std::size_t) {
                               self->disarm();
                               std::string().swap(self->out_);
                               if (ec) return self->close();
                               if (self->close_after_) return self->close_after_answer();
                               self->next_request();
                             });
  }

  // --- closing ---
  // After an answer that ends the connection: the client may still be sending (a body refused
  // unread); reading on for a moment keeps the system from resetting the connection under the
  // answer before the client has read it. A TLS session first says it is closing (close_notify),
  // so the client knows the answer is whole.
  void close_after_answer() {
    phase_ = Phase::closed;
    // Lingering, the connection is no longer one of its client's: a client that opens a new
    // connection at once is not refused for this one.
    if (!counted_.empty()) host_.uncount(std::exchange(counted_, std::string()));
    arm(limits_.linger);
    if constexpr (kTls) {
      stream_.async_shutdown([self = this->shared_from_this()](const ErrorCode&) {
        if (self->timed_out_) return self->close();
        self->linger();
      });
    } else if constexpr (kPlain) {
      linger();
    } else {
      close();
    }
  }

  void linger() {
    ErrorCode ignored;
    boost::beast::get_lowest_layer(stream_).shutdown(tcp::socket::shutdown_send, ignored);
    linger_on();
  }

  // Reads and drops what the client still sends, until it closes or the linger is over.
  void linger_on() {
    buffer_.clear();
    boost::beast::get_lowest_layer(stream_).async_read_some(
        buffer_.prepare(4096), [self = this->shared_from_this()](const ErrorCode& ec, std::size_t) {
          if (ec) return self->close();
          self->linger_on();
        });
  }

  void close() {
    phase_ = Phase::closed;
    disarm();
    ++generation_;
    timer_.cancel();
    close_stream();
  }

  SessionHost& host_;
  const ListenerLimits& limits_;
  const std::string peer_;  // the address the connection came from
  std::string address_;     // the client's: the peer's, or what a trusted proxy's header named
  std::string counted_;     // the address the connection counts under; empty: none
  bool trusted_ = false;    // the peer is a trusted proxy
  bool proxied_ = false;    // its PROXY header named the client
  Stream stream_;
  boost::asio::steady_timer timer_;
  Clock::time_point deadline_ = Clock::time_point::max();
  std::uint64_t generation_ = 0;  // of the timer's latest wait
  bool waiting_ = false;          // the timer waits
  bool timed_out_ = false;
  Phase phase_ = Phase::handshake;
  bool shut_ = false;         // the server is stopping: close once idle or answered
  bool keep_alive_ = false;   // the request allows the connection to stay open
  bool head_only_ = false;    // the request is a HEAD: the answer has no body
  bool close_after_ = false;  // the answer being written ends the connection
  bool too_large_ = false;    // the request's body went past its limit
  boost::beast::flat_buffer buffer_;
  RequestReader reader_;
  Request request_;
  BudgetShare held_;  // the budget's bytes of the request being answered
  Clock::time_point body_started_;
  Clock::time_point last_read_;
  std::size_t body_bytes_ = 0;
  std::string out_;
  // While the request is in a place: the loop does not end before its answer is written.
  std::optional<boost::asio::executor_work_guard<boost::asio::any_io_executor>> keep_;
};

}  // namespace lanxi::http
