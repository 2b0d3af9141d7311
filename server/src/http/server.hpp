// The HTTP(S) front: routes registered operations, answers CORS, serves uploaded files and runs
// every operation through authentication, permission check, transaction and operation log. The
// connections themselves are the listener's (listener.hpp).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>

#include "config/settings.hpp"
#include "db/pool.hpp"
#include "http/listener.hpp"
#include "http/registry.hpp"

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

 private:
  void install_routes();
  // The operation registered for this method and path, or null.
  const Route* route_of(Method method, const std::string& path) const;
  // Which operation a request's method and path name; null for none.
  const Route* route_of(const Request& req) const;
  // Answers a request read whole (on a worker thread).
  void answer(Request& req, bool too_large, Response& res) const;
  void handle(const Route& route, const Request& req, Response& res) const;
  // Runs the operation; sets `logged` when the operation log row went into the operation's own
  // transaction (the operation kept its writes).
  Reply run_operation(const Route& route, Context& ctx, bool& logged) const;
  void serve_upload(const std::string& name, Response& res) const;
  void allow_cors(const Request& req, Response& res) const;

  const Settings& settings_;
  const Registry& registry_;
  db::Pool& pool_;
  std::array<std::unordered_map<std::string, const Route*>, 4> routes_;  // by Method
  std::unique_ptr<Listener> listener_;
};

}  // namespace lanxi::http
