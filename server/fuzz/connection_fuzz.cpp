// Fuzz target over a whole connection: a session fed from an in-memory stream, reading every
// request the bytes hold (pipelined), answering each and writing its answer, under small
// limits so the bounds are met often. Input: a byte choosing how many bytes each read takes
// (any split of the stream), a byte of choices for the server's side, then the bytes the client
// sends before it closes its side. One choice makes the client a trusted proxy, whose first bytes
// may be a PROXY header (v1 or v2) naming the client; another refuses the client it names.
#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "http/session.hpp"

namespace {

using lanxi::http::ByteBudget;
using lanxi::http::ListenerLimits;
using lanxi::http::Request;
using lanxi::http::Response;
using lanxi::http::SessionBase;

// A property the connections promise; a violation is a finding like a crash.
void require(bool holds) {
  if (!holds) __builtin_trap();
}

constexpr std::size_t kBodyLimit = 8 * 1024;
constexpr const char* kPeer = "192.0.2.1";

class Host final : public lanxi::http::SessionHost {
 public:
  explicit Host(std::uint8_t choices) : choices_(choices) {
    limits_.header_bytes = 4 * 1024;
    limits_.body_budget = 12 * 1024;  // room for one body of the limit, not for two
    if ((choices_ & 8) != 0) limits_.trusted = lanxi::http::TrustedProxies({"192.0.2.0/24"});
  }

  const ListenerLimits& limits() const override { return limits_; }
  ByteBudget& budget() override { return budget_; }
  std::size_t body_limit(const Request& request) override {
    return request.method == "GET" ? 0 : kBodyLimit;
  }
  lanxi::http::Lane lane(const Request& request) override {
    using lanxi::http::Lane;
    if ((choices_ & 1) != 0 && request.path == "/healthz") return Lane::loop;
    return request.path == "/readyz" ? Lane::apart : Lane::place;
  }
  void answer(Request& request, bool too_large, Response& response) override {
    require(request.body.size() <= kBodyLimit);
    require(!too_large || request.body.empty());
    require(budget_.used() <= budget_.most());
    require(!request.remote_addr.empty());
    // Only a trusted proxy names another client.
    require(request.remote_addr == kPeer || (choices_ & 8) != 0);
    ++answered_;
    if ((choices_ & 2) != 0 && request.path == "/throw") throw std::runtime_error("thrown");
    response.body = request.path;
    response.close = (choices_ & 4) != 0 && request.path == "/close";
  }
  bool admit_client(const std::string& address) override {
    require(!address.empty() && (choices_ & 8) != 0);
    return (choices_ & 16) == 0;
  }
  void uncount(const std::string&) override {}
  // The place's thread is the loop's own here: one thread runs everything, in a fixed order.
  void take_place(const std::shared_ptr<SessionBase>& session, lanxi::http::Lane) override {
    boost::asio::post(*ioc_, [session] { session->answer_in_place(); });
  }
  void run_on(boost::asio::io_context& ioc) { ioc_ = &ioc; }
  void ended(SessionBase*, const std::string&) override { ended_ = true; }

  bool ended() const { return ended_; }
  const ByteBudget& held() const { return budget_; }

 private:
  const std::uint8_t choices_;
  boost::asio::io_context* ioc_ = nullptr;
  ListenerLimits limits_;
  ByteBudget budget_{limits_.body_budget};
  int answered_ = 0;
  bool ended_ = false;
};

// Runs what is ready until nothing is.
void settle(boost::asio::io_context& ioc) {
  for (;;) {
    ioc.restart();
    if (ioc.poll() == 0) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t read_size = 1 + data[0] % 97;
  Host host(data[1]);
  const std::string_view sent(reinterpret_cast<const char*>(data) + 2, size - 2);
  {
    boost::asio::io_context ioc;
    boost::beast::test::stream client(ioc);
    boost::beast::test::stream server(ioc);
    client.connect(server);
    server.read_size(read_size);
    server.append(boost::beast::string_view(sent.data(), sent.size()));
    host.run_on(ioc);
    auto session = std::make_shared<lanxi::http::Session<boost::beast::test::stream>>(
        host, kPeer, (data[1] & 8) == 0, std::move(server));
    session->start();
    session.reset();
    settle(ioc);
    client.close();  // the client's side ends: the session reads the end and closes
    settle(ioc);
    // Every answer the session wrote is a whole status line's start.
    const std::string_view answers(client.str().data(), client.str().size());
    require(answers.empty() || answers.starts_with("HTTP/1.1 "));
  }
  // The session is gone with its loop, and every byte it held went back to the budget.
  require(host.ended());
  require(host.held().used() == 0);
  return 0;
}
