// The HTTP(S) front: routes registered operations, answers CORS, serves uploaded files and runs
// every operation through authentication, permission check, transaction and operation log.
#pragma once

#include <httplib.h>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>

#include "config/settings.hpp"
#include "db/pool.hpp"
#include "http/registry.hpp"

namespace lanxi::http {

class Server {
 public:
  Server(const Settings& settings, const Registry& registry, db::Pool& pool);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the listen address (port 0 picks a free port) and returns the port.
  int bind();
  // Serves until stop(); returns false when the server could not run.
  bool run();
  void stop();

 private:
  void install_routes();
  // The operation registered for this method and path, or null.
  const Route* route_of(Method method, const std::string& path) const;
  void handle(const Route& route, const httplib::Request& req, httplib::Response& res);
  // Runs the operation; sets `logged` when the operation log row went into the operation's own
  // transaction (the operation kept its writes).
  Reply run_operation(const Route& route, Context& ctx, bool& logged);
  void allow_cors(const httplib::Request& req, httplib::Response& res) const;

  const Settings& settings_;
  const Registry& registry_;
  db::Pool& pool_;
  std::unique_ptr<httplib::Server> server_;
  std::array<std::unordered_map<std::string, const Route*>, 4> routes_;  // by Method
  socket_t listening_ = INVALID_SOCKET;  // the socket httplib listens on, once bound
};

}  // namespace lanxi::http
