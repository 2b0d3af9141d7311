// Monitoring: online sessions, the sign-in and operation logs, and the server's state.
#pragma once

#include "http/registry.hpp"

namespace lanxi::system::monitor {

// Registers the three parts below.
void register_module(http::Registry& registry);
void register_online(http::Registry& registry);
void register_logs(http::Registry& registry);
void register_server_status(http::Registry& registry);

}  // namespace lanxi::system::monitor
