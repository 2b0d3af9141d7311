// Roles: what their holders may do (menu entries and buttons) and which orders they see.
#pragma once

#include "http/registry.hpp"

namespace lanxi::system::role {

void register_module(http::Registry& registry);

}  // namespace lanxi::system::role
