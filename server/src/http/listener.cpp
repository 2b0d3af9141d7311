#include "http/listener.hpp"

#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "http/request_reader.hpp"

namespace lanxi::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;

namespace {

// Descriptors kept free of connections: database files and sockets, uploads, the log.
constexpr rlim_t kSpareDescriptors = 128;

// The most a connection reads at once.
constexpr std::size_t kReadBytes = 16 * 1024;

std::string framed(const Response& response, bool head_only, bool close) {
  const auto status = bhttp::int_to_status(static_cast<unsigned>(response.status));
  const beast::string_view reason = bhttp::obsolete_reason(status);
  std::string out;
  out.reserve(response.body.size() + 160);
  out.append("HTTP/1.1 ").append(std::to_string(response.status)).append(" ");
  out.append(reason.data(), reason.size()).append("\r\n");
  for (const auto& [name, value] : response.headers) {
    out.append(name).append(": ").append(value).append("\r\n");
  }
  if (response.status != 204 && response.status != 304) {
    out.append("Content-Length: ").append(std::to_string(response.body.size())).append("\r\n");
  }
  if (close) out.append("Connection: close\r\n");
  out.append("\r\n");
  if (!head_only) out.append(response.body);
  return out;
}

class ConnectionBase {
 public:
  virtual ~ConnectionBase() = default;
  // Asks the connection, on its own strand, to close: at once (`now`), or once it is idle or has
  // written the answer it is working on.
  virtual void shut(bool now) = 0;
  // Answers the request it has read, on its own strand, in a place at work already taken for it.
  virtual void work_in_place() = 0;
};

}  // namespace

struct Listener::State {
  State(const ListenerLimits& limits, BodyLimit body_limit, AtOnce at_once, Handler handler)
      : limits(limits),
        body_limit(std::move(body_limit)),
        at_once(std::move(at_once)),
        handler(std::move(handler)),
        budget(limits.body_budget) {}

  // One event loop: its connections, the thread that runs it and, while requests hold that
  // thread, spare threads sent to run it beside them.
  struct Loop {
    asio::io_context ioc;
    asio::executor_work_guard<asio::io_context::executor_type> guard{ioc.get_executor()};
    std::atomic<int> running{0};             // threads running it
    std::atomic<int> held{0};                // of them, held by requests
    std::atomic<std::uint64_t> answered{0};  // requests answered on it, ever
    std::uint64_t seen = 0;                  // the watcher's last look at `answered`
  };

  void accept();
  void admit(Loop& loop, tcp::socket socket);
  // A request read whole runs on the event-loop thread that read it, if fewer than `workers`
  // requests are at work; otherwise it waits in `waiting` for the next place that frees up.
  bool enter();
  void wait_for_place(std::shared_ptr<ConnectionBase> connection);
  void leave();
  void hand_on();
  Loop& next_loop();
  // A spare thread: parked until the watcher sends it to a loop whose threads are all held, it
  // runs that loop until the loop has a free thread besides it again.
  void spare();
  void watch();
  void release(ConnectionBase* connection, const std::string& address);
  void begin_stop();
  void finish();
  std::vector<std::shared_ptr<ConnectionBase>> connections();

  const ListenerLimits limits;
  const BodyLimit body_limit;
  const AtOnce at_once;
  const Handler handler;
  ByteBudget budget;     // request body bytes held, over all connections
  std::size_t most = 0;  // open connections allowed, after the open-file limit

  mutable std::mutex mutex;
  std::unordered_map<std::string, std::size_t> per_address;
  std::unordered_map<ConnectionBase*, std::weak_ptr<ConnectionBase>> live;
  bool stopping = false;
  bool finished = false;
  bool destroying = false;

  std::atomic<int> at_work{0};         // requests being answered
  std::atomic<std::size_t> queued{0};  // requests read whole that wait for a place

