// The HTTP(S) front: routes registered operations, answers CORS, serves uploaded files and runs
// every operation through authentication, permission check, transaction and operation log. It
// also answers the operator's /healthz, /readyz and /metrics, counts and times every request and
// writes its log line. The connections themselves are the listener's (listener.hpp).
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config/settings.hpp"
#include "db/pool.hpp"
#include "http/listener.hpp"
#include "http/registry.hpp"
#include "ops/metrics.hpp"

namespace lanxi::http {

class Server {
 public:
  Server(const Settings& settings, const Registry& registry, db::Pool& pool);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the listen address (port 0 picks a free port) and returns the port, or -1.
  int bind();
  // Serves until stop() has let the requests in progress finish; false when it could not run.
  bool run();
  // Stops accepting and ends the connections once idle or answered (see Listener::stop).
  void stop();
  std::size_t open_connections() const { return listener_->open_connections(); }
  // Pings every `period` while the server works, until stop() (see Listener::watchdog).
  void watchdog(std::chrono::milliseconds period, std::function<void()> ping);
  // The Prometheus exposition that /metrics answers.
  std::string metrics_text() const;

 private:
  // An operation as routed: the registered route and its place in the metrics.
  struct Installed {
    const Route* route;
    std::size_t op;
  };
  // What a request's log line and figures say besides its answer.
  struct Outcome {
    std::string id;
    std::size_t op = 0;
    std::optional<int> code;  // the envelope's code, when the answer has one
    std::string account;      // the signed-in account's name
  };

  void install_routes();
  // The operation registered for this method and path, or null.
  const Installed* route_of(Method method, const std::string& path) const;
  // Which operation a request's method and path name; null for none.
  const Installed* route_of(const Request& req) const;
  // Answers a request read whole (on a worker thread).
  void answer(Request& req, bool too_large, Response& res) const;
  void dispatch(Request& req, bool too_large, Response& res, Outcome& outcome) const;
  void handle(const Route& route, const Request& req, Response& res, Outcome& outcome) const;
  // Runs the operation; sets `logged` when the operation log row went into the operation's own
  // transaction (the operation kept its writes).
  Reply run_operation(const Route& route, Context& ctx, bool& logged) const;
  void serve_upload(const std::string& name, Response& res) const;
  void serve_ready(Response& res) const;
  void serve_metrics(const Request& req, Response& res) const;
  void allow_cors(const Request& req, Response& res) const;

  const Settings& settings_;
  const Registry& registry_;
  db::Pool& pool_;
  std::array<std::unordered_map<std::string, Installed>, 4> routes_;  // by Method
  std::unique_ptr<ops::Metrics> metrics_;
  std::vector<std::pair<std::string, std::size_t>> order_adds_;  // kind, its add operation
  std::string metrics_token_digest_;                             // empty: /metrics is closed
  std::unique_ptr<Listener> listener_;
  mutable std::mutex ready_mutex_;
  mutable std::unique_ptr<db::Connection> ready_db_;  // the readiness probe's own connection
  std::function<void()> end_ticks_;
  std::once_flag ticks_ended_;
};

}  // namespace lanxi::http
