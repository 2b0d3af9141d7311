// The server status operation, and the registration of the monitoring module.
#include "system/monitor/monitor_module.hpp"
#include "system/monitor/server_status.hpp"

namespace lanxi::system::monitor {

void register_server_status(http::Registry& registry) {
  registry.module("服务监控").get("system/monitor/server", [](http::Context&) {
    return http::ok(to_json(read_server_status()));
  });
}

void register_module(http::Registry& registry) {
  register_online(registry);
  register_logs(registry);
  register_server_status(registry);
}

}  // namespace lanxi::system::monitor