  // Every connection belongs to one of `io_threads` event loops, each run by a thread of its
  // own, and a request is answered on the thread that read it: no thread is woken to take it
  // over, and no thread is woken for events of another loop. When requests have held every
  // thread of a loop for a while, the watcher sends a spare thread to run it beside them, so
  // slow requests never hold up reading, writing and deadlines for long.
  std::mutex park_mutex;
  std::condition_variable park_signal;
  std::deque<Loop*> sent;  // under park_mutex: loops that spare threads are sent to
  int parked = 0;          // under park_mutex
  std::atomic<bool> loop_done{false};
  std::atomic<std::size_t> turn{0};  // picks the loop of the next accepted connection
  std::optional<asio::ssl::context> tls;
  // Declared after what the connections use and before what uses it: on destruction the accept
  // machinery is closed while the event loops still exist.
  std::vector<std::unique_ptr<Loop>> loops = make_loops(limits.io_threads);
  // After the event loops: a waiting connection is destroyed while its socket's loop exists.
  std::mutex waiting_mutex;
  std::deque<std::shared_ptr<ConnectionBase>> waiting;
  asio::strand<asio::io_context::executor_type> control{asio::make_strand(loops.front()->ioc)};
  tcp::acceptor acceptor{control};
  asio::steady_timer retry{control};
  asio::steady_timer drain{control};

  static std::vector<std::unique_ptr<Loop>> make_loops(int count) {
    std::vector<std::unique_ptr<Loop>> made;
    for (int i = 0; i < std::max(1, count); ++i) made.push_back(std::make_unique<Loop>());
    return made;
  }
};

