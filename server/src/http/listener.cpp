#include "http/listener.hpp"

#include <sys/resource.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <iostream>
#include <optional>

#include "http/admission.hpp"
#include "http/event_loops.hpp"
#include "http/places.hpp"
#include "http/session.hpp"
#include "http/ticker.hpp"

namespace lanxi::http {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

namespace {

// Descriptors kept free of connections: database files and sockets, uploads, the log.
constexpr rlim_t kSpareDescriptors = 128;

}  // namespace

// The listener accepts and admits; what the sessions need of the server comes from here.
struct Listener::State final : SessionHost {
  State(const ListenerLimits& limits, BodyLimit body_limit, LaneOf lane_of, Handler handler)
      : limits_(limits),
        body_limit_(std::move(body_limit)),
        lane_of_(std::move(lane_of)),
        handler_(std::move(handler)),
        budget_(limits.body_budget),
        admission(limits.per_address, limits.total),
        places(limits.workers) {}

  const ListenerLimits& limits() const override { return limits_; }
  ByteBudget& budget() override { return budget_; }
  std::size_t body_limit(const Request& request) override { return body_limit_(request); }
  Lane lane(const Request& request) override { return lane_of_(request); }
  void answer(Request& request, bool too_large, Response& response) override {
    handler_(request, too_large, response);
  }
  void take_place(const std::shared_ptr<SessionBase>& session, Lane lane) override {
    (lane == Lane::apart ? apart : places).take(session);
  }
  bool admit_client(const std::string& address) override { return admission.admit_client(address); }
  void uncount(const std::string& counted) override { admission.uncount(counted); }
  void ended(SessionBase* session, const std::string& counted) override {
    if (admission.ended(session, counted)) asio::post(control, [this] { finish(); });
  }

  void accept();
  void admit(tcp::socket socket);
  void begin_stop();
  void cancel_overdue();
  void finish();

  const ListenerLimits limits_;
  const BodyLimit body_limit_;
  const LaneOf lane_of_;
  const Handler handler_;
  std::function<void()> overdue;  // cancels requests at work past the drain
  ByteBudget budget_;             // request body bytes held, over all connections
  Admission admission;
  bool finished = false;  // on the control strand
  std::optional<asio::ssl::context> tls;
  // Declared after what the sessions use and before what uses it: on destruction the accept
  // machinery is closed while the event loops still exist.
  EventLoops loops{limits_.io_threads};
  // After the event loops: a waiting session is destroyed while its socket's loop exists.
  Places places;
  Places apart{1};  // requests that take no place and leave the loop (the readiness probe)
  asio::strand<asio::io_context::executor_type> control{asio::make_strand(loops.front().ioc)};
  tcp::acceptor acceptor{control};
  asio::steady_timer retry{control};
  asio::steady_timer overdue_timer{control};
  asio::steady_timer drain{control};
};

void Listener::State::accept() {
  EventLoops::Loop& loop = loops.next();
  acceptor.async_accept(
      loop.ioc.get_executor(), [this, &loop](const ErrorCode& ec, tcp::socket socket) {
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
        admit(std::move(socket));
        accept();
      });
}

void Listener::State::admit(tcp::socket socket) {
  ErrorCode ec;
  const auto peer = socket.remote_endpoint(ec);
  if (ec) return;
  std::string address = peer.address().to_string();
  // A trusted proxy's connection counts under the client it names, not under the proxy.
  const bool counted = limits_.trusted.empty() || !limits_.trusted.trusts(address);
  if (!admission.admit(address, counted)) return;  // closed at once
  socket.set_option(tcp::no_delay(true), ec);
  const auto started = [&](auto made) {
    admission.opened(made);
    made->start();
  };
  if (tls) {
    started(std::make_shared<Session<asio::ssl::stream<tcp::socket>>>(
        *this, std::move(address), counted, std::move(socket), *tls));
  } else {
    started(std::make_shared<Session<tcp::socket>>(*this, std::move(address), counted,
                                                   std::move(socket)));
  }
}

void Listener::State::begin_stop() {
  if (finished) return;
  const bool was_open = acceptor.is_open();
  ErrorCode ignored;
  acceptor.close(ignored);
  retry.cancel();
  if (!was_open) return;  // stopping already
  const auto open = admission.stop();
  if (open.empty()) return finish();
  for (const auto& session : open) session->shut(false);
  drain.expires_after(limits_.drain);
  drain.async_wait([this](const ErrorCode& ec) {
    if (ec) return;
    for (const auto& session : admission.sessions()) session->shut(true);
    cancel_overdue();
    finish();
  });
}

// Requests still at work past the drain time are cancelled, again every 100 ms until none is
// (a request between two statements meets the next cancel).
void Listener::State::cancel_overdue() {
  if (places.gauge().held.load() == 0 || !overdue) return;
  overdue();
  overdue_timer.expires_after(std::chrono::milliseconds(100));
  overdue_timer.async_wait([this](const ErrorCode& ec) {
    if (!ec) cancel_overdue();
  });
}

void Listener::State::finish() {
  if (finished) return;
  finished = true;
  drain.cancel();
  loops.end();
}

void Listener::on_overdue(std::function<void()> cancel) { state_->overdue = std::move(cancel); }

Listener::Listener(const ListenerLimits& limits, const TlsFiles* tls, BodyLimit body_limit,
                   LaneOf lane_of, Handler handler)
    : state_(std::make_unique<State>(limits, std::move(body_limit), std::move(lane_of),
                                     std::move(handler))) {
  if (tls) load_tls(state_->tls.emplace(asio::ssl::context::tls_server), *tls);
}

Listener::~Listener() {
  state_->admission.forget();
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
  state_->admission.set_total(std::min<std::size_t>(state_->limits_.total, usable));
  try {
    tcp::resolver resolver(state_->loops.front().ioc);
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
  state.loops.run();
  // Requests still waiting when the drain ran out never began.
  state.places.clear();
  state.apart.clear();
  return true;
}

// Only queues the stop and returns; run() comes back later, when the connections have drained.
void Listener::stop() {
  State& state = *state_;
  asio::post(state.control, [&state] { state.begin_stop(); });
}

std::size_t Listener::open_connections() const { return state_->admission.open(); }

std::size_t Listener::body_bytes_held() const { return state_->budget_.used(); }

std::uint64_t Listener::refused_per_address() const {
  return state_->admission.refused_per_address();
}

std::uint64_t Listener::refused_total() const { return state_->admission.refused_total(); }

std::function<void()> Listener::watchdog(std::chrono::milliseconds period,
                                         std::function<void()> ping) {
  State& state = *state_;
  return http::every(
      state.control, period,
      [&state, ping = std::move(ping), answered_before = std::uint64_t{0}]() mutable {
        bool turned = true;
        for (const auto& loop : state.loops.all()) {
          turned = loop->turned.exchange(false) && turned;
          // Marked again once the loop runs this.
          asio::post(loop->ioc, [&turned_flag = loop->turned] { turned_flag = true; });
        }
        const int held = state.places.gauge().held.load();
        const std::uint64_t answered = state.places.gauge().answered.load();
        const bool progress = held == 0 || answered != answered_before;
        answered_before = answered;
        if (turned && progress) ping();
      });
}

}  // namespace lanxi::http