namespace {

template <class Stream>
class Connection final : public ConnectionBase,
                         public std::enable_shared_from_this<Connection<Stream>> {
  static constexpr bool kTls = !std::is_same_v<Stream, tcp::socket>;

 public:
  template <class... Args>
  Connection(Listener::State& state, Listener::State::Loop& loop, std::string address,
             Args&&... stream)
      : state_(state),
        loop_(loop),
        address_(std::move(address)),
        stream_(std::forward<Args>(stream)...),
        timer_(stream_.get_executor()) {}

  ~Connection() override { state_.release(this, address_); }

  void start() {
    if constexpr (kTls) {
      arm(state_.limits.tls_handshake);
      stream_.async_handshake(asio::ssl::stream_base::server,
                              [self = this->shared_from_this()](const ErrorCode& ec) {
                                self->disarm();
                                if (ec) return self->close();
                                self->next_request();
                              });
    } else {
      next_request();
    }
  }

  void shut(bool now) override {
    asio::post(stream_.get_executor(), [self = this->shared_from_this(), now] {
      self->shut_ = true;
      if (now || self->phase_ == Phase::idle || self->phase_ == Phase::handshake) self->close();
    });
  }

 private:
  enum class Phase { handshake, idle, head, body, working, writing, closed };

  tcp::socket& socket() { return beast::get_lowest_layer(stream_); }

  // --- deadlines: one per connection, watched by one timer that is re-armed only to fire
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
        return self->wait_until(std::min(self->deadline_, now + self->state_.limits.head));
      }
      self->timed_out_ = true;
      self->socket().cancel(ec);
    });
  }

  // --- reading: the bytes read go into the buffer, and the reader takes from it what it
  // parses; what it leaves is bounded (see RequestReader) ---
  void next_request() {
    if (phase_ == Phase::closed) return;
    request_ = Request{};
    request_.remote_addr = address_;
    reader_.begin(state_.limits.header_bytes, &state_.budget);
    if (buffer_.size() > 0) return read_head();  // the next request came with the last one
    if (shut_) return close();
    phase_ = Phase::idle;
    arm(state_.limits.idle);
    wait_idle();
  }

  // Waiting for a request costs no buffer: a plain socket waits until it is readable; a TLS
  // stream must read, but only a little.
  void wait_idle() {
    if constexpr (kTls) {
      stream_.async_read_some(buffer_.prepare(512), [self = this->shared_from_this()](
                                                        const ErrorCode& ec, std::size_t n) {
        self->buffer_.commit(n);
        if (ec) return self->close();
        self->read_head();
      });
    } else {
      stream_.async_wait(
          tcp::socket::wait_read, [self = this->shared_from_this()](const ErrorCode& ec) {
            if (ec) return self->close();
            // Readiness may be reported late for bytes an earlier read already
            // took: the head's deadline starts with a byte that is really there
            // (or the end of the connection, which the read then meets).
            char byte;
            if (::recv(self->socket().native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 &&
                (errno == EAGAIN || errno == EWOULDBLOCK)) {
              return self->wait_idle();
            }
            self->read_head();
          });
    }
  }

  void read_head() {
    phase_ = Phase::head;
    arm(state_.limits.head);
    advance();
  }

  // Parses what the buffer holds and goes on as the reader says.
  void advance() {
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
    if (reader_.refusal() == 0) return close();
    refuse(reader_.refusal());
  }

  void read_more() {
    if (phase_ == Phase::body) {
      // After a grace, the body must arrive at the least average rate, and once the grace is
      // over no two reads may be further apart than the gap: a client cannot bank time by
      // sending quickly first and then hold its partial body.
      const auto earned = std::chrono::milliseconds(
          static_cast<std::int64_t>(body_bytes_ * 1000 / state_.limits.body_min_rate));
      const auto grace_over = body_started_ + state_.limits.body_grace;
      arm_at(
          std::min(grace_over + earned, std::max(grace_over, last_read_) + state_.limits.body_gap));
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
    disarm();
    const auto& message = reader_.parser().get();
    if (!known_method(message.method())) return refuse(405);
    head_of(message, request_);
    head_only_ = message.method() == bhttp::verb::head;
    keep_alive_ = message.keep_alive();
    const std::size_t limit = state_.body_limit(request_);
    reader_.set_body_limit(limit);
    if (reader_.parser().is_done()) return dispatch();
    phase_ = Phase::body;
    body_started_ = Clock::now();
    last_read_ = body_started_;
    body_bytes_ = 0;
    if (beast::iequals(message[bhttp::field::expect], "100-continue")) {
      // A declared length over the limit is refused before the client sends the body.
      const auto declared = reader_.parser().content_length();
      if (declared && *declared > limit) return refuse(413);
      if (limit > 0) {
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        arm(state_.limits.write);
        return asio::async_write(
            stream_, asio::buffer(kContinue.data(), kContinue.size()),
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
    if (buffer_.size() == 0) buffer_.shrink_to_fit();  // an idle connection keeps no buffer
    // The operator's probes and preflights touch no database: answered at once, on the loop.
    if (state_.at_once(request_)) return answer(false);
    if (state_.enter()) return work();
    state_.wait_for_place(this->shared_from_this());
  }

  void work_in_place() override {
    asio::post(stream_.get_executor(), [self = this->shared_from_this()] { self->work(); });
  }

  // Runs in a place at work, on the thread that read the request or took it from the queue.
  void work() { answer(true); }

  // Answers the request read; `in_place`: in a place at work, given up once answered.
  void answer(bool in_place) {
    Response response;
    loop_.held.fetch_add(1);
    try {
      state_.handler(request_, too_large_, response);
    } catch (const std::exception& e) {
      std::cerr << "lanxi-order-server: " << request_.path << ": " << e.what() << std::endl;
      response = Response{500, {}, {}, true};
    } catch (...) {
      std::cerr << "lanxi-order-server: " << request_.path << ": unknown exception" << std::endl;
      response = Response{500, {}, {}, true};
    }
    loop_.answered.fetch_add(1);
    loop_.held.fetch_sub(1);
    // The body is no longer held: its bytes go back to the budget.
    std::string().swap(request_.body);
    request_.files.clear();
    held_.reset();
    if (in_place) state_.leave();
    write(std::move(response));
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
    arm(state_.limits.write);
    asio::async_write(stream_, asio::buffer(out_),
                      [self = this->shared_from_this()](const ErrorCode& ec, std::size_t) {
                        self->disarm();
                        std::string().swap(self->out_);
                        if (ec) return self->close();
                        if (self->close_after_) return self->close_after_answer();
                        self->next_request();
                      });
  }

  // After an answer that ends the connection: the client may still be sending (a body refused
  // unread); reading on for a moment keeps the system from resetting the connection under the
  // answer before the client has read it.
  void close_after_answer() {
    if constexpr (kTls) {
      close();
    } else {
      ErrorCode ignored;
      socket().shutdown(tcp::socket::shutdown_send, ignored);
      phase_ = Phase::closed;
      arm(std::chrono::milliseconds(1000));
      linger();
    }
  }

  void linger() {
    buffer_.clear();
    socket().async_read_some(buffer_.prepare(4096),
                             [self = this->shared_from_this()](const ErrorCode& ec, std::size_t) {
                               if (ec) return self->close();
                               self->linger();
                             });
  }

  void close() {
    phase_ = Phase::closed;
    disarm();
    ++generation_;
    timer_.cancel();
    ErrorCode ignored;
    socket().close(ignored);
  }

  Listener::State& state_;
  Listener::State::Loop& loop_;
  const std::string address_;
  Stream stream_;
  asio::steady_timer timer_;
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
  beast::flat_buffer buffer_;
  RequestReader reader_;
  Request request_;
  BudgetShare held_;  // the budget's bytes of the request being answered
  Clock::time_point body_started_;
  Clock::time_point last_read_;
  std::size_t body_bytes_ = 0;
  std::string out_;
};

}  // namespace

void Listener::State::accept() {
  Loop& loop = next_loop();
  acceptor.async_accept(
      asio::make_strand(loop.ioc), [this, &loop](const ErrorCode& ec, tcp::socket socket) {
        if (!acceptor.is_open()) return;
        if (ec) {
          // Out of descriptors or memory: try again shortly instead of spinning on the error.
          std::cerr << "lanxi-order-server: accept: " << ec.message() << std::endl;
          retry.expires_after(std::chrono::milliseconds(100));
          retry.async_wait([this](const ErrorCode& error) {
            if (!error) accept();
          });
          return;
        }
        admit(loop, std::move(socket));
        accept();
      });
}

void Listener::State::admit(Loop& loop, tcp::socket socket) {
  ErrorCode ec;
  const auto peer = socket.remote_endpoint(ec);
  if (ec) return;
  std::string address = peer.address().to_string();
  {
    std::lock_guard lock(mutex);
    auto& from_address = per_address[address];
    if (stopping || live.size() >= most || from_address >= limits.per_address) {
      if (from_address == 0) per_address.erase(address);
      return;  // closed at once
    }
    ++from_address;
  }
  socket.set_option(tcp::no_delay(true), ec);
  const auto started = [&](auto made) {
    {
      std::lock_guard lock(mutex);
      live.emplace(made.get(), made);
    }
    made->start();
  };
  if (tls) {
    started(std::make_shared<Connection<asio::ssl::stream<tcp::socket>>>(
        *this, loop, std::move(address), std::move(socket), *tls));
  } else {
    started(std::make_shared<Connection<tcp::socket>>(*this, loop, std::move(address),
                                                      std::move(socket)));
  }
}

void Listener::State::release(ConnectionBase* connection, const std::string& address) {
  std::lock_guard lock(mutex);
  if (destroying) return;
  live.erase(connection);
  if (const auto found = per_address.find(address); found != per_address.end()) {
    if (--found->second == 0) per_address.erase(found);
  }
  if (stopping && live.empty()) asio::post(control, [this] { finish(); });
}

bool Listener::State::enter() {
  int now = at_work.load();
  while (now < std::max(1, limits.workers)) {
    if (at_work.compare_exchange_weak(now, now + 1)) return true;
  }
  return false;
}

Listener::State::Loop& Listener::State::next_loop() {
  return *loops[turn.fetch_add(1) % loops.size()];
}

void Listener::State::spare() {
  for (;;) {
    Loop* loop = nullptr;
    {
      std::unique_lock lock(park_mutex);
      ++parked;
      park_signal.wait(lock, [this] { return !sent.empty() || loop_done; });
      --parked;
      if (sent.empty()) return;  // the loops have ended
      loop = sent.front();
      sent.pop_front();
    }
    loop->running.fetch_add(1);
    // Back to the park once another of the loop's threads is free, or the loop has ended.
    while (loop->running.load() - loop->held.load() <= 1) {
      if (loop->ioc.run_one_for(std::chrono::milliseconds(50)) == 0 && loop->ioc.stopped()) break;
    }
    loop->running.fetch_sub(1);
  }
}

// Looks at the loops every few milliseconds: a loop whose every thread has been held by
// requests since the last look gets a spare thread. Fast requests never wake a thread for this.
void Listener::State::watch() {
  while (!loop_done.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(at_work.load() > 0 ? 2 : 20));
    for (const auto& loop : loops) {
      const std::uint64_t answered = loop->answered.load();
      if (loop->running.load() - loop->held.load() < 1 && answered == loop->seen) {
        std::lock_guard lock(park_mutex);
        if (sent.size() < static_cast<std::size_t>(parked)) {
          sent.push_back(loop.get());
          park_signal.notify_one();
        }
      }
      loop->seen = answered;
    }
  }
}

void Listener::State::wait_for_place(std::shared_ptr<ConnectionBase> connection) {
  {
    std::lock_guard lock(waiting_mutex);
    waiting.push_back(std::move(connection));
    queued.fetch_add(1);
  }
  hand_on();  // a place may have freed up since enter() found none
}

void Listener::State::leave() {
  at_work.fetch_sub(1);
  hand_on();
}

// Gives free places to waiting requests. A request that queues and a place that frees up each
// look at the other's count after changing their own, so no waiting request is left behind.
void Listener::State::hand_on() {
  while (queued.load() > 0 && enter()) {
    std::shared_ptr<ConnectionBase> next;
    {
      std::lock_guard lock(waiting_mutex);
      if (!waiting.empty()) {
        next = std::move(waiting.front());
        waiting.pop_front();
        queued.fetch_sub(1);
      }
    }
    if (!next) {
      at_work.fetch_sub(1);
      continue;
    }
    next->work_in_place();
  }
}

std::vector<std::shared_ptr<ConnectionBase>> Listener::State::connections() {
  std::vector<std::shared_ptr<ConnectionBase>> out;
  std::lock_guard lock(mutex);
  out.reserve(live.size());
  for (const auto& [key, weak] : live) {
    if (auto connection = weak.lock()) out.push_back(std::move(connection));
  }
  return out;
}

void Listener::State::begin_stop() {
  {
    std::lock_guard lock(mutex);
    if (stopping) return;
    stopping = true;
  }
  ErrorCode ignored;
  acceptor.close(ignored);
  retry.cancel();
  const auto open = connections();
  if (open.empty()) return finish();
  for (const auto& connection : open) connection->shut(false);
  drain.expires_after(limits.drain);
  drain.async_wait([this](const ErrorCode& ec) {
    if (ec) return;
    for (const auto& connection : connections()) connection->shut(true);
    finish();
  });
}

void Listener::State::finish() {
  if (finished) return;
  finished = true;
  drain.cancel();
  for (const auto& loop : loops) loop->guard.reset();
}

Listener::Listener(const ListenerLimits& limits, const TlsFiles* tls, BodyLimit body_limit,
                   AtOnce at_once, Handler handler)
    : state_(std::make_unique<State>(limits, std::move(body_limit), std::move(at_once),
                                     std::move(handler))) {
  if (tls) {
    auto& context = state_->tls.emplace(asio::ssl::context::tls_server);
    context.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                        asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                        asio::ssl::context::no_tlsv1_1 | asio::ssl::context::no_compression);
    // Idle TLS connections hand their read and write buffers back between requests.
    SSL_CTX_set_mode(context.native_handle(), SSL_MODE_RELEASE_BUFFERS);
    ErrorCode ec;
    context.use_certificate_chain_file(tls->cert, ec);
    if (!ec) context.use_private_key_file(tls->key, asio::ssl::context::pem, ec);
    if (ec || SSL_CTX_check_private_key(context.native_handle()) != 1) {
      throw std::runtime_error("cannot load the TLS certificate " + tls->cert + " and key " +
                               tls->key);
    }
  }
}

Listener::~Listener() {
  {
    std::lock_guard lock(state_->mutex);
    state_->destroying = true;
  }
  state_.reset();
}

int Listener::bind(const std::string& host, int port) {
  // Every open connection is a descriptor: take all the system allows this process.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
  }
  const rlim_t usable = files.rlim_cur > 2 * kSpareDescriptors ? files.rlim_cur - kSpareDescriptors
                                                               : files.rlim_cur / 2;
  state_->most = std::min<std::size_t>(state_->limits.total, usable);
  try {
    tcp::resolver resolver(state_->loops.front()->ioc);
    const auto endpoint =
        resolver.resolve(host, std::to_string(port), tcp::resolver::passive)->endpoint();
    auto& acceptor = state_->acceptor;
    acceptor.open(endpoint.protocol());
    // A quick restart over the old connections' TIME_WAIT; never a second server on the port.
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(1024);
    return acceptor.local_endpoint().port();
  } catch (const boost::system::system_error& e) {
    std::cerr << "lanxi-order-server: cannot listen on " << host << ":" << port << ": " << e.what()
              << std::endl;
    return -1;
  }
}

bool Listener::run() {
  State& state = *state_;
  if (!state.acceptor.is_open()) return false;
  asio::post(state.control, [&state] { state.accept(); });
  // Each loop has its thread; as many spare threads as places for requests stand by, so
  // requests that all wait on one loop still leave it a free thread.
  const auto run_loop = [](State::Loop& loop) {
    loop.running.fetch_add(1);
    loop.ioc.run();
    loop.running.fetch_sub(1);
  };
  std::vector<std::thread> spares;
  for (int i = 0; i < std::max(1, state.limits.workers); ++i) {
    spares.emplace_back([&state] { state.spare(); });
  }
  std::thread watcher([&state] { state.watch(); });
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < state.loops.size(); ++i) {
    threads.emplace_back([&run_loop, &loop = *state.loops[i]] { run_loop(loop); });
  }
  run_loop(*state.loops.front());
  for (auto& thread : threads) thread.join();
  {
    std::lock_guard lock(state.park_mutex);
    state.loop_done = true;
    state.park_signal.notify_all();
  }
  for (auto& thread : spares) thread.join();
  watcher.join();
  std::lock_guard lock(state.waiting_mutex);
  state.waiting.clear();  // requests still waiting when the drain ran out never began
  return true;
}

void Listener::stop() {
  State& state = *state_;
  asio::post(state.control, [&state] { state.begin_stop(); });
}

std::size_t Listener::open_connections() const {
  std::lock_guard lock(state_->mutex);
  return state_->live.size();
}

std::size_t Listener::body_bytes_held() const { return state_->budget.used(); }

namespace {

// A repeating timer on the listener's control strand.
struct Ticker {
  asio::steady_timer timer;
  std::chrono::milliseconds period;
  std::function<void()> tick;
  bool ended = false;  // on the strand

  static void arm(const std::shared_ptr<Ticker>& ticker) {
    ticker->timer.expires_after(ticker->period);
    ticker->timer.async_wait([ticker](const ErrorCode& ec) {
      if (ec || ticker->ended) return;
      ticker->tick();
      arm(ticker);
    });
  }
};

}  // namespace

std::function<void()> Listener::every(std::chrono::milliseconds period,
                                      std::function<void()> tick) {
  auto control = state_->control;
  auto ticker =
      std::make_shared<Ticker>(Ticker{asio::steady_timer(control), period, std::move(tick)});
  asio::post(control, [ticker] { Ticker::arm(ticker); });
  return [control, ticker] {
    asio::post(control, [ticker] {
      ticker->ended = true;
      ticker->timer.cancel();
    });
  };
}

}  // namespace lanxi::http
